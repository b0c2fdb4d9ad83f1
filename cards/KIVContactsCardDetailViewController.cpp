/*
 * Lays out one contact's card as a table with a button below it and handles the taps on it.
 * viewDidLoad() prepares an empty scrolling page and then either builds the content from the
 * contact set beforehand or, in mode 2, fetches the card and builds once the reply is accepted.
 * buildAllView() derives m_card from m_contact, and the table methods read m_card: section 0 is
 * the header and section s shows m_card.sections[s - 1]. Toggling the frequent state goes through
 * the server first; m_contact, the flag and the button title change when MoveContacts calls back.
 */
#include "cards/KIVContactsCardDetailViewController.h"

#include <QDebug>
#include <QFontMetrics>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "cards/CardReply.h"
#include "cards/CardScreenNames.h"
#include "cards/CardStyle.h"
#include "cards/CardTables.h"
#include "cards/GroupIds.h"
#include "cards/MoveContacts.h"
#include "cards/PhoneLink.h"
#include "cards/WebLink.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/store/TableStore.h"
#include "platform/Alerts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "ui/SJAvatarBrowser.h"

namespace {

// Used both to place the toolbar and to shorten the scroll area above it, so the two stay flush.
constexpr int kToolbarHeight = 50;
const QColor kLinkBlue{55, 145, 237};
const QColor kToolbarGrey{244, 244, 244};
const QColor kDivider{220, 220, 220};
const QColor kButtonOrange{254, 88, 43};

// Sized in pixels, not points, so the text fits the fixed pixel geometry used on this screen
// whatever the display's DPI.
QFont systemFont(int pixelSize, bool bold = false)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Must name the same kinds that didSelectRow() acts on; otherwise a row would look like a link and
// do nothing, or react without looking like one.
bool isLinkRow(ContactCard::Kind kind)
{
    return kind == ContactCard::Kind::Web || kind == ContactCard::Kind::Phone || kind == ContactCard::Kind::Mobile;
}

QPushButton *toolbarButton(QWidget *parent, const QString &title, const QRect &frame)
{
    auto *button = new QPushButton(title, parent);
    button->setGeometry(frame);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: rgb(254, 88, 43);"
                                         " font-size: 16px; }"));
    return button;
}

// A divider drawn as a thin filled widget; the parent owns it and deletes it.
QWidget *line(QWidget *parent, const QRect &frame)
{
    auto *view = new QWidget(parent);
    view->setGeometry(frame);
    CardStyle::fillBackground(view, kDivider);
    return view;
}

} // namespace

KIVContactsCardDetailViewController::KIVContactsCardDetailViewController(QWidget *parent)
    : ViewController(parent)
{
}

KIVContactsCardDetailViewController::~KIVContactsCardDetailViewController() = default;

// An unset or non-numeric flag fails the conversion and gives 2, as does a number outside 0 and 1.
// So "1" as text gives 1, while 7 gives 2.
int KIVContactsCardDetailViewController::mode() const
{
    bool ok = false;
    const int value = operationFlag.toInt(&ok);
    return ok && (value == 0 || value == 1) ? value : 2;
}

void KIVContactsCardDetailViewController::viewDidLoad()
{
    setTitle(QStringLiteral("名片详情"));
    CardStyle::fillBackground(this, CardStyle::kPageGrey);
    BarButtonItem more;
    more.title = QStringLiteral("更多");
    more.action = [this] { rightBarBtnClicked(); };
    setRightBarButtonItem(more);
    // Set before buildAllView(), which picks the button's title from it.
    m_isRecentContact = GroupIds::isFrequent(m_contact.group_ids);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page keeps the size given to it in buildAllView(). If the scroll area resized it to the
    // viewport, a long card could not be scrolled by its own height.
    m_scroll->setWidgetResizable(false);
    m_scroll->setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height() - 64);
    CardStyle::fillBackground(m_scroll->viewport(), CardStyle::kPageGrey);
    m_page = new QWidget;
    CardStyle::fillBackground(m_page, CardStyle::kPageGrey);
    // The height is unknown until the card's rows are counted, so in mode 2 the page stays empty
    // while the request runs.
    m_page->resize(PhoneScreen::width(), 0);
    // The scroll area takes ownership of the page.
    m_scroll->setWidget(m_page);

    if (mode() == 2)
        netRequestGetUserCard();
    else
        buildAllView();
}

