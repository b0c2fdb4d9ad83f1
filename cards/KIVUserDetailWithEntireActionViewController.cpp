/*
 * Shows a user's profile with follow, message and card buttons, and two rows that lead to the
 * user's posts and organisation. viewDidLoad builds the table and the toolbar and requests the
 * profile; userInfoAnswered stores it, derives m_followFlag, m_cd and m_checkDetailFlag from it
 * and reloads the table. Cells are drawn from these members, so a change shows only after a
 * reload, while the follow title is set directly. Flags for running requests and an open
 * confirmation keep a second tap from starting the same thing twice.
 */
#include "cards/KIVUserDetailWithEntireActionViewController.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "cards/CardScreenNames.h"
#include "cards/CardStyle.h"
#include "cards/ContactRequest.h"
#include "cards/PeopleForms.h"
#include "cards/PeopleScreenNames.h"
#include "cards/PersonText.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/store/TableStore.h"
#include "platform/Alerts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "ui/SJAvatarBrowser.h"

namespace {


// The transparent background lets the bar's grey show through; the paler text while pressed is the
// button's only feedback.
QPushButton *barButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: rgb(254, 88, 43);"
                                         " font-size: 16px; } QPushButton:pressed { color: lightgray; }"));
    return button;
}

} // namespace

KIVUserDetailWithEntireActionViewController::KIVUserDetailWithEntireActionViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVUserDetailWithEntireActionViewController::viewDidLoad()
{
    setTitle(QStringLiteral("个人详情"));
    CardStyle::fillBackground(this, CardStyle::kPageGrey);
    m_tableView = CardStyle::makeTable(this, true, this, this);
    // The table ends where the toolbar begins, as buildToolbarView places the bar at the same
    // height - 114: on a 667-high screen the table ends at 553 and the bar covers 553 to 603.
    m_tableView->resize(PhoneScreen::width(), PhoneScreen::height() - 114);
    // Needs the table to exist, because the reply handler reloads it without a test.
    netRequestGetUserInfoDetail();
    buildToolbarView();
}

void KIVUserDetailWithEntireActionViewController::buildToolbarView()
{
    const int w = PhoneScreen::width();
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("toolBarView"));
    bar->setGeometry(0, PhoneScreen::height() - 114, w, 50);
    CardStyle::fillBackground(bar, QColor::fromRgbF(0.97, 0.97, 0.97));
    auto *line = new QWidget(bar);
    line->setGeometry(0, 0, w, 1);
    CardStyle::fillBackground(line, QColor(220, 220, 220));
    m_toolBarBtn02 = barButton(QStringLiteral("关注TA"), bar);
    m_toolBarBtn02->setGeometry(0, 0, w / 2, 50);
    QObject::connect(m_toolBarBtn02, &QPushButton::clicked, this, [this] { toolBarBtn02Clicked(); });
    m_toolBarBtn03 = barButton(QStringLiteral("发消息"), bar);
    // The right button takes the remainder, so an odd width leaves no gap: 375 splits into 187 and
    // 188.
    m_toolBarBtn03->setGeometry(w / 2, 0, w - w / 2, 50);
    QObject::connect(m_toolBarBtn03, &QPushButton::clicked, this, [this] { toolBarBtn03Clicked(); });
    auto *divider = new ImageView(bar);
    divider->setGeometry(w / 2, 0, 1, 50);
    divider->setImage(Resources::image(QStringLiteral("icon_toolbar_line")));
    bar->raise();
    updateFollowTitle();
}

void KIVUserDetailWithEntireActionViewController::netRequestGetUserInfoDetail()
{
    // No person has an id of 0 or less: nothing to ask for.
    if (userId <= 0)
        return;
    QPointer<KIVUserDetailWithEntireActionViewController> self(this);
    HttpUtil::sharedManager().getUserInfo(
        PeopleForms::userInfo(userId),
        [self](HttpOperation *, const QJsonObject &reply) {
            if (self)
                self->userInfoAnswered(reply);
        },
        [](HttpOperation *, const HttpError &error) { qDebug() << "Error:" << error.message; });
}

