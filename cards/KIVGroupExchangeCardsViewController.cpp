/*
 * Runs a face-to-face card room: with operationFlag 0 the screen opens a room and shows its
 * digits, with operationFlag 1 the user types digits on a keypad and joins. Both paths leave the
 * digits in m_keypad and meet in buildAfterInputView, which animates to the room layout once and
 * then starts polling. Each poll sends the key and the number of known members; accepted answers
 * are merged into the TableStore and drawn as tiles. Leaving the screen sets m_stopped and stops
 * the timer, which ends the cycle.
 */
#include "cards/KIVGroupExchangeCardsViewController.h"

#include <QDebug>
#include <QGeoPositionInfoSource>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "cards/CardScreenNames.h"
#include "cards/CardStyle.h"
#include "cards/KIVRoomUserView.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/store/TableStore.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/TimerSource.h"
#include "platform/widgets/ViewAnimation.h"

namespace {
const QColor kKeyText(85, 85, 85);
// Indexed by tag - 1: tags 1 to 9 are the digits, 10 is a blank key, 11 is 0 and 12 erases.
constexpr const char *kKeyTitles[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "<="};

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}
} // namespace

KIVGroupExchangeCardsViewController::KIVGroupExchangeCardsViewController(QWidget *parent)
    : ViewController(parent)
    , m_showTimer(std::make_unique<ScopedTimer>())
{
}

KIVGroupExchangeCardsViewController::~KIVGroupExchangeCardsViewController() = default;

bool KIVGroupExchangeCardsViewController::isPolling() const
{
    return m_showTimer->isActive();
}

// Four columns and five gaps of 10 fill the width. On a 410 wide screen t is 360 / 4 = 90, so
// index 5 falls in column 1, row 1 and gives x 110, y 130, size 90 by 110. Rows repeat every t +
// 30, which leaves 10 between tiles of height t + 20.
QRect KIVGroupExchangeCardsViewController::tileFrame(int index, int screenWidth)
{
    const int t = (screenWidth - 50) / 4;
    return {10 + (index % 4) * (t + 10), 10 + (index / 4) * (t + 30), t, t + 20};
}

void KIVGroupExchangeCardsViewController::viewDidLoad()
{
    // The room is asked for before anything is laid out.
    if (operationFlag == 0)
        netRequestOpenCardRoom();
    setTitle(QStringLiteral("面对面交换名片"));
    CardStyle::fillBackground(this, Qt::white);
    const int w = PhoneScreen::width();
    const int h = PhoneScreen::height();

    m_titleLabel = CardStyle::plainLabel(this, CardStyle::arial(16), kKeyText, Qt::AlignCenter);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setGeometry(20, 36, w - 40, 50);
    if (operationFlag == 1)
        m_titleLabel->setText(QStringLiteral("和身边的朋友输入同样的四个数字，一起交换名片"));

    QFont keyFont;
    keyFont.setPixelSize(50);
    keyFont.setBold(true);
    m_numbersTF = CardStyle::plainLabel(this, keyFont, kKeyText, Qt::AlignCenter);
    m_numbersTF->setObjectName(QStringLiteral("numbersTF"));
    m_numbersTF->setGeometry(w / 2 - 100, 96, 200, 50);
    m_numbersTF->setText(m_keypad.text());

    m_createBtn = new QPushButton(QStringLiteral("查看名片"), this);
    m_createBtn->setGeometry(20, h - 114, w - 40, 40);
    CardStyle::styleOrangeButton(m_createBtn);
    m_createBtn->hide();
    connect(m_createBtn, &QPushButton::clicked, this, [this] { createBtnClicked(); });

    m_scrollView = new QScrollArea(this);
    m_scrollView->setGeometry(0, h / 2 - 114, w, h / 2);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setStyleSheet(QStringLiteral("background: transparent;"));
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid starts with no height and is resized in buildListCardRoomerView; the scroll area
    // owns it after setWidget.
    m_grid = new QWidget;
    m_grid->resize(w, 0);
    m_scrollView->setWidget(m_grid);
    m_scrollView->hide();

    // Only the joining side types digits, so m_keyboardView otherwise stays null and its later
    // uses check for that.
    if (operationFlag == 1)
        buildKeyboardView();
}

