// The XMPP mapping's pure rules: errors, attachment names, download origins, the server setting.
#include <gtest/gtest.h>

#include <QUrl>

#include "im/xmpp/XmppImClient.h"
#include "im/xmpp/XmppImMapping.h"

using namespace XmppIm;

// The same XMPP condition means different things depending on what was asked, so each row pairs a
// condition with a target. The second half feeds whole stanzas through errorOf, which has to find
// the condition inside the error element first.
TEST(XmppImMapping, ServerConditionsBecomeTheClientsErrors)
{
    struct Case { const char *condition; Target target; ImErrorCode expected; };
    // "forbidden" is PermissionDenied for an action in a group but MemberBanned for a join.
    // "service-unavailable" is read as being blocked in a chat, yet as an unreachable server for a
    // group.
    const Case cases[] = {
        {"forbidden", Target::Group, ImErrorCode::PermissionDenied},
        {"not-allowed", Target::Group, ImErrorCode::PermissionDenied},
        {"forbidden", Target::GroupJoin, ImErrorCode::MemberBanned},
        {"registration-required", Target::GroupJoin, ImErrorCode::PermissionDenied},
        {"registration-required", Target::Group, ImErrorCode::NotMember},
        {"item-not-found", Target::Group, ImErrorCode::GroupNotFound},
        {"gone", Target::GroupJoin, ImErrorCode::GroupNotFound},
        {"item-not-found", Target::Chatroom, ImErrorCode::ChatroomNotFound},
        {"service-unavailable", Target::Chat, ImErrorCode::BlockedByUser},
        {"service-unavailable", Target::Group, ImErrorCode::ServerNotReachable},
        {"not-authorized", Target::Other, ImErrorCode::AuthenticationFailed},
        {"remote-server-timeout", Target::Chat, ImErrorCode::ServerTimeout},
        {"bad-request", Target::Chat, ImErrorCode::General},
    };
    for (const Case &c : cases) {
        const ImError error = errorForCondition(QString::fromLatin1(c.condition), c.target);
        // The target is printed as a number, since a scoped enum has no stream output of its own.
        EXPECT_TRUE(error.is(c.expected)) << c.condition << " target " << int(c.target) << " gave " << error.code;
    }
    // No condition at all means no error, so a caller can pass on whatever it found without
    // testing it first.
    EXPECT_FALSE(errorForCondition({}, Target::Chat).isError());

    // The condition is the name of the child element in the stanzas namespace; the type attribute
    // "cancel" does not decide the result.
    const XmlElement bounce = XmlElement::fromXml(
        "<message type='error' id='m1' xmlns='jabber:client'><error type='cancel'>"
        "<service-unavailable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></message>");
    ASSERT_FALSE(bounce.isNull());
    EXPECT_TRUE(errorOf(bounce, Target::Chat).is(ImErrorCode::BlockedByUser));
    const XmlElement fine = XmlElement::fromXml("<message type='chat' xmlns='jabber:client'/>");
    EXPECT_FALSE(errorOf(fine, Target::Chat).isError());
}

// Extensions and message ids both end up in local file names, so neither may carry text chosen
// freely by the sender.
TEST(XmppImMapping, AttachmentNamesComeFromTheMediaTypeNeverTheSender)
{
    EXPECT_EQ(extensionOf(QStringLiteral("image/png"), ImBodyType::Image), QStringLiteral(".png"));
    // Letter case and the trailing space are ignored, and "jpeg" becomes the usual ".jpg".
    EXPECT_EQ(extensionOf(QStringLiteral("IMAGE/JPEG "), ImBodyType::Image), QStringLiteral(".jpg"));
    EXPECT_EQ(extensionOf(QStringLiteral("audio/ogg"), ImBodyType::Voice), QStringLiteral(".ogg"));
    // Unknown or hostile types fall back to the body type's usual extension.
    EXPECT_EQ(extensionOf(QStringLiteral("image/../../x"), ImBodyType::Image), QStringLiteral(".jpg"));
    // The body type wins over a well-formed but unsuitable media type: a video that claims to be a
    // shell script is still named ".mp4".
    EXPECT_EQ(extensionOf(QStringLiteral("application/x-sh"), ImBodyType::Video), QStringLiteral(".mp4"));

    // A harmless id is kept as it is, and the second argument then plays no part.
    EXPECT_EQ(messageIdFor(QStringLiteral("0a1b2c"), QStringLiteral("k")), QStringLiteral("0a1b2c"));
    const QString unsafe = messageIdFor(QStringLiteral("../../etc/passwd"), QStringLiteral("a@x/1"));
    // Forty hex digits contain neither a slash nor a dot, so no path can be built from such an id.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(unsafe).hasMatch()) << unsafe.toStdString();
    // The replacement must be repeatable: a copy of the message that comes again has to get the
    // same id, or it would be stored twice.
    EXPECT_EQ(unsafe, messageIdFor(QStringLiteral("../../etc/passwd"), QStringLiteral("a@x/1")));
    EXPECT_NE(unsafe, messageIdFor(QString(), QStringLiteral("a@x/2")));
}

