/*
 * Passes alert requests to one replaceable presenter and keeps a recurring failure from opening
 * the same alert twice. For the latter, a list holds weak references to the open alerts, while the
 * strong one sits in the request's button callback. The presenter slot and this list are shared
 * statics without a lock, so calls have to come from one thread.
 */
#include "platform/Alerts.h"

#include <QLoggingCategory>

#include <vector>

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
    // The callback is copied and the index advanced before the call, because the callback may
    // present another alert, and growing m_shown can move the stored requests.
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
AlertRequest messageAlert(const QString &message)
{
    AlertRequest request;
    request.message = message;
    request.buttons = {QStringLiteral("OK")};
    return request;
}

// One open alert of showAlertWithMessageOnce. Its request's button callback holds it, so it
// also ends when the presenter drops the alert unanswered (its window went away).
class OpenOnceAlert
{
public:
    explicit OpenOnceAlert(const QString &message) : m_message(message) {}
    ~OpenOnceAlert() { close(); }
    bool isOpen() const { return m_open; }
    const QString &message() const { return m_message; }
    void repeat() { ++m_repeats; }
    void close()
    {
        // Both the button and the destructor come here; the flag keeps the log line from being
        // written twice.
        if (!m_open)
            return;
        m_open = false;
        // The failure that opened the alert is not among the repeats, so 3 repeats are logged as 4
        // failures.
        if (m_repeats > 0)
            qCInfo(lcAlerts).noquote() << "alert" << m_message << "stood for" << m_repeats + 1 << "failures";
    }

private:
    QString m_message;
    int m_repeats = 0;
    bool m_open = true;
};

std::vector<std::weak_ptr<OpenOnceAlert>> &openOnceAlerts()
{
    static std::vector<std::weak_ptr<OpenOnceAlert>> open;
    return open;
}

void forgetOpenOnceAlerts()
{
    openOnceAlerts().clear();
}

std::shared_ptr<OpenOnceAlert> openOnceAlert(const QString &message)
{
    auto &open = openOnceAlerts();
    // Removing expired and closed entries first lets the loop below use each locked pointer
    // without a null check.
    std::erase_if(open, [](const std::weak_ptr<OpenOnceAlert> &w) {
        const auto alert = w.lock();
        return !alert || !alert->isOpen();
    });
    for (const auto &w : open)
        if (const auto alert = w.lock(); alert->message() == message)
            return alert;
    return nullptr;
}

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
    // A new presenter has nothing open.
    forgetOpenOnceAlerts();
}

void showAlertWithMessage(const QString &message)
{
    Alerts::presenter().present(messageAlert(message));
}

void showAlertWithMessageOnce(const QString &message)
{
    if (const auto open = openOnceAlert(message)) {
        open->repeat();
        return;
    }
    auto alert = std::make_shared<OpenOnceAlert>(message);
    openOnceAlerts().push_back(alert);
    AlertRequest request = messageAlert(message);
    // A presenter may keep the request after it is answered, as the recording one does, so the
    // button closes the alert explicitly instead of leaving it to the destructor.
    request.onButton = [alert](int, const QStringList &) { alert->close(); };
    Alerts::presenter().present(std::move(request));
}