void KIVContactsCardDetailViewController::buildAllView()
{
    // Has to come before reloadData(), since the section and row counts are read from m_card.
    m_card = ContactCard::from(m_contact);
    if (m_contact.usercard)
        qDebug() << "card of" << m_contact.usercard->name;
    const int n = m_card.rowCount();
    qDebug() << "card rows" << n;
    const int width = PhoneScreen::width();

    m_tableView = new TableView(TableView::Style::Grouped, m_page);
    // The table gets its height up front and hides its scroll bar, leaving the scrolling to the
    // page. With n = 5 it is 214 high, the button starts at 10 + 214 + 30 = 254, and the page ends
    // at 254 + 44 + 20 = 318.
    m_tableView->setGeometry(12, 10, width - 24, 30 * n + 64);
    m_tableView->setBackgroundColor(Qt::white);
    m_tableView->setSeparatorsHidden(true);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Source and delegate are set before the reload, which asks them for rows and heights.
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->reloadData();

    m_recentButton = new QPushButton(m_page);
    m_recentButton->setGeometry(12, m_tableView->y() + m_tableView->height() + 30, width - 24, 44);
    m_recentButton->setStyleSheet(QStringLiteral("QPushButton { background: rgb(254, 88, 43); color: white; border: none;"
                                                 " border-radius: 6px; font-size: 16px; }"));
    QObject::connect(m_recentButton, &QPushButton::clicked, this, [this] { addToRecentContactsBtnClicked(); });
    updateRecentTitle();

    // The page is as tall as the card and the button; it scrolls when that is taller than
    // the screen.
    m_page->resize(width, m_recentButton->y() + m_recentButton->height() + 20);
    m_page->show();

    // Comes last because the toolbar also shortens the scroll area. Mode 1 and mode 2 keep the
    // full height.
    if (mode() == 0)
        buildToolbarView();
}

void KIVContactsCardDetailViewController::buildToolbarView()
{
    const int width = PhoneScreen::width();
    const int viewHeight = PhoneScreen::height() - 64;
    // A child of the screen and not of the page, so it stays at the bottom while the card scrolls.
    m_toolBar = new QWidget(this);
    m_toolBar->setGeometry(0, viewHeight - kToolbarHeight, width, kToolbarHeight);
    CardStyle::fillBackground(m_toolBar, kToolbarGrey);
    line(m_toolBar, QRect(0, 0, width, 1));
    // Without a user there is nobody to chat with. Returning here leaves out the buttons and also
    // the shortening of the scroll area, so the page uses the space of the hidden bar.
    if (m_contact.user_id == 0) {
        m_toolBar->hide();
        return;
    }
    QPushButton *chat = nullptr;
    // A contact without an enterprise gets one button over the full width. Otherwise the width is
    // halved: on a screen 320 wide each button takes 160, with a divider at x = 160.
    if (m_contact.enterprise_id == 0) {
        chat = toolbarButton(m_toolBar, QStringLiteral("发消息"), QRect(0, 0, width, kToolbarHeight));
    } else {
        chat = toolbarButton(m_toolBar, QStringLiteral("发消息"), QRect(0, 0, width / 2, kToolbarHeight));
        auto *exhibitor = toolbarButton(m_toolBar, QStringLiteral("展商展品"), QRect(width / 2, 0, width / 2, kToolbarHeight));
        QObject::connect(exhibitor, &QPushButton::clicked, this, [this] { toolBarBtn02Clicked(); });
        line(m_toolBar, QRect(width / 2, 1, 1, kToolbarHeight));
    }
    QObject::connect(chat, &QPushButton::clicked, this, [this] { toolBarBtn01Clicked(); });
    // Qt does not show a child by itself when it is added to a parent that is already visible, so
    // the bar is shown explicitly.
    m_toolBar->show();
    m_toolBar->raise();
    // The page stops above the toolbar.
    m_scroll->resize(width, viewHeight - kToolbarHeight);
}

