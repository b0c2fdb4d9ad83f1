/*
 * Shows a paper card as an editable or read-only table and submits it. PaperCardForm holds the
 * data: the table callbacks read sections and values from it, and each edit is written back at
 * once, so the cells keep no state of their own. The button posts the form, and allInOneAnswered
 * then chooses between asking to save a stranger's card, showing an error, closing the screen or
 * sending a friend request. Callbacks that may outlive the screen hold it in a QPointer and test
 * that before use.
 */
#include "cards/KIVCardDetailViewController.h"

#include <QDebug>
#include <QFontMetrics>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "cards/CardStyle.h"
#include "cards/PhoneSheets.h"
#include "core/model/RecordMapper.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "im/ImError.h"
#include "platform/Alerts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PlainLabel.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"

namespace {

constexpr int kFooterHeight = 190;

// The option row under the last section: a tap anywhere flips the option.
class OptionRow : public QWidget
{
public:
    OptionRow(std::function<void()> tapped, QWidget *parent)
        : QWidget(parent)
        , m_tapped(std::move(tapped))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Letting go outside the row does not count as a tap.
        if (rect().contains(event->position().toPoint()) && m_tapped)
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

QImage checkImage(int flag)
{
    return Resources::image(flag == 1 ? QStringLiteral("icon_sendCard_checked") : QStringLiteral("icon_sendCard_unchecked"));
}

} // namespace

// Starting with an empty card keeps m_form non-null, so the table callbacks need no check before
// setContactsCardInfo is called.
KIVCardDetailViewController::KIVCardDetailViewController(QWidget *parent)
    : ViewController(parent)
    , m_form(std::make_unique<PaperCardForm>(ContactsCardDetail{}))
{
}

KIVCardDetailViewController::~KIVCardDetailViewController() = default;

void KIVCardDetailViewController::setContactsCardInfo(const ContactsCardDetail &card)
{
    // A fresh form replaces the old one together with any edits made in it. The table does not
    // exist until viewDidLoad, so a card set earlier needs no reload.
    m_form = std::make_unique<PaperCardForm>(card);
    if (m_tableView)
        m_tableView->reloadData();
}

void KIVCardDetailViewController::viewDidLoad()
{
    CardStyle::fillBackground(this, Qt::white);
    if (shows())
        setTitle(QStringLiteral("名片详情"));
    m_tableView = CardStyle::makeTable(this, true, this, this);
}

int KIVCardDetailViewController::numberOfSections(TableView *)
{
    return int(m_form->sections().size());
}

// With an operationFlag other than 0 or 1 the sections are still counted, but each one has no
// rows.
int KIVCardDetailViewController::numberOfRows(TableView *, int section)
{
    return shows() ? m_form->sections().value(section).rows : 0;
}

QString KIVCardDetailViewController::titleForHeader(TableView *, int section)
{
    return m_form->sections().value(section).header;
}

// Measures the wrapped text at the screen width less 20; the 10000 is just a height large enough
// not to limit the result. Use the same font here as in cellForRow, or the rows will not fit their
// text.
int KIVCardDetailViewController::textHeight(const QString &text) const
{
    const QFontMetrics metrics(CardStyle::arial(18));
    return metrics.boundingRect(QRect(0, 0, PhoneScreen::width() - 20, 10000), Qt::TextWordWrap, text).height();
}

// The row is 10 higher than the text view that cellForRow places at y 5. A text 44 high gets a
// view of 54 in a row of 64, which leaves 5 above and below; the fixed case is 40 in 50.
double KIVCardDetailViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    const PaperCardForm::Section section = m_form->sections().value(indexPath.section);
    if (PaperCardForm::growsWithText(section.field))
        return textHeight(m_form->value(indexPath.section, indexPath.row)) + 20;
    return 50;
}

