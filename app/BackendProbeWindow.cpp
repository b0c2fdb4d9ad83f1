/*
 * Builds a small window with the back end's address above a status line, then sends one account
 * request straight from the constructor. The request returns through one of two callbacks, and
 * each overwrites the status label, so statusText() gives the connecting text until an answer or
 * an error arrives.
 */
#include "app/BackendProbeWindow.h"

#include "core/net/HttpUtil.h"
#include "core/net/ReplyEnvelope.h"
#include "core/util/AppConfig.h"
#include "core/util/CredentialCipher.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// The sample back end's demo account.
const QString kDemoLogin = QStringLiteral("13800000000");
const QString kDemoPassword = QStringLiteral("123456");
} // namespace

BackendProbeWindow::BackendProbeWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("展会"));
    resize(320, 568);
    auto *layout = new QVBoxLayout(this);
    auto *address = new QLabel(AppConfig::baseUrl(), this);
    address->setObjectName(QStringLiteral("backendAddress"));
    m_status = new QLabel(QStringLiteral("正在连接后端…"), this);
    m_status->setObjectName(QStringLiteral("backendStatus"));
    m_status->setWordWrap(true);
    layout->addStretch();
    address->setAlignment(Qt::AlignCenter);
    m_status->setAlignment(Qt::AlignCenter);
    layout->addWidget(address);
    layout->addWidget(m_status);
    layout->addStretch();
    // Runs last because both callbacks write to m_status, which must exist by then.
    probe();
}

QString BackendProbeWindow::statusText() const
{
    return m_status->text();
}

void BackendProbeWindow::probe()
{
    const HttpParams params{{QStringLiteral("p.str1"), CredentialCipher::encrypt(kDemoLogin)},
                            {QStringLiteral("p.str2"), CredentialCipher::encrypt(kDemoLogin + kDemoPassword)},
                            {QStringLiteral("p.str3"), QString()}};
    HttpUtil::sharedManager().accountVerify(
        params,
        [this](HttpOperation *, const QJsonObject &reply) {
            // A reply without "data" or "realname" gives an empty name here, because each missing
            // JSON step yields an empty value. The status line still reports the answer and its
            // code.
            const QString name = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("realname")).toString();
            m_status->setText(QStringLiteral("后端已应答 (code %1) %2").arg(replyCode(reply)).arg(name));
        },
        [this](HttpOperation *, const HttpError &error) {
            m_status->setText(QStringLiteral("后端无应答: %1").arg(error.message));
        });
}
