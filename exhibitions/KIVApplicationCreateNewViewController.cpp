/*
 * Loads a form of custom fields, shows one input per row and sends the filled form back. The
 * operation flag picks the visitor or exhibitor request, both for loading and for sending.
 * applyForm() resets the controls and reloads the table, cellForRow() has buildField() make a
 * control when its row is first needed, and rightBBIClicked() reads the controls back through
 * controlText(). The field's index ties it together: the form's fields, the kept cells, the
 * controls and the picker's target all use it.
 */
#include "exhibitions/KIVApplicationCreateNewViewController.h"

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "exhibitions/ApplyFormSubmission.h"
#include "exhibitions/ExhibitionStyle.h"
#include "platform/Alerts.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "ui/PlaceholderTextViews.h"
#include "platform/widgets/PlainLabel.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

namespace {
// Name of the dynamic property that holds a choice button's value, apart from the text shown on
// it.
const char kChosen[] = "chosenOption";
const QString kMainTextStyle = QStringLiteral("color: rgb(54, 54, 54);");

// A reuse id of its own for each row, so that the cell built for one field is not handed to
// another.
QString cellId(int row)
{
    return QStringLiteral("applyRow%1").arg(row);
}

// A label of two lines at most in the form's text style.
QLabel *textLabel(QWidget *content, const QRect &frame, Qt::Alignment alignment, const QString &text)
{
    auto *label = plainLabel(content);
    label->setGeometry(frame);
    label->setWordWrap(true);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setStyleSheet(kMainTextStyle);
    label->setFont(ExhibitionStyle::arialFont(15));
    label->setText(text);
    return label;
}

// Starts at x 12 and is 80 wide, so it ends at 92, where buildField() places the input beside it.
QLabel *captionLabel(QWidget *content, const QString &name)
{
    return textLabel(content, QRect(12, 5, 80, 50), Qt::AlignLeft, name);
}
} // namespace

KIVApplicationCreateNewViewController::KIVApplicationCreateNewViewController(QWidget *parent)
    : ViewController(parent)
{
}

KIVApplicationCreateNewViewController::~KIVApplicationCreateNewViewController() = default;

// Builds the notice, the table and the hidden picker, then asks for the form. The operation flag
// and exhibition id must be set before this runs, because the title and the request are made from
// them here.
void KIVApplicationCreateNewViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    if (m_operationFlag == 1)
        setTitle(QStringLiteral("申请参观"));
    else if (m_operationFlag == 0)
        setTitle(QStringLiteral("申请参展"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // The submit button is added by applyForm(), and then only for an open form.
    navigationItem().rightItems.clear();
    navigationItemChanged();

    m_statusLabel = plainLabel(this);
    m_statusLabel->setGeometry(0, 0, W, 40);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setFont(ExhibitionStyle::systemFont(14));
    m_statusLabel->setStyleSheet(QStringLiteral("background: rgb(251, 242, 205); color: rgb(254, 88, 43);"));
    m_statusLabel->setText(QStringLiteral("您已成功申请参展，不可以重复申请"));
    m_statusLabel->hide();

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, W, H - 64);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setSeparatorsHidden(false);
    m_tableView->setAllowsSelection(false);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();

    m_myPickerView = new QWidget(this);
    // The panel covers the lower part of the table and ends level with it. With H = 640 it starts
    // at 384 - 64 = 320 and is 256 high, ending at 576, which is also H - 64.
    m_myPickerView->setGeometry(0, H * 6 / 10 - 64, W, H * 4 / 10);
    m_myPickerView->setStyleSheet(QStringLiteral("background: white;"));
    m_picker = new QListWidget(m_myPickerView);
    m_picker->setGeometry(0, 30, W, H / 5);
    m_picker->setFont(ExhibitionStyle::arialFont(15));
    // Remembers the picker's current text for hideMyPickerView(); the field's button changes only
    // when the picker is closed.
    connect(m_picker, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        m_selectedPickerComponentsStr = text;
        qDebug() << "_selectedPickerComponentsStr =" << text;
    });
    auto *done = new QPushButton(QStringLiteral("完成"), m_myPickerView);
    done->setGeometry(W - 65, 0, 55, 30);
    done->setStyleSheet(QStringLiteral("QPushButton { border: none; background: white; color: blue; }"));
    connect(done, &QPushButton::clicked, this, [this] { hideMyPickerView(); });
    m_myPickerView->hide();

    netRequestGetApplyForm();
}

