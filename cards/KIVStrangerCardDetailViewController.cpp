/*
 * Shows a form of nine labelled inputs in a table and keeps the typed text in m_values, one string
 * per row. Cells are built anew from m_values whenever the table asks for them, so the change
 * handlers write each edit back, or a reload would lose it. viewDidLoad turns operationFlag into
 * m_editFlag, which decides whether the inputs accept typing and whether the footer holds a
 * button; a later change of operationFlag has no effect on it. Return moves the focus along
 * through nextRow and inputAt.
 */
#include "cards/KIVStrangerCardDetailViewController.h"

#include <algorithm>

#include <QDebug>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "cards/CardStyle.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PlainLabel.h"

namespace {

// The values are table row numbers and also index rowLabels() and m_values, so their order has to
// match the label list.
enum Row { NameRow, CompanyRow, DutyRow, PhoneRow, TelRow, FaxRow, EmailRow, AddressRow, WebRow };

// These rows get a multi-line text edit and grow with their text; the others get a line edit.
bool isTextView(int row)
{
    return row == CompanyRow || row == AddressRow;
}

// Where return in a row's field moves the focus; -1 only ends editing.
int nextRow(int row)
{
    // Only rows with a line edit need a case, since a text edit takes return as a new line. That
    // is why the chain passes over CompanyRow and stops once it reaches AddressRow.
    switch (row) {
    case NameRow:
        return DutyRow;
    case DutyRow:
        return PhoneRow;
    case PhoneRow:
        return TelRow;
    case TelRow:
        return FaxRow;
    case FaxRow:
        return EmailRow;
    case EmailRow:
        return AddressRow;
    default:
        return -1;
    }
}

} // namespace

// m_values gets one empty string per row here, because the change handlers assign m_values[row] by
// index and don't grow the list.
KIVStrangerCardDetailViewController::KIVStrangerCardDetailViewController(QWidget *parent)
    : ViewController(parent)
    , m_values(rowLabels().size())
{
}

const QStringList &KIVStrangerCardDetailViewController::rowLabels()
{
    static const QStringList labels{QStringLiteral("姓名"), QStringLiteral("企业"), QStringLiteral("职务"),
                                    QStringLiteral("手机"), QStringLiteral("座机"), QStringLiteral("传真"),
                                    QStringLiteral("邮箱"), QStringLiteral("地址"), QStringLiteral("网址")};
    return labels;
}

void KIVStrangerCardDetailViewController::viewDidLoad()
{
    CardStyle::fillBackground(this, Qt::white);
    if (operationFlag == 0 || operationFlag == 1)
        setTitle(QStringLiteral("名片信息"));
    // Set before the table is made, because the table's callbacks read it for cells and footer.
    // Only operationFlag 0 gives 1 (editable).
    m_editFlag = operationFlag == 0 ? 1 : 0;
    m_tableView = CardStyle::makeTable(this, true, this, this);
}

int KIVStrangerCardDetailViewController::textHeight(int row) const
{
    QFont font;
    font.setPixelSize(15);
    // Wraps at the same width the text edit gets in cellForRow, for example 280 on a 375-wide
    // screen. The two widths have to change together, or the measured height no longer fits the
    // view.
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, PhoneScreen::width() - 95, 2000), Qt::TextWordWrap, m_values.value(row))
        .height();
}

double KIVStrangerCardDetailViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    if (indexPath.row == NameRow)
        return 100;
    // A text 18 high would give 48 and is lifted to 50; one 54 high gives 84.
    if (isTextView(indexPath.row))
        return std::max(50, textHeight(indexPath.row) + 30);
    return 50;
}

TableViewCell *KIVStrangerCardDetailViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    const int row = indexPath.row;
    const int w = PhoneScreen::width();
    auto *cell = new TableViewCell;
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    auto *label = CardStyle::plainLabel(cell->contentView(), CardStyle::arial(18), Qt::black);
    label->setWordWrap(true);
    label->setGeometry(15, 0, 50, 50);
    label->setText(rowLabels().value(row));
    const bool editable = m_editFlag == 1;
    if (isTextView(row)) {
        auto *text = plainTextView(cell->contentView());
        // Both kinds of input carry this name, and inputAt finds a row's input by it.
        text->setObjectName(QStringLiteral("cardInput"));
        text->setFont(CardStyle::arial(15));
        text->setFrameShape(QFrame::NoFrame);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: rgb(85, 85, 85); }"));
        text->setPlainText(m_values.value(row));
        text->setReadOnly(!editable);
        text->setGeometry(70, 5, w - 95, textHeight(row) + (row == AddressRow ? 20 : 0) + 10);
        // Connected after setPlainText, so filling the cell doesn't count as an edit. The row
        // number is captured by value because indexPath is gone when the signal fires.
        QObject::connect(text, &QPlainTextEdit::textChanged, this, [this, row, text] {
            m_values[row] = text->toPlainText();
            // The view follows its text; the row takes the new height at the next reload
            // (reloading now would take the view being typed in away).
            text->resize(text->width(), textHeight(row) + (row == AddressRow ? 20 : 0) + 10);
        });
        return cell;
    }
    auto *field = new QLineEdit(cell->contentView());
    field->setObjectName(QStringLiteral("cardInput"));
    field->setGeometry(70, 0, w - 100, 50);
    field->setFont(CardStyle::arial(18));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: rgb(85, 85, 85); }"));
    field->setText(m_values.value(row));
    field->setEnabled(editable);
    // Name and duty keep the default keyboard. The hints only steer an on-screen keyboard; they
    // don't reject characters typed or pasted in.
    if (row == PhoneRow)
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    else if (row != NameRow && row != DutyRow)
        field->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    QObject::connect(field, &QLineEdit::textChanged, this, [this, row](const QString &text) { m_values[row] = text; });
    QObject::connect(field, &QLineEdit::returnPressed, this, [this, row, field] {
        // inputAt gives nullptr for -1 and for a row that has no cell on screen; in both cases the
        // field just gives up the focus.
        if (QWidget *next = inputAt(nextRow(row)))
            next->setFocus();
        else
            field->clearFocus();
    });
    return cell;
}

QWidget *KIVStrangerCardDetailViewController::inputAt(int row) const
{
    // The row is tested before the table is asked, so nextRow's -1 can be passed in unchecked.
    TableViewCell *cell = row >= 0 && m_tableView ? m_tableView->cellForRow({0, row}) : nullptr;
    return cell ? cell->contentView()->findChild<QWidget *>(QStringLiteral("cardInput")) : nullptr;
}

QWidget *KIVStrangerCardDetailViewController::viewForFooter(TableView *, int)
{
    // Without a view the footer is a plain gap; heightForFooter tests the same flag and then
    // returns 10 instead of 70.
    if (m_editFlag != 1)
        return nullptr;
    auto *footer = new QWidget;
    footer->resize(PhoneScreen::width(), 70);
    auto *save = new QPushButton(QStringLiteral("保 存"), footer);
    save->setGeometry(10, 15, PhoneScreen::width() - 20, 40);
    CardStyle::styleOrangeButton(save);
    QObject::connect(save, &QPushButton::clicked, this, [this] { finishBtnClicked(); });
    return footer;
}

void KIVStrangerCardDetailViewController::finishBtnClicked()
{
    qDebug() << "finishBtnClicked";
}