void KIVContactsCardDetailViewController::updateRecentTitle()
{
    // The button does not exist before buildAllView() has run, for instance while mode 2 is still
    // loading.
    if (m_recentButton)
        m_recentButton->setText(m_isRecentContact ? QStringLiteral("从常用联系人中移除") : QStringLiteral("添加到常用联系人"));
}

int KIVContactsCardDetailViewController::numberOfSections(TableView *)
{
    // The extra section is the header, present even when the card has no contact data.
    return 1 + int(m_card.sections.size());
}

int KIVContactsCardDetailViewController::numberOfRows(TableView *, int section)
{
    // value() returns an empty section for an index out of range, which counts as zero rows.
    // Section 3 reads sections[2].
    return section == 0 ? 1 : int(m_card.sections.value(section - 1).values.size());
}

// Builds a new cell on each call and points m_avatar at the picture inside it, so showAvatar()
// works with the header built last.
TableViewCell *KIVContactsCardDetailViewController::headerCell()
{
    auto *cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("cell"));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    QWidget *content = cell->contentView();
    const int width = PhoneScreen::width() - 24;

    auto *avatarButton = new QPushButton(content);
    avatarButton->setGeometry(12, 20, 44, 44);
    avatarButton->setFlat(true);
    avatarButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_avatar = new ImageView(avatarButton);
    m_avatar->setGeometry(0, 0, 44, 44);
    m_avatar->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    // The picture covers the whole button; letting mouse events through makes the tap reach the
    // button below.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QImage placeholder = Resources::image(QStringLiteral("icon_user_default"));
    m_avatar->setImage(placeholder);
    m_avatar->setImageWithUrl(CardStyle::imageUrl(m_card.picture), placeholder);
    QObject::connect(avatarButton, &QPushButton::clicked, this, [this] { showAvatar(); });

    auto *name = CardStyle::plainLabel(content, systemFont(16), CardStyle::kTitleText);
    // The content is 24 narrower than the screen. At a screen width of 320 it is 296, so the label
    // is 208 wide and ends at 274, leaving 22 on the right.
    name->setGeometry(66, 20, width - 88, 20);
    name->setText(m_card.headerText());
    auto *address = CardStyle::plainLabel(content, systemFont(12), CardStyle::kTitleText, Qt::AlignLeft | Qt::AlignTop);
    address->setGeometry(66, 40, width - 88, 30);
    address->setWordWrap(true);
    address->setText(m_card.address);

    if (m_contact.enterprise_id >= 1) {
        auto *badge = new ImageView(content);
        // Overlaps the lower right corner of the avatar, which spans 12 to 56 across and 20 to 64
        // down.
        badge->setGeometry(45, 47, 17, 17);
        badge->setImage(Resources::image(QStringLiteral("icon_verified")));
        badge->setObjectName(QStringLiteral("verifiedBadge"));
    }
    return cell;
}

TableViewCell *KIVContactsCardDetailViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    qDebug() << "dataArray.count" << m_card.sections.size() << "section" << indexPath.section;
    if (indexPath.section == 0)
        return headerCell();
    auto *cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("cell"));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    const ContactCard::Section section = m_card.sections.value(indexPath.section - 1);
    const QString label = ContactCard::label(section.kind);
    const QString value = section.values.value(indexPath.row);
    QLabel *text = cell->textLabel();
    // Card values are shown literally; with automatic detection QLabel could render a value
    // containing tags as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setFont(systemFont(12));
    if (!isLinkRow(section.kind)) {
        text->setText(label + value);
        return cell;
    }
    // The value of a link row stands out in blue after its label.
    text->setText(label);
    auto *valueLabel = CardStyle::plainLabel(cell->contentView(), systemFont(12), kLinkBlue);
    valueLabel->setObjectName(QStringLiteral("valueLabel"));
    // The value starts right after the label, so the measurement must use the font the label is
    // drawn in. With a label 40 wide, x is 55, and on a screen 320 wide the value gets 296 - 55 -
    // 10 = 231.
    const int x = 15 + QFontMetrics(systemFont(12)).horizontalAdvance(label);
    valueLabel->setGeometry(x, 0, PhoneScreen::width() - 24 - x - 10, 30);
    valueLabel->setText(value);
    return cell;
}

void KIVContactsCardDetailViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // Done before the early returns below, so that rows without an action lose their highlight
    // too.
    table->deselectRow(indexPath, true);
    if (indexPath.section == 0)
        return;
    const ContactCard::Section section = m_card.sections.value(indexPath.section - 1);
    const QString value = section.values.value(indexPath.row);
    switch (section.kind) {
    case ContactCard::Kind::Web:
        WebLink::open(value);
        return;
    case ContactCard::Kind::Phone:
        PhoneLink::call(value);
        return;
    case ContactCard::Kind::Mobile: {
        ActionSheetRequest sheet;
        sheet.title = QStringLiteral("请选择沟通方式");
        sheet.otherTitles = {QStringLiteral("拨打电话"), QStringLiteral("发送短信")};
        sheet.cancelTitle = QStringLiteral("取消");
        // The value is captured by copy and the screen is not touched, so the handler works even
        // if the screen closes first. Indices follow otherTitles; any other index, such as a
        // cancel, does nothing.
        sheet.onButton = [value](int index) {
            if (index == 0)
                PhoneLink::call(value);
            else if (index == 1)
                PhoneLink::message(value);
        };
        ActionSheets::presenter().present(std::move(sheet));
        return;
    }
    default:
        return;
    }
}

void KIVContactsCardDetailViewController::rightBarBtnClicked()
{
    // In mode 2 the menu does not open, although the bar button is there.
    if (mode() == 2)
        return;
    ActionSheetRequest sheet;
    sheet.otherTitles = {QStringLiteral("名片分组")};
    // A paper card's person is no user: there is no page to open.
    const bool personPage = mode() == 0 && m_contact.user_id > 0;
    if (personPage)
        sheet.otherTitles << QStringLiteral("TA的动态");
    sheet.cancelTitle = QStringLiteral("取消");
    QPointer<KIVContactsCardDetailViewController> self(this);
    // personPage is captured along with the handler because index 1 means the person's page only
    // if that title was added; without the check another button could be taken for it.
    sheet.onButton = [self, personPage](int index) {
        if (!self)
            return;
        if (index == 0)
            self->openGroupAssignment();
        else if (index == 1 && personPage)
            self->openPersonDetail();
    };
    ActionSheets::presenter().present(std::move(sheet));
}

void KIVContactsCardDetailViewController::openGroupAssignment()
{
    // Passes the contact's own id, not the user id, together with the frequent state as this
    // screen knows it.
    ScreenRegistry::push(this, CardScreenNames::kGroupAssignment,
                         {{QStringLiteral("cdId"), m_contact.lId}, {QStringLiteral("isRecentContact"), m_isRecentContact}});
}

void KIVContactsCardDetailViewController::openPersonDetail()
{
    ScreenRegistry::push(this, CardScreenNames::kPersonDetail,
                         {{QStringLiteral("userId"), m_contact.user_id}, {QStringLiteral("operationFlag"), 1}});
}

void KIVContactsCardDetailViewController::toolBarBtn01Clicked()
{
    qDebug() << "toolBarBtn01Clicked";
    // Outside mode 0 the same action asks the server to receive the card instead of opening a
    // chat.
    if (mode() != 0) {
        netRequestReceiveContacts();
        return;
    }
    // The chat partner is identified by the user id as decimal text. The title prefers the name on
    // the user's card and falls back to the name derived for this page.
    ScreenRegistry::push(this, CardScreenNames::kChat,
                         {{QStringLiteral("chatter"), QString::number(m_contact.user_id)},
                          {QStringLiteral("conversationType"), 0},
                          {QStringLiteral("operationFlag"), 1},
                          {QStringLiteral("title"), m_contact.usercard ? m_contact.usercard->name : m_card.name}});
}

