#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <functional>

// Calls back with the path and text of every C++ source and header of the app's own areas
// (not the tests, benchmarks, build trees, sample back end or art tool).
inline void forEachAppSource(const std::function<void(const QString &path, const QString &text)> &visit)
{
    const QDir root(QStringLiteral(EXH_SOURCE_DIR));
    for (const QString &area : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (area == QLatin1String("tests") || area == QLatin1String("benchmarks") || area.startsWith(QLatin1String("build"))
            || area == QLatin1String("samplebackend") || area == QLatin1String("resources") || area.startsWith(QLatin1Char('.')))
            continue;
        QDirIterator it(root.filePath(area), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                visit(root.relativeFilePath(path), QString::fromUtf8(file.readAll()));
        }
    }
}
