/*
 * Opens a web address, or HTML text when operationFlag is 1, and adds the apply toolbar below it
 * once the first load has ended, even a failed one.
 */
#include "services/web/KIVActionWebViewController.h"

#include "platform/widgets/PhoneScreen.h"
#include "ui/ApplyToolbarView.h"

#include <QDebug>

KIVActionWebViewController::KIVActionWebViewController(QWidget *parent)
    : WebScreenBase(parent)
{
}

void KIVActionWebViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    // The web view ends where the toolbar will start: 64 + (H - 114) = H - 50, so on a 667-high
    // screen it covers 64 to 617.
    setUpWebView(QRect(0, 64, W, H - 114));
    setRightBarButtonItem(BarButtonItem{QStringLiteral("在线沟通"), {}, [] { qDebug() << "onlineTalkClicked"; }, {}});
    if (operationFlag() == 1)
        loadHtmlString();
    else
        loadUrlWithHeaders();
}

void KIVActionWebViewController::webViewDidFinishLoad(bool ok)
{
    WebScreenBase::webViewDidFinishLoad(ok);
    // One toolbar, however many loads finish.
    if (m_toolBarView)
        return;
    m_toolBarView = new ApplyToolbarView(QStringLiteral("我要参观"), m_exhibitionId, this);
    m_toolBarView->move(0, PhoneScreen::height() - 50);
    m_toolBarView->show();
}
