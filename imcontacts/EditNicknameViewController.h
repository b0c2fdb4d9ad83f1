/*
 * Declares a small form page whose widgets are built in viewDidLoad and then read by the change
 * and save handlers.
 */
#pragma once

#include "platform/widgets/ViewController.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The push nickname: the name the IM client shows in push notifications.
class EditNicknameViewController : public ViewController
{
    Q_OBJECT
public:
    explicit EditNicknameViewController(QWidget *parent = nullptr);

    // These accessors return null until viewDidLoad has run; textFieldDidChange and doSave use the
    // same pointers unchecked, so they too need a loaded view.
    QLineEdit *nickTextField() const { return m_nickTextField; }
    QPushButton *saveButton() const { return m_saveButton; }
    QLabel *tipLabel() const { return m_tipLabel; }

    void textFieldDidChange();
    void doSave();

protected:
    void viewDidLoad() override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLineEdit *m_nickTextField = nullptr;
    QPushButton *m_saveButton = nullptr;
    QLabel *m_tipLabel = nullptr;
};