// False until a form has arrived, so nothing can be submitted before that; afterwards only status
// 0 means the form can still be filled in.
bool KIVApplicationCreateNewViewController::isOpen() const
{
    return m_applyFormEx && m_applyFormEx->status == 0;
}

void KIVApplicationCreateNewViewController::netRequestGetApplyForm()
{
    if (m_operationFlag != 0 && m_operationFlag != 1)
        return;
    // The screen may be closed before the reply comes; the guarded pointer is then null and the
    // reply is ignored.
    QPointer<KIVApplicationCreateNewViewController> self(this);
    const HttpParams params{{QStringLiteral("p.id"), QString::number(m_exhibitionId)}};
    auto done = [self](HttpOperation *, const QJsonObject &reply) {
        if (self)
            self->applyForm(reply);
    };
    if (m_operationFlag == 1)
        HttpUtil::sharedManager().getApplyForm4Visitor(params, done);
    else
        HttpUtil::sharedManager().getApplyForm4Exhibitor(params, done);
}

void KIVApplicationCreateNewViewController::applyForm(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    // Both kinds of form are read by the same parser. If it yields nothing, an empty form is
    // stored, so the code below can use m_applyFormEx without a check.
    m_applyFormEx = UtilBsn::sharedUtilBsn().getApplyForm4ExhibitorWithResponseObject(reply).value_or(ApplyFormEx{});
    // A new form starts without controls: each field gets its own when its row is built
    // (which moving the table below may already do).
    m_cellWithUIArray.clear();
    m_customWidgetsArray.clear();
    const int fields = m_applyFormEx->custom ? int(m_applyFormEx->custom->size()) : 0;
    // One null per field up front: rows may be built in any order, and buildField() assigns by
    // index. A null also marks a field whose row has no control yet.
    for (int i = 0; i < fields; ++i)
        m_customWidgetsArray.append(nullptr);
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    if (isOpen()) {
        QPointer<KIVApplicationCreateNewViewController> self(this);
        setRightBarButtonItem(BarButtonItem{QStringLiteral("提交"), {}, [self] {
                                                if (self)
                                                    self->rightBBIClicked();
                                            }, {}});
        m_statusLabel->hide();
        m_tableView->setGeometry(0, 0, W, H - 64);
    } else {
        navigationItem().rightItems.clear();
        navigationItemChanged();
        m_statusLabel->show();
        // Makes room for the notice, which is 40 high: the top moves down by 40 and the height
        // drops from H - 64 to H - 104, so the bottom edge stays where it was.
        m_tableView->setGeometry(0, 40, W, H - 104);
    }
    m_tableView->reloadData();
}

int KIVApplicationCreateNewViewController::numberOfRows(TableView *, int)
{
    // heightForRow() and buildField() use the custom fields without checking that they exist, so
    // they depend on this returning 0 when there are none.
    return m_applyFormEx && m_applyFormEx->custom ? int(m_applyFormEx->custom->size()) : 0;
}

double KIVApplicationCreateNewViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    const int type = m_applyFormEx->custom->at(indexPath.row).type;
    // Types 2 and 10 are the ones buildField() gives a text view of 100 in height; keep the two in
    // step when adding a type.
    return type == 2 || type == 10 ? 200 : 60;
}

TableViewCell *KIVApplicationCreateNewViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    const int row = indexPath.row;
    // A row's cell is built once and kept, so typed values survive scrolling.
    while (m_cellWithUIArray.size() <= row)
        m_cellWithUIArray.append(nullptr);
    // The stored pointers are guarded, so a cell that was destroyed reads as null here and its row
    // is built anew.
    if (TableViewCell *kept = m_cellWithUIArray.at(row)) {
        // The result is not used: the kept cell is returned whatever the table hands out.
        table->dequeueReusableCell(cellId(row));
        return kept;
    }
    auto *cell = new TableViewCell(TableViewCell::Style::Default, cellId(row));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    buildField(cell->contentView(), row);
    m_cellWithUIArray[row] = cell;
    return cell;
}

