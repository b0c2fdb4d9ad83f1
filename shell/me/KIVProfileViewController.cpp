/*
 * Shows the profile tab with one of two faces: login and register buttons, or a table with the
 * user's header and a menu. checkAndSetupSubviews picks the face and rebuilds it from nothing. The
 * table face also requests the user's record; the reply goes into m_meUserInfo, m_avatarUrlSeg and
 * the user defaults, and loadLocalData then reloads the table, whose callbacks read those members.
 * Menu rows come from menuRows() on each call, so row count, cells and taps follow the same list
 * and the same role test.
 */
#include "shell/me/KIVProfileViewController.h"

#include <QDebug>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "core/util/AppConfig.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/TabBarController.h"
#include "shell/me/KIVUserInfoMeViewController.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/PlainLabel.h"

namespace {
// Key of the "ts" value from the last reply, which is sent back with the next request.
const QString kMyInfoTimeStamp = QStringLiteral("myInfoTimeStamp");
const QString kVerifiedIcon = QStringLiteral("icon_verified");
const QString kQrIcon = QStringLiteral("icon_qrcode_orange");
const QColor kButtonColour(255, 89, 44);

// One menu entry: its text, the name of its icon and a function that builds its screen. The
// function runs on a tap, so listing the rows creates no screens, and it receives the controller
// for entries that must refer back to it.
struct MenuRow
{
    QString text;
    QString image;
    std::function<ViewController *(KIVProfileViewController *)> make;
};

// The base address joined to a path that begins with "/", without a doubled slash.
QString backendPage(const QString &path)
{
    QString base = AppConfig::baseUrl();
    // Loops because the base may end in several slashes: one ending in "//" loses both, and the
    // path's own slash is then the single one left.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

// Builds the list afresh from the stored roles. There are five rows without the management entry
// and six with it, which moves settings from index 3 to index 4, so do not address rows by fixed
// numbers.
QList<MenuRow> menuRows()
{
    QList<MenuRow> rows{
        {QStringLiteral("关注和动态"), QStringLiteral("icon_followed_exhibition"),
         [](KIVProfileViewController *) { return ScreenRegistry::make(QStringLiteral("KIVMyRelationsViewController"), {{QStringLiteral("operationFlag"), 0}}); }},
        {QStringLiteral("展会签证"), QStringLiteral("icon_my_tickets"),
         [](KIVProfileViewController *) { return ScreenRegistry::make(QStringLiteral("KIVTicketsListViewController")); }},
        {QStringLiteral("客服"), QStringLiteral("icon_online_service"),
         [](KIVProfileViewController *) {
             return ScreenRegistry::make(QStringLiteral("ChatViewController"), {{QStringLiteral("chatter"), QStringLiteral("1")},
                                                       {QStringLiteral("conversationType"), 0},
                                                       {QStringLiteral("title"), QStringLiteral("在线客服")}});
         }},
    };
    if (KIVProfileViewController::showsManagement())
        rows.append({QStringLiteral("管理"), QStringLiteral("icon_notify"), [](KIVProfileViewController *) {
                         return ScreenRegistry::make(QStringLiteral("KIVWebViewController"), {{QStringLiteral("webTitle"), QStringLiteral("管理")},
                                                                      {QStringLiteral("url"), backendPage(QStringLiteral("/p/admin/index.html"))}});
                     }});
    rows.append({QStringLiteral("设置"), QStringLiteral("icon_setting"), [](KIVProfileViewController *self) {
                     // The cast fixes the stored type as QObject *, so the receiver has to read it
                     // from the variant as that type.
                     return ScreenRegistry::make(QStringLiteral("KIVSettingsViewController"),
                                            {{QStringLiteral("delegate"), QVariant::fromValue(static_cast<QObject *>(self))}});
                 }});
    rows.append({QStringLiteral("关于"), QStringLiteral("icon_about"), [](KIVProfileViewController *) {
                     // The version is part of the address, so the page address changes with the
                     // application version.
                     return ScreenRegistry::make(QStringLiteral("KIVWebViewController"),
                                            {{QStringLiteral("webTitle"), QStringLiteral("关于我们")},
                                             {QStringLiteral("url"), backendPage(QStringLiteral("/p/about.html?v=") + AppConfig::appVersion())}});
                 }});
    return rows;
}

// Makes a left-aligned label. The size is applied in pixels, and lines just switches word wrap: 1
// turns it off and any other value turns it on, without limiting the number of lines.
QLabel *label(QWidget *parent, const QRect &frame, const QString &text, const QColor &colour, int pointSize, int lines)
{
    auto *l = plainLabel(parent, text);
    l->setGeometry(frame);
    l->setWordWrap(lines != 1);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pointSize);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return l;
}
} // namespace

