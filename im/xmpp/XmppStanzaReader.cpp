/*
 * Turns a byte stream cut at arbitrary points into whole XMPP elements. feed() only queues bytes;
 * next() pulls tokens from the XML reader and, when that runs dry, has feedSlice() check and pass
 * on another slice. Open elements wait on m_stack until their end tags fold them into their
 * parents, and a finished top-level element is moved to m_done. The distance between m_fed and
 * m_mark is what the size caps are measured on, and each event closes it. An error sticks until
 * reset().
 */
#include "im/xmpp/XmppStanzaReader.h"

#include <algorithm>

#include "im/xmpp/XmppNamespaces.h"

// The tag cap is never larger than the stanza cap. The slice is an eighth of the stanza cap, held
// between 64 and 4096 bytes: the default 512 KiB gives 4096, a cap of 1024 gives 128.
XmppStanzaReader::XmppStanzaReader(qint64 maxStanzaBytes, int maxDepth, qint64 maxTagBytes)
    : m_maxStanzaBytes(maxStanzaBytes)
    , m_maxTagBytes(std::min(maxTagBytes, maxStanzaBytes))
    , m_maxDepth(maxDepth)
    // Bytes go to the XML reader in slices, so a stanza's size is known to within one slice
    // before the reader has buffered much more than the cap.
    , m_slice(qsizetype(std::clamp<qint64>(maxStanzaBytes / 8, 64, 4096)))
{
    reset();
}

// The caps and the slice size stay as constructed. Queued bytes are dropped, so bytes of the new
// stream must be fed after this call.
void XmppStanzaReader::reset()
{
    m_reader.clear();
    m_reader.setNamespaceProcessing(true);
    m_utf8Due = 0;
    m_utf8Broken = false;
    m_pending.clear();
    m_fed = 0;
    m_mark = 0;
    m_depth = 0;
    m_stack.clear();
    m_header = {};
    m_done = {};
    m_errorCondition.clear();
    m_errorString.clear();
}

void XmppStanzaReader::feed(const QByteArray &data)
{
    if (!m_errorCondition.isEmpty())
        return;
    // One slice of slack is allowed on top of the cap: 524288 + 4096 bytes with the defaults. The
    // failure is not returned here; the caller learns of it from next().
    if (m_pending.size() + data.size() > m_maxStanzaBytes + m_slice) {
        fail(QStringLiteral("policy-violation"), QStringLiteral("too much unread data"));
        return;
    }
    m_pending.append(data);
}

// Drops everything half read and closes the byte count, so bufferedBytes() is 0 afterwards. The
// non-empty condition is what marks the reader as failed, so it must never be called with an empty
// one.
XmppStanzaReader::Event XmppStanzaReader::fail(const QString &condition, const QString &text)
{
    m_errorCondition = condition;
    m_errorString = text;
    m_reader.clear();
    m_pending.clear();
    m_stack.clear();
    markBoundary();
    return Event::Error;
}

// The state lives in members because a character may be split between slices. For E2 82 | AC the
// first slice ends with one byte still due, and AC completes it in the next. A sequence left
// unfinished at the end of the slice is therefore not an error.
qsizetype XmppStanzaReader::badUtf8At(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        if (m_utf8Due > 0) {
            if (b < m_utf8Low || b > m_utf8High)
                return i;
            // Only the first byte after a lead can have a narrowed range; the following ones take
            // any continuation byte.
            --m_utf8Due;
            m_utf8Low = 0x80;
            m_utf8High = 0xbf;
            continue;
        }
        if (b < 0x80)
            continue;
        // Lead bytes; the narrower ranges refuse overlong forms, surrogates and values past
        // U+10FFFF.
        if (b >= 0xc2 && b <= 0xdf) {
            m_utf8Due = 1;
        } else if (b >= 0xe0 && b <= 0xef) {
            m_utf8Due = 2;
            // For example, ED A0 would start a surrogate: ED lowers the upper bound to 9F, so A0
            // is reported as the bad byte.
            if (b == 0xe0)
                m_utf8Low = 0xa0;
            else if (b == 0xed)
                m_utf8High = 0x9f;
        } else if (b >= 0xf0 && b <= 0xf4) {
            m_utf8Due = 3;
            if (b == 0xf0)
                m_utf8Low = 0x90;
            else if (b == 0xf4)
                m_utf8High = 0x8f;
        } else {
            // A continuation byte with no lead before it, or a byte that cannot start a character
            // (C0, C1, F5 and up).
            return i;
        }
    }
    return -1;
}

