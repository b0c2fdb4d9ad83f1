/*
 * Presents one group, fetched by id, and lets the user join it or apply to join. viewDidLoad
 * builds the header, footer and table and then starts the fetch; the reply fills m_group, from
 * which the labels, rows and button are refreshed. The button's action depends on the group's join
 * style: a direct join, or an alert asking for a message that is sent with the application.
 * Replies arrive through callbacks that hold a QPointer, so they do nothing once the screen is
 * gone.
 */
#include "imcontacts/PublicGroupDetailViewController.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "imcontacts/ImScreenStyle.h"
#include "platform/Alerts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/PlainLabel.h"

namespace {

ImChatManager &chat()
{
    return ImClient::shared().chatManager();
}

QString text(const char *key)
{
    return StringTable::text(QString::fromLatin1(key));
}

QWidget *line(QWidget *parent, int y)
{
    auto *rule = new QWidget(parent);
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(QStringLiteral("background: rgb(211, 211, 211);"));
    // Takes the parent's width as it is now, so the parent must be resized before the line is
    // added.
    rule->setGeometry(0, y, parent->width(), 1);
    return rule;
}

} // namespace

PublicGroupDetailViewController::PublicGroupDetailViewController(const QString &groupId, QWidget *parent)
    : ImTableScreen(parent)
    , m_groupId(groupId)
{
}

void PublicGroupDetailViewController::viewDidLoad()
{
    makeTable();
    const int w = PhoneScreen::width();
    auto *header = new QWidget;
    header->resize(w, 90);
    ImScreenStyle::fillBackground(header, Qt::white);
    auto *image = new ImageView(header);
    image->setGeometry(20, 20, 50, 50);
    image->setImage(Resources::image(QStringLiteral("groupPublicHeader")));
    m_nameLabel = plainLabel(header);
    // Starts 10 to the right of the image, which ends at x = 70, and leaves 20 at the right edge:
    // with w = 320 the label is 220 wide and ends at 300.
    m_nameLabel->setGeometry(80, 20, w - 100, 30);
    // The header is 90 high, so y = 89 is its last row of pixels.
    line(header, 89);
    tableView()->setTableHeaderView(header);

    auto *footer = new QWidget;
    footer->resize(w, 80);
    ImScreenStyle::fillBackground(footer, Qt::white);
    line(footer, 0);
    m_footerButton = new QPushButton(text("group.join"), footer);
    m_footerButton->setGeometry(40, 20, w - 80, 40);
    m_footerButton->setStyleSheet(QStringLiteral("QPushButton { background: rgb(87, 186, 205); color: white; border: none; }"
                                                 "QPushButton:disabled { color: rgb(230, 230, 230); }"));
    // Disabled until the reply comes, because whether the user has already joined is not known
    // before that.
    m_footerButton->setEnabled(false);
    connect(m_footerButton, &QPushButton::clicked, this, [this] { joinAction(); });
    tableView()->setTableFooterView(footer);
    // Comes last, since the reply writes to the label, the button and the table made above.
    fetchGroupInfo();
}

void PublicGroupDetailViewController::fetchGroupInfo()
{
    showHudInView(this, text("loadData"));
    QPointer<PublicGroupDetailViewController> self(this);
    chat().fetchGroupInfo(m_groupId, false, [self](const ImGroup &group, const ImError &error) {
        if (!self)
            return;
        // A failed fetch clears the group, and the name and rows then show as empty.
        self->m_group = error ? std::nullopt : std::optional<ImGroup>(group);
        self->reloadSubviewsInfo();
        self->hideHud();
    });
}

void PublicGroupDetailViewController::reloadSubviewsInfo()
{
    // A group without a subject is shown by its id.
    if (m_group)
        m_nameLabel->setText(m_group->subject.isEmpty() ? m_group->groupId : m_group->subject);
    else
        m_nameLabel->clear();
    if (isJoined(m_group)) {
        m_footerButton->setEnabled(false);
        m_footerButton->setText(text("group.joined"));
    } else {
        m_footerButton->setEnabled(true);
        m_footerButton->setText(text("group.join"));
    }
    // Owner, description and the height of the description row depend on m_group, so the table
    // must ask for them again.
    tableView()->reloadData();
}

