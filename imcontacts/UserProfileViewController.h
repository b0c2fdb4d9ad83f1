#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>

#include "imcontacts/ImTableScreen.h"

class ImageView;
class QLabel;


// Another user the card holder does not know: avatar and name, and, for anyone but the
// logged-in user, "发消息" (a one-to-one chat) and "交换名片" (a card-exchange request).
class UserProfileViewController : public ImTableScreen
{
    Q_OBJECT
public:
    explicit UserProfileViewController(const QString &username = {}, QWidget *parent = nullptr);

    QString username() const { return m_username; }
    int lId() const { return m_lId; }
    void setLId(int lId) { m_lId = lId; }
    QString avatar() const { return m_avatar; }

    ImageView *headImageView();
    QLabel *usernameLabel();
    // The footer's buttons while the footer is shown; null for the logged-in user.
    QPushButton *messageButton() const { return m_messageButton; }
    QPushButton *exchangeButton() const { return m_exchangeButton; }

    void msgBtnClicked();
    void finishBtnClicked();
    void sendFriendApplyWithMessage(const QString &message);

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 70; }
    double heightForHeader(TableView *, int) override { return 0.01; }
    double heightForFooter(TableView *, int) override { return 120; }
    QWidget *viewForFooter(TableView *table, int section) override;

protected:
    void viewDidLoad() override;

private:
    bool showsButtons() const;

    QString m_username;
    int m_lId = 0;
    QString m_avatar;
    QPointer<ImageView> m_headImageView;
    QPointer<QLabel> m_usernameLabel;
    QPointer<QPushButton> m_messageButton;
    QPointer<QPushButton> m_exchangeButton;
};
