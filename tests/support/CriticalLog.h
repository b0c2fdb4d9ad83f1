#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the critical messages (or those of another level) logged while it lives (one at a
// time).
class CriticalLog
{
public:
    explicit CriticalLog(QtMsgType type = QtCriticalMsg)
    {
        s_messages.clear();
        s_type = type;
        m_previous = qInstallMessageHandler(&CriticalLog::handle);
    }
    ~CriticalLog() { qInstallMessageHandler(m_previous); }
    CriticalLog(const CriticalLog &) = delete;
    CriticalLog &operator=(const CriticalLog &) = delete;

    QStringList messages() const { return s_messages; }
    QString joined() const { return s_messages.join(QLatin1Char('\n')); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type != s_type)
            return;
        // Messages of a logging category carry its name in front ("exh.im.xmpp: ...").
        const QLatin1String category(context.category ? context.category : "");
        s_messages << (category.isEmpty() || category == QLatin1String("default") ? message
                                                                                   : category + QLatin1String(": ") + message);
    }
    static inline QStringList s_messages;
    static inline QtMsgType s_type = QtCriticalMsg;
    QtMessageHandler m_previous = nullptr;
};