// receivedMessageIds gives the id to store a message under first, followed by other ids it may
// already be stored under. A lookup has to try them all, while a new message uses the first.
TEST(XmppImMapping, CopiesStoredByEarlierVersionsAreStillKnown)
{
    // Earlier versions stored a message without origin-id under a hash of the sender and its
    // stanza id, with the archive's id appended for the archive's copy: a copy that comes
    // again must find those.
    const QString sender = QStringLiteral("bob@exh.test");
    const QString live = messageIdFor({}, sender + QStringLiteral("/m1"));
    const QString archived = messageIdFor({}, sender + QStringLiteral("/m1A1"));
    // Both calls describe one message and differ only in the last argument, false for the offline
    // copy and true for the archive's. Whichever comes first, the other has to be recognised as
    // the same message.
    const QStringList offlineCopy = receivedMessageIds({}, sender, QStringLiteral("m1"), QStringLiteral("alice@exh.test"), QStringLiteral("A1"), false);
    const QStringList archiveCopy = receivedMessageIds({}, sender, QStringLiteral("m1"), QStringLiteral("alice@exh.test"), QStringLiteral("A1"), true);
    EXPECT_TRUE(offlineCopy.contains(live));
    EXPECT_TRUE(archiveCopy.contains(live));
    EXPECT_TRUE(archiveCopy.contains(archived));
    // Both copies are stored under the id the server gave, not the sender's.
    EXPECT_EQ(offlineCopy.first(), archiveCopy.first());
    EXPECT_NE(offlineCopy.first(), live);
    // The app's own messages keep their origin-id.
    EXPECT_EQ(receivedMessageIds(QStringLiteral("o1"), sender, QStringLiteral("o1"), {}, {}, false).first(), QStringLiteral("o1"));
}

TEST(XmppImMapping, DownloadsOnlyFromTheUploadServicesOrigin)
{
    // The path is dropped and the scheme's default port written out, so an address with ":443" and
    // one without it compare as equal.
    const QString origin = originOf(QUrl(QStringLiteral("https://upload.exh.test/slot/abc/x.png")));
    EXPECT_EQ(origin, QStringLiteral("https://upload.exh.test:443"));
    struct Case { const char *url; const char *origin; bool allowed; };
    // A matching origin is necessary but not enough: the plain HTTP row and the row with a user
    // and password are refused although host and port agree. Another port on the same host is
    // another origin, and an empty origin refuses the download.
    const Case cases[] = {
        {"https://upload.exh.test/file/1.png", "https://upload.exh.test:443", true},
        {"https://upload.exh.test:443/file/1.png", "https://upload.exh.test:443", true},
        {"https://evil.example/file/1.png", "https://upload.exh.test:443", false},
        {"https://upload.exh.test:8443/file/1.png", "https://upload.exh.test:443", false},
        {"http://upload.exh.test/file/1.png", "http://upload.exh.test:80", false}, // plain HTTP off loopback
        {"http://127.0.0.1:5280/file/1.png", "http://127.0.0.1:5280", true},     // the test server
        {"https://user:pw@upload.exh.test/file", "https://upload.exh.test:443", false},
        {"file:///etc/passwd", "https://upload.exh.test:443", false},
        {"https://upload.exh.test/file/1.png", "", false},                          // origin not known yet
    };
    for (const Case &c : cases)
        EXPECT_EQ(isAllowedDownload(QUrl(QString::fromLatin1(c.url)), QString::fromLatin1(c.origin)), c.allowed) << c.url;
}

