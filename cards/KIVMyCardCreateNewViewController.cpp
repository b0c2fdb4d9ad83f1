/*
 * Shows one business card as a table and, for the user's own cards, edits and saves it.
 * operationFlag and contactsDetail have to be set before viewDidLoad, which copies the card into
 * m_card and picks the rows. Typed text goes straight into m_card, so table reloads and save
 * requests read from there and not from the fields. For an own card m_editFlag decides between
 * reading and editing, and each change of it needs the bar button and the table refreshed. Both
 * save requests end in saved().
 */
#include "cards/KIVMyCardCreateNewViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cards/CardStyle.h"
#include "cards/PeopleForms.h"
#include "cards/PeopleScreenNames.h"
#include "cards/PhoneSheets.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/LoginUser.h"
#include "core/net/ReplyEnvelope.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"

using namespace OwnCardFields;

namespace {

// Has to equal kCount: the nine fields take rows 0 to 8 and the QR code follows them. A smaller
// value would put the QR cell in place of a field.
constexpr int kQrRow = 9;

QLabel *rowLabel(QWidget *parent, const QString &text, int width)
{
    auto *label = CardStyle::plainLabel(parent, CardStyle::arial(18), CardStyle::kOrange);
    // Only narrow labels wrap: the 50-wide field names may take two lines, while the 150-wide QR
    // title stays on one.
    label->setWordWrap(width < 100);
    label->setGeometry(15, 0, width, 50);
    label->setText(text);
    return label;
}

QLineEdit *rowField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    // fieldAt finds the field by this name, so the two strings must stay the same.
    field->setObjectName(QStringLiteral("cardField"));
    // Leaves a 15-pixel margin on the right: on a 320-wide screen the field is 235 wide and ends
    // at 305.
    field->setGeometry(70, 10, PhoneScreen::width() - 85, 30);
    field->setFont(CardStyle::arial(18));
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    return field;
}

QPushButton *footerButton(const QString &title, int y, QWidget *footer)
{
    auto *button = new QPushButton(title, footer);
    button->setGeometry(10, y, PhoneScreen::width() - 20, 40);
    CardStyle::styleOrangeButton(button);
    return button;
}

} // namespace

KIVMyCardCreateNewViewController::KIVMyCardCreateNewViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVMyCardCreateNewViewController::viewDidLoad()
{
    CardStyle::fillBackground(this, Qt::white);
    if (operationFlag == 0) {
        setTitle(QStringLiteral("添加名片"));
        // A new card starts out editable with the save button in its footer; updateRightButton
        // adds no toggle in this mode, so the flag stays 1.
        m_editFlag = 1;
    } else {
        setTitle(QStringLiteral("名片详情"));
        // A contact without a card yields an empty record here, which in mode 2 leaves nothing
        // filled to list.
        m_card = contactsDetail.usercard.value_or(UserCardDetail());
        m_rows = filled(m_card);
    }
    updateRightButton();
    // Made last, because the table's callbacks read m_editFlag, m_card and m_rows.
    m_tableView = CardStyle::makeTable(this, true, this, this);
}

// Only an own card can switch between reading and editing. The title is worked out from
// m_editFlag, so this has to run after the flag changes, not before.
void KIVMyCardCreateNewViewController::updateRightButton()
{
    if (operationFlag != 1)
        return;
    BarButtonItem item;
    item.title = m_editFlag == 1 ? QStringLiteral("取消") : QStringLiteral("编辑");
    item.action = [this] { rightBBIClicked(); };
    setRightBarButtonItem(item);
}

// Somebody else's card has as many rows as filled fields, so two filled fields give two rows. An
// own card being read has 9 + 1 = 10 rows, the last for the QR code; while editing, and for a new
// card, there are 9.
int KIVMyCardCreateNewViewController::numberOfRows(TableView *, int)
{
    if (operationFlag == 2)
        return int(m_rows.size());
    return operationFlag == 1 && m_editFlag == 0 ? kCount + 1 : kCount;
}

TableViewCell *KIVMyCardCreateNewViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    // Tested first because in mode 2 a row number is a position in m_rows, not a field number, so
    // the comparison with kQrRow below would mean nothing.
    if (operationFlag == 2)
        return readOnlyCell(m_rows.value(indexPath.row));
    if (indexPath.row == kQrRow)
        return qrCodeCell();
    return formCell(indexPath.row);
}

TableViewCell *KIVMyCardCreateNewViewController::formCell(int row)
{
    static const QList<int> decimalRows{Mobile, Tel, Fax};
    auto *cell = new TableViewCell;
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    rowLabel(cell->contentView(), label(Field(row)) + QLatin1Char(':'), 50);
    QLineEdit *field = rowField(cell->contentView());
    field->setPlaceholderText(QStringLiteral("请输入"));
    field->setText(value(m_card, Field(row)));
    field->setReadOnly(m_editFlag != 1);
    if (decimalRows.contains(row))
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    else if (row == Email)
        field->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    else if (row == Web)
        field->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    // Connected after setText so that filling the field does not write back to the card. Each
    // change is stored at once, which keeps typed text when the table is reloaded. The captured
    // row stays right because every cell is built new for one row.
    QObject::connect(field, &QLineEdit::textChanged, this, [this, row](const QString &text) { setValue(m_card, Field(row), text); });
    // Return moves down the form; the address field closes the keyboard.
    QObject::connect(field, &QLineEdit::returnPressed, this, [this, row, field] {
        // fieldAt gives null when the next row is not on screen, and the keyboard then closes
        // there as well.
        if (QLineEdit *next = fieldAt(row + 1); next && row + 1 < kCount)
            next->setFocus();
        else
            field->clearFocus();
    });
    return cell;
}

TableViewCell *KIVMyCardCreateNewViewController::readOnlyCell(Field field)
{
    auto *cell = new TableViewCell;
    rowLabel(cell->contentView(), label(field), 50);
    QLineEdit *text = rowField(cell->contentView());
    text->setText(value(m_card, field));
    text->setReadOnly(true);
    // Lets a tap on the text pass through to the cell; otherwise the field would take it and
    // didSelectRow would not run for that spot.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // These are the two fields didSelectRow acts on, so only they get the arrow and keep a
    // selection highlight.
    if (field == Mobile || field == Tel)
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    else
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    return cell;
}

TableViewCell *KIVMyCardCreateNewViewController::qrCodeCell()
{
    auto *cell = new TableViewCell;
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    rowLabel(cell->contentView(), QStringLiteral("我的二维码"), 150);
    auto *code = new ImageView(cell->contentView());
    code->setGeometry(PhoneScreen::width() - 70, 10, 30, 30);
    code->setImage(Resources::image(QStringLiteral("icon_qrcode_orange")));
    return cell;
}

// Works for form and read-only rows alike, as both are built with rowField; the QR row has no such
// field and gives null.
QLineEdit *KIVMyCardCreateNewViewController::fieldAt(int row) const
{
    TableViewCell *cell = m_tableView ? m_tableView->cellForRow({0, row}) : nullptr;
    return cell ? cell->contentView()->findChild<QLineEdit *>(QStringLiteral("cardField")) : nullptr;
}

QWidget *KIVMyCardCreateNewViewController::viewForFooter(TableView *, int)
{
    // No footer while an own card is just being read. Mode 2 gets the exhibitor and message
    // buttons, and an editable form gets the save button.
    if (operationFlag != 2 && m_editFlag != 1)
        return nullptr;
    auto *footer = new QWidget;
    footer->resize(PhoneScreen::width(), 120); // the section footer's height: room for both buttons
    if (operationFlag == 2) {
        QObject::connect(footerButton(QStringLiteral("展商展品"), 15, footer), &QPushButton::clicked, this,
                         [this] { productBtnClicked(); });
        // Spans 70 to 110, which leaves 15 below the first button (15 to 55) and stays inside the
        // footer's 120.
        QObject::connect(footerButton(QStringLiteral("发消息"), 70, footer), &QPushButton::clicked, this,
                         [this] { messageBtnClicked(); });
    } else {
        QObject::connect(footerButton(QStringLiteral("保存名片"), 15, footer), &QPushButton::clicked, this,
                         [this] { finishBtnClicked(); });
    }
    return footer;
}

void KIVMyCardCreateNewViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    if (operationFlag == 2) {
        // The row is translated through m_rows: if the filled fields were Mobile and Email, row 0
        // would offer a call or message and row 1 would do nothing.
        const Field field = m_rows.value(indexPath.row);
        if (field == Mobile)
            PhoneSheets::offerCallOrMessage(m_card.mobile);
        else if (field == Tel)
            PhoneSheets::offerCall(m_card.tel);
        return;
    }
    // The same condition under which numberOfRows adds the QR row, so the two have to change
    // together.
    if (operationFlag == 1 && m_editFlag == 0 && indexPath.row == kQrRow)
        ScreenRegistry::push(this, PeopleScreenNames::kMyQRCode,
                             {{QStringLiteral("lId"), m_card.lId},
                              {QStringLiteral("myTitle"), QStringLiteral("名片二维码")},
                              {QStringLiteral("tipTitle"), QStringLiteral("扫描二维码，添加对方名片")},
                              {QStringLiteral("actionId"), 3},
                              {QStringLiteral("userId"), LoginUser::id()}});
}

// The flag flips first, since the button title, the fields' read-only state, the QR row and the
// footer are all derived from it by the two calls that follow.
void KIVMyCardCreateNewViewController::rightBBIClicked()
{
    m_editFlag = m_editFlag == 1 ? 0 : 1;
    updateRightButton();
    m_tableView->reloadData();
}

void KIVMyCardCreateNewViewController::finishBtnClicked()
{
    if (operationFlag == 0)
        netRequestAddUserCard();
    else
        netRequestUpdateUserCard();
}

void KIVMyCardCreateNewViewController::netRequestAddUserCard()
{
    QPointer<KIVMyCardCreateNewViewController> self(this);
    // The parameters are built from m_card before the request leaves, so later typing does not
    // alter what is sent. The reply may outlive the screen, hence the guarded pointer.
    HttpUtil::sharedManager().addUserCard(PeopleForms::userCard(m_card, false), [self](HttpOperation *, const QJsonObject &reply) {
        if (self)
            self->saved(reply);
    });
}

void KIVMyCardCreateNewViewController::netRequestUpdateUserCard()
{
    QPointer<KIVMyCardCreateNewViewController> self(this);
    HttpUtil::sharedManager().updateUserCard(PeopleForms::userCard(m_card, true), [self](HttpOperation *, const QJsonObject &reply) {
        if (self)
            self->saved(reply);
    });
}

// Any code but success shows the server's text and leaves mode and typed values alone, so the user
// can correct them and save again. After success a new card's screen is popped, while an own card
// stays open and returns to reading.
void KIVMyCardCreateNewViewController::saved(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    if (operationFlag == 0) {
        if (navigationController())
            navigationController()->popViewController(true);
        return;
    }
    m_editFlag = 0;
    updateRightButton();
    m_tableView->reloadData();
}

void KIVMyCardCreateNewViewController::productBtnClicked()
{
    ScreenRegistry::push(this, PeopleScreenNames::kExhibitor,
                         {{QStringLiteral("ee_id"), 0},
                          {QStringLiteral("enterprise_id"), contactsDetail.enterprise_id},
                          {QStringLiteral("from_user_id"), contactsDetail.user_id}});
}

void KIVMyCardCreateNewViewController::messageBtnClicked()
{
    // Without a positive user id there is nobody to address, so the button does nothing.
    if (contactsDetail.user_id <= 0)
        return;
    ScreenRegistry::push(this, PeopleScreenNames::kChat,
                         {{QStringLiteral("chatter"), QString::number(contactsDetail.user_id)},
                          {QStringLiteral("conversationType"), 0},
                          {QStringLiteral("operationFlag"), 1},
                          {QStringLiteral("title"), m_card.name}});
}
