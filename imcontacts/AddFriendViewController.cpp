/*
 * Runs a user search and sends a contact request to the chosen result. A search reply replaces
 * m_dataSource and reloads the table, whose rows are read from that list; a tap remembers the row
 * and opens an alert, and its second button sends the request. Replies come through callbacks that
 * hold a QPointer, so they can outlive the screen. A successful request is also written to the
 * contact table, where the two static lookups find it.
 */
#include "imcontacts/AddFriendViewController.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>

#include "cards/CardStyle.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "core/store/TableStore.h"
#include "imcontacts/AddFriendCell.h"
#include "platform/Alerts.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"

namespace {

const QColor kHeaderGrey = QColor::fromRgbF(0.88f, 0.88f, 0.88f);

QWidget *greyView(int height)
{
    auto *view = new QWidget;
    view->resize(0, height);
    view->setAutoFillBackground(true);
    // The palette colour is painted only because autoFillBackground is on. The view starts with
    // width 0 and no parent, so the caller sizes it if needed and hands it on.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, kHeaderGrey);
    view->setPalette(palette);
    return view;
}

// Besides testing the code, this shows the alert for an unsuccessful reply, so call it once per
// reply.
bool failed(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    if (code == kReplyCodeSuccess)
        return false;
    KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
    return true;
}

// Takes the first row stored under this lId, or nullopt when there is none, which lets callers
// tell a missing contact from one with default fields.
std::optional<ContactsDetail> storedContact(int lId)
{
    const QList<ContactsDetail> rows =
        TableStore::shared().search<ContactsDetail>(TableCondition::where(QStringLiteral("lId"), lId), {}, 0, 100);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace

AddFriendViewController::AddFriendViewController(QWidget *parent)
    : ImTableScreen(parent)
{
}

void AddFriendViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("friend.add")));
    BarButtonItem search;
    search.title = StringTable::text(QStringLiteral("search"));
    search.action = [this] { searchAction(); };
    setRightBarButtonItem(search);

    TableView *table = makeTable();
    table->setSeparatorsHidden(true);
    QWidget *header = greyView(60);
    // The header gets its width before the field is placed in it; at 320 the field is 300 wide
    // with 10 left on either side.
    header->resize(width(), 60);
    m_textField = new QLineEdit(header);
    m_textField->setGeometry(10, 10, qMax(0, width() - 20), 40);
    m_textField->setPlaceholderText(StringTable::text(QStringLiteral("friend.inputNameToSearch")));
    m_textField->setClearButtonEnabled(true);
    m_textField->setTextMargins(5, 0, 0, 0);
    m_textField->setStyleSheet(QStringLiteral(
        "QLineEdit { background: white; border: 0.5px solid lightgray; border-radius: 3px; font-size: 15px; }"));
    connect(m_textField, &QLineEdit::returnPressed, this, [this] { searchAction(); });
    table->setTableHeaderView(header);
    table->setTableFooterView(greyView(0));
}

void AddFriendViewController::searchAction()
{
    // The field is null until viewDidLoad has run.
    if (!m_textField)
        return;
    m_textField->clearFocus();
    const QString keyword = m_textField->text();
    // Only a truly empty field stops here; the text is not trimmed, so a single space is still
    // sent.
    if (keyword.isEmpty())
        return;
    QPointer<AddFriendViewController> self(this);
    // The keyword travels as a form field only, exactly as typed.
    HttpUtil::sharedManager().searchUser({{QStringLiteral("p.q.k"), keyword}},
                                         [self](HttpOperation *, const QJsonObject &reply) {
        // failed() comes first so that an error is still shown when the screen has gone; self is
        // checked before any member is touched.
        if (failed(reply) || !self)
            return;
        self->m_dataSource = UtilBsn::sharedUtilBsn().searchUserWithResponseObject(reply);
        if (self->tableView())
            self->tableView()->reloadData();
    });
}

TableViewCell *AddFriendViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // The cast relies on cells queued under this identifier being AddFriendCell, as the ones
    // created below are.
    auto *cell = static_cast<AddFriendCell *>(table->dequeueReusableCell(QLatin1String(AddFriendCell::kReuseIdentifier)));
    if (!cell)
        cell = new AddFriendCell;
    const UserMini4List user = m_dataSource.value(indexPath.row);
    const QImage placeholder = Resources::image(QStringLiteral("icon_user_default"));
    // A reused cell may still hold another user's picture, so the placeholder replaces it before
    // the load starts.
    cell->imageView()->setImage(placeholder);
    cell->imageView()->setImageWithUrl(CardStyle::imageUrl(user.avatar), placeholder);
    // Names come from the server; plain text keeps QLabel from rendering markup in them.
    cell->textLabel()->setTextFormat(Qt::PlainText);
    cell->textLabel()->setText(user.name);
    return cell;
}

void AddFriendViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_dataSource.size())
        return;
    m_selectedIndexPath = indexPath;
    AlertRequest alert;
    alert.message = StringTable::text(QStringLiteral("saySomething"));
    alert.buttons = {StringTable::text(QStringLiteral("cancel")), StringTable::text(QStringLiteral("ok"))};
    alert.textFieldPlaceholders = {QString()};
    QPointer<AddFriendViewController> self(this);
    // Buttons count from 0 in the order listed above, so 1 is "ok" and "cancel" does nothing.
    // texts.value(0) gives an empty string if no text comes back, which selects the default
    // message.
    alert.onButton = [self](int button, const QStringList &texts) {
        if (!self || button != 1 || !self->m_selectedIndexPath)
            return;
        self->sendFriendApplyAtIndexPath(*self->m_selectedIndexPath, texts.value(0));
    };
    Alerts::presenter().present(alert);
}

void AddFriendViewController::sendFriendApplyAtIndexPath(const IndexPath &indexPath, const QString &typed)
{
    // The list may have been emptied since the row was tapped: with size 0 even row 0 returns
    // here, before at() below, which requires a valid index.
    if (indexPath.row < 0 || indexPath.row >= m_dataSource.size())
        return;
    const QString message = typed.isEmpty()
        ? QStringLiteral("%1 申请与你交换名片").arg(UserDefaults::standard().stringForKey(SessionKeys::kLoginUserRealName))
        : typed;
    showHudInView(this, StringTable::text(QStringLiteral("friend.sendApply")));
    QPointer<AddFriendViewController> self(this);
    HttpUtil::sharedManager().addContacts({{QStringLiteral("p.id"), QString::number(m_dataSource.at(indexPath.row).lId)},
                                           {QStringLiteral("p.option"), 1},
                                           {QStringLiteral("p.str1"), message}},
                                          [self](HttpOperation *, const QJsonObject &reply) {
        // An unsuccessful reply leaves the stored contacts, the field and the results as they
        // were, so the user can try again.
        if (failed(reply))
            return;
        if (std::optional<ContactsDetail> contact = UtilBsn::sharedUtilBsn().addContactsWithResponseObject(reply)) {
            // This is the mark hasSendBuddyRequest looks for. The store is written whether or not
            // the screen still exists; only clearSearch needs self.
            contact->inviteFlag = 1;
            TableStore &store = TableStore::shared();
            // Updating a contact that is already stored avoids inserting it a second time.
            if (store.exists(*contact))
                store.update(*contact);
            else
                store.insert(*contact);
        }
        qDebug() << "netRequestAddContactSendRequest";
        if (self)
            self->clearSearch();
    });
    hideHud();
}

// Unlike sendFriendApplyAtIndexPath, this writes nothing to the contact table, so the lookups
// below do not change through it.
void AddFriendViewController::netRequestAddFriend(const QVariantMap &fields)
{
    QPointer<AddFriendViewController> self(this);
    HttpUtil::sharedManager().addFriend(fields, [self](HttpOperation *, const QJsonObject &reply) {
        if (failed(reply))
            return;
        qDebug() << "netRequestAddFriendSendRequest";
        if (self)
            self->clearSearch();
    });
}

void AddFriendViewController::clearSearch()
{
    if (m_textField)
        m_textField->clear();
    // The list is emptied before the reload because numberOfRows reads its size. Clearing the
    // field does not emit returnPressed, so no new search starts.
    m_dataSource.clear();
    if (tableView())
        tableView()->reloadData();
}

bool AddFriendViewController::didBuddyExist(int lId)
{
    return storedContact(lId).has_value();
}

bool AddFriendViewController::hasSendBuddyRequest(int lId)
{
    const std::optional<ContactsDetail> contact = storedContact(lId);
    // An unknown contact gives false, as does a stored one whose inviteFlag is anything but 1.
    return contact && contact->inviteFlag == 1;
}
