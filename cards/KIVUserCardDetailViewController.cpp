/*
 * Shows a card in a table in one of two shapes, picked by showsForm(): a form backed by
 * m_formTexts, or a fetched card backed by m_card and m_rows. For a fetched card viewDidLoad
 * starts the request; its reply fills m_card and m_rows, reloads the table and lets updateFooter
 * enable the exchange button. Phone rows then open an action sheet, and an accepted exchange sets
 * m_exchanged, which keeps the button out of later footers. Replies may come after the screen is
 * gone, so their handlers hold a QPointer and test it before touching the screen.
 */
#include "cards/KIVUserCardDetailViewController.h"

#include <QFontMetrics>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cards/CardReply.h"
#include "cards/CardStyle.h"
#include "cards/PhoneLink.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "platform/Alerts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/WidgetAlertPresenter.h"

namespace {

// Form rows are 0 to 8, so this is also the index of the extra row that follows them.
constexpr int kFormRows = 9;

constexpr int kValueSize = 18;
constexpr int kSmallestValueSize = 10;

// Arial 18, smaller (down to 10) until the text fits the width; text still too long ends in
// "…" at 10.
QFont fittingFont(const QString &text, int width)
{
    int size = kValueSize;
    // Each size is measured afresh, because glyph widths don't shrink exactly in step with the
    // font size. An empty text has width 0 and stays at 18.
    while (size > kSmallestValueSize && QFontMetrics(CardStyle::arial(size)).horizontalAdvance(text) > width)
        --size;
    return CardStyle::arial(size);
}

// The caption column is 50 wide and ends at 65; the values start at 70. Word wrap lets a longer
// caption go on to a second line.
QLabel *fieldLabel(QWidget *parent, const QString &text)
{
    auto *label = CardStyle::plainLabel(parent, CardStyle::arial(18), CardStyle::kOrange);
    label->setGeometry(15, 0, 50, 50);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

} // namespace

KIVUserCardDetailViewController::KIVUserCardDetailViewController(QWidget *parent)
    : ViewController(parent)
{
}

QPushButton *KIVUserCardDetailViewController::exchangeButton() const
{
    // The QPointer turns null by itself when the button is destroyed, so callers must expect
    // nullptr at any time.
    return m_exchangeButton.data();
}

void KIVUserCardDetailViewController::viewDidLoad()
{
    setTitle(operationFlag == 0 ? QStringLiteral("添加名片") : QStringLiteral("名片详情"));
    CardStyle::fillBackground(this, Qt::white);
    // Filled before the table exists, because the edit handler assigns m_formTexts[formRow] by
    // index and needs all nine entries in place.
    for (int i = 0; i < kFormRows; ++i)
        m_formTexts << QString();
    if (operationFlag == 1) {
        BarButtonItem edit;
        edit.title = QStringLiteral("编辑");
        edit.action = [this] { rightBBIClicked(); };
        setRightBarButtonItem(edit);
    }
    m_tableView = CardStyle::makeTable(this, true, this, this);
    // Comes last, since the reply handler reloads m_tableView without testing it.
    if (!showsForm())
        netRequestGetUserCard();
}

void KIVUserCardDetailViewController::rightBBIClicked()
{
    m_editFlag = m_editFlag == 1 ? 0 : 1;
    // front() needs an item to be there. viewDidLoad adds one only for operationFlag 1, so this
    // method must not be called in the other modes.
    navigationItem().rightItems.front().title = m_editFlag == 1 ? QStringLiteral("取消") : QStringLiteral("编辑");
    navigationItemChanged();
    // Row count, read-only state and footer button all hang on m_editFlag, so everything is
    // rebuilt; the new fields take their text from m_formTexts.
    m_tableView->reloadData();
}

int KIVUserCardDetailViewController::numberOfRows(TableView *, int)
{
    // While viewing there is a tenth row, index 9, for the QR code; editing leaves just the nine
    // fields.
    if (operationFlag == 1)
        return m_editFlag == 1 ? kFormRows : kFormRows + 1;
    if (operationFlag == 0)
        return kFormRows;
    return int(m_rows.size());
}

TableViewCell *KIVUserCardDetailViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    auto *cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("cardCell"));
    // Values start at 70 and leave 15 free on the right: on a 375-wide screen they are 290 wide
    // and end at 360.
    const int width = PhoneScreen::width() - 85;
    if (!showsForm()) {
        const UserCardRow row = m_rows.value(indexPath.row);
        fieldLabel(cell->contentView(), row.label);
        // Not editable here, so a label: a field scrolls a long value to its end and shows
        // its tail, cut through its first glyph.
        auto *field = CardStyle::plainLabel(cell->contentView(), fittingFont(row.value, width), Qt::black);
        field->setGeometry(70, 10, width, 30);
        field->setText(row.value);
        // Lets a tap on the value through to the row, so that didSelectRow gets it.
        field->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The same two keys are tested in didSelectRow. Keep both places in step, or a row shows
        // an arrow and does nothing, or acts without showing one.
        const bool dials = row.key == QLatin1String("mobile") || row.key == QLatin1String("tel");
        cell->setSelectionStyle(dials ? TableViewCell::SelectionStyle::Gray : TableViewCell::SelectionStyle::None);
        if (dials)
            cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        return cell;
    }
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    if (indexPath.row == kFormRows) {
        auto *icon = new ImageView(cell->contentView());
        icon->setGeometry(15, 15, 20, 20);
        icon->setImage(Resources::image(QStringLiteral("icon_qrcode_orange")));
        auto *label = CardStyle::plainLabel(cell->contentView(), CardStyle::arial(18), CardStyle::kTitleText);
        label->setGeometry(45, 0, width, 50);
        label->setText(QStringLiteral("我的二维码"));
        return cell;
    }
    // The empty card is passed just to get the captions; the values come from m_formTexts. Both
    // are looked up by row number, so the order of allFields decides which entry belongs to which
    // caption.
    const UserCardRow row = UserCardRows::allFields(UserCardDetail{}).value(indexPath.row);
    fieldLabel(cell->contentView(), row.label + QLatin1Char(':'));
    auto *field = new QLineEdit(cell->contentView());
    field->setGeometry(70, 10, width, 30);
    field->setFont(CardStyle::arial(18));
    field->setPlaceholderText(QStringLiteral("请输入"));
    field->setText(m_formTexts.value(indexPath.row));
    // With operationFlag 0 the fields always accept typing, with 1 only between the two taps on
    // the bar button.
    field->setReadOnly(operationFlag == 1 && m_editFlag == 0);
    const int formRow = indexPath.row;
    // textEdited fires for the user's typing but not for setText, so filling the field writes
    // nothing back. With the field as context the connection ends together with the cell.
    QObject::connect(field, &QLineEdit::textEdited, field, [this, formRow](const QString &text) { m_formTexts[formRow] = text; });
    return cell;
}

