// The in-app browser as a plug-in, in a program built like the app (it exports its symbols and
// does not link WebEngine): the registry's web names load it on first use and then give the
// real screens, whose classes share the program's base classes; a missing or broken plug-in
// gives the placeholder and a logged error, never a crash.
#include "platform/widgets/PlaceholderViewController.h"
#include "platform/widgets/ScreenRegistry.h"
#include "services/ServicesScreens.h"
#include "services/WebPlugin.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/BrokenPlugins.h"
#include "tests/support/CriticalLog.h"

#include <memory>
#include <typeinfo>

namespace {

class WebPluginTest : public ::testing::Test
{
protected:
    void SetUp() override { ServicesScreens::registerScreens(); }
};

// Runs first (gtest keeps the file's order; ctest runs each case in a process of its own):
// once loaded, the plug-in stays.
TEST_F(WebPluginTest, AMissingOrBrokenPluginGivesThePlaceholderAndALoggedError)
{
    QTemporaryDir dir;
    const QList<BrokenPlugin> cases =
        brokenPlugins(dir, QStringLiteral("libexh_web.so"), QStringLiteral("exh_web_register_screens"));
    for (const BrokenPlugin &c : cases.mid(1))
        ASSERT_TRUE(QFile::exists(c.path)) << c.path.toStdString();
    const QVariantMap properties{{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/")},
                                 {QStringLiteral("webTitle"), QStringLiteral("抽奖活动")}};
    for (const BrokenPlugin &c : cases) {
        SCOPED_TRACE(c.what);
        WebPlugin::setSearchPaths({c.path});
        CriticalLog log;
        std::unique_ptr<ViewController> screen(ScreenRegistry::make(QStringLiteral("webView"), properties));
        auto *placeholder = dynamic_cast<PlaceholderViewController *>(screen.get());
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->screenName(), QStringLiteral("KIVWebViewController"));
        EXPECT_EQ(placeholder->properties(), properties);
        EXPECT_TRUE(log.joined().contains(QStringLiteral("in-app browser could not be loaded"))) << log.joined().toStdString();
        EXPECT_TRUE(log.joined().contains(c.reason)) << log.joined().toStdString();
        EXPECT_FALSE(WebPlugin::isLoaded());
        // Still lazy: a later call tries again.
        EXPECT_TRUE(ScreenRegistry::has(QStringLiteral("KIVWebViewController")));
    }
}

TEST_F(WebPluginTest, TheFirstWebScreenLoadsThePluginWhichServesEveryWebName)
{
    WebPlugin::setSearchPaths({QStringLiteral(EXH_WEB_PLUGIN_FILE)});
    ASSERT_FALSE(WebPlugin::isLoaded());

    std::unique_ptr<ViewController> first(ScreenRegistry::make(
        QStringLiteral("KIVWebViewController"),
        {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/p/about.html")}, {QStringLiteral("webTitle"), QStringLiteral("关于")}}));
    ASSERT_TRUE(WebPlugin::isLoaded());
    ASSERT_FALSE(ScreenRegistry::isPlaceholder(first.get()));
    ASSERT_TRUE(first->inherits("WebScreenBase"));
    // The properties reached the screen the plug-in made: its view takes the web title (and
    // asks a closed local port for the page).
    first->loadViewIfNeeded();
    EXPECT_EQ(first->title(), QStringLiteral("关于"));
    // One copy of our classes in the process: the plug-in's screen derives from this
    // program's ViewController, not from a second copy carried by the plug-in.
    const QMetaObject *meta = first->metaObject();
    while (meta && meta != &ViewController::staticMetaObject)
        meta = meta->superClass();
    EXPECT_EQ(meta, &ViewController::staticMetaObject);

    // Every name the app leaves to the plug-in now gives its real screen.
    const std::pair<const char *, const char *> expected[] = {
        {"KIVWebViewController", "KIVWebViewController"},
        {"webView", "KIVWebViewController"},
        {"KIVWebWithToolbarViewController", "KIVWebWithToolbarViewController"},
        {"KIVActionWebViewController", "KIVActionWebViewController"},
        {"KIVProductDetailViewController", "KIVProductDetailViewController"},
        {"KIVCompanyNewsDetailViewController", "KIVCompanyNewsDetailViewController"},
        {"KIVEnterpriseDetailViewController", "KIVEnterpriseDetailViewController"},
    };
    ASSERT_EQ(WebPlugin::screenNames().size(), int(std::size(expected)));
    for (const auto &[name, className] : expected) {
        EXPECT_TRUE(WebPlugin::screenNames().contains(QLatin1String(name))) << name;
        std::unique_ptr<ViewController> screen(ScreenRegistry::make(QLatin1String(name)));
        ASSERT_NE(screen, nullptr);
        // Not every page declares Q_OBJECT: the C++ type's (mangled) name tells the class.
        const ViewController &made = *screen;
        EXPECT_TRUE(QByteArray(typeid(made).name()).endsWith(className)) << name << " gave " << typeid(made).name();
    }
    // Loading again is a no-op.
    EXPECT_TRUE(WebPlugin::load());
}

} // namespace
