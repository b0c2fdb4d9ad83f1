/*
 * Exercises the conversion of XML elements to text and back, and the incremental reader that cuts
 * a byte stream into top-level stanzas. Most reader tests go through one helper that feeds a byte
 * string in pieces and drains the events after each piece, so the same stream can be tried with
 * its cuts in different places. An error in the reader is lasting, which is why each case builds a
 * reader of its own. The caps are passed to the constructor, small enough for a few kilobytes of
 * test data to pass them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "im/xmpp/XmlElement.h"
#include "im/xmpp/XmppStanzaReader.h"

namespace {

// The stream element stays open here, so whatever a test appends becomes its direct child and
// counts as a top-level element. Unprefixed stanzas take the default namespace jabber:client from
// it, and the prefix stream is bound here for features.
const QByteArray kHeader = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                           "xmlns:stream='http://etherx.jabber.org/streams' id='s1' version='1.0'>";

// Feeds data in chunks of the given size and collects every top-level element.
QList<XmlElement> readAll(XmppStanzaReader &reader, const QByteArray &data, int chunk,
                          XmppStanzaReader::Event *last = nullptr)
{
    QList<XmlElement> out;
    XmppStanzaReader::Event event = XmppStanzaReader::Event::None;
    // mid() shortens the last piece to what is left, so the size of the data need not be a
    // multiple of chunk.
    for (int i = 0; i < data.size(); i += chunk) {
        reader.feed(data.mid(i, chunk));
        // One piece may complete several elements, so the reader is drained until it reports None
        // before more is fed.
        while ((event = reader.next()) != XmppStanzaReader::Event::None) {
            if (event == XmppStanzaReader::Event::Element)
                out.append(reader.takeElement());
            // This leaves the inner loop only. An Error then ends the outer loop too, but after
            // StreamClosed any remaining pieces are still fed, so a caller that expects
            // StreamClosed must end its data with the closing tag.
            if (event == XmppStanzaReader::Event::Error || event == XmppStanzaReader::Event::StreamClosed)
                break;
        }
        if (event == XmppStanzaReader::Event::Error)
            break;
    }
    // None here means that the data ran out while the stream was still open and well-formed so
    // far.
    if (last)
        *last = event;
    return out;
}

} // namespace

TEST(XmlElementTest, EscapesAndRoundTripsAwkwardText)
{
    // Parsers turn a literal CR LF into LF, and literal line breaks and tabs in an attribute into
    // spaces. The text survives the round trip only if these are written as character references.
    const QString awkward = QStringLiteral("a<b>&c\"d'e\r\nf\tg 中 😀 ]]>");
    XmlElement msg(QStringLiteral("message"), QStringLiteral("jabber:client"));
    msg.setAttribute(QStringLiteral("to"), awkward);
    msg.addChild(XmlElement(QStringLiteral("body")).withText(awkward));
    msg.addChild(XmlElement(QStringLiteral("ext"), QStringLiteral("urn:x-exh:im:0")).withText(QStringLiteral("{}")));

    const QString xml = msg.toXml(QStringLiteral("jabber:client"));
    // The caller names the namespace already in force around the element, so it must not be
    // declared again; the ext child differs from it and must declare its own.
    EXPECT_FALSE(xml.contains(QStringLiteral("xmlns=\"jabber:client\""))) << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<ext xmlns=\"urn:x-exh:im:0\">"))) << qPrintable(xml);

    const XmlElement back = XmlElement::fromXml(msg.toUtf8());
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.attribute(QStringLiteral("to")), awkward);
    // The body was built without a namespace and is found under jabber:client after parsing, since
    // it inherits the parent's.
    EXPECT_EQ(back.childText(QStringLiteral("body"), QStringLiteral("jabber:client")), awkward);
    EXPECT_EQ(back.firstChild(QStringLiteral("ext"), QStringLiteral("urn:x-exh:im:0")).text(), QStringLiteral("{}"));
    // A lookup has to match the namespace as well as the name.
    EXPECT_TRUE(back.firstChild(QStringLiteral("ext"), QStringLiteral("jabber:client")).isNull());
}

TEST(XmlElementTest, DropsCharactersXmlCannotCarry)
{
    XmlElement e(QStringLiteral("body"));
    // U+0001, U+FFFF and a lone surrogate are not allowed in XML 1.0 even as character references,
    // so they have to be left out: five visible and invisible parts around a, b and c come back as
    // "abc".
    e.setText(QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0xFFFF) + QChar(0xD800) + QStringLiteral("c"));
    const XmlElement back = XmlElement::fromXml(e.toUtf8());
    ASSERT_FALSE(back.isNull()) << qPrintable(e.toXml());
    EXPECT_EQ(back.text(), QStringLiteral("abc"));
}

TEST(XmppStanzaReaderTest, SameElementsWhateverTheChunking)
{
    const QByteArray stream = kHeader
        + "<stream:features><starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/></stream:features> "
          "<message from='a@x/r' id='1'><body>h&amp;i 中</body></message>\n"
          "<iq type='result' id='2'/></stream:stream>";
    // Size 1 splits the entity and the multi-byte character, while 4096 holds the whole stream, so
    // a single feed must yield three elements and then the close.
    for (int chunk : {1, 3, 7, 64, 4096}) {
        XmppStanzaReader reader;
        XmppStanzaReader::Event last;
        const QList<XmlElement> elements = readAll(reader, stream, chunk, &last);
        ASSERT_EQ(elements.size(), 3) << "chunk " << chunk;
        EXPECT_TRUE(elements[0].is(QStringLiteral("features"), QStringLiteral("http://etherx.jabber.org/streams")));
        EXPECT_TRUE(elements[0].hasChild(QStringLiteral("starttls"), QStringLiteral("urn:ietf:params:xml:ns:xmpp-tls")));
        EXPECT_TRUE(elements[1].is(QStringLiteral("message"), QStringLiteral("jabber:client")));
        EXPECT_EQ(elements[1].childText(QStringLiteral("body")), QStringLiteral("h&i 中"));
        EXPECT_EQ(elements[2].attribute(QStringLiteral("id")), QStringLiteral("2"));
        EXPECT_EQ(last, XmppStanzaReader::Event::StreamClosed);
        EXPECT_EQ(reader.streamHeader().attribute(QStringLiteral("id")), QStringLiteral("s1"));
    }
}

TEST(XmppStanzaReaderTest, RefusesRestrictedOrHostileInput)
{
    const QByteArray big = "<message><body>" + QByteArray(5000, 'x') + "</body></message>";
    // A hundred open tags take only 300 bytes, well below the 2048 byte cap used here, so it is
    // the depth limit that refuses them.
    QByteArray deep;
    for (int i = 0; i < 100; ++i)
        deep += "<a>";
    const struct
    {
        const char *what;
        QByteArray data;
        const char *condition;
        // Complete stanzas ahead of the fault must still be handed out, even though the stream
        // then fails.
        int elementsBefore;
    } cases[] = {
        {"DTD", "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY a 'aaaa'>]><stream:stream/>", "restricted-xml", 0},
        {"comment", kHeader + "<iq id='1'/><!-- hi --><iq/>", "restricted-xml", 1},
        {"processing instruction", kHeader + "<?pi x?><iq/>", "restricted-xml", 0},
        {"undeclared entity", kHeader + "<message><body>&lol;</body></message>", "not-well-formed", 0},
        {"mismatched tags", kHeader + "<iq id='1'/><message></iq>", "not-well-formed", 1},
        {"unbound prefix", kHeader + "<x:iq/>", "not-well-formed", 0},
        {"not a stream", "<html><body/></html>", "invalid-namespace", 0},
        {"oversized stanza", kHeader + "<iq id='1'/>" + big, "policy-violation", 1},
        {"too deep", kHeader + deep, "policy-violation", 0},
    };
    for (const auto &c : cases) {
        XmppStanzaReader reader(2048);
        XmppStanzaReader::Event last;
        const QList<XmlElement> elements = readAll(reader, c.data, 97, &last);
        EXPECT_EQ(last, XmppStanzaReader::Event::Error) << c.what;
        EXPECT_EQ(reader.errorCondition(), QString::fromLatin1(c.condition)) << c.what;
        EXPECT_EQ(elements.size(), c.elementsBefore) << c.what;
        // This piece is harmless by itself; it shows that the error is not cleared by later good
        // input.
        reader.feed("<iq/>");
        EXPECT_EQ(reader.next(), XmppStanzaReader::Event::Error) << c.what << ": stays failed";
    }
}

TEST(XmppStanzaReaderTest, ResetStartsAFreshStream)
{
    XmppStanzaReader reader;
    // The first stream is deliberately left open, as it is in XMPP when authentication succeeds
    // and both sides start a new stream on the same connection.
    readAll(reader, kHeader + "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>", 5);
    reader.reset();
    // A new header on the same reader would be a nested stream without the reset.
    const QList<XmlElement> elements = readAll(reader, kHeader + "<stream:features/>", 5);
    ASSERT_EQ(elements.size(), 1);
    EXPECT_EQ(elements[0].name(), QStringLiteral("features"));
}

TEST(XmppStanzaReaderTest, EveryByteCountsTowardsACap)
{
    // Endless shapes fed in pieces as a socket delivers them: each ends in a policy-violation
    // while the reader holds little more than its cap, wherever the bytes sit in the stream.
    const qint64 cap = 64 * 1024;
    const qint64 tagCap = 4 * 1024;
    const struct
    {
        const char *what;
        QByteArray start;
        char filler;
    } cases[] = {
        {"stream header that never ends", "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                                          "xmlns:stream='http://etherx.jabber.org/streams' x='",
         'a'},
        {"start tag that never ends", kHeader + "<message from='a@x/r' x='", 'a'},
        {"text between stanzas", kHeader + "<iq id='1'/>", 'a'},
        {"blanks between stanzas", kHeader + "<iq id='1'/>", ' '},
        {"stanza that never ends", kHeader + "<message><body>", 'a'},
    };
    const QByteArray piece(16 * 1024, 'a');
    for (const auto &c : cases) {
        XmppStanzaReader reader(cap, 64, tagCap);
        qint64 held = 0;
        qint64 fed = 0;
        XmppStanzaReader::Event event = XmppStanzaReader::Event::None;
        reader.feed(c.start);
        // The 8 MiB bound ends the test if a reader never refuses the input.
        while (fed < 8 * 1024 * 1024 && event != XmppStanzaReader::Event::Error) {
            while ((event = reader.next()) != XmppStanzaReader::Event::None && event != XmppStanzaReader::Event::Error)
                held = std::max(held, reader.bufferedBytes());
            // Measured once more after draining, because the loop above is not entered when next()
            // returns None at once.
            held = std::max(held, reader.bufferedBytes());
            if (event != XmppStanzaReader::Event::Error) {
                reader.feed(QByteArray(piece.size(), c.filler));
                fed += piece.size();
            }
        }
        EXPECT_EQ(event, XmppStanzaReader::Event::Error) << c.what;
        EXPECT_EQ(reader.errorCondition(), QStringLiteral("policy-violation")) << c.what;
        EXPECT_LE(held, cap + piece.size()) << c.what;
        // With these numbers the limit is 65536 + 2 * 16384 = 98304 bytes, or six pieces of
        // filler.
        EXPECT_LE(fed, cap + 2 * piece.size()) << c.what << ": refused as soon as the cap is passed";
    }
}

TEST(XmppStanzaReaderTest, LargeStartTagIsRefusedEvenWhenItCloses)
{
    const QByteArray bigAttribute = "<message x='" + QByteArray(20000, 'a') + "'><body>x</body></message>";
    const QByteArray bigBody = "<message><body>" + QByteArray(20000, 'a') + "</body></message>";
    // At 65536 the whole data arrives in one piece, so the large start tag is already closed when
    // the reader first sees it. Its 20000 bytes pass the 4096 byte tag cap but not the 64 KiB
    // stanza cap.
    for (int chunk : {97, 4096, 65536}) {
        XmppStanzaReader reader(64 * 1024, 64, 4096);
        XmppStanzaReader::Event last;
        // A big body within the stanza cap is a stanza; a big start tag is not.
        EXPECT_EQ(readAll(reader, kHeader + bigBody + bigAttribute, chunk, &last).size(), 1) << chunk;
        EXPECT_EQ(last, XmppStanzaReader::Event::Error) << chunk;
        EXPECT_EQ(reader.errorCondition(), QStringLiteral("policy-violation")) << chunk;
    }
}

TEST(XmppStanzaReaderTest, MalformedUtf8IsAnErrorWhateverTheChunking)
{
    // Cut at some places, a bad byte left the XML reader waiting for more for ever.
    const QList<QByteArray> bad = {"X\xffY", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe4\xb8"};
    for (const QByteArray &sequence : bad) {
        const QByteArray stream = kHeader + "<message><body>a</body></message><message><body>" + sequence
            + "</body></message><message><body>ok</body></message>";
        // Changing the piece size moves the cuts around the bad bytes. The message before them is
        // delivered each time, the one after them never.
        for (int chunk = 1; chunk <= 64; ++chunk) {
            XmppStanzaReader reader;
            XmppStanzaReader::Event last;
            const QList<XmlElement> elements = readAll(reader, stream, chunk, &last);
            ASSERT_EQ(last, XmppStanzaReader::Event::Error) << sequence.toHex().constData() << " chunk " << chunk;
            EXPECT_EQ(reader.errorCondition(), QStringLiteral("not-well-formed"));
            EXPECT_EQ(elements.size(), 1);
        }
    }
    // Characters split between pieces are fine.
    XmppStanzaReader reader;
    XmppStanzaReader::Event last;
    const QList<XmlElement> elements = readAll(reader, kHeader + "<message><body>中文😀</body></message>", 1, &last);
    ASSERT_EQ(elements.size(), 1);
    EXPECT_EQ(elements[0].childText(QStringLiteral("body")), QStringLiteral("中文😀"));
}
