#pragma once

#include <QList>
#include <QStringList>
#include <QTimeZone>

#include <optional>

#include "core/model/Records.h"
#include "platform/widgets/ViewController.h"
#include "services/SceneGrid.h"

class ImageView;
class PageDots;
class PictureCarousel;
class QLabel;
class QPushButton;
class QScrollArea;

// "场景": the entrance to one exhibition. A billboard carousel, a panel with the name, the
// first pavilion, the dates and the follow button, and the grid of functions the back end
// chose for the exhibition. Asks for the exhibition once, as its view loads.
class KIVSceneViewController : public ViewController
{
public:
    static constexpr int kCarouselIntervalMs = 6000;
    // The first grid button's tag; entry k has kGridTag + k.
    static constexpr int kGridTag = 110;

    explicit KIVSceneViewController(QWidget *parent = nullptr);
    ~KIVSceneViewController() override;

    int exhibitionId() const { return m_exhibitionId; }
    void setExhibitionId(int exhibitionId) { m_exhibitionId = exhibitionId; }
    // Non-zero: keep the record and build nothing.
    int operationFlag() const { return m_operationFlag; }
    void setOperationFlag(int flag) { m_operationFlag = flag; }
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }

    const std::optional<ExhibitionDetail> &exhibitionDetail() const { return m_exhibitionDetail; }
    const QList<Billboard> &billboardDataArray() const { return m_billboardDataArray; }
    const QStringList &carouselPicsArray() const { return m_carouselPicsArray; }
    const QStringList &guidePicsArray() const { return m_guidePicsArray; }
    const QList<SceneGrid::Entry> &gridEntries() const { return m_entries; }
    int favorFlag() const { return m_favorFlag; }
    bool isBuilt() const { return m_bgScrollView != nullptr; }

    QScrollArea *bgScrollView() const { return m_bgScrollView; }
    PictureCarousel *scrollView() const { return m_scrollView; }
    PageDots *pageControl() const;
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *pavilionLabel() const { return m_pavilionLabel; }
    QLabel *dateTimeLabel() const { return m_dateTimeLabel; }
    QPushButton *collectBtn() const { return m_collectBtn; }
    QWidget *gridPanel() const { return m_gridPanel; }
    QList<QPushButton *> gridButtons() const { return m_gridButtons; }

    void netRequestGetExhibition();
    void collectBtnClicked();
    void netRequestFavorExhibition();
    // The grid button with this tag was tapped.
    void funcBtnClicked(int tag);
    // The route sheet's answer: 0 opens the maps, any other index nothing.
    void actionSheetClickedButtonAtIndex(int index);
    void onClickImage(int index);
    void runTimePage();

protected:
    void viewDidLoad() override;

private:
    void handleDetail(const QJsonObject &reply);
    void handleFavor(const QJsonObject &reply);
    void setupAllUIViews();
    void setupBillboardView();
    void buildInfoPanel(int W, int top);
    void buildGridPanel(int W, int top);
    void showRouteChoice();

    int m_exhibitionId = 0;
    int m_operationFlag = 0;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    std::optional<ExhibitionDetail> m_exhibitionDetail;
    QList<Billboard> m_billboardDataArray;
    QStringList m_carouselPicsArray;
    QStringList m_guidePicsArray;
    QList<SceneGrid::Entry> m_entries;
    int m_favorFlag = 0;
    bool m_favorPending = false;

    QScrollArea *m_bgScrollView = nullptr;
    PictureCarousel *m_scrollView = nullptr;
    ImageView *m_imageView = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_pavilionLabel = nullptr;
    QLabel *m_dateTimeLabel = nullptr;
    QPushButton *m_collectBtn = nullptr;
    QWidget *m_gridPanel = nullptr;
    QList<QPushButton *> m_gridButtons;
};
