/*
 * Builds a scrolling page with a carousel of four built-in pictures above a two by two grid of
 * buttons. viewDidLoad fills the title, icon and slide arrays before the setup methods, which read
 * them by index. A button carries its tag as a property; eventFilter turns a release inside the
 * button into gridBtnClicked, which makes the tag the kind of the relation list to open.
 */
#include "exhibitions/KIVFindingViewController.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

#include "exhibitions/DetailCells.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/PictureCarousel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "ui/SmallViews.h"

namespace {
// Written in setupGridBtns and read back in eventFilter; both must use the same name.
const char *const kGridTag = "gridTag";
// The carousel's built-in pictures, by picture.
const char *const kSlidePictures[] = {"01.JPG", "02.jpg", "03.jpg", "04.jpg"};
} // namespace

KIVFindingViewController::KIVFindingViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVFindingViewController::viewDidLoad()
{
    const int w = PhoneScreen::width();
    const int h = PhoneScreen::height();
    m_btnTitlesArray = {QStringLiteral("找展馆"), QStringLiteral("找展会"), QStringLiteral("找展商"), QStringLiteral("找展品")};
    m_btnImageNamesArray = {QStringLiteral("icon_exh_hall"), QStringLiteral("icon_exh"), QStringLiteral("icon_exh_business"),
                            QStringLiteral("icon_exh_products")};

    m_bgScrollView = new QScrollArea(this);
    m_bgScrollView->setFrameShape(QFrame::NoFrame);
    m_bgScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bgScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bgScrollView->setGeometry(0, 0, w, h - 114);
    auto *content = new QWidget;
    // The content is at least as tall as the screen and grows when the carousel and the grid need
    // more. With w = 375 and h = 480 they take 213 + 375 = 588, so 588 wins.
    content->resize(w, std::max(h, int(w * 0.57) + w));
    // One entry for each of kSlidePictures: the picture index is taken modulo this count, so more
    // entries than pictures would read past the array.
    m_slideImages = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    setupSlideImagesScrollView(content, w);
    setupGridBtns(content, w);
    m_bgScrollView->setWidget(content);
    m_bgScrollView->show();
}

void KIVFindingViewController::setupSlideImagesScrollView(QWidget *content, int w)
{
    m_scrollView = DetailCells::carousel(this, QSize(w, int(w * 0.57)), kCarouselIntervalMs);
    // Moves the carousel from the page into the content, so that it scrolls along with the
    // buttons.
    m_scrollView->setParent(content);
    m_scrollView->move(0, 0);
    // The addresses are no web addresses: the built-in pictures stay.
    m_scrollView->setPictures(m_slideImages, QImage());
    // Fetched after setPictures, so the built-in pictures replace what that call put into the
    // views.
    const QList<ImageView *> views = m_scrollView->imageViews();
    const int n = int(m_slideImages.size());
    // With four pictures and six strip pages the indexes run 3, 0, 1, 2, 3, 0. Adding n before the
    // modulo keeps page 0 from giving -1.
    for (int k = 0; k < views.size(); ++k) {
        // Strip page k shows picture k - 1; the copies at the ends show the last and the first.
        const int picture = (k + n - 1) % n;
        views.at(k)->setImage(ExhibitionStyle::image(QLatin1String(kSlidePictures[picture])));
    }
    m_scrollView->show();
}

void KIVFindingViewController::setupGridBtns(QWidget *content, int w)
{
    const int top = int(w * 0.57);
    for (int index = 0; index < 4; ++index) {
        const int r = index / 2;
        const int c = index % 2;
        // Cells are squares of half the width, filled row by row. With w = 320 the grid starts at
        // 182, and index 3 (row 1, column 1) lands at x 160, y 342, 160 by 160.
        auto *button = new KIVGridBtn(QRect(c * w / 2, top + r * w / 2, w / 2, w / 2), content);
        button->titleLabel()->setTextFormat(Qt::PlainText);
        button->titleLabel()->setText(m_btnTitlesArray.at(index));
        button->opImageView()->setImage(ExhibitionStyle::image(m_btnImageNamesArray.at(index)));
        button->setProperty(kGridTag, kFirstGridTag + index);
        // The clicks are caught by this page, so without the filter a button would open nothing.
        button->installEventFilter(this);
        button->show();
        m_gridBtns << button;
    }
}

bool KIVFindingViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *button = qobject_cast<QWidget *>(watched);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is relative to the button, so a press that is dragged off and released
        // outside does not count.
        if (button && button->rect().contains(mouse->position().toPoint())) {
            gridBtnClicked(button->property(kGridTag).toInt());
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

void KIVFindingViewController::gridBtnClicked(int tag)
{
    // Tag 102 gives index 2. A widget without the property reads as 0, which gives -100 and is
    // turned away below.
    const int index = tag - kFirstGridTag;
    if (index < 0 || index > 3)
        return;
    // The index is the kind, so the order of the titles matters: 0 is "找展馆", 3 is "找展品".
    ScreenRegistry::push(this, QStringLiteral("KIVExhibitionRelationListViewController"),
                         {{QStringLiteral("operationFlag"), index}});
}
