/*
 * Defers loading the in-app browser until a web screen is made. The lazy makers, load() and the
 * path functions share one PluginLibrary. On a request a maker calls load(), during which the
 * plug-in registers its own makers, and then asks the registry for the same name again to get the
 * real screen.
 */
#include "services/WebPlugin.h"

#include <QLoggingCategory>
#include <QSet>

#include <utility>

#include "platform/PluginLibrary.h"
#include "platform/widgets/PlaceholderViewController.h"
#include "platform/widgets/ScreenRegistry.h"

namespace {
Q_LOGGING_CATEGORY(lcWebPlugin, "exh.webplugin")

PluginLibrary &library()
{
    // Created on first use and then kept, so the search paths set and the loaded state hold for
    // all callers.
    static PluginLibrary plugin(QStringLiteral("libexh_web.so"), "exh_web_register_screens");
    return plugin;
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
    // Six maker names and one alias make seven.
    QStringList names = makerNames();
    for (const auto &[alias, name] : kAliases)
        names << QLatin1String(alias);
    return names;
}

QStringList searchPaths()
{
    return library().searchPaths();
}

void setSearchPaths(const QStringList &paths)
{
    // Takes effect only before a successful load, because load() returns early once the library is
    // in.
    library().setSearchPaths(paths);
}

bool isLoaded()
{
    return library().isLoaded();
}

bool load(QString *error)
{
    if (library().isLoaded())
        return true;
    if (!library().load(error))
        return false;
    qCInfo(lcWebPlugin) << "in-app browser loaded from" << library().loadedFrom();
    return true;
}

void registerLazyScreens()
{
    // The aliases lead to screen names, so "webView" also arrives at a lazy maker.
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
            // The name is in the set only during the nested make(), so a later request for the
            // same screen is not taken for a loop.
            making.insert(screen);
            // The registry is asked by name again, because load() has let the plug-in put its own
            // maker there.
            ViewController *made = ScreenRegistry::make(screen, properties);
            making.remove(screen);
            return made;
        });
    }
}

} // namespace WebPlugin