double KIVCardDetailViewController::heightForFooter(TableView *, int section)
{
    const bool last = section == int(m_form->sections().size()) - 1;
    // Must agree with the condition in viewForFooter, which builds the tall footer for the last
    // section of the editable form and nothing elsewhere. With six sections that is index 5.
    return last && operationFlag == 0 ? kFooterHeight : 5;
}

TableViewCell *KIVCardDetailViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    const PaperCardForm::Section section = m_form->sections().value(indexPath.section);
    const PaperCardForm::Tap tap = PaperCardForm::tapOf(section.field);
    // Each call builds a new cell, because the connection made below is bound to this section and
    // row; a reused text view would still write to its earlier row as well.
    auto *cell = new TableViewCell;
    const int w = PhoneScreen::width();
    const QString value = m_form->value(indexPath.section, indexPath.row);
    auto *text = plainTextView(cell->contentView());
    text->setObjectName(QStringLiteral("cardField"));
    text->setFont(CardStyle::arial(18));
    text->setFrameShape(QFrame::NoFrame);
    text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Filled before textChanged is connected, so showing a value does not write it back into the
    // form.
    text->setPlainText(value);
    const int height = PaperCardForm::growsWithText(section.field) ? textHeight(value) + 10 : 40;
    text->setGeometry(10, 5, w - PaperCardForm::textInset(section.field), height);
    const bool editable = operationFlag == 0;
    text->setReadOnly(!editable);
    // In the read-only form a phone field lets the mouse through, so a tap lands on the row and
    // reaches didSelectRow instead of stopping at the text view.
    if (!editable && tap != PaperCardForm::Tap::None)
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int sectionIndex = indexPath.section;
    const int row = indexPath.row;
    // The indexes are captured by value, since indexPath is a reference that need not outlive this
    // call.
    QObject::connect(text, &QPlainTextEdit::textChanged, this,
                     [this, text, sectionIndex, row] { textChanged(sectionIndex, row, text->toPlainText()); });
    if (tap != PaperCardForm::Tap::None) {
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    } else {
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    }
    return cell;
}

void KIVCardDetailViewController::textChanged(int section, int row, const QString &text)
{
    m_form->setValue(section, row, text);
}

QWidget *KIVCardDetailViewController::viewForFooter(TableView *, int section)
{
    if (operationFlag != 0 || section != int(m_form->sections().size()) - 1)
        return nullptr;
    const int w = PhoneScreen::width();
    auto *footer = new QWidget;
    footer->resize(w, kFooterHeight);
    auto *option = new OptionRow([this] { sendMyCardOrNotAction(); }, footer);
    option->setObjectName(QStringLiteral("sendMyCardRow"));
    option->setGeometry(0, 0, w, 50);
    // The table may ask for the footer again, so m_checkIV is pointed at the newest image and
    // drawn from m_sendMyCardFlag, which keeps the user's choice across rebuilds.
    m_checkIV = new ImageView(option);
    m_checkIV->setGeometry(10, 10, 30, 30);
    m_checkIV->setImage(checkImage(m_sendMyCardFlag));
    auto *label = CardStyle::plainLabel(option, CardStyle::arial(15), CardStyle::kDarkGrey);
    label->setText(QStringLiteral("是否同时发送自己的名片给对方？"));
    label->setGeometry(50, 0, w - 60, 50);
    // Without this the label, which covers most of the row, could take the click before OptionRow
    // sees it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *next = new QPushButton(QStringLiteral("下一步"), footer);
    next->setGeometry(10, 65, w - 20, 40);
    CardStyle::styleOrangeButton(next);
    QObject::connect(next, &QPushButton::clicked, this, [this] { finishBtnClicked(); });
    auto *tip = CardStyle::plainLabel(footer, CardStyle::arial(16), CardStyle::kDarkGrey);
    tip->setWordWrap(true);
    tip->setText(QStringLiteral("🌟提示:核对信息准确无误后，点击下一步可完成关注展商/交换名片等操作。"));
    tip->setGeometry(10, 120, w - 20, 60);
    return footer;
}

