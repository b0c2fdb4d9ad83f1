#pragma once

#include <QPointer>
#include <QStringList>

#include "im/ImTypes.h"
#include "imcontacts/ImTableScreen.h"

class TileGridView;

// One chat room: its people as tiles, its id, description and size. Both fetches run one
// after the other off the main thread.
class ChatroomDetailViewController : public ImTableScreen
{
    Q_OBJECT
public:
    explicit ChatroomDetailViewController(const QString &chatroomId, QWidget *parent = nullptr);

    const ImChatroom &chatroom() const { return m_chatroom; }
    const QStringList &dataSource() const { return m_dataSource; }
    TileGridView *grid() const;

    void fetchChatroomInfo();
    void reloadDataSource();

    int numberOfRows(TableView *, int) override { return 4; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override { table->deselectRow(indexPath, true); }

protected:
    void viewDidLoad() override;

private:
    ImChatroom m_chatroom;
    QStringList m_occupants;
    QStringList m_dataSource;
    QPointer<TileGridView> m_grid;
};
