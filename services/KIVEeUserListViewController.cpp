/*
 * Lists the staff members that can be contacted and offers a call, a text message, a chat or the
 * business card for the one tapped. The reply fills m_dataArray, and the names and avatars are
 * also stored locally for the chats. A tap keeps the row in m_selectedIndex and presents a sheet;
 * the sheet's answer comes back by index and is applied to that row.
 */
#include "services/KIVEeUserListViewController.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>

#include "core/model/RecordMapper.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/store/TableStore.h"
#include "core/util/AppConfig.h"
#include "platform/ExternalUrl.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "services/CompanyRows.h"
#include "services/ContactLinks.h"
#include "ui/KIVContactsTableViewCell.h"

namespace {
// The values are positions in the otherTitles list of didSelectRow, so the two must be changed
// together.
enum SheetButton { Call = 0, Message = 1, Chat = 2, Card = 3 };

QFont arial(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    return font;
}
} // namespace

KIVEeUserListViewController::KIVEeUserListViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVEeUserListViewController::viewDidLoad()
{
    // The page is both data source and delegate. The table exists before the request goes out,
    // because handleList reloads it.
    m_tableView = CompanyRows::setUpTablePage(this, QStringLiteral("在线沟通"), this, this, 64);
    netRequestGetListEeUser();
}

void KIVEeUserListViewController::netRequestGetListEeUser()
{
    // The reply can arrive after the page is gone; the pointer is null by then. Both ids are read
    // here, so they must be set before the page loads.
    QPointer<KIVEeUserListViewController> self(this);
    HttpUtil::sharedManager().getListEeUser(
        HttpParams{{QStringLiteral("p.id1"), QString::number(ee_Id)}, {QStringLiteral("p.id2"), QString::number(from_user_id)}},
        [self](HttpOperation *, const QJsonObject &reply) {
            if (self)
                self->handleList(reply);
        },
        [](HttpOperation *, const HttpError &error) { qDebug() << "Error:" << error.message; });
}

void KIVEeUserListViewController::handleList(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    // Names and numbers stay out of the log.
    qDebug() << "getListEeUser response code =" << code;
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    // The whole list is replaced, so a position saved in m_selectedIndex is checked again before
    // use.
    m_dataArray = UtilBsn::sharedUtilBsn().getListEeUserWithResponseObject(reply);
    qDebug() << "getListEeUser rows =" << m_dataArray.size();
    QList<UserMini4List> rows;
    for (const Eeu4List &person : m_dataArray) {
        UserMini4List row;
        // The stored row is keyed by the person's user id, the same id that the chat is opened
        // with.
        row.lId = person.user_id;
        row.name = person.name;
        row.avatar = person.avatar;
        rows << row;
    }
    // Each person's row by its key: updated when stored, else inserted.
    if (!rows.isEmpty() && !TableStore::shared().merge(rows))
        qWarning() << "the staff's names could not be kept for the chats";
    // Reached even when the local store failed: the table reads m_dataArray, not the store.
    m_tableView->reloadData();
}

TableViewCell *KIVEeUserListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // The cast gives null both when there is no cell to reuse and when the cell has another type;
    // a new cell is made in either case.
    auto *cell = dynamic_cast<KIVContactsTableViewCell *>(table->dequeueReusableCell(QStringLiteral("eeuCell")));
    if (!cell)
        cell = new KIVContactsTableViewCell(TableViewCell::Style::Default, QStringLiteral("eeuCell"));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    // The row may lie outside the list; the cell is then returned without a person's data.
    if (indexPath.row < 0 || indexPath.row >= m_dataArray.size())
        return cell;
    const Eeu4List &person = m_dataArray.at(indexPath.row);
    // The avatar is a path below the base address, and the default icon is handed over with it.
    // One arg call with both values leaves any percent mark inside them alone.
    cell->imageView()->setImageWithUrl(QStringLiteral("%1/%2").arg(AppConfig::baseUrl(), person.avatar),
                                       Resources::image(QStringLiteral("icon_user_default")));
    cell->titleLabel()->setFont(arial(15));
    cell->titleLabel()->setStyleSheet(QStringLiteral("color: rgb(54, 54, 54);"));
    cell->titleLabel()->setText(person.name);
    cell->subtitleLabel()->setFont(arial(12));
    cell->subtitleLabel()->setStyleSheet(QStringLiteral("color: rgb(134, 134, 134);"));
    cell->subtitleLabel()->setText(person.duty);
    return cell;
}

void KIVEeUserListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // Saved because the sheet reports just a button index, not the row it was opened for.
    m_selectedIndex = indexPath.row;
    table->deselectRow(indexPath, true);
    ActionSheetRequest sheet;
    sheet.title = QStringLiteral("请选择沟通方式");
    sheet.cancelTitle = QStringLiteral("取消");
    sheet.otherTitles = {QStringLiteral("拨打电话"), QStringLiteral("发送短信"), QStringLiteral("发送即时消息"), QStringLiteral("查看名片")};
    // The sheet can outlive the page, so its callback holds a guarded pointer instead of `this`.
    QPointer<KIVEeUserListViewController> self(this);
    sheet.onButton = [self](int index) {
        if (self)
            self->actionSheetClickedButtonAtIndex(index);
    };
    ActionSheets::presenter().present(std::move(sheet));
}

// Carries out the choice from the sheet. An index without a case, such as one outside the four
// titles, does nothing.
void KIVEeUserListViewController::actionSheetClickedButtonAtIndex(int index)
{
    qDebug() << "actionSheetIndex =" << index;
    // The list may have been replaced by a shorter one while the sheet was open.
    if (m_selectedIndex < 0 || m_selectedIndex >= m_dataArray.size())
        return;
    // A copy, so the data stays valid even if the list changes while a screen is being opened.
    const Eeu4List person = m_dataArray.at(m_selectedIndex);
    switch (index) {
    case Call:
    case Message: {
        // Only the number's digits leave the app; without any, nothing opens.
        const QUrl url = index == Call ? ContactLinks::phoneUrl(person.mobile) : ContactLinks::smsUrl(person.mobile);
        if (!url.isEmpty())
            ExternalUrl::open(url);
        break;
    }
    case Chat:
        // The chat screen gets the user id as text and the name as its title.
        ScreenRegistry::push(this, QStringLiteral("ChatViewController"),
                             {{QStringLiteral("chatter"), QString::number(person.user_id)},
                              {QStringLiteral("conversationType"), 0},
                              {QStringLiteral("title"), person.name}});
        break;
    case Card:
        openCard(person.user_id);
        break;
    default:
        break;
    }
}

// The card of a person in the user's card holder, else the person's card from the back end.
void KIVEeUserListViewController::openCard(int userId)
{
    // The local store is asked first, by user id, and one match is enough.
    const QList<ContactsDetail> contacts =
        TableStore::shared().search<ContactsDetail>(TableCondition::where(QStringLiteral("user_id"), userId), {}, 0, 1);
    if (!contacts.isEmpty())
        ScreenRegistry::push(this, QStringLiteral("KIVContactsCardDetailViewController"),
                             {{QStringLiteral("operationFlag"), 0},
                              {QStringLiteral("contactsDetail"), RecordMapper::toJson(contacts.first()).toVariantMap()}});
    else
        ScreenRegistry::push(this, QStringLiteral("KIVUserCardDetailViewController"),
                             {{QStringLiteral("operationFlag"), 2}, {QStringLiteral("userId"), userId}});
}
