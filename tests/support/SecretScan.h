#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <string>

#include <sys/stat.h>

// Paths one a line, for readable test failures.
inline std::string listed(const QStringList &paths)
{
    return paths.join(QLatin1Char('\n')).toStdString();
}

// The forms a secret text may take in a file: as it is (UTF-8 and UTF-16), Base64,
// percent-encoded and hexadecimal in either case.
inline QList<QByteArray> secretForms(const QString &secret)
{
    const QByteArray raw = secret.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
    QList<QByteArray> forms{raw, utf16, raw.toBase64(), QUrl::toPercentEncoding(secret), raw.toHex(), raw.toHex().toUpper()};
    forms.removeAll(QByteArray());
    return forms;
}

// The files under root (symbolic links not followed) holding the secret in one of its forms.
inline QStringList filesHoldingSecret(const QString &root, const QString &secret)
{
    const QList<QByteArray> forms = secretForms(secret);
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isSymLink())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        for (const QByteArray &form : forms) {
            if (content.contains(form)) {
                found << path;
                break;
            }
        }
    }
    return found;
}

// Files and folders under root (root included) that the group or others may use.
inline QStringList pathsOpenToOthers(const QString &root)
{
    QStringList open;
    const auto check = [&open](const QString &path) {
        struct stat info;
        if (lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISLNK(info.st_mode)
            && (info.st_mode & (S_IRWXG | S_IRWXO)))
            open << QStringLiteral("%1 %2").arg(path).arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    };
    check(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        check(it.next());
    return open;
}
