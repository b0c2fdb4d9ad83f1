#pragma once

#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <initializer_list>

// Collects the messages of the given kinds logged while it lives (one at a time). Messages of
// a logging category carry its name in front ("exh.im.xmpp: ...").
class LogLines
{
public:
    explicit LogLines(std::initializer_list<QtMsgType> kinds = {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
    {
        s_messages.clear();
        s_kinds = kinds;
        m_previous = qInstallMessageHandler(&LogLines::handle);
    }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    QStringList messages() const { return s_messages; }
    QString joined() const { return s_messages.join(QLatin1Char('\n')); }
    // How many messages hold the text.
    int count(const QString &text) const
    {
        return int(std::count_if(s_messages.cbegin(), s_messages.cend(), [&](const QString &m) { return m.contains(text); }));
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (!s_kinds.contains(type))
            return;
        const QLatin1String category(context.category ? context.category : "");
        s_messages << (category.isEmpty() || category == QLatin1String("default") ? message
                                                                                   : category + QLatin1String(": ") + message);
    }
    static inline QStringList s_messages;
    static inline QList<QtMsgType> s_kinds;
    QtMessageHandler m_previous = nullptr;
};

// Collects the critical messages (or those of another level) logged while it lives.
class CriticalLog : public LogLines
{
public:
    explicit CriticalLog(QtMsgType type = QtCriticalMsg)
        : LogLines({type})
    {
    }
};