KIVProfileViewController::KIVProfileViewController(QWidget *parent)
    : ViewController(parent)
{
}

KIVProfileViewController::~KIVProfileViewController() = default;

void KIVProfileViewController::viewDidLoad()
{
    m_hud.style = ProgressHud::Style::Dark;
    MeHud::fillBackground(this, Qt::white);
}

void KIVProfileViewController::viewWillAppear(bool)
{
    // Asks again on appearing as long as no record is held, which retries a load that failed
    // earlier. Once a record has arrived, appearing causes no further request.
    if (KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() == 1 && !m_meUserInfo)
        netRequestGetMyInfo();
}

// Searches the stored role text for the characters 2 or 4: "1,4" shows the management row, while
// "1,3" or an empty text does not.
bool KIVProfileViewController::showsManagement()
{
    const QString roles = UserDefaults::standard().stringForKey(SessionKeys::kLoginUserEEType);
    return roles.contains(QLatin1Char('2')) || roles.contains(QLatin1Char('4'));
}

QStringList KIVProfileViewController::menuTitles()
{
    QStringList out;
    for (const MenuRow &row : menuRows())
        out << row.text;
    return out;
}

void KIVProfileViewController::checkAndSetupSubviews()
{
    // The view has to be loaded first, so that viewDidLoad has set the hint style and the
    // background before a face is built on them.
    loadViewIfNeeded();
    if (KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() != 0)
        setupAfterLoginSubview();
    else
        setupBeforeLoginSubview();
}

// Deletes the direct children at once, so the old face is gone before the new one is added.
// Progress hints are spared, because a request may still be running under one. The loop walks a
// list that findChildren returned, so deleting children does not disturb it.
void KIVProfileViewController::clearFace()
{
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<ProgressHud *>(child))
            delete child;
}

// Positions hang on f: the picture spans f - 100 to f + 20, the prompt f + 50 to f + 100, and the
// buttons start at f + 110.
void KIVProfileViewController::setupBeforeLoginSubview()
{
    clearFace();
    const int w = PhoneScreen::width();
    // The face is drawn from the top of the screen; this view starts under the bar.
    const double f = 0.57 * PhoneScreen::height() - PhoneScreen::kNavigationBarHeight;
    auto makeButton = [this](const QString &title, const QRect &frame, void (KIVProfileViewController::*action)()) {
        auto *button = new QPushButton(title, this);
        button->setGeometry(frame);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(kButtonColour.name()));
        QObject::connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        // A child added to a parent that is already visible stays hidden until it is shown, hence
        // the show() calls on this face.
        button->show();
    };
    // The two buttons meet at the middle: with a width of 375, register covers x 87 to 187 and
    // login 187 to 287.
    makeButton(QStringLiteral("登录"), QRect(w / 2, int(f + 110), 100, 50), &KIVProfileViewController::loginBtnClicked);
    makeButton(QStringLiteral("注册"), QRect(w / 2 - 100, int(f + 110), 100, 50), &KIVProfileViewController::registerBtnClicked);
    auto *prompt = plainLabel(this, QStringLiteral("登录后你的信息将会被人看到。"));
    prompt->setGeometry(30, int(f + 50), w - 60, 50);
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setWordWrap(true);
    prompt->setStyleSheet(QStringLiteral("color: #555555;"));
    prompt->show();
    auto *picture = new ImageView(this);
    picture->setGeometry(w / 2 - 75, int(f - 100), 150, 120);
    picture->setImage(Resources::image(QStringLiteral("icon_message_default")));
    picture->show();
}

void KIVProfileViewController::setupAfterLoginSubview()
{
    clearFace();
    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height() - 114);
    m_tableView->setBackgroundColor(QColor(247, 247, 247));
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
    // The table is already up and shows a header without name and organisation if no record is
    // held; the reply fills it in. If a load is already running, this call does nothing and that
    // load's reply does the refresh.
    netRequestGetMyInfo();
}