bool PublicGroupDetailViewController::isJoined(const std::optional<ImGroup> &group) const
{
    if (!group)
        return false;
    // Membership is looked up in the chat manager's own group list; an entry counts when both the
    // id and the public flag agree.
    for (const ImGroup &mine : chat().groupList()) {
        if (mine.groupId == group->groupId && mine.isPublic == group->isPublic)
            return true;
    }
    return false;
}

void PublicGroupDetailViewController::joinAction()
{
    if (!m_group)
        return;
    // Only the two public styles that a user can act on lead anywhere; for other styles a tap has
    // no effect.
    switch (m_group->setting.style) {
    case ImGroupStyle::PublicJoinNeedApproval:
        showMessageAlertView();
        break;
    case ImGroupStyle::PublicOpenJoin:
        joinGroup(m_groupId);
        break;
    default:
        break;
    }
}

void PublicGroupDetailViewController::showMessageAlertView()
{
    AlertRequest alert;
    alert.message = text("saySomething");
    alert.buttons = {text("cancel"), text("ok")};
    // One empty placeholder asks for one text field without a hint; its content comes back as
    // fields.value(0).
    alert.textFieldPlaceholders = {QString()};
    QPointer<PublicGroupDetailViewController> self(this);
    alert.onButton = [self](int button, const QStringList &fields) {
        // The button number is an index into alert.buttons, so 0 is cancel and 1 is ok. The group
        // is checked again because the answer comes later than the tap that opened the alert.
        if (!self || button != 1 || !self->m_group)
            return;
        // value(0) gives an empty message if no field text is returned.
        self->applyJoinGroup(self->m_groupId, self->m_group->subject, fields.value(0));
    };
    Alerts::presenter().present(std::move(alert));
}

void PublicGroupDetailViewController::joinGroup(const QString &groupId)
{
    showHudInView(this, text("group.join.ongoing"));
    QPointer<PublicGroupDetailViewController> self(this);
    chat().joinPublicGroup(groupId, [self](const ImGroup &, const ImError &error) {
        if (!self)
            return;
        // The progress display goes first, on success and failure alike, so that it does not stay
        // over the hint.
        self->hideHud();
        if (error) {
            self->showHint(text("group.join.fail"));
            return;
        }
        // After a successful join the screen leaves, provided it sits in a navigation controller.
        if (NavigationController *nav = self->navigationController())
            nav->popViewController(true);
    });
}

void PublicGroupDetailViewController::applyJoinGroup(const QString &groupId, const QString &groupName,
                                                     const QString &message)
{
    showHudInView(this, text("group.sendingApply"));
    QPointer<PublicGroupDetailViewController> self(this);
    chat().applyJoinPublicGroup(groupId, groupName, message, [self](const ImGroup &, const ImError &error) {
        if (!self)
            return;
        self->hideHud();
        self->showHint(error ? error.description : text("group.sendApplyRepeat"));
    });
}

TableViewCell *PublicGroupDetailViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("DetailCell"));
    // Cells are reused for both kinds of row, so the formats and both texts are set on every pass
    // below.
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Value1, QStringLiteral("DetailCell"));
    cell->textLabel()->setTextFormat(Qt::PlainText);
    cell->detailTextLabel()->setTextFormat(Qt::PlainText);
    cell->detailTextLabel()->setWordWrap(true);
    if (indexPath.row == 0) {
        cell->textLabel()->setText(text("group.owner"));
        cell->detailTextLabel()->setText(m_group ? m_group->owner : QString());
    } else {
        cell->textLabel()->setText(text("group.describe"));
        cell->detailTextLabel()->setText(m_group ? m_group->description : QString());
    }
    return cell;
}

double PublicGroupDetailViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    // Without a group there is no description to measure, so the standard height applies.
    if (indexPath.row == 0 || !m_group)
        return 50;
    QFont font;
    font.setPixelSize(15);
    // Measures the wrapped text at a width of 220; the 100000 is just a height large enough not to
    // limit the result. The font built above is the basis of the measurement, so it should match
    // the one the detail label uses.
    const QRect measured = QFontMetrics(font).boundingRect(QRect(0, 0, 220, 100000), Qt::TextWrapAnywhere,
                                                           m_group->description);
    // The 20 is padding around the text. A measured height of 72 gives a row of 92, while 18 gives
    // 50; at the limit of 30 both branches agree on 50, so the height does not jump.
    return measured.height() > 30 ? measured.height() + 20 : 50;
}
