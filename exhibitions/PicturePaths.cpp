/*
 * Decodes JSON texts and turns lists of picture paths into full addresses.
 */
#include "exhibitions/PicturePaths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/util/AppConfig.h"

QJsonValue PicturePaths::jsonToArrayOrDic(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Broken JSON gives undefined instead of an empty array, so a caller can tell the two apart.
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    return QJsonValue(QJsonValue::Undefined);
}

QStringList PicturePaths::addressesFromJsonArrayText(const QString &text)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    const QJsonValue decoded = jsonToArrayOrDic(text);
    if (!decoded.isArray())
        return out;
    // Empty texts are skipped as well, since they would yield the bare base address. Order and
    // duplicates are kept.
    for (const QJsonValue &element : decoded.toArray())
        if (element.isString() && !element.toString().isEmpty())
            out << joined(element.toString());
    return out;
}

QString PicturePaths::joined(const QString &path)
{
    return AppConfig::baseUrl() + path;
}