void KIVGroupExchangeCardsViewController::buildKeyboardView()
{
    const int w = PhoneScreen::width();
    const int h = PhoneScreen::height();
    m_keyboardView = new QWidget(this);
    m_keyboardView->setGeometry(0, h / 2 - 66, w, h / 2);
    CardStyle::fillBackground(m_keyboardView, QColor(220, 220, 220));
    // Three keys and four lines of one pixel share the width: at w 322 each key is 106 wide, the
    // columns start at 1, 108 and 215, and the last ends at 321.
    const int keyW = (w - 4) / 3;
    const int keyH = h / 8;
    QFont font;
    font.setPixelSize(30);
    font.setBold(true);
    for (int i = 0; i < 12; ++i) {
        auto *key = new QPushButton(QString::fromLatin1(kKeyTitles[i]), m_keyboardView);
        const int tag = i + 1;
        key->setProperty("tag", tag);
        key->setFont(font);
        key->setStyleSheet(QStringLiteral("QPushButton { background: white; color: rgb(85, 85, 85); border: none; }"
                                          " QPushButton:pressed { background: rgb(235, 235, 235); }"));
        key->setGeometry((i % 3) * (keyW + 1) + 1, (i / 3) * (keyH + 1) + 1, keyW, keyH);
        connect(key, &QPushButton::clicked, this, [this, tag] { manage(tag); });
    }
}

QPushButton *KIVGroupExchangeCardsViewController::keyButton(int tag) const
{
    if (!m_keyboardView)
        return nullptr;
    for (QPushButton *key : m_keyboardView->findChildren<QPushButton *>())
        if (key->property("tag").toInt() == tag)
            return key;
    return nullptr;
}

// Handles one key by its tag. Keys are ignored once the room is shown, and the blank key 10 does
// nothing at any time. When type() returns true, the digits are displayed first and the join
// request goes out; an erase or any other digit only updates the display.
void KIVGroupExchangeCardsViewController::manage(int tag)
{
    qDebug() << "btn.tag =" << tag;
    if (m_roomShown || tag < 1 || tag > 12 || tag == 10)
        return;
    if (tag == 12) {
        m_keypad.erase();
    } else if (m_keypad.type(QString::fromLatin1(kKeyTitles[tag - 1]))) {
        m_numbersTF->setText(m_keypad.text());
        netRequestJoinCardRoom();
        return;
    }
    m_numbersTF->setText(m_keypad.text());
}

QVariantMap KIVGroupExchangeCardsViewController::coordinates() const
{
    const bool known = m_location.has_value();
    return {{QStringLiteral("p.q.lon"), known ? QString::asprintf("%f", m_location->longitude()) : QString()},
            {QStringLiteral("p.q.lat"), known ? QString::asprintf("%f", m_location->latitude()) : QString()}};
}

// Success is the only silent result; any other code goes with its description to the account
// helper for an alert. Callers test self first, so a reply to a destroyed screen raises none.
bool KIVGroupExchangeCardsViewController::replyIsGood(const char *action, const QJsonObject &reply)
{
    const int code = replyCode(reply);
    qDebug() << action << "code" << code;
    if (code == kReplyCodeSuccess)
        return true;
    KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
    return false;
}

// The reply handler writes to m_numbersTF and, through buildAfterInputView, to m_titleLabel.
// viewDidLoad creates both after sending this request, so the handler counts on running once the
// layout is complete.
void KIVGroupExchangeCardsViewController::netRequestOpenCardRoom()
{
    QVariantMap form = coordinates();
    form.insert(QStringLiteral("p.str1"), remarks);
    QPointer<KIVGroupExchangeCardsViewController> self(this);
    HttpUtil::sharedManager().openCardRoom(form, [self](HttpOperation *, const QJsonObject &reply) {
        if (!self || !replyIsGood("openCardRoom", reply))
            return;
        const auto digest = UtilBsn::sharedUtilBsn().getOpenCardRoomDigestWithResponseObject(reply);
        if (!digest || digest->key.isEmpty())
            return;
        self->m_roomKey = digest->key;
        // The digits go into m_keypad as if they had been typed, because polling takes its key
        // from there in both modes.
        self->m_keypad.setText(CardRoomKeypad::spaced(digest->key));
        self->m_numbersTF->setText(self->m_keypad.text());
        self->buildAfterInputView();
    });
}