void KIVProfileViewController::netRequestGetMyInfo()
{
    // Allows one request at a time, as both viewWillAppear and setupAfterLoginSubview may ask.
    // Both handlers below must clear the flag, or no later load could start.
    if (m_loading)
        return;
    m_loading = true;
    QPointer<ProgressHud> hud = MeHud::prototypeHUD(this, m_hud, QStringLiteral("载入中..."));
    const qint64 ts = UserDefaults::standard().integerForKey(kMyInfoTimeStamp);
    const HttpParams params{{QStringLiteral("p.q.ts"), QString::number(ts)}};
    // The screen and the hint can each be destroyed before the reply, so the handlers hold guarded
    // pointers and test each one separately.
    QPointer<KIVProfileViewController> self(this);
    HttpUtil::sharedManager().getMyInfo(
        params,
        [self, hud](HttpOperation *, const QJsonObject &reply) {
            qDebug() << "getMyInfo response code" << replyCode(reply);
            UserDefaults &defaults = UserDefaults::standard();
            // Runs before the result code and the screen are looked at, so the timestamp is
            // updated even when the screen is gone. A reply with a missing or null "ts" removes
            // the stored value.
            if (reply.contains(QStringLiteral("ts")) && !reply.value(QStringLiteral("ts")).isNull())
                defaults.setValue(kMyInfoTimeStamp, reply.value(QStringLiteral("ts")).toInteger());
            else
                defaults.removeObjectForKey(kMyInfoTimeStamp);
            defaults.synchronize();
            if (hud)
                hud->hide(true, MeHud::kReplyDismissMs);
            if (!self)
                return;
            self->m_loading = false;
            const int code = replyCode(reply);
            // On failure the record held so far stays and the table is not reloaded. An expired
            // login while the login flag is 1 passes without an alert here; other failures show
            // one.
            if (code != kReplyCodeSuccess) {
                KIVAccountUtilBsn &account = KIVAccountUtilBsn::sharedAccountUtilBsn();
                if (!(account.isLoginFlag() == 1 && code == kReplyCodeLoginExpired))
                    account.showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                return;
            }
            // The result can be empty. The stored defaults and the avatar path then stay as they
            // were, the header loses its name and organisation, and viewWillAppear will ask again.
            self->m_meUserInfo = UtilBsn::sharedUtilBsn().getMyInfoWithResponseObject(reply);
            if (const auto &me = self->m_meUserInfo) {
                defaults.setValue(SessionKeys::kLoginUserRealName, me->realname);
                // Sex and enterprise id are numbers in the record but are stored as text, so
                // readers of these keys must expect strings.
                defaults.setValue(SessionKeys::kLoginUserSex, QString::number(me->sex));
                defaults.setValue(SessionKeys::kLoginUserMobile, me->mobile);
                defaults.setValue(SessionKeys::kLoginUserEmail, me->email);
                defaults.setValue(SessionKeys::kLoginUserEnterpriseName, me->org);
                defaults.setValue(SessionKeys::kLoginUserDuty, me->title);
                defaults.setValue(SessionKeys::kLoginUserEnterpriseId, QString::number(me->enterprise_id));
                defaults.synchronize();
                // The avatar path is held apart from the record, so that updateHeadIconSuccess can
                // replace it without a new load.
                self->m_avatarUrlSeg = me->avatar;
            }
            self->loadLocalData();
        },
        // The client shows its network-error alert; the touch-blocking hint must not stay.
        [self, hud](HttpOperation *, const HttpError &) {
            if (hud)
                hud->hide(false);
            if (self)
                self->m_loading = false;
        });
}

void KIVProfileViewController::loadLocalData()
{
    QPointer<KIVProfileViewController> self(this);
    // Puts the reload off to the next turn of the event loop, after the reply handler has
    // returned. The table is tested at that point because the face may have changed meanwhile.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_tableView)
            self->m_tableView->reloadData();
    });
}

// Takes a new avatar path into the member, the defaults and the visible table. The copy inside
// m_meUserInfo keeps the old path; didSelectRow corrects that when it passes the record on.
void KIVProfileViewController::updateHeadIconSuccess(const QString &avatarPath)
{
    m_avatarUrlSeg = avatarPath;
    UserDefaults::standard().setValue(SessionKeys::kLoginUserAvatar, avatarPath);
    UserDefaults::standard().synchronize();
    if (m_tableView)
        m_tableView->reloadData();
}

int KIVProfileViewController::numberOfRows(TableView *, int section)
{
    return section == 0 ? 1 : int(menuRows().size());
}

double KIVProfileViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    return indexPath.section == 0 ? 70 : 50;
}

