/*
 * Gathers small helpers that keep no state: a character range test, standard folders, list
 * operations that treat lists much like sets, and questions put to a QObject's meta-object. The
 * list operations compare by QVariant equality and search linearly, so their cost grows with the
 * product of both lengths.
 */
#include "core/util/FoundationExtend.h"

#include <QDir>
#include <QMetaMethod>
#include <QObject>
#include <QStandardPaths>

bool NSStringValid::isChinese(const QString &text)
{
    if (text.isEmpty())
        return false;
    // The test runs on UTF-16 units, so characters beyond U+FFFF, stored as surrogate pairs, are
    // refused, as are digits, spaces and punctuation.
    for (const QChar c : text)
        if (c.unicode() < 0x4E00 || c.unicode() > 0x9FA5)
            return false;
    return true;
}

QString NSStringFile::documentFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString NSStringFile::cachesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString NSStringFile::createSubFolder(const QString &folder, const QString &name)
{
    const QString path = QStringLiteral("%1/%2").arg(folder, name);
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
    return path;
}

QString NSArrayExtend::string(const QVariantList &list)
{
    QStringList parts;
    parts.reserve(list.size());
    for (const QVariant &v : list)
        parts.append(v.toString());
    return parts.join(QLatin1Char(','));
}

bool NSArrayExtend::compareIgnoreObjectOrderWithArray(const QVariantList &list, const QVariantList &other)
{
    // Both directions are needed: [1] against [1, 2] passes this loop and fails the next. [1, 1,
    // 2] and [1, 2] count as equal, as do two empty lists.
    for (const QVariant &v : list)
        if (!other.contains(v))
            return false;
    for (const QVariant &v : other)
        if (!list.contains(v))
            return false;
    return true;
}

QVariantList NSArrayExtend::arrayForIntersectionWithOtherArray(const QVariantList &list, const QVariantList &other)
{
    QVariantList out;
    // [1, 2, 2, 3] with [2, 4] gives [2, 2].
    for (const QVariant &v : list)
        if (other.contains(v))
            out.append(v);
    return out;
}

QVariantList NSArrayExtend::arrayForMinusWithOtherArray(const QVariantList &list, const QVariantList &other)
{
    QVariantList out;
    for (const QVariant &v : list)
        if (!other.contains(v))
            out.append(v);
    return out;
}

QString NSObjectExtend::address(const QObject *object)
{
    if (object) {
        // This finds dynamic properties as well as declared ones. A valid but empty value is
        // returned as empty text, without falling back to the pointer.
        const QVariant own = object->property("address");
        if (own.isValid())
            return own.toString();
    }
    return QString::asprintf("%p", static_cast<const void *>(object));
}

bool NSObjectExtend::callSelectorWithSelString(const QObject *object, const QString &selector)
{
    if (!object)
        return false;
    const QMetaObject *meta = object->metaObject();
    // The count includes inherited methods and signals. Names are compared without their
    // parameters, so "deleteLater" matches and "deleteLater()" does not.
    for (int i = 0; i < meta->methodCount(); ++i)
        if (QString::fromLatin1(meta->method(i).name()) == selector)
            return true;
    return false;
}
