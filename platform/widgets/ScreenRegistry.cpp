/*
 * Keeps one table from names to maker functions and builds screens from it. make() tells the
 * observer, looks up the name and falls back to the placeholder, so its callers always get a
 * screen; push() adds the navigation step, and an alias is a maker that calls make() again. The
 * remaining helpers pack callbacks and object pointers into the property map and take them out.
 */
#include "platform/widgets/ScreenRegistry.h"

#include <map>

#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PlaceholderViewController.h"
#include "platform/widgets/ViewController.h"

Q_DECLARE_METATYPE(ScreenRegistry::Callback)

namespace {
// Created on the first call, so add() works even while other static objects are still being set
// up.
std::map<QString, ScreenRegistry::Maker> &makers()
{
    static std::map<QString, ScreenRegistry::Maker> table;
    return table;
}
} // namespace

namespace ScreenRegistry {

void add(const QString &name, Maker maker)
{
    makers()[name] = std::move(maker);
}

void addAlias(const QString &alias, const QString &name)
{
    // The target is looked up when the alias is used, so it may be registered or replaced later.
    // The observer hears of both names, the alias first.
    makers()[alias] = [name](const QVariantMap &properties) { return make(name, properties); };
}

void remove(const QString &name)
{
    makers().erase(name);
}

// An empty maker counts as absent, as it does in make(). An alias counts as present even if its
// target is not registered.
bool has(const QString &name)
{
    const auto it = makers().find(name);
    return it != makers().end() && it->second;
}

QStringList names()
{
    QStringList out;
    for (const auto &entry : makers())
        out << entry.first;
    return out;
}

MakeObserver &makeObserver()
{
    static MakeObserver observer;
    return observer;
}

ViewController *make(const QString &name, const QVariantMap &properties)
{
    if (makeObserver())
        makeObserver()(name, properties);
    const auto it = makers().find(name);
    if (it != makers().end() && it->second) {
        // A copy: a maker may replace its own entry while it runs (the web plug-in's lazy makers).
        const Maker maker = it->second;
        // A maker that returns null also ends in the placeholder.
        if (ViewController *screen = maker(properties))
            return screen;
    }
    return new PlaceholderViewController(name, properties);
}

ViewController *push(ViewController *from, const QString &name, const QVariantMap &properties, bool animated)
{
    NavigationController *navigation = from ? from->navigationController() : nullptr;
    if (!navigation)
        return nullptr;
    ViewController *screen = make(name, properties);
    navigation->pushViewController(screen, animated);
    return screen;
}

QVariant callback(Callback fn)
{
    return QVariant::fromValue(std::move(fn));
}

// A missing key or a value of another type gives an empty callback, so test it before calling it.
Callback callbackIn(const QVariantMap &properties, const QString &key)
{
    const QVariant value = properties.value(key);
    return value.canConvert<Callback>() ? value.value<Callback>() : Callback();
}

QVariant object(QObject *object)
{
    return QVariant::fromValue(object);
}

// Gives null for a missing key. The map holds a bare pointer and does not keep the object alive.
QObject *objectIn(const QVariantMap &properties, const QString &key)
{
    return properties.value(key).value<QObject *>();
}

bool isPlaceholder(const ViewController *screen)
{
    return dynamic_cast<const PlaceholderViewController *>(screen) != nullptr;
}

} // namespace ScreenRegistry
