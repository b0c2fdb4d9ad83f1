/*
 * Declares the screen that sets a password for a phone number and then logs in with it. The caller
 * passes in the flag, the number and the code, then shows the screen.
 */
#pragma once

#include <QPointer>

#include <optional>

#include "core/model/UserRecords.h"
#include "platform/widgets/ViewController.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The second step of registration (operationFlag 1: name and password) and password
// recovery (3: new password), then the double login with the phone number.
class KIVRegisterViewController : public ViewController
{
public:
    explicit KIVRegisterViewController(QWidget *parent = nullptr);

    // Must be set before the view loads, because viewDidLoad chooses the fields by it. A value
    // other than 1 or 3 leaves the screen without fields and button.
    void setOperationFlag(int flag) { m_operationFlag = flag; }
    int operationFlag() const { return m_operationFlag; }
    // The plain number goes only into the enciphered pair of the login; requests carry the
    // enciphered one as the login name. Both must stand for the same number.
    void setDecryptPhoneNum(const QString &phone) { m_decryptPhoneNum = phone; }
    void setEncryptPhoneNum(const QString &phone) { m_encryptPhoneNum = phone; }
    void setEncryptCode(const QString &code) { m_encryptCode = code; }
    QString decryptPhoneNum() const { return m_decryptPhoneNum; }
    QString encryptPhoneNum() const { return m_encryptPhoneNum; }
    QString encryptCode() const { return m_encryptCode; }
    void setPreviousVC(ViewController *controller) { m_previousVC = controller; }

    // Null before the view loads, and still null afterwards in password recovery.
    QLineEdit *loginNameTF() const { return m_loginNameTF; }
    QLineEdit *passwordTF() const { return m_passwordTF; }
    QPushButton *finishButton() const { return m_finishButton; }
    QLabel *termsLabel() const { return m_termsLabel; }

    void finishBtnClicked();
    // The terms link was tapped.
    void openTerms(const QString &url);

protected:
    void viewDidLoad() override;

private:
    QVariantMap form() const;
    void netRequest(bool reset);
    void loginWithPhone();

    int m_operationFlag = 0;
    QString m_decryptPhoneNum;
    QString m_encryptPhoneNum;
    QString m_encryptCode;
    // Becomes null by itself if that controller is destroyed before the login ends.
    QPointer<ViewController> m_previousVC;
    QLineEdit *m_loginNameTF = nullptr;
    QLineEdit *m_passwordTF = nullptr;
    QPushButton *m_finishButton = nullptr;
    QLabel *m_termsLabel = nullptr;
    std::optional<LoginUserInfo> m_loginUserInfo;
};
