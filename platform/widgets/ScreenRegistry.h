#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class ViewController;

// The one way screens open each other. Every screen is registered under its class name
// (or, for a few hooks, the name its callers already use) with a maker that takes the
// properties callers would set before pushing it, by name ("exhibitionId", "ee_id",
// "operationFlag" ...). Each feature library registers its own screens once at start-up;
// a feature opens another area's screen by name, never by linking that area.
//
// An unregistered name gives the placeholder screen, which shows the name and properties.
namespace ScreenRegistry {

using Maker = std::function<ViewController *(const QVariantMap &properties)>;
// A callback handed through properties (for example "onSaved" of the quick filter).
using Callback = std::function<void()>;

// Registers (or replaces) the maker of a name.
void add(const QString &name, Maker maker);
// Another name for a registered screen (the hook names callers already use, such as
// "contactsAction" or "orgDetail"); the properties pass through unchanged.
void addAlias(const QString &alias, const QString &name);
// Forgets a name (tests).
void remove(const QString &name);
bool has(const QString &name);
QStringList names();

// The registered screen, or the placeholder with the name and properties.
ViewController *make(const QString &name, const QVariantMap &properties = {});
// Makes the screen and pushes it on `from`'s navigation stack; returns it, or null (and
// makes nothing) when `from` is on no navigation stack.
ViewController *push(ViewController *from, const QString &name, const QVariantMap &properties = {},
                     bool animated = true);

// Callbacks travel in properties as QVariant.
QVariant callback(Callback fn);
Callback callbackIn(const QVariantMap &properties, const QString &key);

// A QObject (a delegate, a previous screen) in properties and back.
QVariant object(QObject *object);
QObject *objectIn(const QVariantMap &properties, const QString &key);

// Told of every make, with the name asked for and its properties (tests follow the roads
// between screens with it); null by default.
using MakeObserver = std::function<void(const QString &name, const QVariantMap &properties)>;
MakeObserver &makeObserver();

// Whether a screen is the placeholder (tests and the registry check).
bool isPlaceholder(const ViewController *screen);

} // namespace ScreenRegistry