// Creates the control that fits the field's type and stores it under the field's index. A type
// without a case leaves the row blank and the control null, which controlText() reports as
// nullopt. Whether the form is open decides if an input starts out for typing or shows the value
// that came with the form.
void KIVApplicationCreateNewViewController::buildField(QWidget *content, int field)
{
    const ApplyFormCustom &custom = m_applyFormEx->custom->at(field);
    const int W = PhoneScreen::width();
    const bool open = isOpen();
    const QString given = ApplyFormSubmission::firstValue(custom);
    QWidget *control = nullptr;
    switch (custom.type) {
    case 1:
    case 3: {
        captionLabel(content, custom.name);
        auto *edit = new QLineEdit(content);
        edit->setGeometry(92, 15, W - 102, 30);
        edit->setPlaceholderText(QStringLiteral("请输入"));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setFont(ExhibitionStyle::arialFont(15));
        edit->setFrame(false);
        if (custom.type == 3) {
            edit->setStyleSheet(kMainTextStyle);
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        }
        if (!open) {
            edit->setText(given);
            edit->setEnabled(false);
        } else if (custom.type == 1) {
            // Only type 1 is prefilled from the stored user defaults, and only when its ld maps to
            // a key; type 3 starts blank on an open form.
            const QString key = ApplyFormSubmission::prefillKey(custom.ld);
            if (!key.isEmpty())
                edit->setText(UserDefaults::standard().stringForKey(key));
        }
        control = edit;
        break;
    }
    case 2:
    case 10: {
        auto *text = new KIVPlaceHolderTextView(content);
        text->setGeometry(12, 10, W - 22, 100);
        text->setAcceptRichText(false);
        text->setFont(ExhibitionStyle::arialFont(15));
        text->setStyleSheet(kMainTextStyle);
        // These rows have no caption label, so type 2 shows the field's name as its placeholder.
        if (custom.type == 2)
            text->setPlaceholder(custom.name);
        // Type 10 shows the form's own text even while the form is open; type 2 does so only once
        // it is closed.
        if (custom.type == 10 || !open)
            text->setPlainText(given);
        text->setReadOnly(custom.type == 2 && !open);
        control = text;
        break;
    }
    case 4: {
        captionLabel(content, custom.name);
        auto *button = new QPushButton(content);
        button->setGeometry(92, 15, W - 102, 30);
        button->setFont(ExhibitionStyle::arialFont(15));
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: rgb(55, 145, 237); "
                                             "text-align: right; }"));
        // The title "选择" is a prompt, not a value: the chosen option is kept apart.
        button->setProperty(kChosen, QString());
        if (open) {
            button->setText(QStringLiteral("选择"));
            // Captures the index rather than the button, because the options and the button are
            // both looked up by field later.
            connect(button, &QPushButton::clicked, this, [this, field] { singlePickerBtnClick(field); });
        } else {
            button->setText(given);
            button->setProperty(kChosen, given);
            button->setEnabled(false);
        }
        control = button;
        break;
    }
    case 9: {
        captionLabel(content, custom.name);
        // Stored as the control although it takes no input, so that controlText() returns its text
        // along with the others.
        control = textLabel(content, QRect(92, 5, W - 102, 50), Qt::AlignRight, given);
        break;
    }
    default:
        break;
    }
    m_customWidgetsArray[field] = control;
}

// Null for an index out of range, for a row not built yet, for a type without a control and for a
// control that has been destroyed.
QWidget *KIVApplicationCreateNewViewController::customWidget(int field) const
{
    return field >= 0 && field < m_customWidgetsArray.size() ? m_customWidgetsArray.at(field).data() : nullptr;
}

