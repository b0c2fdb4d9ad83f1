// Every screen name the app's code asks the registry for is registered by some area, or
// waits on the short list of screens not built yet. A new name that nobody registers fails.
#include "app/FeatureScreens.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/ViewController.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include "SourceFiles.h"

namespace {

// Screens that other areas open but no area builds yet; each opens as a placeholder.
const QSet<QString> kNotBuiltYet{};

// The names the sources ask for: screen class names in literals, and the hook names the
// account pages push.
QMap<QString, QString> requestedNames()
{
    static const QRegularExpression className(QStringLiteral(R"re(QStringLiteral\("([A-Z][A-Za-z0-9]*ViewController)"\))re"));
    static const QRegularExpression hookName(
        QStringLiteral(R"re((?:pushScreen\([^,()]+,|open\()\s*QStringLiteral\("([A-Za-z]+)"\))re"));
    QMap<QString, QString> names; // name -> first file asking
    forEachAppSource([&](const QString &path, const QString &text) {
        for (const QRegularExpression *re : {&className, &hookName}) {
            auto matches = re->globalMatch(text);
            while (matches.hasNext()) {
                const QString name = matches.next().captured(1);
                if (!names.contains(name))
                    names.insert(name, path);
            }
        }
    });
    return names;
}

} // namespace

TEST(ScreenRegistryTest, EveryRequestedScreenIsRegisteredOrKnownToBeMissing)
{
    FeatureScreens::registerAll();
    const QMap<QString, QString> names = requestedNames();
    // The scan itself works: names every area is known to ask for are found.
    ASSERT_TRUE(names.contains(QStringLiteral("KIVAVQRCodeScanViewController")));
    ASSERT_TRUE(names.contains(QStringLiteral("orgDetail")));
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const bool registered = ScreenRegistry::has(it.key());
        EXPECT_TRUE(registered || kNotBuiltYet.contains(it.key()))
            << it.key().toStdString() << " (asked for in " << it.value().toStdString() << ") is registered by no area";
        EXPECT_FALSE(registered && kNotBuiltYet.contains(it.key()))
            << it.key().toStdString() << " is built now: take it off the list of missing screens";
    }
}

TEST(ScreenRegistryTest, UnregisteredNamesGiveAPlaceholderWithTheirProperties)
{
    const QVariantMap properties{{QStringLiteral("exhibitionId"), 101}};
    ScreenRegistry::remove(QStringLiteral("NoSuchViewController"));
    QString seen;
    ScreenRegistry::makeObserver() = [&](const QString &name, const QVariantMap &) { seen = name; };
    std::unique_ptr<ViewController> screen(ScreenRegistry::make(QStringLiteral("NoSuchViewController"), properties));
    ScreenRegistry::makeObserver() = nullptr;
    EXPECT_EQ(seen, QStringLiteral("NoSuchViewController"));
    EXPECT_TRUE(ScreenRegistry::isPlaceholder(screen.get()));
    EXPECT_EQ(screen->title(), QStringLiteral("NoSuchViewController"));

    // An alias passes the properties through to the named maker; callbacks survive the trip.
    QVariantMap received;
    ScreenRegistry::add(QStringLiteral("RealViewController"), [&](const QVariantMap &p) -> ViewController * {
        received = p;
        return new ViewController;
    });
    ScreenRegistry::addAlias(QStringLiteral("realHook"), QStringLiteral("RealViewController"));
    int called = 0;
    QVariantMap withCallback = properties;
    withCallback.insert(QStringLiteral("onSaved"), ScreenRegistry::callback([&] { ++called; }));
    std::unique_ptr<ViewController> real(ScreenRegistry::make(QStringLiteral("realHook"), withCallback));
    EXPECT_FALSE(ScreenRegistry::isPlaceholder(real.get()));
    EXPECT_EQ(received.value(QStringLiteral("exhibitionId")).toInt(), 101);
    ScreenRegistry::Callback onSaved = ScreenRegistry::callbackIn(received, QStringLiteral("onSaved"));
    ASSERT_TRUE(onSaved);
    onSaved();
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(ScreenRegistry::callbackIn(received, QStringLiteral("exhibitionId")));
    ScreenRegistry::remove(QStringLiteral("realHook"));
    ScreenRegistry::remove(QStringLiteral("RealViewController"));
}
