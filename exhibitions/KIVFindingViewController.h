#pragma once

#include <QList>
#include <QStringList>

#include "platform/widgets/ViewController.h"

class KIVGridBtn;
class PictureCarousel;
class QScrollArea;

// An entry page for finding things at trade fairs: four built-in pictures moving every 3
// seconds above four large buttons, "找展馆", "找展会", "找展商" and "找展品", each opening
// the matching relation list.
class KIVFindingViewController : public ViewController
{
public:
    static constexpr int kCarouselIntervalMs = 3000;
    static constexpr int kFirstGridTag = 100;

    explicit KIVFindingViewController(QWidget *parent = nullptr);

    QScrollArea *bgScrollView() const { return m_bgScrollView; }
    PictureCarousel *scrollView() const { return m_scrollView; }
    const QList<KIVGridBtn *> &gridBtns() const { return m_gridBtns; }
    const QStringList &btnTitlesArray() const { return m_btnTitlesArray; }

    // Opens the relation list of a grid tag (100 to 103); other tags open nothing.
    void gridBtnClicked(int tag);

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupSlideImagesScrollView(QWidget *content, int w);
    void setupGridBtns(QWidget *content, int w);

    QScrollArea *m_bgScrollView = nullptr;
    PictureCarousel *m_scrollView = nullptr;
    QStringList m_slideImages;
    QStringList m_btnTitlesArray;
    QStringList m_btnImageNamesArray;
    QList<KIVGridBtn *> m_gridBtns;
};
