/*
 * Holds the state of a login screen: its input widgets, the controller to refresh afterwards and
 * the user record of the login. The widget pointers start as null, so their accessors return null
 * until those fields are filled.
 */
#pragma once

#include <QPointer>

#include <optional>

#include "core/model/UserRecords.h"
#include "platform/widgets/ViewController.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// Logging in with a login name and a password: the back end first, then the IM service.
class LoginViewController : public ViewController
{
public:
    explicit LoginViewController(QWidget *parent = nullptr);

    // Refreshed after a successful login (the root tab controller).
    void setPreviousVC(ViewController *controller) { m_previousVC = controller; }
    ViewController *previousVC() const { return m_previousVC; }

    QLineEdit *usernameTextField() const { return m_username; }
    QLineEdit *passwordTextField() const { return m_password; }
    QPushButton *loginButton() const { return m_loginButton; }
    QPushButton *registerButton() const { return m_registerButton; }
    QPushButton *forgotButton() const { return m_forgotButton; }
    QCheckBox *useIpSwitch() const { return m_useIpSwitch; }
    const std::optional<LoginUserInfo> &loginUserInfo() const { return m_loginUserInfo; }

    void doLogin();
    void doRegister();
    void forgotAction();
    void useIpAction();
    void loginWithUsername(const QString &username, const QString &password);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Sees events of the objects this screen is installed on as a filter; returning true keeps an
    // event from its target.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isEmpty();

    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_loginButton = nullptr;
    QPushButton *m_registerButton = nullptr;
    QPushButton *m_forgotButton = nullptr;
    QCheckBox *m_useIpSwitch = nullptr;
    // A QPointer, because this screen does not own the controller: it turns null if that
    // controller is destroyed first, so test it before use.
    QPointer<ViewController> m_previousVC;
    // Empty until a record is stored, so check it before reading a field.
    std::optional<LoginUserInfo> m_loginUserInfo;
};
