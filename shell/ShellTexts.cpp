/*
 * Looks up the shell's texts and fills their placeholders one argument at a time.
 */
#include "shell/ShellTexts.h"

#include "platform/widgets/StringTable.h"

QString ShellTexts::text(const QString &key)
{
    return StringTable::text(key);
}

QString ShellTexts::format(const QString &key, const QStringList &args)
{
    QString result = text(key);
    for (const QString &arg : args) {
        // A text without placeholders still shows its arguments: "key" with "a" and "b" gives "key
        // a b".
        if (!result.contains(QLatin1Char('%')))
            return result + QLatin1Char(' ') + QStringList(args).join(QLatin1Char(' '));
        result = result.arg(arg);
    }
    return result;
}
