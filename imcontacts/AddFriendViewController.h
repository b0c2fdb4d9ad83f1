#pragma once

#include <optional>

#include "core/model/Records.h"
#include "imcontacts/ImTableScreen.h"

class QLineEdit;

// Finds users of the back end by a keyword and sends one of them a card-exchange request
// with a short message.
class AddFriendViewController : public ImTableScreen
{
    Q_OBJECT
public:
    explicit AddFriendViewController(QWidget *parent = nullptr);

    const QList<UserMini4List> &dataSource() const { return m_dataSource; }
    QLineEdit *textField() const { return m_textField; }

    // The bar button and the return key: "/searchUser" with the typed keyword; an empty
    // field sends nothing.
    void searchAction();
    // "ok" on the request alert: the message, or "<own name> 申请与你交换名片" when empty.
    void sendFriendApplyAtIndexPath(const IndexPath &indexPath, const QString &message);

    // Whether a stored contact with this id exists, and whether it was asked already.
    static bool didBuddyExist(int lId);
    static bool hasSendBuddyRequest(int lId);
    // "/addFriend" with the given fields; clears the search on success.
    void netRequestAddFriend(const QVariantMap &fields);

    int numberOfRows(TableView *, int) override { return int(m_dataSource.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void clearSearch();

    QList<UserMini4List> m_dataSource;
    QLineEdit *m_textField = nullptr;
    std::optional<IndexPath> m_selectedIndexPath;
};
