#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// A system-style alert: optional title, a message, buttons and text fields.
// Presenting never blocks; the answer arrives through onButton.
struct AlertRequest
{
    QString title;
    QString message;
    QStringList buttons;            // in order; index 0 is the cancel button when there are two or more
    QStringList textFieldPlaceholders;
    bool secureTextEntry = false;
    // Called with the tapped button's index and the texts typed in the fields.
    std::function<void(int buttonIndex, const QStringList &fieldTexts)> onButton;
};

class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;
    virtual void present(AlertRequest request) = 0;
};

// Keeps what was shown and lets a caller answer it: the presenter of tests and of any
// run without a window.
class RecordingAlertPresenter : public AlertPresenter
{
public:
    void present(AlertRequest request) override;

    const std::vector<AlertRequest> &shown() const { return m_shown; }
    QStringList messages() const;
    // Answers the oldest unanswered alert with a button; returns false when none is open.
    bool answer(int buttonIndex, const QStringList &fieldTexts = {});
    void clear();

private:
    std::vector<AlertRequest> m_shown;
    size_t m_answered = 0;
};

namespace Alerts {
// The presenter in use; a recording one until a window installs its own.
AlertPresenter &presenter();
void install(std::shared_ptr<AlertPresenter> presenter);
} // namespace Alerts

// A system alert with no title, the message and one "OK" button, shown at once.
void showAlertWithMessage(const QString &message);
// The same alert for a failure that background work may raise again and again (the
// network-error alert of polling screens): while one with this message is still open,
// another is not stacked on it; the repeats are counted and logged once when it closes.
void showAlertWithMessageOnce(const QString &message);