// A refused join leaves m_roomShown false, so the keypad stays visible and its keys keep working.
void KIVGroupExchangeCardsViewController::netRequestJoinCardRoom()
{
    QVariantMap form = coordinates();
    form.insert(QStringLiteral("p.q.k"), m_keypad.key());
    QPointer<KIVGroupExchangeCardsViewController> self(this);
    HttpUtil::sharedManager().joinCardRoom(form, [self](HttpOperation *, const QJsonObject &reply) {
        if (self && replyIsGood("joinCardRoom", reply))
            self->buildAfterInputView();
    });
}

void KIVGroupExchangeCardsViewController::buildAfterInputView()
{
    // An opening screen may send one request from viewDidLoad and another from positionFixed; the
    // first good reply builds the room and a later one stops here.
    if (m_roomShown)
        return;
    m_roomShown = true;
    const int w = PhoneScreen::width();
    if (m_keyboardView)
        m_keyboardView->hide();
    m_titleLabel->hide();
    const QRect from = m_numbersTF->geometry();
    const QRect to(w / 2 - 100, 36, 200, 50);
    // The digits move from y 96 up to 36 and trade places with the title: at p 0.5 they are at 66.
    // The title gets its new text and place only when the move has finished, and polling starts
    // after the title's own animation.
    ViewAnimation::animate(
        this, "roomView", 0, 1000, ViewAnimation::Curve::EaseInOut,
        [this, from, to](double p) { m_numbersTF->move(from.x(), int(from.y() + (to.y() - from.y()) * p)); },
        [this, to, w](bool) {
            m_numbersTF->setGeometry(to);
            m_titleLabel->setText(QStringLiteral("让身边的朋友输入同样的四个数字，一起交换名片"));
            m_titleLabel->setGeometry(20, 96, w - 40, 50);
            m_titleLabel->show();
            ViewAnimation::animate(
                this, "roomTitle", 0, 100, ViewAnimation::Curve::Linear,
                [this](double p) {
                    const int grey = int(85 + (84 - 85) * p);
                    setTextColour(m_titleLabel, QColor(grey, grey, grey));
                },
                [this](bool) { startPolling(); });
        });
}

void KIVGroupExchangeCardsViewController::startPolling()
{
    // The animations may end after the screen has left; this check keeps them from starting the
    // timer then.
    if (m_stopped)
        return;
    m_scrollView->show();
    m_createBtn->show();
    m_showTimer->start(kPollIntervalMs, true, [this] { netRequestGetListCardRoomer(); });
    netRequestGetListCardRoomer();
}

void KIVGroupExchangeCardsViewController::netRequestGetListCardRoomer()
{
    // Timer ticks come here whether or not the previous poll has been answered; m_members decides
    // if another may go out. While the screen exists, each reply or error is reported back to it
    // through pollFailed or pollAnswered.
    if (m_stopped || !m_members.canPoll())
        return;
    m_members.pollSent();
    QPointer<KIVGroupExchangeCardsViewController> self(this);
    HttpUtil::sharedManager().getListCardRoomer(
        {{QStringLiteral("p.q.k"), m_keypad.key()}, {QStringLiteral("p.q.size"), QString::number(m_members.count())}},
        [self](HttpOperation *, const QJsonObject &reply) {
            if (!self)
                return;
            if (!replyIsGood("getListCardRoomer", reply)) {
                self->m_members.pollFailed();
                return;
            }
            const QList<UserMini4List> incoming = UtilBsn::sharedUtilBsn().getListCardRoomerWithResponseObject(reply);
            // When this returns false, the store and the tiles stay untouched.
            if (!self->m_members.pollAnswered(incoming))
                return;
            // The names and avatars the chat screens show.
            TableStore::shared().merge(self->m_members.members());
            self->buildListCardRoomerView();
        },
        [self](HttpOperation *, const HttpError &) {
            if (self)
                self->m_members.pollFailed();
        });
}

