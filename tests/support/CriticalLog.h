#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the critical messages logged while it lives (one at a time).
class CriticalLog
{
public:
    CriticalLog()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&CriticalLog::handle);
    }
    ~CriticalLog() { qInstallMessageHandler(m_previous); }
    CriticalLog(const CriticalLog &) = delete;
    CriticalLog &operator=(const CriticalLog &) = delete;

    QStringList messages() const { return s_messages; }
    QString joined() const { return s_messages.join(QLatin1Char('\n')); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtCriticalMsg)
            s_messages << message;
    }
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};
