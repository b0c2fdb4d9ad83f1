/*
 * Shows the pictures named in a guide text on the inherited thumbnail grid, or raises an alert
 * when the text is empty.
 */
#include "exhibitions/KIVRoadMapViewController.h"

#include <QDebug>

#include "core/net/KIVAccountUtilBsn.h"
#include "exhibitions/PicturePaths.h"

namespace {
// The business-error code the page's own alert goes out with.
constexpr int kNoGuideCode = 100;
} // namespace

KIVRoadMapViewController::KIVRoadMapViewController(QWidget *parent)
    : PictureGridViewController(parent)
{
}

void KIVRoadMapViewController::viewDidLoad()
{
    // The grid must exist before showPictures fills it. buildGrid leaves it hidden, so the early
    // return below leaves no grid on the page.
    buildGrid(QStringLiteral("展会路线"));
    qDebug() << "guideJsonStr length" << m_guideJsonStr.size();
    if (m_guideJsonStr.isEmpty()) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(kNoGuideCode,
                                                                                   QStringLiteral("暂未更新路线信息"));
        return;
    }
    showPictures(PicturePaths::addressesFromJsonArrayText(m_guideJsonStr));
}
