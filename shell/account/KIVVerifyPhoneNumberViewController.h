#pragma once

#include <QJsonObject>

#include "platform/widgets/ViewController.h"
#include "shell/account/SmsCodeCountdown.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// The first step of registration (operationFlag 1) and password recovery (3): the phone
// number, the SMS code sent by the back end and its check.
class KIVVerifyPhoneNumberViewController : public ViewController
{
public:
    explicit KIVVerifyPhoneNumberViewController(QWidget *parent = nullptr);

    int operationFlag() const { return m_operationFlag; }
    void setOperationFlag(int flag) { m_operationFlag = flag; }

    QLineEdit *telField() const { return m_telField; }
    QLineEdit *codeField() const { return m_codeField; }
    QLabel *getCodeBtn() const { return m_getCodeBtn; }
    QPushButton *nextButton() const { return m_nextButton; }
    int hCnt() const { return m_hCnt; }

    void getCodeBtnClicked();
    void nextStep();
    void vAction(int step);

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a request was sent with: its reply is read by these, never by the step started
    // last, so a late code-sending reply cannot pass for a code check.
    struct Request
    {
        int step = 0;
        QString phone;
        QString encryptPhoneNum;
        QString encryptCode;
    };
    void netRequestGetVcode(const QVariantMap &form, const Request &request);
    void handleReply(const Request &request, const QJsonObject &reply);
    void startTime();
    void openRegister(const Request &request);
    void setCodeControlIdle();

    int m_operationFlag = 0;
    int m_hCnt = 59;
    int m_flag = 1;
    QLineEdit *m_telField = nullptr;
    QLineEdit *m_codeField = nullptr;
    QLabel *m_getCodeBtn = nullptr;
    QPushButton *m_nextButton = nullptr;
    QScrollArea *m_bgScrollView = nullptr;
    SmsCodeCountdown m_countdown;
};
