/*
 * Shows one user's avatar and name in a single row, above a footer that offers a chat and a card
 * exchange. setLId has to be called before the view loads, because viewDidLoad looks up the stored
 * record by that id; the name given to the constructor stands only when no record is found. Both
 * buttons address the user by the same id, one by pushing a chat screen, the other by asking for a
 * message in an alert and sending it as an apply request.
 */
#include "imcontacts/UserProfileViewController.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>

#include "core/model/TableRecords.h"
#include "core/net/LoginUser.h"
#include "core/store/TableStore.h"
#include "imcontacts/ChatProfileViews.h"
#include "imcontacts/ContactExchange.h"
#include "imcontacts/ImScreenStyle.h"
#include "platform/Alerts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/PlainLabel.h"

Q_LOGGING_CATEGORY(lcUserProfile, "exh.imcontacts.profile")

UserProfileViewController::UserProfileViewController(const QString &username, QWidget *parent)
    : ImTableScreen(parent)
    , m_username(username)
{
}

void UserProfileViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("title.profile")));
    makeTable();
    tableView()->setAllowsSelection(true);

    const QList<UserMini4List> rows =
        TableStore::shared().search<UserMini4List>(TableCondition::where(QStringLiteral("lId"), m_lId), {}, 0, 100);
    // The stored name has to be in place before the reload below, since usernameLabel copies it
    // only once, when the label is built. With several matches the first one counts.
    if (!rows.isEmpty()) {
        m_username = rows.first().name;
        m_avatar = rows.first().avatar;
    }
    tableView()->reloadData();
}

ImageView *UserProfileViewController::headImageView()
{
    // Once cellForRow has run, the cell owns this view. The guarded pointer turns null if the cell
    // is deleted, and a new view is built on the next draw.
    if (!m_headImageView) {
        m_headImageView = new ImageView;
        m_headImageView->setGeometry(20, 10, 50, 50);
        m_headImageView->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    }
    return m_headImageView;
}

QLabel *UserProfileViewController::usernameLabel()
{
    if (!m_usernameLabel) {
        m_usernameLabel = plainLabel();
        // The avatar ends at 20 + 50 = 70, but right() reports 69, hence the added 1; after a gap
        // of 10 the label starts at 80.
        m_usernameLabel->setGeometry(headImageView()->geometry().right() + 1 + 10, 25, 80, 20);
        QFont font = m_usernameLabel->font();
        font.setPointSizeF(16);
        font.setBold(true);
        m_usernameLabel->setFont(font);
        m_usernameLabel->setStyleSheet(QStringLiteral("color: rgb(54, 54, 54); background: transparent;"));
        m_usernameLabel->setText(m_username);
    }
    return m_usernameLabel;
}

TableViewCell *UserProfileViewController::cellForRow(TableView *table, const IndexPath &)
{
    TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("cell"));
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("cell"));
    cell->setAccessoryType(TableViewCell::Accessory::None);
    headImageView()->setParent(cell->contentView());
    const QString url = ChatProfileViews::backEndAvatarUrl(m_avatar);
    // With no address there is nothing to load, so the default avatar is set directly; otherwise
    // it is passed along with the address.
    if (url.isEmpty())
        headImageView()->setImage(ChatProfileViews::userDefaultAvatar());
    else
        headImageView()->setImageWithUrl(url, ChatProfileViews::userDefaultAvatar());
    // Moving a widget to another parent hides it in Qt, so the avatar and the label are shown
    // again on each draw.
    headImageView()->show();
    usernameLabel()->setParent(cell->contentView());
    usernameLabel()->show();
    return cell;
}

bool UserProfileViewController::showsButtons() const
{
    // The comparison needs the id from setLId; until that is called, m_lId is 0.
    return LoginUser::id() != m_lId;
}

QWidget *UserProfileViewController::viewForFooter(TableView *, int)
{
    if (!showsButtons())
        return nullptr;
    auto *footer = new QWidget;
    footer->resize(PhoneScreen::width(), 120);
    // The buttons are children of the footer and are deleted with it, which turns the guarded
    // member pointers null. They span 15 to 55 and 70 to 110 in the footer's height of 120.
    const auto makeButton = [footer](const QString &title, int y) {
        auto *button = new QPushButton(title, footer);
        button->setGeometry(10, y, PhoneScreen::width() - 20, 40);
        button->setStyleSheet(QStringLiteral("QPushButton { background: rgb(255, 88, 44); color: white; border: none;"
                                             " border-radius: 6px; font-size: 16px; }"
                                             "QPushButton:pressed { background: rgb(220, 70, 30); }"));
        return button;
    };
    m_messageButton = makeButton(QStringLiteral("发消息"), 15);
    m_exchangeButton = makeButton(QStringLiteral("交换名片"), 70);
    connect(m_messageButton, &QPushButton::clicked, this, [this] { msgBtnClicked(); });
    connect(m_exchangeButton, &QPushButton::clicked, this, [this] { finishBtnClicked(); });
    return footer;
}

void UserProfileViewController::msgBtnClicked()
{
    qCInfo(lcUserProfile) << "msgBtnClicked";
    // The chat is addressed by the id, passed as text; the name serves only as the title.
    ScreenRegistry::push(this, QStringLiteral("ChatViewController"),
                         {{QStringLiteral("chatter"), QString::number(m_lId)},
                          {QStringLiteral("conversationType"), 0},
                          {QStringLiteral("title"), m_username}});
}

void UserProfileViewController::finishBtnClicked()
{
    qCInfo(lcUserProfile) << "finishBtnClicked";
    QPointer<UserProfileViewController> self(this);
    // The values follow the field order of AlertRequest: title, message, buttons, placeholders,
    // secure entry, callback. A change of that order in the struct has to be repeated here.
    Alerts::presenter().present({QString(),
                                 StringTable::text(QStringLiteral("saySomething")),
                                 {StringTable::text(QStringLiteral("cancel")), StringTable::text(QStringLiteral("ok"))},
                                 {QString()},
                                 false,
                                 [self](int button, const QStringList &texts) {
                                     // Button 0 is cancel. An empty text is not rejected here: it
                                     // goes to applyMessage together with the login name, and the
                                     // result is sent.
                                     if (!self || button == 0)
                                         return;
                                     const QString typed = texts.value(0);
                                     self->sendFriendApplyWithMessage(
                                         ContactExchange::applyMessage(typed, ContactExchange::imLoginUser()));
                                 }});
}

void UserProfileViewController::sendFriendApplyWithMessage(const QString &message)
{
    showHudInView(this, StringTable::text(QStringLiteral("friend.sendApply")));
    QPointer<UserProfileViewController> self(this);
    ContactExchange::sendApply(m_lId, message, [self](bool stored) {
        // The table is redrawn only if the request was stored, and only while the screen and its
        // table still exist.
        if (self && stored && self->tableView())
            self->tableView()->reloadData();
    });
    hideHud();
}
