#pragma once

#include <QPointer>
#include <QStringList>
#include <QTimeZone>

#include <optional>

#include "core/model/Records.h"
#include "platform/widgets/HudPrototype.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class ApplyToolbarView;
class PictureCarousel;
class QPushButton;

// One exhibition for prospective exhibitors and visitors ("招商"): its pictures, name with
// the online-talk button, dates, pavilion and introduction, over a toolbar that opens the
// apply-to-exhibit and apply-to-visit forms.
class KIVExhibitionDetailViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    static constexpr int kCarouselIntervalMs = 5000;
    static constexpr int kHudDismissMs = 100;

    explicit KIVExhibitionDetailViewController(QWidget *parent = nullptr);

    int exhibitionId() const { return m_exhibitionId; }
    void setExhibitionId(int exhibitionId) { m_exhibitionId = exhibitionId; }
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }

    const std::optional<ExhibitionDetail> &exhibitionDetail() const { return m_exhibitionDetail; }
    const QStringList &carouselPicsArray() const { return m_carouselPicsArray; }
    TableView *tableView() const { return m_tableView; }
    PictureCarousel *scrollView() const { return m_scrollView; }
    ApplyToolbarView *toolBarView() const { return m_toolBarView; }
    ProgressHud *loadingHud() const { return m_loadingHud; }

    void netRequestGetExhibition();
    void onlineTalkBtnClicked();
    // The pavilion row's text: the first pavilion's name, empty when there is none.
    static QString pavilionText(const ExhibitionDetail &detail);

protected:
    void viewDidLoad() override;

private:
    int numberOfSections(TableView *) override { return 2; }
    int numberOfRows(TableView *, int section) override { return section == 0 ? 3 : 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    double heightForHeader(TableView *, int section) override { return section == 1 ? 12 : 0.01; }
    double heightForFooter(TableView *, int) override { return 0.01; }

    void handleReply(const QJsonObject &reply);
    void dismissHud();
    QString brief() const;

    int m_exhibitionId = 0;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    std::optional<ExhibitionDetail> m_exhibitionDetail;
    QStringList m_carouselPicsArray;
    TableView *m_tableView = nullptr;
    PictureCarousel *m_scrollView = nullptr;
    ApplyToolbarView *m_toolBarView = nullptr;
    HudSettings m_hudSettings;
    QPointer<ProgressHud> m_loadingHud;
};
