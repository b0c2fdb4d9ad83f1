#pragma once

#include "im/ImTypes.h"
#include "platform/widgets/ViewController.h"

class QLineEdit;

// Shows a group's subject; the owner changes it.
class GroupSubjectChangingViewController : public ViewController
{
    Q_OBJECT
public:
    explicit GroupSubjectChangingViewController(const ImGroup &group, QWidget *parent = nullptr);

    bool isOwner() const { return m_isOwner; }
    QLineEdit *subjectField() const { return m_subjectField; }
    // Sends the typed subject as it stands and closes the screen.
    void save();

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ImGroup m_group;
    bool m_isOwner = false;
    QLineEdit *m_subjectField = nullptr;
};
