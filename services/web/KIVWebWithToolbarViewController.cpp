/*
 * Shows HTML text at once and builds the apply toolbar beneath it, visible when operationFlag is
 * 1.
 */
#include "services/web/KIVWebWithToolbarViewController.h"

#include "platform/widgets/PhoneScreen.h"
#include "ui/ApplyToolbarView.h"

KIVWebWithToolbarViewController::KIVWebWithToolbarViewController(QWidget *parent)
    : WebScreenBase(parent)
{
}

void KIVWebWithToolbarViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    // With H = 667 and flag 1 the text is 553 high, ending exactly where the toolbar starts; with
    // flag 0 it gets 603.
    setUpWebView(QRect(0, 0, W, operationFlag() == 0 ? H - 64 : H - 114));
    loadHtmlString();

    m_toolBarView = new ApplyToolbarView(QStringLiteral("领取门票"), m_exhibitionId, this);
    m_toolBarView->move(0, H - 114);
    m_toolBarView->setVisible(operationFlag() == 1);
}
