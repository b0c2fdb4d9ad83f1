#pragma once

#include "services/web/WebScreenBase.h"

#include <QString>

// The in-app browser: a web address requested with the app's header fields (the login
// cookie only for the back end), or HTML text; back-end pages reach native screens through
// the link bridge.
class KIVWebViewController : public WebScreenBase
{
    Q_OBJECT
public:
    explicit KIVWebViewController(QWidget *parent = nullptr);

    // The exhibitor and option of the last action-1 link ("0" until one comes).
    QString eeId() const { return m_eeId; }
    QString opt() const { return m_opt; }

    // Acts on a bridge link of a back-end page.
    void handleBridgeLink(const QString &link);
    // Opens the exhibitor page from `ee_id` and `opt`; the argument is not read.
    void pushToExhibitorDetailVCWithEeid(int ignored = 0);
    // Shows the share hint; no page script can reach it.
    void sharedWithSubject(const QString &subject, const QString &logo, const QString &url);

protected:
    void viewDidLoad() override;

private:
    void renewLoginAndReload();
    void showTip(const QString &message);

    QString m_eeId = QStringLiteral("0");
    QString m_opt = QStringLiteral("0");
};
