#pragma once

#include <QList>

#include <algorithm>

// Listeners of a manager: adding one twice keeps one entry; removing during a
// notification is safe (a removed listener is not called afterwards).
template <class Listener>
class ImListenerSet
{
public:
    void add(Listener *listener)
    {
        if (listener && !m_listeners.contains(listener))
            m_listeners.append(listener);
    }
    void remove(Listener *listener) { m_listeners.removeAll(listener); }
    bool contains(Listener *listener) const { return m_listeners.contains(listener); }
    int size() const { return int(m_listeners.size()); }

    template <class F>
    void notify(F &&call) const
    {
        const QList<Listener *> snapshot = m_listeners;
        for (Listener *listener : snapshot) {
            if (m_listeners.contains(listener))
                call(listener);
        }
    }

private:
    QList<Listener *> m_listeners;
};