// Builds the user's row from the current members. Before a record arrives, name and organisation
// are empty and the verified badge is missing.
TableViewCell *KIVProfileViewController::headerCell()
{
    const int w = PhoneScreen::width();
    auto *cell = new TableViewCell;
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    QWidget *content = cell->contentView();

    auto *avatarButton = new QPushButton(content);
    avatarButton->setObjectName(QStringLiteral("avatarButton"));
    avatarButton->setGeometry(12, 10, 50, 50);
    avatarButton->setFlat(true);
    auto *avatar = new ImageView(avatarButton);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setGeometry(0, 0, 50, 50);
    // The picture covers the whole button, so it must let mouse events through, or the button
    // would never be clicked.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QImage placeholder = Resources::image(QStringLiteral("icon_user_default"));
    avatar->setImage(placeholder);
    // With an empty path the address would be the bare base, so the placeholder simply stays.
    if (!m_avatarUrlSeg.isEmpty())
        avatar->setImageWithUrl(AppConfig::baseUrl() + m_avatarUrlSeg, placeholder);
    QObject::connect(avatarButton, &QPushButton::clicked, this, [this, avatarButton] { showAvatar(avatarButton); });

    // The badge is added after the button and so lies on top of it: the avatar ends at (62, 60)
    // and the badge starts at (52, 43), covering its lower right corner.
    if (m_meUserInfo && m_meUserInfo->enterprise_id >= 1) {
        auto *badge = new ImageView(content);
        badge->setObjectName(kVerifiedIcon);
        badge->setGeometry(52, 43, 17, 17);
        badge->setImage(Resources::image(kVerifiedIcon));
    }
    const QString name = m_meUserInfo ? m_meUserInfo->realname : QString();
    const QString org = m_meUserInfo ? m_meUserInfo->org : QString();
    label(content, QRect(72, 10, 100, 20), name, QColor(54, 54, 54), 15, 1)->setObjectName(QStringLiteral("nameLabel"));
    auto *qr = new ImageView(content);
    qr->setObjectName(kQrIcon);
    qr->setGeometry(w - 60, 25, 20, 20);
    qr->setImage(Resources::image(kQrIcon));
    // On a width of 375 the text runs from x 72 to 307 and the QR icon starts at 315, so they do
    // not overlap.
    label(content, QRect(72, 30, w - 140, 40), org, QColor(134, 134, 134), 12, 2)->setObjectName(QStringLiteral("orgLabel"));
    return cell;
}

TableViewCell *KIVProfileViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    if (indexPath.section == 0)
        return headerCell();
    const QList<MenuRow> rows = menuRows();
    auto *cell = new TableViewCell;
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    // The list is rebuilt here and may be shorter than when the rows were counted, if the stored
    // roles changed; an index past its end gives an empty cell.
    if (indexPath.row < rows.size()) {
        QFont font = cell->textLabel()->font();
        font.setPixelSize(16);
        cell->textLabel()->setFont(font);
        cell->textLabel()->setText(rows.at(indexPath.row).text);
        cell->imageView()->setImage(Resources::image(rows.at(indexPath.row).image));
    }
    return cell;
}

void KIVProfileViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.section == 0) {
        auto *screen = new KIVUserInfoMeViewController;
        screen->operationFlag = 1;
        screen->delegate = this;
        // Works on a copy, so the newer avatar path can be put in without changing m_meUserInfo.
        // With no record loaded, the next screen receives an empty value.
        std::optional<UserDetail> info = m_meUserInfo;
        if (info)
            info->avatar = m_avatarUrlSeg;
        screen->meUserInfo = info;
        push(screen);
    } else {
        const QList<MenuRow> rows = menuRows();
        if (indexPath.row < rows.size())
            push(rows.at(indexPath.row).make(this));
    }
    table->deselectRow(indexPath, true);
}

// Takes over the screen: it is pushed, or deleted later when there is no navigation controller, so
// a caller must not keep the pointer.
void KIVProfileViewController::push(ViewController *screen)
{
    if (NavigationController *nav = navigationController())
        nav->pushViewController(screen, true);
    else
        screen->deleteLater();
}

void KIVProfileViewController::loginBtnClicked()
{
    // Passes the tab controller as the one to refresh after the login, cast so that the variant
    // holds a QObject *.
    push(ScreenRegistry::make(QStringLiteral("LoginViewController"),
                         {{QStringLiteral("previousVC"), QVariant::fromValue(static_cast<QObject *>(tabBarController()))}}));
}

void KIVProfileViewController::registerBtnClicked()
{
    push(ScreenRegistry::make(QStringLiteral("KIVVerifyPhoneNumberViewController"), {{QStringLiteral("operationFlag"), 1}}));
}

// Looks for the picture among the button's image views, skipping those without an image and those
// named as the badge or QR icon. If no avatar browser is installed, a tap has no effect.
void KIVProfileViewController::showAvatar(QPushButton *avatarButton)
{
    if (!avatarButton)
        return;
    for (ImageView *view : avatarButton->findChildren<ImageView *>()) {
        if (view->image().isNull() || view->objectName() == kVerifiedIcon || view->objectName() == kQrIcon)
            continue;
        if (ImagePicker::avatarBrowser())
            ImagePicker::avatarBrowser()(view);
    }
}