void KIVUserDetailWithEntireActionViewController::userInfoAnswered(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    // On a refusal the members keep what they had, so the screen goes on showing its earlier or
    // empty state.
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    m_userInfoDetail = UtilBsn::sharedUtilBsn().getUserInfoDetailWithResponseObject(reply);
    // Anything but follow == 1, including a reply without a readable profile, counts as not
    // followed.
    m_followFlag = m_userInfoDetail && m_userInfoDetail->follow == 1 ? 1 : 0;
    updateFollowTitle();
    // The contact in the reply comes first and the local store is only the fallback. Assigning
    // before the test also clears a contact left from an earlier reply.
    m_cd = m_userInfoDetail ? m_userInfoDetail->contacts : std::nullopt;
    if (!m_cd)
        loadContactsDetailDataFromDB();
    // Set only after both sources were tried and before the reload, since it picks the caption of
    // the card button and what a tap on it does.
    m_checkDetailFlag = m_cd ? 1 : 0;
    m_tableView->reloadData();
}

void KIVUserDetailWithEntireActionViewController::loadContactsDetailDataFromDB()
{
    // Several stored rows may share the user id; the first one found is taken. Without a match
    // m_cd stays as it was, which is empty when userInfoAnswered calls this.
    const QList<ContactsDetail> rows =
        TableStore::shared().search<ContactsDetail>(TableCondition::where(QStringLiteral("user_id"), userId), {}, 0, 100);
    if (!rows.isEmpty())
        m_cd = rows.first();
}

void KIVUserDetailWithEntireActionViewController::updateFollowTitle()
{
    // The reply handler and the toolbar builder both come here, so the text is set correctly in
    // whichever order they run; before the button exists nothing happens.
    if (m_toolBarBtn02)
        m_toolBarBtn02->setText(m_followFlag == 1 ? QStringLiteral("已关注") : QStringLiteral("关注TA"));
}

void KIVUserDetailWithEntireActionViewController::toolBarBtn02Clicked()
{
    // One follow request at a time; the flag and the title change together when it is taken.
    // One confirmation at a time too: a second tap while it shows asks nothing more.
    if (m_followSending || m_unfollowAsking || userId <= 0)
        return;
    // Following is sent at once; only taking it back asks for a confirmation.
    if (m_followFlag == 0) {
        netRequestFollowUser(true);
        return;
    }
    AlertRequest alert;
    alert.title = QStringLiteral("提示");
    alert.message = QStringLiteral("确认要取消关注么？");
    alert.buttons = {QStringLiteral("取消"), QStringLiteral("是的")};
    QPointer<KIVUserDetailWithEntireActionViewController> self(this);
    // Asking ends with the answer, or when the presenter drops the alert unanswered.
    m_unfollowAsking = true;
    // Holds no object and exists for its deleter, which runs even for a null pointer once the last
    // copy is gone. The alert's handler keeps a copy, so discarding the alert clears the flag;
    // otherwise an alert closed without an answer would block the follow button for good.
    const std::shared_ptr<void> asking(nullptr, [self](void *) {
        if (self)
            self->m_unfollowAsking = false;
    });
    alert.onButton = [self, asking](int index, const QStringList &) {
        if (!self)
            return;
        // Cleared on the answer itself, because the presenter may keep the handler, and with it
        // the shared pointer, for some time longer.
        self->m_unfollowAsking = false;
        // Index 1 is the second button, the one that confirms. The flag is tested again because a
        // profile reply may have changed it while the alert was open.
        if (index == 1 && self->m_followFlag == 1)
            self->netRequestFollowUser(false);
    };
    Alerts::presenter().present(std::move(alert));
}

void KIVUserDetailWithEntireActionViewController::netRequestFollowUser(bool follow)
{
    // Repeated here because the answer to the alert arrives without passing the check in
    // toolBarBtn02Clicked again.
    if (m_followSending)
        return;
    m_followSending = true;
    QPointer<KIVUserDetailWithEntireActionViewController> self(this);
    HttpUtil::sharedManager().followUser(
        PeopleForms::follow(userId, follow),
        [self, follow](HttpOperation *, const QJsonObject &reply) {
            if (!self)
                return;
            // Cleared before the code is looked at, so a refused request frees the button too. The
            // error handler below does the same; missing either would leave the button dead.
            self->m_followSending = false;
            const int code = replyCode(reply);
            if (code != kReplyCodeSuccess) {
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                return;
            }
            // Set to what was asked for, not flipped, so the result holds even if the flag changed
            // while the request ran.
            self->m_followFlag = follow ? 1 : 0;
            self->updateFollowTitle();
        },
        [self](HttpOperation *, const HttpError &) {
            if (self)
                self->m_followSending = false;
        });
}

