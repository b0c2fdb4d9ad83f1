#include "services/WebPlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QSet>

#include <utility>

#include "platform/widgets/PlaceholderViewController.h"
#include "platform/widgets/ScreenRegistry.h"

namespace {
Q_LOGGING_CATEGORY(lcWebPlugin, "exh.webplugin")

constexpr char kEntry[] = "exh_web_register_screens";

struct State
{
    bool loaded = false;
    bool pathsSet = false;
    QStringList paths;
};

State &state()
{
    static State s;
    return s;
}

QString fileName()
{
    return QStringLiteral("libexh_web.so");
}

// The plug-in's hook names and the screens they stand for.
const std::pair<const char *, const char *> kAliases[] = {{"webView", "KIVWebViewController"}};

QStringList makerNames()
{
    return {QStringLiteral("KIVWebViewController"),
            QStringLiteral("KIVWebWithToolbarViewController"),
            QStringLiteral("KIVActionWebViewController"),
            QStringLiteral("KIVProductDetailViewController"),
            QStringLiteral("KIVCompanyNewsDetailViewController"),
            QStringLiteral("KIVEnterpriseDetailViewController")};
}
} // namespace

namespace WebPlugin {

QStringList screenNames()
{
    QStringList names = makerNames();
    for (const auto &[alias, name] : kAliases)
        names << QLatin1String(alias);
    return names;
}

QStringList searchPaths()
{
    if (state().pathsSet)
        return state().paths;
    const QDir dir(QCoreApplication::applicationDirPath());
    return {dir.absoluteFilePath(fileName()), QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../lib/exhibition/") + fileName()))};
}

void setSearchPaths(const QStringList &paths)
{
    state().paths = paths;
    state().pathsSet = true;
}

bool isLoaded()
{
    return state().loaded;
}

bool load(QString *error)
{
    if (state().loaded)
        return true;
    QStringList failures;
    for (const QString &path : searchPaths()) {
        if (!QFileInfo::exists(path)) {
            failures << path + QStringLiteral(": not found");
            continue;
        }
        // Never unloaded (WebEngine cannot be), so the QLibrary handle may go. All symbols are
        // bound now: a plug-in that does not match this app fails here, not at a later call.
        QLibrary library(path);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            failures << library.errorString();
            continue;
        }
        auto entry = reinterpret_cast<void (*)()>(library.resolve(kEntry));
        if (!entry) {
            failures << path + QStringLiteral(": no ") + QLatin1String(kEntry);
            continue;
        }
        entry();
        state().loaded = true;
        qCInfo(lcWebPlugin) << "in-app browser loaded from" << path;
        return true;
    }
    if (error)
        *error = failures.join(QStringLiteral("; "));
    return false;
}

void registerLazyScreens()
{
    for (const auto &[alias, name] : kAliases)
        ScreenRegistry::addAlias(QLatin1String(alias), QLatin1String(name));
    for (const QString &name : makerNames()) {
        ScreenRegistry::add(name, [name](const QVariantMap &properties) -> ViewController * {
            // The plug-in replaces this maker while it runs: `name` is copied first.
            const QString screen = name;
            QString error;
            if (!load(&error)) {
                qCCritical(lcWebPlugin).noquote()
                    << "The in-app browser could not be loaded, so" << screen << "shows a placeholder:" << error;
                return new PlaceholderViewController(screen, properties);
            }
            // A plug-in that left the name to this maker would bring the call back here.
            static QSet<QString> making;
            if (making.contains(screen)) {
                qCCritical(lcWebPlugin).noquote() << "The in-app browser does not provide" << screen;
                return new PlaceholderViewController(screen, properties);
            }
            making.insert(screen);
            ViewController *made = ScreenRegistry::make(screen, properties);
            making.remove(screen);
            return made;
        });
    }
}

} // namespace WebPlugin
