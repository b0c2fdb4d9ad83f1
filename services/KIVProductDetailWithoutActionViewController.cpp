/*
 * Shows one product without paging: the base class requests it by id, and the table is reloaded on
 * arrival so that the description's height and text are read again from m_productDetail.
 */
#include "services/KIVProductDetailWithoutActionViewController.h"

#include <QTextEdit>

#include "platform/widgets/PhoneScreen.h"
#include "services/HtmlText.h"

KIVProductDetailWithoutActionViewController::KIVProductDetailWithoutActionViewController(QWidget *parent)
    : ProductPageBase(parent)
{
}

void KIVProductDetailWithoutActionViewController::netRequestGetProduct()
{
    requestProductById([this] { tableView()->reloadData(); });
}

double KIVProductDetailWithoutActionViewController::descriptionHeight()
{
    // Until the product arrives an empty text is measured. The added 100 includes the 40 that
    // fillDescription leaves above the text.
    return HtmlText::height(m_productDetail ? m_productDetail->brief : QString(), PhoneScreen::width() - 16) + 100;
}

void KIVProductDetailWithoutActionViewController::fillDescription(QWidget *content)
{
    const int W = PhoneScreen::width();
    const QString brief = m_productDetail ? m_productDetail->brief : QString();
    QTextEdit *view = HtmlText::addView(content, QRect(8, 40, W - 16, HtmlText::height(brief, W) + 10), brief);
    view->setObjectName(QStringLiteral("description"));
}
