#include "core/net/SessionKeys.h"
#include "core/net/WebRequestHeaders.h"
#include "platform/DeviceInfo.h"
#include "platform/SecureStore.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {
QByteArray headerValue(const WebRequestHeaders::Headers &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers)
        if (key == name)
            return value;
    return {};
}

bool hasHeader(const WebRequestHeaders::Headers &headers, const QByteArray &name)
{
    for (const auto &header : headers)
        if (header.first == name)
            return true;
    return false;
}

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
    for (const auto &c : cases) {
        const auto headers = WebRequestHeaders::forUrl(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(hasHeader(headers, "Cookie"), c.getsCookie) << c.url;
        if (c.getsCookie) {
            EXPECT_EQ(headerValue(headers, "Cookie"), "JSESSIONID=s1") << c.url;
        }
        EXPECT_EQ(headerValue(headers, "Exh-Agent"), "iOS|9.3|1.6.0|25|iPhone") << c.url;
    }
}

TEST_F(WebRequestHeadersTest, NoCookieWithoutALogin)
{
    const auto headers = WebRequestHeaders::forUrl(QUrl(QStringLiteral("http://exh.example.com:8080/api/app/x")));
    EXPECT_FALSE(hasHeader(headers, "Cookie"));
    EXPECT_TRUE(hasHeader(headers, "Exh-Agent"));
}

TEST_F(WebRequestHeadersTest, DefaultPortsMatchTheirSchemes)
{
    qputenv("EXH_BASE_URL", "https://exh.example.com/");
    EXPECT_TRUE(WebRequestHeaders::isBackendAddress(QUrl(QStringLiteral("https://exh.example.com:443/app/x"))));
    EXPECT_FALSE(WebRequestHeaders::isBackendAddress(QUrl(QStringLiteral("http://exh.example.com/app/x"))));
}
