#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

// The process-wide login state: the flag every login-dependent screen reads, the silent
// re-login after an expired session, and the rule for showing a business error.
class KIVAccountUtilBsn
{
public:
    using Block = std::function<void()>;

    static KIVAccountUtilBsn &sharedAccountUtilBsn();

    int isLoginFlag() const { return m_isLoginFlag; }
    void setIsLoginFlag(int flag) { m_isLoginFlag = flag; }

    Block selfLoginSucessBlock() const { return m_successBlock; }
    void setSelfLoginSucessBlock(Block block) { m_successBlock = std::move(block); }
    Block selfLoginFailBlock() const { return m_failBlock; }
    void setSelfLoginFailBlock(Block block) { m_failBlock = std::move(block); }

    // Logs in again with the two enciphered texts of the last login. Returns at once; the
    // outcome arrives through the blocks in place when the reply comes. Only one re-login
    // runs at a time: a call while one is in flight joins it.
    void keepLoginWithUsername(const QString &username, const QString &password);
    bool reloginInFlight() const { return m_reloginInFlight; }

    // Shows the reply's "desc" for every code but 0 and 100000.
    void showAlertWhenGotWrongResultWithCode(int code, const QString &description);

    // The login cookie: the "Set-Cookie" header cut at its first blank.
    static QString cookieFromSetCookieHeader(const QByteArray &header);

    // Forgets the stored cookie and both credential texts (every logout path calls this).
    static void removeStoredCredentials();

private:
    KIVAccountUtilBsn() = default;

    int m_isLoginFlag = 0;
    Block m_successBlock;
    Block m_failBlock;
    bool m_reloginInFlight = false;
};

// Runs after every back-end reply that reached a success handler: a reply of a logged-in
// user with code 100000 starts the silent re-login. Replies of the login actions
// themselves never do, so a back end refusing the re-login with 100000 cannot loop.
void globalReplyHook(const QString &action, const QJsonObject &reply);