// Tells the kinds of control apart by trying casts, so a new kind of control needs a branch here.
// An empty text means the control is there but blank, while nullopt means there is no control to
// read.
std::optional<QString> KIVApplicationCreateNewViewController::controlText(int field) const
{
    QWidget *control = customWidget(field);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *text = qobject_cast<QTextEdit *>(control))
        return text->toPlainText();
    if (auto *button = qobject_cast<QPushButton *>(control))
        return button->property(kChosen).toString();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    return std::nullopt;
}

void KIVApplicationCreateNewViewController::singlePickerBtnClick(int field)
{
    if (!m_applyFormEx || !m_applyFormEx->custom || field < 0 || field >= m_applyFormEx->custom->size())
        return;
    // Tells hideMyPickerView() which button gets the choice, as one picker serves all the choice
    // fields.
    m_selectedBtnRow = field;
    m_myPickerView->show();
    m_myPickerView->raise();
    m_pickerComponentsArray.clear();
    const auto &options = m_applyFormEx->custom->at(field).option;
    // An option that is not a JSON string turns into an empty text but still takes up a row.
    if (options)
        for (const QJsonValue &option : *options)
            m_pickerComponentsArray << option.toString();
    // Every text input gives up the keyboard.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // Refilling the list can change its current row, and without this block that signal would
    // record a choice the user did not make.
    const QSignalBlocker quiet(m_picker);
    m_picker->clear();
    m_picker->addItems(m_pickerComponentsArray);
    // Cleared so that a pick made for an earlier field cannot end up in this one.
    m_selectedPickerComponentsStr.clear();
}

void KIVApplicationCreateNewViewController::hideMyPickerView()
{
    m_myPickerView->hide();
    auto *button = qobject_cast<QPushButton *>(customWidget(m_selectedBtnRow));
    if (!button)
        return;
    // With options A, B and C, closing the picker without a pick gives A, and after picking B it
    // gives B. With no options the choice stays empty and the button keeps what it had.
    QString choice = m_selectedPickerComponentsStr;
    if (choice.isEmpty() && !m_pickerComponentsArray.isEmpty())
        choice = m_pickerComponentsArray.constFirst();
    if (choice.isEmpty())
        return;
    button->setText(choice);
    // Must be set together with the text, since controlText() reads the property and not what the
    // button shows.
    button->setProperty(kChosen, choice);
}

void KIVApplicationCreateNewViewController::rightBBIClicked()
{
    // The flag stops a second tap from sending the form again while the first request is under
    // way.
    if (!isOpen() || m_submitting)
        return;
    QList<std::optional<QString>> texts;
    // One entry per field in field order, so that a text and its field share an index; fields
    // without a control add nullopt.
    for (int i = 0; i < m_customWidgetsArray.size(); ++i)
        texts << controlText(i);
    const ApplyFormEx form = ApplyFormSubmission::formToSend(*m_applyFormEx, texts);
    // Checked before m_submitting is set, so stopping here leaves the form ready for another tap.
    if (const auto missing = ApplyFormSubmission::missingRequired(form)) {
        showAlertWithMessage(QStringLiteral("请填写%1").arg(*missing));
        return;
    }
    const HttpParams params{{QStringLiteral("p.id"), QString::number(m_exhibitionId)},
                            {QStringLiteral("p.str1"), QString::fromUtf8(ApplyFormSubmission::jsonText(form))}};
    m_submitting = true;
    QPointer<KIVApplicationCreateNewViewController> self(this);
    auto done = [self](HttpOperation *, const QJsonObject &reply) {
        if (!self)
            return;
        // Cleared before the code is looked at, so that a refused form can be submitted again.
        self->m_submitting = false;
        const int code = replyCode(reply);
        if (code != kReplyCodeSuccess) {
            // The typed values stay for another try.
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            return;
        }
        if (NavigationController *nav = self->navigationController())
            nav->popViewController(true);
    };
    // Without this handler a failed request would leave m_submitting set and block every later
    // tap.
    auto failed = [self](HttpOperation *, const HttpError &) {
        if (self)
            self->m_submitting = false;
    };
    if (m_operationFlag == 1)
        HttpUtil::sharedManager().applyVisitor(params, done, failed);
    else
        HttpUtil::sharedManager().applyExhibitor(params, done, failed);
}
