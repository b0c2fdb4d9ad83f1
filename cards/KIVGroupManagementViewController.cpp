/*
 * Lists the user's contact groups as a table of text fields, where a name can be changed in place
 * and a group added or deleted. The rows are read from the local store into m_groups each time the
 * screen appears; later callbacks change that list and reload the table. Focus drives a rename: a
 * field that loses it reports its tag and text, the tag gives the row, and the row's lId goes into
 * the request. The finish button sets m_closingFlag, which turns the next accepted rename reply
 * into the signal to close.
 */
#include "cards/KIVGroupManagementViewController.h"

#include <QFocusEvent>
#include <QJsonObject>
#include <QLineEdit>

#include "cards/CardReply.h"
#include "cards/CardStyle.h"
#include "cards/CardTables.h"
#include "cards/NewGroupAlert.h"
#include "core/net/HttpUtil.h"
#include "core/store/TableStore.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"

namespace {

// A row's name field: reports the start and end of its editing by focus, shows its clear
// button while editing, and the return key ends the editing.
class GroupNameField : public QLineEdit
{
public:
    GroupNameField(QWidget *parent, KIVGroupManagementViewController *screen)
        : QLineEdit(parent)
        , m_screen(screen)
    {
        // Dropping the focus leads to focusOutEvent, so the return key and a tap elsewhere report
        // the end of editing through the same path.
        QObject::connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        setClearButtonEnabled(true);
        // The tag is read when the event comes, not in the constructor, because cellForRow sets it
        // only after the field has been built.
        if (m_screen)
            m_screen->nameFieldBeganEditing(property("tag").toInt());
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        setClearButtonEnabled(false);
        if (m_screen)
            m_screen->nameFieldEndedEditing(property("tag").toInt(), text());
    }

private:
    // A focus event may still reach a field while the screen is being destroyed; the guarded
    // pointer is null by then, hence the tests before each call.
    QPointer<KIVGroupManagementViewController> m_screen;
};

} // namespace

KIVGroupManagementViewController::KIVGroupManagementViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVGroupManagementViewController::viewDidLoad()
{
    setTitle(QStringLiteral("分组管理"));
    CardStyle::fillBackground(this, Qt::white);
    BarButtonItem done;
    done.title = QStringLiteral("完成");
    done.action = [this] { finishClicked(); };
    setRightBarButtonItem(done);
    m_tableView = CardStyle::makeTable(this, true, this, this);
    // Nothing here switches editing off again, so the delete controls stay available; using one
    // ends in commitEditingStyle.
    m_tableView->setEditing(true);
}

void KIVGroupManagementViewController::viewWillAppear(bool)
{
    loadLocalData();
}

// Replaces the whole list with the stored groups. The table is null until viewDidLoad has run, so
// a call before that only fills the list.
void KIVGroupManagementViewController::loadLocalData()
{
    m_groups = CardTables::groups(TableStore::shared());
    if (m_tableView)
        m_tableView->reloadData();
}

// Null when the table is not built yet or has no cell for the row, so callers must test the
// result.
QLineEdit *KIVGroupManagementViewController::nameField(int row) const
{
    TableViewCell *cell = m_tableView ? m_tableView->cellForRow({0, row}) : nullptr;
    return cell ? cell->findChild<QLineEdit *>() : nullptr;
}

TableViewCell *KIVGroupManagementViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    // Cells are not reused: a field keeps its row's tag for as long as it lives.
    auto *cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("groupCell"));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    auto *field = new GroupNameField(cell->contentView(), this);
    field->setGeometry(5, 7, PhoneScreen::width() - 50, 30);
    QFont bold;
    bold.setPixelSize(16);
    bold.setBold(true);
    field->setFont(bold);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // Row 3 gets tag 10003, and nameFieldEndedEditing subtracts the base to get 3 back. A missing
    // property would read as 0 and give row -10000, which the range check there refuses.
    field->setProperty("tag", kFieldTagBase + indexPath.row);
    field->setText(m_groups.value(indexPath.row).name);
    return cell;
}

QWidget *KIVGroupManagementViewController::viewForHeader(TableView *, int)
{
    return CardStyle::addRowHeader(QStringLiteral("添加分组"), 13, [this] { addGroupClicked(); });
}

void KIVGroupManagementViewController::nameFieldBeganEditing(int tag)
{
    m_editingTag = tag;
}