bool XmppStanzaReader::feedSlice()
{
    // Set by an earlier call that passed on the good bytes before the bad one. The reader has used
    // those up by now, so elements completed before the bad byte have already been delivered.
    if (m_utf8Broken) {
        fail(QStringLiteral("not-well-formed"), QStringLiteral("invalid UTF-8"));
        return false;
    }
    if (m_pending.isEmpty())
        return false;
    QByteArray slice = m_pending.left(m_slice);
    m_pending.remove(0, slice.size());
    // Checked here: the XML reader stalls on some splits of a malformed sequence. What comes
    // before the bad byte is still read.
    const qsizetype bad = badUtf8At(slice);
    // Nothing after the bad byte can be read any more, so the rest of the queue goes too.
    if (bad >= 0) {
        slice.truncate(bad);
        m_pending.clear();
        m_utf8Broken = true;
    }
    m_reader.addData(slice);
    m_fed += slice.size();
    return true;
}

XmppStanzaReader::Event XmppStanzaReader::next()
{
    if (!m_errorCondition.isEmpty())
        return Event::Error;
    for (;;) {
        // Bytes since the last event: the header, or the text before a stanza and its start
        // tag, or the stanza so far.
        const qint64 unaccounted = m_fed - m_mark;
        // Checked before every token, and so after every slice, which stops an endless tag or
        // stanza while it is still incomplete. m_depth tells which cap applies: 0 before the
        // header, 1 between stanzas, 2 or more inside one.
        if (m_depth == 0 && unaccounted > m_maxTagBytes)
            return fail(QStringLiteral("policy-violation"), QStringLiteral("stream header too large"));
        if (m_depth == 1 && unaccounted > m_maxTagBytes)
            return fail(QStringLiteral("policy-violation"), QStringLiteral("text between stanzas or start tag too large"));
        if (m_depth >= 2 && unaccounted > m_maxStanzaBytes)
            return fail(QStringLiteral("policy-violation"), QStringLiteral("stanza too large"));
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (m_reader.hasError()) {
            // Not a real error: QXmlStreamReader reports it when its data runs out mid-document
            // and carries on after addData().
            if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (feedSlice())
                    continue;
                // feedSlice() returns false both for an empty queue and for broken UTF-8; only the
                // latter has set a condition.
                if (!m_errorCondition.isEmpty())
                    return Event::Error;
                return Event::None;
            }
            return fail(QStringLiteral("not-well-formed"), m_reader.errorString());
        }
        switch (token) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::NoToken:
            continue;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("restricted-xml"), QStringLiteral("restricted XML construct"));
        case QXmlStreamReader::Invalid:
            return fail(QStringLiteral("not-well-formed"), m_reader.errorString());
        case QXmlStreamReader::StartElement: {
            // The stream root counts as level 1 and a stanza as level 2, so maxDepth includes the
            // root.
            ++m_depth;
            if (m_depth > m_maxDepth)
                return fail(QStringLiteral("policy-violation"), QStringLiteral("nesting too deep"));
            XmlElement e(m_reader.name().toString(), m_reader.namespaceUri().toString());
            // The qualified name keeps the prefix, so a language attribute is stored as
            // "xml:lang".
            for (const QXmlStreamAttribute &a : m_reader.attributes())
                e.setAttribute(a.qualifiedName().toString(), a.value().toString());
            // The root is never pushed on m_stack: it stays open for the stream's whole life, and
            // an empty stack is how the end of a stanza is recognised.
            if (m_depth == 1) {
                if (!e.is(QStringLiteral("stream"), XmppNs::streams))
                    return fail(QStringLiteral("invalid-namespace"), QStringLiteral("not a stream"));
                m_header = e;
                markBoundary();
                return Event::StreamOpened;
            }
            if (m_depth == 2 && m_fed - m_mark > m_maxTagBytes + m_slice)
                return fail(QStringLiteral("policy-violation"), QStringLiteral("start tag too large"));
            m_stack.append(std::move(e));
            continue;
        }
        // One run of text may arrive in several tokens, so each piece is appended to the innermost
        // open element.
        case QXmlStreamReader::Characters:
            if (m_depth >= 2 && !m_stack.isEmpty())
                m_stack.last().setText(m_stack.last().text() + m_reader.text().toString());
            continue; // whitespace between stanzas (keepalives) is dropped
        case QXmlStreamReader::EndElement: {
            --m_depth;
            if (m_depth == 0) {
                markBoundary();
                return Event::StreamClosed;
            }
            // The stack cannot be empty here, as every element below the root was pushed. For a
            // message with a body, the body's end leaves the message on the stack and adds the
            // body to it; the message's end empties the stack and yields the event.
            XmlElement done = m_stack.takeLast();
            if (m_stack.isEmpty()) {
                // Holds one element only, so the caller has to take it before the next one
                // completes.
                m_done = std::move(done);
                // Marks the whole slice as used, including any start of the following stanza in
                // it, so that stanza's size may be counted up to one slice short.
                markBoundary();
                return Event::Element;
            }
            m_stack.last().addChild(done);
            continue;
        }
        case QXmlStreamReader::EndDocument:
            markBoundary();
            return Event::StreamClosed;
        }
    }
}
