/*
 * Builds back-end page addresses, opens them in the in-app browser, and fills the two-label rows
 * of the lists that lead there. A list calls fillRow for its cells and, on a tap, passes the
 * result of appPageUrl to open.
 */
#include "services/DetailPages.h"

#include "core/util/AppConfig.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/TableViewCell.h"
#include "platform/widgets/PlainLabel.h"

#include <QDateTime>
#include <QLabel>

QString DetailPages::appPageUrl(const QString &page, int id)
{
    return QStringLiteral("%1app/%2?p.id=%3").arg(AppConfig::baseUrl(), page).arg(id);
}

void DetailPages::open(ViewController *from, const QString &url)
{
    ScreenRegistry::push(from, QStringLiteral("KIVWebViewController"),
                         {{QStringLiteral("webTitle"), QStringLiteral("详情")},
                          {QStringLiteral("operationFlag"), 0},
                          {QStringLiteral("url"), url}});
}

QString DetailPages::eventTimeText(qint64 startMs, qint64 endMs, const QTimeZone &zone)
{
    // Whole seconds, as the back end's times are read.
    auto text = [&zone](qint64 ms) {
        // The division drops the milliseconds: 61500 gives second 61, shown as minute 1 of the
        // epoch in the given zone.
        return QDateTime::fromSecsSinceEpoch(ms / 1000, zone).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    };
    return QStringLiteral("%1 - %2").arg(text(startMs), text(endMs));
}

void DetailPages::fillRow(TableViewCell *cell, const RowLabel &title, const RowLabel &time)
{
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    // Direct children only: deleting a child also deletes its own children, so a recursive list
    // would hold pointers already freed.
    qDeleteAll(cell->contentView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    for (const RowLabel *text : {&title, &time}) {
        auto *label = new ElidedLabel(cell->contentView());
        label->setGeometry(text->frame);
        label->setLineCount(text->wraps ? 0 : 1);
        label->setFont(text->font);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(text->colour.name()));
        label->setText(text->text);
        // A widget added to a parent that is already visible stays hidden until it is shown.
        label->show();
    }
}