void KIVGroupManagementViewController::nameFieldEndedEditing(int tag, const QString &text)
{
    // Only the row that set the tag may clear it; the end of one row's edit must not wipe the tag
    // of another row that has begun since.
    if (m_editingTag == tag)
        m_editingTag = -1;
    const int row = tag - kFieldTagBase;
    // An empty name is not sent. The row is checked because the list can shrink while a field is
    // being edited: with two groups left, tag 10002 gives row 2, which is out of range.
    if (text.isEmpty() || row < 0 || row >= m_groups.size())
        return;
    netRequestUpdateContactsGroup(row, text);
}

void KIVGroupManagementViewController::addGroupClicked()
{
    QPointer<KIVGroupManagementViewController> self(this);
    // The first callback only redraws the rows; the second receives the new group and appends it
    // to m_groups. Both test self, as the alert may answer after the screen is gone.
    NewGroupAlert::ask(
        QStringLiteral("添加分组"),
        [self] {
            if (self && self->m_tableView)
                self->m_tableView->reloadData();
        },
        [self](const ContactsGroupDetail &group) {
            if (!self)
                return;
            self->m_groups << group;
            if (self->m_tableView)
                self->m_tableView->reloadData();
        });
}

void KIVGroupManagementViewController::finishClicked()
{
    // Must be set before the edit is ended below, because the reply to that rename reads it to
    // decide whether to close.
    m_closingFlag = 1;
    if (m_editingTag >= 0) {
        // Ending the edit sends the rename; its accepted reply closes the screen.
        const int tag = m_editingTag;
        const int row = tag - kFieldTagBase;
        QLineEdit *field = nameField(row);
        // clearFocus() reaches nameFieldEndedEditing through focusOutEvent. A field that has
        // already lost the focus would raise no such event, so the method is then called directly.
        if (field && field->hasFocus()) {
            field->clearFocus();
        } else {
            nameFieldEndedEditing(tag, field ? field->text() : QString());
        }
        return;
    }
    close();
}

void KIVGroupManagementViewController::close()
{
    // Presented as the root of its own navigation controller: that is what goes.
    ViewController *presented = navigationController() ? static_cast<ViewController *>(navigationController()) : this;
    presented->dismissViewController(true);
}

void KIVGroupManagementViewController::netRequestUpdateContactsGroup(int row, const QString &name)
{
    // The id is taken now and the reply searches by it, since rows may have moved by the time the
    // answer arrives.
    const int lId = m_groups.value(row).lId;
    QPointer<KIVGroupManagementViewController> self(this);
    HttpUtil::sharedManager().updateContactsGroup(
        {{QStringLiteral("p.id"), QString::number(lId)}, {QStringLiteral("p.str1"), name}},
        [self, lId, name](HttpOperation *, const QJsonObject &reply) {
            if (!self)
                return;
            if (CardReply::accepted(reply)) {
                if (self->m_closingFlag == 1) {
                    self->close();
                    return;
                }
                for (ContactsGroupDetail &g : self->m_groups)
                    if (g.lId == lId)
                        g.name = name;
            }
            // After a refusal m_groups still holds the old name, and as cells are built anew, this
            // reload puts it back into the field.
            if (self->m_tableView)
                self->m_tableView->reloadData();
        });
}

void KIVGroupManagementViewController::commitEditingStyle(TableView *, CellEditingStyle style, const IndexPath &indexPath)
{
    if (style != CellEditingStyle::Delete || indexPath.row < 0 || indexPath.row >= m_groups.size())
        return;
    netRequestDelContactsGroup(m_groups[indexPath.row]);
}

void KIVGroupManagementViewController::netRequestDelContactsGroup(const ContactsGroupDetail &group)
{
    QPointer<KIVGroupManagementViewController> self(this);
    HttpUtil::sharedManager().delContactsGroup(
        {{QStringLiteral("p.id"), QString::number(group.lId)}}, [self, group](HttpOperation *, const QJsonObject &reply) {
            // The stored copy goes even if the screen has closed meanwhile, since the server has
            // already accepted the deletion; only the change to m_groups needs a living screen.
            if (CardReply::accepted(reply)) {
                TableStore &store = TableStore::shared();
                if (store.exists(group))
                    store.remove(group);
                // Matches by lId rather than by row, because the list may have been changed or
                // reloaded while the request was out.
                if (self)
                    self->m_groups.removeIf([&](const ContactsGroupDetail &g) { return g.lId == group.lId; });
            }
            if (self && self->m_tableView)
                self->m_tableView->reloadData();
        });
}
