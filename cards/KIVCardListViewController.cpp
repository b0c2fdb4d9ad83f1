/*
 * Lists the user's own cards, either to manage them or to pick one to send. Every appearance
 * fetches the list again into m_dataArray, which the cells, the selection and the deletion all
 * index by row. operationFlag decides what a tap does: 0 opens the editor, 1 asks for confirmation
 * and sends the card to receiveUserId. All three requests pass their reply through whenAccepted,
 * which deals with errors and with a screen that has closed.
 */
#include "cards/KIVCardListViewController.h"

#include <QLabel>

#include "cards/CardScreenNames.h"
#include "cards/CardStyle.h"
#include "cards/OwnCardTableViewCell.h"
#include "cards/PeopleForms.h"
#include "cards/PeopleScreenNames.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "platform/Alerts.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/ScreenRegistry.h"

namespace {

// Runs `then` with a reply whose "code" is 0; any other code shows the business-error alert.
HttpSuccess whenAccepted(QPointer<KIVCardListViewController> screen, std::function<void(const QJsonObject &)> then)
{
    // The alert appears even if the screen is gone, but `then` runs only while it exists. That is
    // why the callbacks given to it use their own pointer to the screen without a check.
    return [screen, then = std::move(then)](HttpOperation *, const QJsonObject &reply) {
        const int code = replyCode(reply);
        if (code != kReplyCodeSuccess) {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            return;
        }
        if (screen && then)
            then(reply);
    };
}

} // namespace

KIVCardListViewController::KIVCardListViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVCardListViewController::viewDidLoad()
{
    setTitle(QStringLiteral("我的名片"));
    CardStyle::fillBackground(this, Qt::white);
    m_selectIndex = 0;
    BarButtonItem add;
    add.title = QStringLiteral("+");
    add.action = [this] { addCardAction(); };
    setRightBarButtonItem(add);
    m_tableView = CardStyle::makeTable(this, true, this, this);
}

void KIVCardListViewController::viewWillAppear(bool)
{
    // Runs again on returning from the editor, so a card added or changed there shows up.
    netRequestGetListUserCard();
}

TableViewCell *KIVCardListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    const QString identifier = QStringLiteral("sliderCell");
    // The cast gives null both when no cell is free and when the free one has another type; either
    // way a new cell is made.
    auto *cell = dynamic_cast<OwnCardTableViewCell *>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = new OwnCardTableViewCell(identifier);
    // value() gives an empty card for a row out of range, where at() would not allow it.
    const UserCardDetail card = m_dataArray.value(indexPath.row);
    cell->titleLabel()->setText(card.name);
    cell->subtitleLabel()->setText(card.title);
    cell->subtitleLabel01()->setText(card.org);
    return cell;
}

void KIVCardListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (operationFlag == 0) {
        ContactsDetail holder;
        holder.usercard = m_dataArray.value(indexPath.row);
        ScreenRegistry::push(this, PeopleScreenNames::kOwnCardEditor,
                             {{QStringLiteral("operationFlag"), 1},
                              {QStringLiteral("contactsDetail"), CardScreenNames::recordProperty(holder)}});
    } else if (operationFlag == 1) {
        // Kept in a member because the alert is answered later, after this method has returned.
        m_selectIndex = indexPath.row;
        AlertRequest alert;
        alert.title = QStringLiteral("提示");
        alert.message = QStringLiteral("确定要发送此张名片给对方？");
        alert.buttons = {QStringLiteral("取消"), QStringLiteral("确定")};
        QPointer<KIVCardListViewController> self(this);
        alert.onButton = [self](int index, const QStringList &) {
            if (!self)
                return;
            // Cancelling leaves the screen at once. Confirming leaves it when the back end has
            // accepted the card, so after a refusal the user can choose again.
            if (index == 1)
                self->netRequestSendContacts();
            else
                self->popToRoot();
        };
        Alerts::presenter().present(std::move(alert));
    }
    table->reloadData();
}

void KIVCardListViewController::addCardAction()
{
    ScreenRegistry::push(this, PeopleScreenNames::kOwnCardEditor, {{QStringLiteral("operationFlag"), 0}});
}

void KIVCardListViewController::commitEditingStyle(TableView *table, CellEditingStyle style, const IndexPath &indexPath)
{
    // The row is checked against the array, as the index is used below both to read the id and to
    // remove the entry.
    if (style != CellEditingStyle::Delete || indexPath.row >= m_dataArray.size())
        return;
    // The id has to be read before removeAt shifts the entries. The row goes without waiting for
    // the reply; if the deletion is refused, the alert shows and the card comes back with the next
    // fetch.
    netRequestDeleteUserCardById(m_dataArray.at(indexPath.row).lId);
    m_dataArray.removeAt(indexPath.row);
    // Called after the array has shrunk, since cellForRow takes its content from there.
    table->deleteRows({indexPath});
}

void KIVCardListViewController::netRequestGetListUserCard()
{
    QPointer<KIVCardListViewController> self(this);
    HttpUtil::sharedManager().getListUserCard({}, whenAccepted(self, [self](const QJsonObject &reply) {
        // Replaces the whole array, so row numbers remembered from before may now mean another
        // card or none.
        self->m_dataArray = UtilBsn::sharedUtilBsn().getListUserCardWithResponseObject(reply);
        self->m_tableView->reloadData();
    }));
}

void KIVCardListViewController::netRequestSendContacts()
{
    // The list may have been replaced while the alert was open. With index 2 and two cards left
    // nothing is sent; an empty list is caught too, even for the initial index 0.
    if (m_selectIndex < 0 || m_selectIndex >= m_dataArray.size())
        return;
    QPointer<KIVCardListViewController> self(this);
    HttpUtil::sharedManager().sendContacts(PeopleForms::sendCard(m_dataArray.at(m_selectIndex).lId, receiveUserId),
                                           whenAccepted(self, [self](const QJsonObject &) { self->popToRoot(); }));
}

void KIVCardListViewController::netRequestDeleteUserCardById(int cardId)
{
    // No follow-up is passed because the row is already gone from the list; the reply matters just
    // for its error alert.
    HttpUtil::sharedManager().delUserCard({{QStringLiteral("p.id"), QString::number(cardId)}},
                                          whenAccepted(QPointer<KIVCardListViewController>(this), nullptr));
}

void KIVCardListViewController::popToRoot()
{
    // Does nothing when the screen is not inside a navigation controller.
    if (navigationController())
        navigationController()->popToRootViewController(true);
}
