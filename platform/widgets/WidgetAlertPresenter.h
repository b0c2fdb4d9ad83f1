#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "platform/Alerts.h"

class QWidget;

// Shows alerts as a dimmed overlay with a box in the key window; never blocks. While one shows
// it holds the keyboard: Escape is its cancel button, Return its default one.
class WidgetAlertPresenter : public AlertPresenter
{
public:
    void present(AlertRequest request) override;
    // The alert overlays open in a window, newest last (for tests and the gallery).
    static QList<QWidget *> openAlerts(QWidget *window);
    // Taps a button of an open overlay as a user would.
    static bool tapButton(QWidget *overlay, int buttonIndex);
};

// An action sheet: a title, a destructive button, other buttons and a cancel button.
// Button indexes count the destructive button first, the others next, cancel last.
struct ActionSheetRequest
{
    QString title;
    QString cancelTitle;
    QString destructiveTitle;
    QStringList otherTitles;
    std::function<void(int buttonIndex)> onButton;

    QStringList buttonTitles() const;
    int cancelIndex() const;
};

class ActionSheetPresenter
{
public:
    virtual ~ActionSheetPresenter() = default;
    virtual void present(ActionSheetRequest request) = 0;
};

class RecordingActionSheetPresenter : public ActionSheetPresenter
{
public:
    void present(ActionSheetRequest request) override { m_shown.push_back(std::move(request)); }
    const std::vector<ActionSheetRequest> &shown() const { return m_shown; }
    // Answers the newest sheet; false when there is none.
    bool answer(int buttonIndex);

private:
    std::vector<ActionSheetRequest> m_shown;
};

class WidgetActionSheetPresenter : public ActionSheetPresenter
{
public:
    void present(ActionSheetRequest request) override;
};

namespace ActionSheets {
ActionSheetPresenter &presenter();
void install(std::shared_ptr<ActionSheetPresenter> presenter);
} // namespace ActionSheets
