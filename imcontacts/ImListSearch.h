#pragma once

#include <QString>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

struct ImGroup;
class IMSearchBar;
class IMSearchDisplayController;
class TableView;
class TableViewCell;
class ViewController;
struct IndexPath;

// The search of the group and chat-room lists: rows are maps with "id" and "subject",
// matched by subject while the user types.
namespace ImListSearch {

// The search of a list screen with the bar as the table's header: each text change
// searches the rows the provider gives, results show the subject beside the image, and a
// tapped result ends editing and goes to onPick with its id and subject.
std::unique_ptr<IMSearchDisplayController> install(ViewController *screen, TableView *table,
                                                   std::function<QVariantList()> rows, const QString &imageName,
                                                   std::function<void(const QString &id, const QString &subject)> onPick);
QVariantMap row(const QString &id, const QString &subject);
// The search rows of groups.
QVariantList rowsOf(const QList<ImGroup> &groups);

} // namespace ImListSearch