QWidget *KIVUserCardDetailViewController::viewForFooter(TableView *, int)
{
    auto *footer = new QWidget;
    footer->resize(PhoneScreen::width(), 70);
    const bool form = showsForm();
    // After the exchange, and below in the form while it is only viewed, the footer stays as an
    // empty strip without a button.
    if (!form && m_exchanged)
        return footer;
    if (operationFlag == 1 && m_editFlag == 0)
        return footer;
    auto *button = new QPushButton(form ? QStringLiteral("保存名片") : QStringLiteral("交换名片"), footer);
    button->setGeometry(10, 15, PhoneScreen::width() - 20, 40);
    CardStyle::styleOrangeButton(button);
    if (!form) {
        // Remembered so that updateFooter can enable it later. A footer is often built before the
        // card has arrived, and the call below makes its button start disabled then.
        m_exchangeButton = button;
        QObject::connect(button, &QPushButton::clicked, this, [this] { productBtnClicked(); });
        updateFooter();
    }
    return footer;
}

void KIVUserCardDetailViewController::updateFooter()
{
    // The exchange sends the card's id: it waits for the card.
    if (m_exchangeButton)
        m_exchangeButton->setEnabled(m_card && m_card->lId > 0);
}

void KIVUserCardDetailViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // Done before the checks, so the highlight also goes away on rows that open nothing.
    table->deselectRow(indexPath, true);
    if (showsForm() || !m_card)
        return;
    const UserCardRow row = m_rows.value(indexPath.row);
    ActionSheetRequest sheet;
    sheet.cancelTitle = QStringLiteral("取消");
    if (row.key == QLatin1String("mobile")) {
        // Copied into the handler, so the answer to the sheet depends neither on this screen still
        // being there nor on m_card staying the same.
        const QString mobile = m_card->mobile;
        sheet.title = QStringLiteral("请选择沟通方式");
        sheet.otherTitles = {QStringLiteral("拨打电话"), QStringLiteral("发送短信")};
        // The index counts otherTitles from 0, so the order of the two titles above and these
        // branches belong together; other values do nothing.
        sheet.onButton = [mobile](int index) {
            if (index == 0)
                PhoneLink::call(mobile);
            else if (index == 1)
                PhoneLink::message(mobile);
        };
    } else if (row.key == QLatin1String("tel")) {
        const QString tel = m_card->tel;
        sheet.title = QStringLiteral("拨打电话");
        sheet.otherTitles = {QStringLiteral("呼叫 %1").arg(tel)};
        sheet.onButton = [tel](int index) {
            if (index == 0)
                PhoneLink::call(tel);
        };
    } else {
        return;
    }
    ActionSheets::presenter().present(std::move(sheet));
}

