/*
 * Ends a session in a fixed order, posting the login-state notice last so that its observers find
 * the flag at 0 and the pending list empty.
 */
#include "shell/SessionEnd.h"

#include <QLoggingCategory>

#include "core/net/KIVAccountUtilBsn.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "platform/NotificationCenter.h"
#include "shell/PendingApplyList.h"

Q_LOGGING_CATEGORY(lcSession, "exh.session")

void SessionEnd::endSession(bool unbindDeviceToken)
{
    qCInfo(lcSession) << "session ended";
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    KIVAccountUtilBsn::removeStoredCredentials();
    ImChatManager &chat = ImClient::shared().chatManager();
    // Without this the client would log in again by itself at the next start.
    chat.setAutoLoginEnabled(false);
    if (chat.isLoggedIn()) {
        // The answer is only logged; a failed logoff does not hold back the steps below.
        chat.logoff(unbindDeviceToken, [](const ImError &error) {
            if (error)
                qCInfo(lcSession) << "logoff answered" << error.code;
        });
    }
    PendingApplyList::shared().clear();
    NotificationCenter::defaultCenter().post(QStringLiteral("loginStateChange"), false);
}