void KIVUserDetailWithEntireActionViewController::toolBarBtn03Clicked()
{
    // The chat needs the id and name from the loaded profile, so the button does nothing until
    // that has arrived.
    if (!m_userInfoDetail || m_userInfoDetail->lId <= 0)
        return;
    ScreenRegistry::push(this, PeopleScreenNames::kChat,
                         {{QStringLiteral("chatter"), QString::number(m_userInfoDetail->lId)},
                          {QStringLiteral("conversationType"), 0},
                          {QStringLiteral("operationFlag"), 1},
                          {QStringLiteral("title"), m_userInfoDetail->name}});
}

void KIVUserDetailWithEntireActionViewController::checkDetailBtn()
{
    // The record is tested as well as the flag, because dereferencing an empty optional is
    // undefined behaviour.
    if (m_checkDetailFlag == 1 && m_cd) {
        ScreenRegistry::push(this, CardScreenNames::kContactCard,
                             {{QStringLiteral("operationFlag"), 1},
                              {QStringLiteral("contactsDetail"), CardScreenNames::recordProperty(*m_cd)}});
        return;
    }
    netRequestAddContact();
}

void KIVUserDetailWithEntireActionViewController::netRequestAddContact()
{
    // Stops a second tap from sending a second request while the first is unanswered.
    if (m_exchangeSending || userId <= 0)
        return;
    m_exchangeSending = true;
    QPointer<KIVUserDetailWithEntireActionViewController> self(this);
    ContactRequest::send(userId, QString(), [self](const ContactRequest::Outcome &outcome) {
        if (!self)
            return;
        // Cleared for any outcome, so the user can try again after a refusal.
        self->m_exchangeSending = false;
        if (!outcome.accepted)
            return;
        // A contact in the outcome means the card is there now, and the button switches to showing
        // it. Without one only a request went out: the user is told so, and the button keeps
        // offering the exchange.
        if (outcome.contact) {
            self->m_cd = outcome.contact;
            self->m_checkDetailFlag = 1;
        } else {
            AlertRequest alert;
            alert.title = QStringLiteral("提示");
            alert.message = QStringLiteral("已经成功发送了申请");
            alert.buttons = {QStringLiteral("好的")};
            Alerts::presenter().present(std::move(alert));
        }
        // The caption is fixed when the cell is built, so a changed m_checkDetailFlag needs a new
        // cell to show.
        self->m_tableView->reloadData();
    });
}

QString KIVUserDetailWithEntireActionViewController::titleForHeader(TableView *, int section)
{
    return section == 1 ? QStringLiteral("TA的动态") : QString();
}

double KIVUserDetailWithEntireActionViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    // The card button ends at 85 + 30 = 115 and needs the 130. With operationFlag 1 fillProfile
    // leaves it out, and the text above it ends at 70, well within 100.
    if (indexPath.section == 0)
        return operationFlag == 1 ? 100 : 130;
    return 50;
}

TableViewCell *KIVUserDetailWithEntireActionViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    auto *cell = new TableViewCell;
    const int w = PhoneScreen::width();
    if (indexPath.section == 0) {
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        fillProfile(cell);
        return cell;
    }
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    QFont labelFont;
    labelFont.setPixelSize(16);
    auto *label = CardStyle::plainLabel(cell->contentView(), labelFont, CardStyle::kTitleText);
    label->setGeometry(12, 5, w / 2, 40);
    if (indexPath.row == 0) {
        label->setText(QStringLiteral("论坛"));
        QFont countFont;
        countFont.setPixelSize(14);
        auto *count = CardStyle::plainLabel(cell->contentView(), countFont, QColor(55, 145, 237),
                                            Qt::AlignRight | Qt::AlignVCenter);
        count->setObjectName(QStringLiteral("forumCount"));
        // Leaves room for the arrow on the right: on a 375-wide screen the count runs from 169 to
        // 336, and 39 pixels stay free.
        count->setGeometry(w / 2 - 18, 5, w / 2 - 20, 40);
        // Shows 0 until the profile has arrived.
        count->setText(QString::number(m_userInfoDetail ? m_userInfoDetail->forum_sum : 0));
    } else {
        label->setText(QStringLiteral("企业介绍"));
    }
    return cell;
}