void KIVContactsCardDetailViewController::toolBarBtn02Clicked()
{
    qDebug() << "toolBarBtn02Clicked";
    // The toolbar offers this only for a nonzero enterprise_id, which the exhibitor page receives
    // along with the contact's user id.
    ScreenRegistry::push(this, CardScreenNames::kExhibitor,
                         {{QStringLiteral("ee_id"), 0},
                          {QStringLiteral("enterprise_id"), m_contact.enterprise_id},
                          {QStringLiteral("from_user_id"), m_contact.user_id}});
}

void KIVContactsCardDetailViewController::showAvatar()
{
    // There is no avatar before the header cell is built, and the browser is opened only with an
    // image to show.
    if (m_avatar && !m_avatar->image().isNull())
        SJAvatarBrowser::showImage(m_avatar);
}

void KIVContactsCardDetailViewController::addToRecentContactsBtnClicked()
{
    qDebug() << "addToRecentContactsBtnClicked";
    // The text is built from what is stored now: the groups may have changed since this
    // screen was opened.
    const std::optional<ContactsDetail> stored = CardTables::contact(TableStore::shared(), m_contact.lId);
    // If the store has no such contact, the copy held by this screen is the base. The request
    // carries the complete group text, so an outdated base would undo group changes made
    // elsewhere.
    const QString current = stored ? stored->group_ids : m_contact.group_ids;
    netRequestMoveContacts(GroupIds::toggledFrequent(current));
}

void KIVContactsCardDetailViewController::netRequestMoveContacts(const QString &groupIds)
{
    QPointer<KIVContactsCardDetailViewController> self(this);
    // The new text is captured by value and applied only in the callback; until then the button
    // keeps describing the old state.
    MoveContacts::send(m_contact.lId, groupIds, [self, groupIds] {
        if (!self)
            return;
        self->m_contact.group_ids = groupIds;
        self->m_isRecentContact = GroupIds::isFrequent(groupIds);
        self->updateRecentTitle();
    });
}

void KIVContactsCardDetailViewController::netRequestGetUserCard()
{
    showHudInView(this, QStringLiteral("载入中..."));
    QPointer<KIVContactsCardDetailViewController> self(this);
    HttpUtil::sharedManager().getUserCard(
        {{QStringLiteral("p.id"), QString::number(userId.toLongLong())}}, [self](HttpOperation *, const QJsonObject &reply) {
            if (!self)
                return;
            // Scheduled before the reply is checked, so a refused reply clears the loading hint as
            // well.
            self->startScreenTimer(100, false, [self] {
                if (self)
                    self->hideHud();
            });
            if (!CardReply::accepted(reply))
                return;
            ContactsDetail contact;
            // value_or() makes sure usercard is set even when the reply holds no readable card;
            // the page is then built from an empty card. The contact's other fields keep their
            // defaults.
            contact.usercard = UtilBsn::sharedUtilBsn().getUserCardWithResponseObject(reply).value_or(UserCardDetail{});
            self->m_contact = contact;
            self->buildAllView();
        });
}

void KIVContactsCardDetailViewController::netRequestReceiveContacts()
{
    // A missing card counts as id 0, and without a positive id no request is sent.
    const int cardId = m_contact.usercard ? m_contact.usercard->lId : 0;
    if (cardId <= 0)
        return;
    // The handler captures nothing from the screen, so the confirmation appears even if the user
    // has already left it.
    HttpUtil::sharedManager().receiveContacts(
        {{QStringLiteral("p.id"), QString::number(cardId)}}, [](HttpOperation *, const QJsonObject &reply) {
            if (!CardReply::accepted(reply))
                return;
            AlertRequest alert;
            alert.title = QStringLiteral("提示");
            alert.message = QStringLiteral("交换名片成功");
            alert.buttons = {QStringLiteral("好的")};
            Alerts::presenter().present(std::move(alert));
        });
}
