/*
 * Lets the user type a push nickname and hands it to the chat manager. viewDidLoad stacks the
 * field, the save button and the tip from top to bottom, each placed from the bottom of the one
 * above. Each edit recolours the tip through textFieldDidChange, and doSave either refuses an
 * empty name or passes it on and leaves the page.
 */
#include "imcontacts/EditNicknameViewController.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "imcontacts/ImScreenStyle.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/StringTable.h"
#include "ui/IMAlertView.h"
#include "platform/widgets/PlainLabel.h"

namespace {
constexpr int kFieldWidth = 290;
const char *const kTipGrey = "color: rgb(170, 170, 170);";
const char *const kTipRed = "color: red;";
} // namespace

EditNicknameViewController::EditNicknameViewController(QWidget *parent)
    : ViewController(parent)
{
}

void EditNicknameViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("setting.editName")));
    ImScreenStyle::fillBackground(this, Qt::white);
    // Centres the column: a 320 wide screen gives x = 15.
    const int x = (PhoneScreen::width() - kFieldWidth) / 2;

    m_nickTextField = new QLineEdit(this);
    m_nickTextField->setGeometry(x, 20, kFieldWidth, 40);
    m_nickTextField->setPlaceholderText(StringTable::text(QStringLiteral("setting.inputName")));
    m_nickTextField->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid rgb(211, 211, 211);"
                                                  " border-radius: 5px; font-size: 15px; padding-left: 4px; }"));
    connect(m_nickTextField, &QLineEdit::textChanged, this, [this] { textFieldDidChange(); });

    m_saveButton = new QPushButton(StringTable::text(QStringLiteral("setting.saveName")), this);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1 before the gap of
    // 10. The field covers 20 to 59, so the button starts at 70.
    m_saveButton->setGeometry(x, m_nickTextField->geometry().bottom() + 1 + 10, kFieldWidth, 40);
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton { background: rgb(0, 172, 255); color: white; border: none;"
                                               " font-size: 16px; }"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { doSave(); });

    m_tipLabel = plainLabel(this, StringTable::text(QStringLiteral("setting.edittips")));
    m_tipLabel->setWordWrap(true);
    m_tipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = m_tipLabel->font();
    font.setPixelSize(14);
    m_tipLabel->setFont(font);
    // The tip's height is measured with the same font and width the label uses, so the font must
    // be set first. The 10000 is just a bound high enough not to limit the wrapped text.
    const QRect wrapped = QFontMetrics(font).boundingRect(QRect(0, 0, kFieldWidth, 10000), Qt::TextWordWrap,
                                                          m_tipLabel->text());
    m_tipLabel->setGeometry(x, m_saveButton->geometry().bottom() + 1 + 10, kFieldWidth, wrapped.height());
    m_tipLabel->setStyleSheet(QString::fromLatin1(kTipGrey));
}

void EditNicknameViewController::textFieldDidChange()
{
    // Grey while the field is empty, red as soon as it holds any text.
    m_tipLabel->setStyleSheet(QString::fromLatin1(m_nickTextField->text().isEmpty() ? kTipGrey : kTipRed));
}

void EditNicknameViewController::doSave()
{
    const QString nickname = m_nickTextField->text();
    // Only a name with no characters is stopped here; the page then stays open for another try.
    if (nickname.isEmpty()) {
        IMAlertView::showAlertWithTitle(StringTable::text(QStringLiteral("prompt")),
                                        StringTable::text(QStringLiteral("setting.namenotempty")), {},
                                        StringTable::text(QStringLiteral("ok")), {});
        return;
    }
    // No completion handler is passed, and the page closes at once without waiting for an answer.
    ImClient::shared().chatManager().setApnsNickname(nickname, {});
    if (navigationController())
        navigationController()->popViewController(true);
}

void EditNicknameViewController::mousePressEvent(QMouseEvent *event)
{
    // A tap outside the field puts the keyboard away.
    if (m_nickTextField && m_nickTextField->hasFocus())
        m_nickTextField->clearFocus();
    // The press goes on to the base class whether or not the field had the focus. The field is
    // null until viewDidLoad has run, which is why it is checked above.
    ViewController::mousePressEvent(event);
}