QList<QWidget *> KIVGroupExchangeCardsViewController::memberTiles() const
{
    QList<QWidget *> out;
    if (m_grid)
        for (KIVRoomUserView *tile : m_grid->findChildren<KIVRoomUserView *>(Qt::FindDirectChildrenOnly))
            out << tile;
    return out;
}

void KIVGroupExchangeCardsViewController::buildListCardRoomerView()
{
    // The old tiles are deleted and all are rebuilt in member order, which keeps index and frame
    // in step.
    qDeleteAll(m_grid->findChildren<KIVRoomUserView *>(Qt::FindDirectChildrenOnly));
    const int w = PhoneScreen::width();
    const int h = PhoneScreen::height();
    const QImage placeholder = Resources::image(QStringLiteral("icon_user_default"));
    const QList<UserMini4List> &members = m_members.members();
    for (int i = 0; i < members.size(); ++i) {
        auto *tile = new KIVRoomUserView(tileFrame(i, w), m_grid);
        tile->opImageView()->setImage(placeholder);
        tile->opImageView()->setImageWithUrl(CardStyle::imageUrl(members[i].avatar), placeholder);
        tile->titleLabel()->setText(members[i].name);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        tile->show();
    }
    const int t = (w - 50) / 4;
    m_gridHeight = m_gridHeight < h / 2 ? h / 2 + 1 : (int(members.size()) / 4 + 1) * (t + 20);
    // The height never falls below what the tiles need, the rows rounded up times t + 30, plus 10.
    // At t 90, five members make (5 + 3) / 4 = 2 rows, so at least 250.
    m_grid->resize(w, std::max(m_gridHeight, (int(members.size()) + 3) / 4 * (t + 30) + 10));
}

void KIVGroupExchangeCardsViewController::createBtnClicked()
{
    qDebug() << "createBtnClicked";
    ScreenRegistry::push(this, CardScreenNames::kCardHolder);
}

void KIVGroupExchangeCardsViewController::viewWillDisappear(bool)
{
    if (m_hud)
        m_hud->hide(true, 100);
    cleanUpAction();
    // Polling ends for good once the screen leaves, whether it goes back or opens the
    // card holder.
    m_stopped = true;
    m_showTimer->stop();
}

void KIVGroupExchangeCardsViewController::cleanUpAction()
{
    if (!m_locationManager)
        return;
    m_locationManager->stopUpdates();
    // Disconnecting as well keeps a fix or error that still arrives after the stop from reaching
    // this screen.
    m_locationManager->disconnect(this);
}

void KIVGroupExchangeCardsViewController::locAction()
{
    // The source is made on the first call and kept, so its signals are connected once. With no
    // source available the method returns before a HUD is put up.
    if (!m_locationManager) {
        m_locationManager = QGeoPositionInfoSource::createDefaultSource(this);
        if (!m_locationManager) {
            qDebug() << "locError: no position source";
            return;
        }
        connect(m_locationManager, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo &info) { positionFixed(info.coordinate()); });
        connect(m_locationManager, &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error error) {
                    qDebug() << "locError:" << int(error);
                    if (m_hud)
                        m_hud->hide(true);
                });
    }
    m_hud = HudPrototype::prototypeHUD(this, m_hudSettings, QStringLiteral("正在载入中..."));
    m_hud->setMargin(10);
    m_locationManager->requestUpdate();
}

// An invalid fix only hides the HUD and keeps the earlier m_location. A valid one is stored first,
// because the room request below reads it through coordinates(). That request goes out only on the
// opening side while no room is shown, and carries the position that the one from viewDidLoad may
// have lacked.
void KIVGroupExchangeCardsViewController::positionFixed(const QGeoCoordinate &coordinate)
{
    if (!coordinate.isValid()) {
        if (m_hud)
            m_hud->hide(true);
        return;
    }
    m_location = coordinate;
    if (m_hud)
        m_hud->hide(true, 100);
    if (operationFlag == 0 && !m_roomShown)
        netRequestOpenCardRoom();
}
