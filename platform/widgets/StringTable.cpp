/*
 * Keeps one process-wide map of texts, filled from a flat JSON object by the first lookup or by an
 * explicit load, and answers a lookup with the key itself when the map has no entry for it.
 */
#include "platform/widgets/StringTable.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include "platform/widgets/Resources.h"

Q_LOGGING_CATEGORY(lcStrings, "exh.strings")

namespace {
bool g_loaded = false;
QHash<QString, QString> g_texts;
} // namespace

void StringTable::load(const QString &path)
{
    // Set before the file is tried, so a missing or unreadable file is not opened again on every
    // lookup.
    g_loaded = true;
    g_texts.clear();
    const QString file = path.isEmpty() ? Resources::path(QStringLiteral("strings.json")) : path;
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (!doc.isObject()) {
        qCWarning(lcStrings) << "string table" << file << "unreadable:" << error.errorString();
        return;
    }
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (it.value().isString())
            g_texts.insert(it.key(), it.value().toString());
}

QString StringTable::text(const QString &key)
{
    if (!g_loaded)
        load();
    return g_texts.value(key, key);
}
