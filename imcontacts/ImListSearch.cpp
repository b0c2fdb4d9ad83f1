/*
 * Adds a live search to a list screen by wiring a search bar, a results controller and a shared
 * search utility together with callbacks. Typing sends the caller's current rows to the utility,
 * whose matches become the results source that the cell and tap callbacks then read by row.
 * Beginning to edit activates the results and cancelling reverses that. The callbacks hold plain
 * pointers to the bar and the controller, so the caller must keep the returned controller as long
 * as the screen is in use.
 */
#include "imcontacts/ImListSearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/util/RealtimeSearchUtil.h"
#include "im/ImTypes.h"
#include "chat/BaseTableViewCell.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/ViewController.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"

namespace {

IMSearchBar *makeSearchBar()
{
    auto *bar = new IMSearchBar;
    bar->resize(PhoneScreen::width(), 44);
    bar->setPlaceholder(StringTable::text(QStringLiteral("search")));
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.747f, 0.756f, 0.751f));
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
    return bar;
}

} // namespace

QVariantMap ImListSearch::row(const QString &id, const QString &subject)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("subject"), subject}};
}

QVariantList ImListSearch::rowsOf(const QList<ImGroup> &groups)
{
    QVariantList rows;
    for (const ImGroup &group : groups)
        rows.append(row(group.groupId, group.subject));
    return rows;
}

std::unique_ptr<IMSearchDisplayController> ImListSearch::install(
    ViewController *screen, TableView *table, std::function<QVariantList()> rows, const QString &imageName,
    std::function<void(const QString &id, const QString &subject)> onPick)
{
    IMSearchBar *bar = makeSearchBar();
    table->setTableHeaderView(bar);
    auto controller = std::make_unique<IMSearchDisplayController>(bar, screen);
    // The callbacks below capture this plain pointer; moving the unique_ptr out to the caller does
    // not change the address it refers to.
    IMSearchDisplayController *results = controller.get();
    if (TableView *resultsTable = results->searchResultsTableView())
        resultsTable->setSeparatorsHidden(true);
    results->setHeightForRowAtIndexPathCompletion([](TableView *, const IndexPath &) { return 50.0; });
    results->setCanEditRowAtIndexPath([](TableView *, const IndexPath &) { return false; });
    results->setCellForRowAtIndexPathCompletion([results, imageName](TableView *resultsTable, const IndexPath &path) {
        // The cast relies on this identifier being used in the results table for BaseTableViewCell
        // objects alone.
        auto *cell = static_cast<BaseTableViewCell *>(resultsTable->dequeueReusableCell(QStringLiteral("ContactListCell")));
        if (!cell)
            cell = new BaseTableViewCell(TableViewCell::Style::Default, QStringLiteral("ContactListCell"));
        cell->imageView()->setImage(Resources::image(imageName));
        // Subjects are free text, so plain format shows any markup in them literally.
        cell->textLabel()->setTextFormat(Qt::PlainText);
        // An out-of-range row yields an invalid QVariant, then an empty map, and so an empty text
        // rather than a failed access.
        cell->textLabel()->setText(results->resultsSource().value(path.row).toMap().value(QStringLiteral("subject")).toString());
        return static_cast<TableViewCell *>(cell);
    });
    results->setDidSelectRowAtIndexPathCompletion([results, bar, onPick](TableView *resultsTable, const IndexPath &path) {
        resultsTable->deselectRow(path, true);
        bar->textField()->clearFocus();
        // The row indexes the results, not the full list, so the id has to come from the same
        // source the cells were drawn from.
        const QVariantMap picked = results->resultsSource().value(path.row).toMap();
        onPick(picked.value(QStringLiteral("id")).toString(), picked.value(QStringLiteral("subject")).toString());
    });
    QPointer<ViewController> guard(screen);
    // rows() runs again on every text change, so a list altered since the last keystroke is
    // searched in its present state.
    bar->onTextChanged = [guard, results, rows](const QString &text) {
        RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(
            rows(), text, QStringLiteral("subject"), [guard, results](const QVariantList &found) {
                // Matches can be delivered after the screen has gone. The guard watches the
                // screen, and its answer covers the plain results pointer only while the
                // controller lives as long as the screen.
                if (!guard)
                    return;
                results->setResultsSource(found);
                if (TableView *resultsTable = results->searchResultsTableView())
                    resultsTable->reloadData();
            });
    };
    // The search already ran as the text changed, so the button has only to end editing.
    bar->onSearchButtonClicked = [bar] { bar->textField()->clearFocus(); };
    bar->onCancelButtonClicked = [bar, results] {
        bar->setText(QString());
        // Stops the search under way as well as emptying the text, since its matches belong to a
        // query the user has dropped.
        RealtimeSearchUtil::currentUtil().realtimeSearchStop();
        bar->textField()->clearFocus();
        bar->setShowsCancelButton(false);
        results->setActive(false);
    };
    bar->onBeginEditing = [bar, results] {
        bar->setShowsCancelButton(true);
        results->setActive(true);
    };
    return controller;
}