void KIVUserCardDetailViewController::productBtnClicked()
{
    // Tested here as well as through the button's enabled state, because the method is public and
    // netRequestReceiveContacts dereferences m_card without a check.
    if (m_card && m_card->lId > 0 && !m_exchanged)
        netRequestReceiveContacts();
}

void KIVUserCardDetailViewController::netRequestGetUserCard()
{
    QPointer<KIVUserCardDetailViewController> self(this);
    HttpUtil::sharedManager().getUserCard({{QStringLiteral("p.id"), QString::number(userId)}},
                                          [self](HttpOperation *, const QJsonObject &reply) {
        // The screen is tested first, so a late reply for a closed screen is dropped before it is
        // even judged.
        if (!self || !CardReply::accepted(reply))
            return;
        // An accepted reply that yields no card is kept as an empty one. m_card is then set, but
        // the exchange still waits for an lId above 0.
        self->m_card = UtilBsn::sharedUtilBsn().getUserCardWithResponseObject(reply).value_or(UserCardDetail{});
        self->m_rows = UserCardRows::rows(*self->m_card);
        self->m_tableView->reloadData();
        self->updateFooter();
    });
}

void KIVUserCardDetailViewController::netRequestReceiveContacts()
{
    QPointer<KIVUserCardDetailViewController> self(this);
    // Sends the card's own id, not the userId the card was fetched with.
    HttpUtil::sharedManager().receiveContacts({{QStringLiteral("p.id"), QString::number(m_card->lId)}},
                                              [self](HttpOperation *, const QJsonObject &reply) {
        if (!CardReply::accepted(reply))
            return;
        AlertRequest alert;
        alert.title = QStringLiteral("提示");
        alert.message = QStringLiteral("名片交换成功");
        alert.buttons = {QStringLiteral("好的")};
        Alerts::presenter().present(std::move(alert));
        // The success message above needs nothing from the screen and appears even if it has been
        // closed; only the state below does.
        if (!self)
            return;
        // Must be set before the reload, because viewForFooter reads it to leave the button out.
        self->m_exchanged = true;
        if (self->m_exchangeButton)
            self->m_exchangeButton->hide();
        // Cleared by hand, since the hidden button may live on until its footer is replaced, and
        // exchangeButton() should not return it meanwhile.
        self->m_exchangeButton = nullptr;
        self->m_tableView->reloadData();
    });
}