// The flag is the state and the image just mirrors it, so the toggle works with no footer on
// screen too.
void KIVCardDetailViewController::sendMyCardOrNotAction()
{
    m_sendMyCardFlag = m_sendMyCardFlag == 1 ? 0 : 1;
    if (m_checkIV)
        m_checkIV->setImage(checkImage(m_sendMyCardFlag));
}

void KIVCardDetailViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    qDebug() << "clicked cell" << indexPath.section << indexPath.row;
    table->deselectRow(indexPath, true);
    const PaperCardForm::Section section = m_form->sections().value(indexPath.section);
    // Read from the form and not from the cell, so a number the user has corrected is the one
    // offered.
    const QString number = m_form->value(indexPath.section, indexPath.row);
    switch (PaperCardForm::tapOf(section.field)) {
    case PaperCardForm::Tap::CallOrMessage:
        PhoneSheets::offerCallOrMessage(number);
        break;
    case PaperCardForm::Tap::Call:
        PhoneSheets::offerCall(number);
        break;
    case PaperCardForm::Tap::None:
        break;
    }
}

void KIVCardDetailViewController::finishBtnClicked()
{
    qDebug() << "finishBtnClicked";
    netRequestUserCardAllInOne();
}

// Also called a second time from the stranger prompt; the form is built anew on each call and so
// carries the current edits and both flags.
void KIVCardDetailViewController::netRequestUserCardAllInOne()
{
    QPointer<KIVCardDetailViewController> self(this);
    HttpUtil::sharedManager().allInOne(m_form->allInOneForm(m_sendMyCardFlag, m_isStrangerCard),
                                       [self](HttpOperation *, const QJsonObject &reply) {
                                           if (self)
                                               self->allInOneAnswered(reply);
                                       });
}

void KIVCardDetailViewController::allInOneAnswered(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    qDebug() << "allInOne code" << code;
    // Tested ahead of the general error branch, because this code is a question to the user and
    // not a failure to report.
    if (code == kReplyCodeNotAUser) {
        AlertRequest alert;
        alert.title = QStringLiteral("提示");
        alert.message = QStringLiteral("系统内无此用户，是否依然保存到名片夹？");
        alert.buttons = {QStringLiteral("取消"), QStringLiteral("保存")};
        QPointer<KIVCardDetailViewController> self(this);
        alert.onButton = [self](int index, const QStringList &) {
            // Button 0 is cancel and leaves the form open with its edits; button 1 saves.
            if (!self || index != 1)
                return;
            // Set before resending, so the request is marked as a stranger's card and its success
            // reply takes the branch below that closes the screen.
            self->m_isStrangerCard = 1;
            self->netRequestUserCardAllInOne();
        };
        Alerts::presenter().present(std::move(alert));
        return;
    }
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    // A stranger's card has no user behind it to befriend, so the flow ends here.
    if (m_isStrangerCard == 1) {
        if (navigationController())
            navigationController()->popToRootViewController(true);
        return;
    }
    addFiendActionByUserId(RecordMapper::toInt(reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("user_id"))));
}

void KIVCardDetailViewController::addFiendActionByUserId(int userId)
{
    // Without a positive id there is nobody to ask, and the screen stays open.
    if (userId <= 0)
        return;
    showHudInView(this, StringTable::text(QStringLiteral("friend.sendApply")));
    QPointer<KIVCardDetailViewController> self(this);
    ImClient::shared().chatManager().addBuddy(QString::number(userId), QString(), [self](const ImError &error) {
        if (!self)
            return;
        // Hidden before the result is examined, so the progress display goes away on failure as
        // well.
        self->hideHud();
        if (error) {
            // The card was already accepted by this point; a failed friend request just shows a
            // hint and keeps the screen open.
            self->showHint(StringTable::text(QStringLiteral("friend.sendApplyFail")));
            return;
        }
        self->showHint(StringTable::text(QStringLiteral("friend.sendApplySuccess")));
        if (self->navigationController())
            self->navigationController()->popToRootViewController(true);
    });
}
