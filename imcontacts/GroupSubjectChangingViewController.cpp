/*
 * Shows the subject of a group in a text field that only the owner can edit and save. The screen
 * works on its own copy of the group, and save() hands the new text to the chat manager and then
 * leaves. The field is made in viewDidLoad, which must have run before save().
 */
#include "imcontacts/GroupSubjectChangingViewController.h"

#include <QLineEdit>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "imcontacts/GroupMemberDirectory.h"
#include "imcontacts/ImScreenStyle.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/StringTable.h"

GroupSubjectChangingViewController::GroupSubjectChangingViewController(const ImGroup &group, QWidget *parent)
    : ViewController(parent)
    , m_group(group)
    , m_isOwner(group.owner == GroupMemberDirectory::loginUsername())
{
}

void GroupSubjectChangingViewController::viewDidLoad()
{
    ImScreenStyle::fillBackground(this, Qt::white);
    setTitle(StringTable::text(QStringLiteral("title.groupSubjectChanging")));
    if (m_isOwner)
        setRightBarButtonItem({StringTable::text(QStringLiteral("save")), {}, [this] { save(); }, {}});
    m_subjectField = new QLineEdit(this);
    m_subjectField->setPlaceholderText(StringTable::text(QStringLiteral("group.setting.subject")));
    m_subjectField->setText(m_group.subject);
    m_subjectField->setTextMargins(5, 0, 5, 0);
    m_subjectField->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgb(200, 200, 200); border-radius: 5px; "
                                                 "background: white; } QLineEdit:disabled { color: rgb(90, 90, 90); }"));
    m_subjectField->setEnabled(m_isOwner);
    // Return only ends the editing; the subject is sent by the save button.
    connect(m_subjectField, &QLineEdit::returnPressed, m_subjectField, &QWidget::clearFocus);
    m_subjectField->setGeometry(20, 80, width() - 40, 40);
}

void GroupSubjectChangingViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // A resize can arrive before viewDidLoad has made the field. At a width of 320 the field is
    // 280 wide, 20 from each side.
    if (m_subjectField)
        m_subjectField->setGeometry(20, 80, width() - 40, 40);
}

void GroupSubjectChangingViewController::save()
{
    // The empty callback means the answer is not awaited: the screen closes right after the
    // request.
    ImClient::shared().chatManager().changeGroupSubject(m_subjectField->text(), m_group.groupId, {});
    m_subjectField->clearFocus();
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}
