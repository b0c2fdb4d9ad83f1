#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// A file value of a stored object. A new file carries its bytes until a save uploads it;
// an uploaded one carries the address the store gave it. The name is only a label: the
// store never uses it as a path.
class BaasFile
{
public:
    BaasFile() = default;
    BaasFile(const QString &name, const QByteArray &data);
    static BaasFile uploaded(const QString &name, const QString &url);

    QString name() const { return m_name; }
    // Empty until the file has been uploaded.
    QString url() const { return m_url; }
    QByteArray data() const { return m_data; }

    bool isNull() const { return m_url.isEmpty() && m_data.isNull(); }
    bool needsUpload() const { return m_url.isEmpty() && !m_data.isNull(); }

    bool operator==(const BaasFile &other) const = default;

private:
    QString m_name;
    QString m_url;
    QByteArray m_data;
};

Q_DECLARE_METATYPE(BaasFile)