// parseServer fills the host and port from the setting, and the domain only if none was set
// before. The group and room domains are derived from that domain, not from the host.
TEST(XmppImMapping, ServerSettingIsXmppHostAndPort)
{
    XmppImConfig config;
    QString error;
    ASSERT_TRUE(XmppImConfig::parseServer(QStringLiteral("xmpp://chat.fair.example:5223"), &config, &error));
    EXPECT_EQ(config.host, QStringLiteral("chat.fair.example"));
    EXPECT_EQ(config.port, 5223);
    EXPECT_EQ(config.domain, QStringLiteral("chat.fair.example"));
    EXPECT_EQ(config.groupsDomain(), QStringLiteral("groups.chat.fair.example"));
    EXPECT_EQ(config.roomsDomain(), QStringLiteral("rooms.chat.fair.example"));

    XmppImConfig withDomain;
    withDomain.domain = QStringLiteral("fair.example");
    ASSERT_TRUE(XmppImConfig::parseServer(QStringLiteral("xmpp://10.0.0.5"), &withDomain, &error));
    // A setting without a port leaves 0 rather than a default port number.
    EXPECT_EQ(withDomain.port, 0);
    EXPECT_EQ(withDomain.domain, QStringLiteral("fair.example"));

    // In order: a wrong scheme, no host, credentials, a path, no scheme, and a port above 65535.
    for (const char *bad : {"http://chat.example", "xmpp://", "xmpp://u:p@chat.example", "xmpp://chat.example/path",
                            "chat.example", "xmpp://chat.example:99999"}) {
        // A new config for each setting, so that nothing parsed in one round is left for the next.
        XmppImConfig c;
        EXPECT_FALSE(XmppImConfig::parseServer(QString::fromLatin1(bad), &c, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(XmppImMapping, StampsParseWithAndWithoutFractions)
{
    // The result is in milliseconds since the Unix epoch, so the fraction .250 in the next check
    // adds exactly 250.
    EXPECT_EQ(parseStamp(QStringLiteral("2026-12-17T07:00:00Z")), 1797490800000LL);
    EXPECT_EQ(parseStamp(QStringLiteral("2026-12-17T07:00:00.250Z")), 1797490800250LL);
    // Text that is no stamp gives 0, which is also the value of the epoch itself: callers cannot
    // tell the two apart.
    EXPECT_EQ(parseStamp(QStringLiteral("yesterday")), 0);
}

TEST(XmppImMapping, MemberLimitIsAValueTheServersFormOffers)
{
    // ejabberd offers a list; Prosody-style free fields take the number itself.
    const XmlElement listed = XmlElement::fromXml(
        "<field var='muc#roomconfig_maxusers' type='list-single'><value>200</value>"
        "<option label='5'><value>5</value></option><option label='20'><value>20</value></option>"
        "<option label='10'><value>10</value></option><option label='none'><value>none</value></option>"
        "<option label='200'><value>200</value></option></field>");
    ASSERT_FALSE(listed.isNull());
    // A field without options accepts a typed number, so the limit is passed through unchanged.
    const XmlElement free = XmlElement::fromXml("<field var='muc#roomconfig_maxusers' type='text-single'/>");
    struct Case { const XmlElement *field; int limit; const char *expected; };
    // For 11 the offers 20 and 200 are large enough and 20 is the nearest, although 10 stands
    // after it in the form. For 201 neither "none" nor the preset 200 is taken.
    const Case cases[] = {
        {&listed, 2, "5"},     // nearest above, never below the limit
        {&listed, 10, "10"},   // an offered value itself
        {&listed, 11, "20"},   // options need not come in order
        {&listed, 201, ""},    // none large enough: the server's default stays
        {&free, 2, "2"},
    };
    // Qt compares a null and an empty string as equal, so either one passes for the row that
    // expects no value.
    for (const Case &c : cases)
        EXPECT_EQ(offeredLimit(*c.field, c.limit), QString::fromLatin1(c.expected)) << c.limit;
}
