#pragma once

#include <optional>

#include "core/model/EnterpriseRecords.h"
#include "platform/widgets/ViewController.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// "变更企业": the user's enterprise membership and the one step that fits its state.
class KIVVerifyUserCompanyViewController : public ViewController
{
public:
    // What the screen offers in a membership state; no button title for unknown states.
    struct StateFace
    {
        bool showsOrgName = false; // the field shows the back end's enterprise name
        bool editable = true;
        QString note;
        QString button;
        int opt = 0; // the "p.opt" its button sends; 0 none
    };
    static StateFace faceForStatus(int status);

    explicit KIVVerifyUserCompanyViewController(QWidget *parent = nullptr);

    void setType(int type) { m_type = type; }
    int type() const { return m_type; }
    void setCompanyName(const QString &name) { m_companyName = name; }
    QString companyName() const { return m_companyName; }
    void setOperationFlag(int flag) { m_operationFlag = flag; }
    int operationFlag() const { return m_operationFlag; }

    int status() const { return m_status; }
    QString orgName() const { return m_orgName; }
    QLineEdit *textField() const { return m_textField; }
    QLabel *label() const { return m_label; }
    QPushButton *actionBtn() const { return m_actionBtn; }

    void netRequestVerifyUserCompany();
    void actionBtnClicked();

protected:
    void viewDidLoad() override;

private:
    void buildUIViews(int status);
    void netRequestUserCompanyAction();

    int m_type = 0;
    QString m_companyName;
    int m_operationFlag = 0;
    std::optional<OrgAuth> m_orgAuth;
    int m_status = 0;
    QString m_orgName;
    int m_optFlag = 1;
    QScrollArea *m_bgScrollView = nullptr;
    QLineEdit *m_textField = nullptr;
    QLabel *m_label = nullptr;
    QPushButton *m_actionBtn = nullptr;
};
