#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "core/model/Records.h"
#include "platform/widgets/ViewController.h"
#include "ui/ZBWaterView.h"

class ImageView;
class PagedListLoader;
class QLabel;
class QPushButton;

// "展品展示": one company as an exhibitor. A header with logo, name, booth and the follow
// button over a two-column waterfall of its products that loads more at the bottom, and a
// toolbar with "公司介绍" and "在线交流". The header opens the exhibitor's QR code, a tile
// the product pager at that product.
class KIVExhibitorDetailViewController : public ViewController, public ZBWaterViewDatasource, public ZBWaterViewDelegate
{
public:
    // The wait before the next page is asked for once the bottom is reached.
    static constexpr int kLoadMoreDelayMs = 1000;
    static constexpr int kPageSize = 5;
    // The first tile button's tag; tile i has kTileTag + i.
    static constexpr int kTileTag = 100;

    explicit KIVExhibitorDetailViewController(QWidget *parent = nullptr);
    ~KIVExhibitorDetailViewController() override;

    int ee_id = 0;
    int enterprise_id = 0;
    int from_user_id = 0;
    int opt = 0;
    int operationFlag = 0;
    QString booth_no;

    const std::optional<EnterpriseDetail> &exhibitorDetail() const { return m_exhibitorDetail; }
    const QList<Product4List> &dataArray() const { return m_dataArray; }
    int followedDoneOrNot() const { return m_followedDoneOrNot; }
    bool isFollowRequestOut() const { return m_followOut; }

    ZBWaterView *waterView() const { return m_waterView; }
    QWidget *headerView() const { return m_header; }
    ImageView *logoImageView() const { return m_logo; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *boothLabel() const { return m_boothLabel; }
    ImageView *qrMark() const { return m_qrMark; }
    QPushButton *favBtn() const { return m_favBtn; }
    // The image name the follow button shows.
    QString favImageName() const { return m_favImage; }
    QPushButton *toolBarBtn02() const { return m_toolBtn02; }
    QPushButton *toolBarBtn03() const { return m_toolBtn03; }

    void netRequestGetExhibitor();
    // 0 the first page, 1 the next one.
    void netRequestSearchProduct(int mode);
    // 1 follow, 0 unfollow.
    void netRequestFollowEnterprise(int follow);
    void favBtnClicked();
    void showExhibitorQrcode();
    void toolBarBtn02Clicked();
    void toolBarBtn03Clicked();
    void productClicked(int tag);

    int numberOfFlowViewInWaterView(ZBWaterView *) override;
    CustomWaterInfo infoOfWaterView(ZBWaterView *) override;
    ZBFlowView *flowViewAtIndex(ZBWaterView *waterView, int index) override;
    double heightOfFlowViewAtIndex(ZBWaterView *, int index) override;
    void needLoadMoreByWaterView(ZBWaterView *) override;

protected:
    void viewDidLoad() override;

private:
    void buildHeader();
    void buildToolbar();
    void handleDetail(const QJsonObject &reply);
    void handleFollow(int follow, const QJsonObject &reply);
    void setFavImage(const QString &name);

    std::optional<EnterpriseDetail> m_exhibitorDetail;
    QList<Product4List> m_dataArray;
    int m_followedDoneOrNot = 0;
    bool m_followOut = false;
    std::unique_ptr<PagedListLoader> m_loader;
    int m_loadMoreTimer = 0;

    ZBWaterView *m_waterView = nullptr;
    QWidget *m_header = nullptr;
    ImageView *m_logo = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_boothLabel = nullptr;
    ImageView *m_qrMark = nullptr;
    QPushButton *m_favBtn = nullptr;
    QString m_favImage;
    QPushButton *m_toolBtn02 = nullptr;
    QPushButton *m_toolBtn03 = nullptr;
};
