/*
 * Checks which addresses receive the session cookie and what the agent text holds, without a
 * server or any request. SetUp puts a back-end address into the environment, an empty memory store
 * into SecureStore and fixed values into DeviceInfo, and the calls under test draw on these.
 * TearDown takes back the address and the device values, but the memory store stays installed
 * until another one replaces it.
 */
#include "core/net/BackendOrigin.h"
#include "core/net/SessionKeys.h"
#include "core/net/WebRequestHeaders.h"
#include "platform/DeviceInfo.h"
#include "platform/SecureStore.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {
class WebRequestHeadersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("EXH_BASE_URL", "http://exh.example.com:8080/api/");
        SecureStore::install(std::make_unique<MemorySecureStore>());
        DeviceInfo::setOverride(QStringLiteral("9.3"), QStringLiteral("iPhone"));
    }
    void TearDown() override
    {
        qunsetenv("EXH_BASE_URL");
        DeviceInfo::setOverride({}, {});
    }
};
} // namespace

TEST_F(WebRequestHeadersTest, CookieGoesOnlyToTheBackEndsSchemeHostAndPort)
{
    SecureStore::shared().setValue(SessionKeys::kCookie, QStringLiteral("JSESSIONID=s1"));
    const struct
    {
        const char *url;
        bool getsCookie;
    } cases[] = {
        {"http://exh.example.com:8080/app/getExhNews?p.id=3", true},
        {"http://EXH.example.com:8080/p/terms.html", true},
        {"http://exh.example.com:8080/", true},
        // Another path on the same server is still the back end.
        {"http://exh.example.com:8080/other/page", true},
        // Text-prefix look-alikes and neighbours are other hosts.
        {"http://exh.example.com:8080.other.net/app/x", false},
        {"http://exh.example.com.other.net:8080/api/app/x", false},
        {"http://exh.example.com:8081/api/app/x", false},
        {"https://exh.example.com:8080/api/app/x", false},
        {"http://exh.example.com/api/app/x", false},
        {"http://other.net/?u=http://exh.example.com:8080/api/", false},
        {"ftp://exh.example.com:8080/api/", false},
        {"not a url", false},
    };
    // Addresses that do not qualify must give an empty array, so the comparison also catches a
    // cookie sent in part.
    for (const auto &c : cases)
        EXPECT_EQ(WebRequestHeaders::cookieFor(QUrl(QString::fromLatin1(c.url))),
                  c.getsCookie ? QByteArray("JSESSIONID=s1") : QByteArray())
            << c.url;
    // The 9.3 and iPhone come from the override in SetUp, which keeps the result the same on any
    // machine.
    EXPECT_EQ(WebRequestHeaders::agent(), "iOS|9.3|1.6.0|25|iPhone");
}

TEST_F(WebRequestHeadersTest, NoCookieWithoutALogin)
{
    EXPECT_TRUE(WebRequestHeaders::cookieFor(QUrl(QStringLiteral("http://exh.example.com:8080/api/app/x"))).isEmpty());
    EXPECT_FALSE(WebRequestHeaders::agent().isEmpty());
}

TEST_F(WebRequestHeadersTest, DefaultPortsMatchTheirSchemes)
{
    // Replaces the address from SetUp in mid-test, so the origin must be read anew at each check.
    qputenv("EXH_BASE_URL", "https://exh.example.com/");
    // An explicit 443 equals the port that https implies. The http address below differs in its
    // scheme and in its implied port 80.
    EXPECT_TRUE(BackendOrigin::isBackendAddress(QUrl(QStringLiteral("https://exh.example.com:443/app/x"))));
    EXPECT_FALSE(BackendOrigin::isBackendAddress(QUrl(QStringLiteral("http://exh.example.com/app/x"))));
}
