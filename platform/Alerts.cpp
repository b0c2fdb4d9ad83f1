#include "platform/Alerts.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAlerts, "exh.alerts")

void RecordingAlertPresenter::present(AlertRequest request)
{
    qCDebug(lcAlerts) << "alert:" << request.title << request.message;
    m_shown.push_back(std::move(request));
}

QStringList RecordingAlertPresenter::messages() const
{
    QStringList out;
    for (const auto &r : m_shown)
        out << r.message;
    return out;
}

bool RecordingAlertPresenter::answer(int buttonIndex, const QStringList &fieldTexts)
{
    if (m_answered >= m_shown.size())
        return false;
    auto callback = m_shown[m_answered++].onButton;
    if (callback)
        callback(buttonIndex, fieldTexts);
    return true;
}

void RecordingAlertPresenter::clear()
{
    m_shown.clear();
    m_answered = 0;
}

namespace {
std::shared_ptr<AlertPresenter> &slot()
{
    static std::shared_ptr<AlertPresenter> presenter = std::make_shared<RecordingAlertPresenter>();
    return presenter;
}
} // namespace

AlertPresenter &Alerts::presenter()
{
    return *slot();
}

void Alerts::install(std::shared_ptr<AlertPresenter> presenter)
{
    slot() = std::move(presenter);
}

void showAlertWithMessage(const QString &message)
{
    AlertRequest request;
    request.message = message;
    request.buttons = {QStringLiteral("OK")};
    Alerts::presenter().present(std::move(request));
}
