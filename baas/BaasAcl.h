#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

// Who may read and write one stored object: everyone ("public") and named users.
class BaasAcl
{
public:
    // Everyone may read; nobody may write until a user is given access.
    static BaasAcl publicReadOnly();

    void setPublicReadAccess(bool allowed) { m_publicRead = allowed; }
    void setPublicWriteAccess(bool allowed) { m_publicWrite = allowed; }
    void setReadAccess(const QString &user, bool allowed);
    void setWriteAccess(const QString &user, bool allowed);

    bool publicReadAccess() const { return m_publicRead; }
    bool publicWriteAccess() const { return m_publicWrite; }
    // An empty user is nobody: only public access applies.
    bool canRead(const QString &user) const;
    bool canWrite(const QString &user) const;

    QJsonObject toJson() const;
    static BaasAcl fromJson(const QJsonObject &json);

    bool operator==(const BaasAcl &other) const = default;

private:
    struct Access
    {
        bool read = false;
        bool write = false;
        bool operator==(const Access &other) const = default;
    };
    bool m_publicRead = false;
    bool m_publicWrite = false;
    QMap<QString, Access> m_users;
};
