#include "platform/widgets/KeyModal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

class KeyHold;

// Holds that show now, oldest first. Never destroyed: an overlay may outlive the statics.
std::vector<KeyHold *> &holding()
{
    static auto *open = new std::vector<KeyHold *>;
    return *open;
}

bool isReturn(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Tab or Shift+Tab; a Control or Alt chord is something else.
bool isTab(const QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
}

// The overlay's child. While the overlay shows it sees every key event of the application
// first; the newest overlay of a window answers its keys.
class KeyHold : public QObject
{
public:
    KeyHold(QWidget *overlay, KeyModal::Actions actions)
        : QObject(overlay)
        , m_overlay(overlay)
        , m_actions(std::move(actions))
    {
        overlay->installEventFilter(this);
        if (overlay->isVisible())
            start();
    }
    ~KeyHold() override { std::erase(holding(), this); }
    void setActions(KeyModal::Actions actions) { m_actions = std::move(actions); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == m_overlay)
                start();
            return false;
        case QEvent::Hide:
            if (watched == m_overlay)
                stop();
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return onTop() && key(watched, static_cast<QKeyEvent *>(event));
        default:
            return false;
        }
    }

private:
    bool within(const QWidget *w) const { return w && (w == m_overlay || m_overlay->isAncestorOf(w)); }

    bool onTop() const
    {
        const auto &open = holding();
        const auto top = std::find_if(open.rbegin(), open.rend(),
                                      [this](const KeyHold *h) { return h->m_overlay->window() == m_overlay->window(); });
        return top != open.rend() && *top == this;
    }

    void start()
    {
        if (std::find(holding().begin(), holding().end(), this) != holding().end())
            return;
        holding().push_back(this);
        qApp->installEventFilter(this);
        QWidget *had = m_overlay->window()->focusWidget();
        if (within(had))
            return;
        m_previous = had;
        m_overlay->setFocus(Qt::PopupFocusReason);
    }

    void stop()
    {
        if (std::find(holding().begin(), holding().end(), this) == holding().end())
            return;
        std::erase(holding(), this);
        qApp->removeEventFilter(this);
        // Hidden with its window, not closed: the focus is the window's business.
        if (!m_overlay->isHidden())
            return;
        // Focus that left for a widget beneath meanwhile stays where it went.
        QWidget *now = m_overlay->window()->focusWidget();
        if (now && !within(now))
            return;
        if (m_previous && m_previous->isVisible() && m_previous->isEnabled())
            m_previous->setFocus(Qt::PopupFocusReason);
        else if (now)
            now->clearFocus(); // rather than Qt passing it to whatever comes next in the window
    }

    bool key(QObject *watched, QKeyEvent *key)
    {
        auto *target = qobject_cast<QWidget *>(watched);
        if (!target || target->window() != m_overlay->window())
            return false;
        const bool inside = target != m_overlay && m_overlay->isAncestorOf(target);
        if (key->type() == QEvent::ShortcutOverride) {
            if (inside)
                return false; // a field claims its editing keys first
            // No shortcut of the screens beneath: the key comes as a key press, to this filter.
            key->accept();
            return true;
        }
        if (isTab(key)) {
            if (key->type() == QEvent::KeyPress)
                moveFocus(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            key->accept();
            return true;
        }
        if (inside) {
            // A button reached with Tab takes Return as it takes Space.
            auto *button = qobject_cast<QAbstractButton *>(target);
            if (!button || key->type() != QEvent::KeyPress || !isReturn(key))
                return false; // what the widget leaves comes back here at the overlay
            key->accept();
            button->click();
            return true;
        }
        // At the overlay itself or aimed beneath it: Escape and Return answer, nothing else does.
        key->accept();
        if (key->type() != QEvent::KeyPress || key->isAutoRepeat())
            return true;
        const std::function<void()> action = key->key() == Qt::Key_Escape ? m_actions.cancel
                                             : isReturn(key)               ? m_actions.accept
                                                                           : nullptr;
        if (action)
            action(); // may delete the overlay and this hold
        return true;
    }

    // Tab and Shift+Tab go round the overlay's own widgets, in the window's focus order.
    void moveFocus(bool forward)
    {
        QWidget *window = m_overlay->window();
        QList<QWidget *> stops;
        for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
            if (w != m_overlay && m_overlay->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible()
                && w->isEnabled())
                stops << w;
        if (stops.isEmpty())
            return;
        const int n = int(stops.size());
        const int at = int(stops.indexOf(window->focusWidget()));
        const int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
        stops.at(next)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }

    QWidget *m_overlay;
    KeyModal::Actions m_actions;
    QPointer<QWidget> m_previous;
};

} // namespace

void KeyModal::hold(QWidget *overlay, Actions actions)
{
    if (!overlay)
        return;
    for (QObject *child : overlay->children())
        if (auto *held = dynamic_cast<KeyHold *>(child)) {
            held->setActions(std::move(actions));
            return;
        }
    new KeyHold(overlay, std::move(actions));
}
