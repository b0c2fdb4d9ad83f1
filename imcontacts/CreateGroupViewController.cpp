/*
 * Collects a name, a description and two permission switches, then has the contact selection page
 * pick the first members before asking the chat manager to create the group. The switches feed
 * m_isPublic and m_isMemberOn through groupTypeChange and groupMemberChange, and nothing is sent
 * while the form is being filled in. The right bar button opens the selection with this page as
 * its delegate; the chosen user names come back through viewControllerDidFinishSelectedSources,
 * which reads the form and the two flags at that moment. A successful creation pops this page,
 * while a failed one leaves the form as it was.
 */
#include "imcontacts/CreateGroupViewController.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "imcontacts/ContactSelectionViewController.h"
#include "imcontacts/GroupMemberDirectory.h"
#include "imcontacts/ImScreenStyle.h"
#include "platform/Alerts.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/StringTable.h"
#include "ui/PlaceholderTextViews.h"
#include "ui/SwitchView.h"
#include "platform/widgets/PlainLabel.h"

namespace {

QString text(const char *key)
{
    return StringTable::text(QString::fromLatin1(key));
}

// The font size goes through QFont and the colour through the style sheet; word wrap lets a long
// translation break inside the fixed frame.
QLabel *panelLabel(QWidget *parent, const QRect &frame, int pixelSize, bool grey)
{
    auto *label = plainLabel(parent);
    label->setGeometry(frame);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setStyleSheet(grey ? QStringLiteral("background: transparent; color: grey;")
                              : QStringLiteral("background: transparent;"));
    return label;
}

// A line break in the description closes the keyboard instead.
class DoneOnReturn : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key press, so the text view never sees it and inserts no line
    // break. The cast to QKeyEvent relies on the type check before it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                static_cast<QWidget *>(watched)->clearFocus();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

CreateGroupViewController::CreateGroupViewController(QWidget *parent)
    : ViewController(parent)
{
}

// The second flag changes its meaning with the first: for a public group it decides whether
// joining needs approval, for a private one whether members may invite. With both switches off the
// result is PrivateOnlyOwnerInvite; turning on only the public one gives PublicJoinNeedApproval.
ImGroupStyle CreateGroupViewController::groupStyle(bool isPublic, bool isMemberOn)
{
    if (isPublic)
        return isMemberOn ? ImGroupStyle::PublicOpenJoin : ImGroupStyle::PublicJoinNeedApproval;
    return isMemberOn ? ImGroupStyle::PrivateMemberCanInvite : ImGroupStyle::PrivateOnlyOwnerInvite;
}

void CreateGroupViewController::viewDidLoad()
{
    setTitle(text("title.createGroup"));
    ImScreenStyle::fillBackground(this, ImScreenStyle::settingsGrey());
    setRightBarButtonItem({text("group.create.addOccupant"), {}, [this] { addContacts(); }, {}});

    const QString border = QStringLiteral("border: 1px solid rgb(211, 211, 211); border-radius: 3px; background: white;");
    m_textField = new QLineEdit(this);
    m_textField->setGeometry(10, 10, 300, 40);
    m_textField->setTextMargins(5, 0, 0, 0);
    m_textField->setClearButtonEnabled(true);
    m_textField->setStyleSheet(QStringLiteral("QLineEdit { %1 font-size: 15px; }").arg(border));
    m_textField->setPlaceholderText(text("group.create.inputName"));
    connect(m_textField, &QLineEdit::returnPressed, m_textField, &QWidget::clearFocus);

    m_textView = new IMTextView(this);
    m_textView->setGeometry(10, 70, 300, 80);
    m_textView->setStyleSheet(QStringLiteral("QTextEdit { %1 font-size: 14px; }").arg(border));
    m_textView->setPlaceholder(text("group.create.inputDescribe"));
    // The filter is a child of the text view it watches, so the two are destroyed together.
    m_textView->installEventFilter(new DoneOnReturn(m_textView));

    auto *panel = new QWidget(this);
    panel->setGeometry(10, 160, 300, 90);
    panelLabel(panel, {0, 0, 100, 35}, 14, false)->setText(text("group.create.groupPermission"));
    m_groupTypeSwitch = new SwitchView(panel);
    m_groupTypeSwitch->setGeometry(100, 2, 51, 31);
    m_groupTypeLabel = panelLabel(panel, {155, 0, 100, 35}, 12, true);
    // The starting texts are written by hand because the change handlers run only on a toggle.
    // They must match the false defaults of m_isPublic and m_isMemberOn.
    m_groupTypeLabel->setText(text("group.create.private"));
    m_groupMemberTitleLabel = panelLabel(panel, {0, 55, 100, 35}, 14, false);
    m_groupMemberTitleLabel->setText(text("group.create.occupantPermissions"));
    m_groupMemberSwitch = new SwitchView(panel);
    m_groupMemberSwitch->setGeometry(100, 57, 51, 31);
    m_groupMemberLabel = panelLabel(panel, {155, 55, 150, 35}, 12, true);
    m_groupMemberLabel->setText(text("group.create.unallowedOccupantInvite"));
    connect(m_groupTypeSwitch, &SwitchView::toggled, this, [this] { groupTypeChange(); });
    connect(m_groupMemberSwitch, &SwitchView::toggled, this, [this] { groupMemberChange(); });
}

void CreateGroupViewController::groupTypeChange()
{
    m_isPublic = m_groupTypeSwitch->isChecked();
    // Switching the type puts the member switch back to off, since its old position would mean
    // something else for the new type. The direct call that follows brings the labels and
    // m_isMemberOn into line, and it needs m_isPublic already updated because it picks the wording
    // by it.
    m_groupMemberSwitch->setOnSilently(false);
    groupMemberChange();
    m_groupTypeLabel->setText(text(m_isPublic ? "group.create.public" : "group.create.private"));
}

void CreateGroupViewController::groupMemberChange()
{
    const bool on = m_groupMemberSwitch->isChecked();
    if (m_isPublic) {
        m_groupMemberTitleLabel->setText(text("group.create.occupantJoinPermissions"));
        m_groupMemberLabel->setText(text(on ? "group.create.open" : "group.create.needApply"));
    } else {
        m_groupMemberTitleLabel->setText(text("group.create.occupantPermissions"));
        m_groupMemberLabel->setText(text(on ? "group.create.allowedOccupantInvite"
                                            : "group.create.unallowedOccupantInvite"));
    }
    m_isMemberOn = on;
}

void CreateGroupViewController::addContacts()
{
    // Only a completely empty name is refused; the description may stay empty.
    if (m_textField->text().isEmpty()) {
        AlertRequest alert;
        alert.title = text("prompt");
        alert.message = text("group.create.inputName");
        alert.buttons = {text("ok")};
        Alerts::presenter().present(std::move(alert));
        return;
    }
    m_textField->clearFocus();
    m_textView->clearFocus();
    auto *selection = new ContactSelectionViewController;
    // The delegate is set before the push so that the selection can report back here. The new page
    // has no parent, so without a navigation controller it has to be deleted by hand.
    selection->setDelegate(this, this);
    if (NavigationController *nav = navigationController())
        nav->pushViewController(selection, true);
    else
        delete selection;
}

std::optional<bool> CreateGroupViewController::viewControllerDidFinishSelectedSources(IMChooseViewController *,
                                                                                      const QVariantList &sources)
{
    // 199 chosen contacts pass and 200 are refused, against the same kMaxUsers that is sent as the
    // group's limit. The false result tells the chooser that the selection was not accepted.
    if (sources.size() >= kMaxUsers) {
        AlertRequest alert;
        alert.title = text("group.maxUserCount");
        alert.buttons = {text("ok")};
        Alerts::presenter().present(std::move(alert));
        return false;
    }
    showHudInView(this, text("group.create.ongoing"));
    QStringList invitees;
    for (const QVariant &source : sources)
        invitees.append(source.toString());
    ImGroupStyleSetting setting;
    setting.maxUsersCount = kMaxUsers;
    setting.style = groupStyle(m_isPublic, m_isMemberOn);
    // The two-argument arg() fills both places in one pass, so a user name that itself contains
    // "%1" is not expanded again.
    const QString welcome = text("group.somebodyInvite").arg(GroupMemberDirectory::loginUsername(), m_textField->text());
    // The answer may arrive after this page has been destroyed, so the callback holds a QPointer
    // and gives up when it is null.
    QPointer<CreateGroupViewController> self(this);
    ImClient::shared().chatManager().createGroup(
        m_textField->text(), m_textView->text(), invitees, welcome, setting,
        [self](const ImGroup &group, const ImError &error) {
            if (!self)
                return;
            self->hideHud();
            // An answer without an error but with an empty group id counts as a failure too.
            if (error || group.groupId.isEmpty()) {
                self->showHint(text("group.create.fail"));
                return;
            }
            self->showHint(text("group.create.success"));
            if (NavigationController *nav = self->navigationController())
                nav->popViewController(true);
        });
    // True means that the request has been handed over, not that the group exists; the outcome is
    // shown later by the callback.
    return true;
}
