#pragma once

#include "im/ImTypes.h"
#include "imcontacts/IMChooseViewDelegate.h"
#include "platform/widgets/ViewController.h"

class IMTextView;
class SwitchView;
class QLabel;
class QLineEdit;

// Creates an IM group: name, description, whether it is public and what members may do,
// then the first members from the contact selection.
class CreateGroupViewController : public ViewController, public IMChooseViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kMaxUsers = 200;

    explicit CreateGroupViewController(QWidget *parent = nullptr);

    // The service's style for the two switches.
    static ImGroupStyle groupStyle(bool isPublic, bool isMemberOn);

    bool isPublic() const { return m_isPublic; }
    bool isMemberOn() const { return m_isMemberOn; }
    QLineEdit *textField() const { return m_textField; }
    IMTextView *textView() const { return m_textView; }
    SwitchView *groupTypeSwitch() const { return m_groupTypeSwitch; }
    SwitchView *groupMemberSwitch() const { return m_groupMemberSwitch; }
    QLabel *groupTypeLabel() const { return m_groupTypeLabel; }
    QLabel *groupMemberTitleLabel() const { return m_groupMemberTitleLabel; }
    QLabel *groupMemberLabel() const { return m_groupMemberLabel; }

    // The right bar button: the contact selection, once there is a name.
    void addContacts();
    void groupTypeChange();
    void groupMemberChange();

    std::optional<bool> viewControllerDidFinishSelectedSources(IMChooseViewController *chooser,
                                                               const QVariantList &sources) override;

protected:
    void viewDidLoad() override;

private:
    bool m_isPublic = false;
    bool m_isMemberOn = false;
    QLineEdit *m_textField = nullptr;
    IMTextView *m_textView = nullptr;
    SwitchView *m_groupTypeSwitch = nullptr;
    SwitchView *m_groupMemberSwitch = nullptr;
    QLabel *m_groupTypeLabel = nullptr;
    QLabel *m_groupMemberTitleLabel = nullptr;
    QLabel *m_groupMemberLabel = nullptr;
};