void KIVUserDetailWithEntireActionViewController::fillProfile(TableViewCell *cell)
{
    const int w = PhoneScreen::width();
    // A default record stands in before the reply, so the same code draws the cell with and
    // without a profile.
    const UserInfoDetail info = m_userInfoDetail.value_or(UserInfoDetail());
    QWidget *content = cell->contentView();

    auto *avatarButton = new QPushButton(content);
    avatarButton->setObjectName(QStringLiteral("avatarButton"));
    avatarButton->setGeometry(12, 10, 50, 50);
    avatarButton->setFlat(true);
    avatarButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *avatar = new ImageView(avatarButton);
    avatar->setGeometry(0, 0, 50, 50);
    // The picture covers the whole button; without this it would take the clicks meant for the
    // button.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The default picture shows until a picture arrives, and stays when there is none.
    const QImage placeholder = Resources::image(QStringLiteral("icon_user_default"));
    avatar->setImage(placeholder);
    avatar->setImageWithUrl(CardStyle::imageUrl(info.avatar), placeholder);
    // The button is the context and also the picture's parent, so the connection ends with the
    // cell and the captured pointer isn't used after that.
    QObject::connect(avatarButton, &QPushButton::clicked, avatarButton, [avatar] {
        qDebug() << "showAvatar";
        SJAvatarBrowser::showImage(avatar);
    });
    if (info.org_id > 0) {
        auto *badge = new ImageView(content);
        badge->setObjectName(QStringLiteral("verifiedBadge"));
        // Sits on the lower right corner of the avatar: that one reaches to 62 across and 60 down,
        // the badge covers 52 to 69 and 43 to 60.
        badge->setGeometry(52, 43, 17, 17);
        badge->setImage(Resources::image(QStringLiteral("icon_verified")));
    }
    auto *name = CardStyle::plainLabel(content, CardStyle::arial(18), CardStyle::kTitleText);
    name->setObjectName(QStringLiteral("nameLine"));
    name->setGeometry(72, 10, w - 120, 20);
    // Stays empty before the reply, so that no name line is composed from default values.
    name->setText(m_userInfoDetail ? personNameLine(info.name, info.title) : QString());
    auto *org = CardStyle::plainLabel(content, CardStyle::arial(15), CardStyle::kSubtitleText,
                                      Qt::AlignLeft | Qt::AlignTop);
    org->setObjectName(QStringLiteral("orgLine"));
    org->setGeometry(72, 30, w - 84, 40);
    org->setWordWrap(true);
    org->setText(info.org);
    // Only the card button follows, so this return is what leaves it out. heightForRow tests the
    // same flag and has to agree.
    if (operationFlag == 1)
        return;
    auto *card = new QPushButton(m_checkDetailFlag == 1 ? QStringLiteral("查看名片详情") : QStringLiteral("交 换 名 片"), content);
    card->setObjectName(QStringLiteral("cardButton"));
    card->setGeometry(w / 2 - 50, 85, 100, 30);
    card->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid rgb(254, 88, 43);"
                                       " border-radius: 2px; color: rgb(254, 88, 43); font-size: 15px; }"));
    QObject::connect(card, &QPushButton::clicked, this, [this] { checkDetailBtn(); });
}

void KIVUserDetailWithEntireActionViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // Comes before the checks, so a tap that leads nowhere doesn't leave the row highlighted.
    table->deselectRow(indexPath, true);
    // The rows act once the profile is there: before it, the ids they need are unknown.
    if (indexPath.section != 1 || !m_userInfoDetail || m_userInfoDetail->lId <= 0)
        return;
    // Row 0 is the forum row in cellForRow and any other row the organisation, so the two methods
    // have to keep the same order.
    if (indexPath.row == 0)
        ScreenRegistry::push(this, PeopleScreenNames::kUserPosts,
                             {{QStringLiteral("userId"), m_userInfoDetail->lId}, {QStringLiteral("isHideUserBtn"), 1}});
    else
        ScreenRegistry::push(this, PeopleScreenNames::kOrgDetail, {{QStringLiteral("org_id"), m_userInfoDetail->org_id}});
}
