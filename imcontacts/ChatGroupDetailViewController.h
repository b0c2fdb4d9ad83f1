#pragma once

#include <QPointer>
#include <QStringList>

#include "im/ImChatListener.h"
#include "im/ImTypes.h"
#include "imcontacts/IMChooseViewDelegate.h"
#include "imcontacts/ImTableScreen.h"

class ContactView;
class QPushButton;
class TileGridView;

// One IM group: its people as tiles, its id and size, its message settings, subject and
// (for the owner) ban list, and buttons that clear its messages and leave or dissolve it.
// What the user may do is the service's to decide; the screen only hides what it knows
// the user cannot do.
class ChatGroupDetailViewController : public ImTableScreen, public ImChatListener, public IMChooseViewDelegate
{
    Q_OBJECT
public:
    explicit ChatGroupDetailViewController(const QString &groupId, QWidget *parent = nullptr);
    explicit ChatGroupDetailViewController(const ImGroup &group, QWidget *parent = nullptr);
    ~ChatGroupDetailViewController() override;

    const ImGroup &chatGroup() const { return m_chatGroup; }
    const QStringList &dataSource() const { return m_dataSource; }
    bool isOwner() const { return m_occupantType == 0; }
    int columnsPerRow() const { return m_colOfRow; }
    TileGridView *grid() const;
    QPushButton *addButton() const;
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *exitButton() const { return m_exitButton; }
    QPushButton *dissolveButton() const { return m_dissolveButton; }

    void fetchGroupInfo();
    void reloadDataSource();
    // The add button: the contact selection with the members ticked.
    void showInvitation();
    // Long press on the grid at a point of the grid.
    void longPressAt(const QPoint &point);
    // A tap on a tile.
    void contactsViewTap(ContactView *tile);
    void removeOccupant(qint64 index);
    void banOccupant(qint64 index);
    void clearMessages();
    void exitOrDissolve();

    std::optional<bool> viewControllerDidFinishSelectedSources(IMChooseViewController *chooser,
                                                               const QVariantList &sources) override;

    int numberOfRows(TableView *, int) override { return isOwner() ? 6 : 5; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    void didIgnoreGroupPushNotification(const QStringList &ignoredGroupIds, const ImError &error) override;

protected:
    void viewDidLoad() override;

private:
    void refreshScrollView();
    void refreshFooterView();
    void groupBansChanged();
    // Removes or bans the person at a place of the grid; the list is rebuilt from the
    // group the service answers with, whatever happened to the grid meanwhile.
    void changeOccupant(qint64 index, bool ban);
    void fillTile(ContactView *tile, const QString &username);

    ImGroup m_chatGroup;
    QStringList m_dataSource;
    int m_occupantType = 1;
    int m_colOfRow = 5;
    QPointer<TileGridView> m_grid;
    QPointer<QPushButton> m_addButton;
    QWidget *m_footerView = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QPushButton *m_dissolveButton = nullptr;
};
