#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

#include "im/xmpp/XmlElement.h"

// Reads an XMPP stream as it arrives: bytes go in with feed(), and next() hands out the stream
// header, each complete top-level element (stanza or nonza) and the stream's end. One instance
// per stream: reset() starts over after STARTTLS or SASL success.
//
// Refused (an Error with a stream error condition): malformed XML or UTF-8, a DTD, comments,
// processing instructions and entity references (restricted-xml), nesting deeper than maxDepth,
// and too many bytes without an event (policy-violation): the stream header, or a stanza's start
// tag with the text before it, past maxTagBytes; a top-level element past maxStanzaBytes. Every
// byte counts towards one of these, so what the reader holds stays near the larger cap.
class XmppStanzaReader
{
public:
    enum class Event { None, StreamOpened, Element, StreamClosed, Error };

    explicit XmppStanzaReader(qint64 maxStanzaBytes = 512 * 1024, int maxDepth = 64, qint64 maxTagBytes = 8 * 1024);

    void reset();
    // Give it at most maxStanzaBytes at a time and call next() until None in between: more
    // unread bytes than that is an Error (policy-violation).
    void feed(const QByteArray &data);
    // The next event; None when more bytes are needed. After an Error every call gives Error.
    Event next();

    // After StreamOpened: the header's attributes (id, from, version...).
    const XmlElement &streamHeader() const { return m_header; }
    // After Element: the element (taken by the caller).
    XmlElement takeElement() { return std::move(m_done); }
    // After Error: the stream error condition to send ("not-well-formed", "restricted-xml",
    // "policy-violation") and a short description without content.
    const QString &errorCondition() const { return m_errorCondition; }
    const QString &errorString() const { return m_errorString; }
    // Bytes taken in and not yet handed out as an event (within one slice).
    qint64 bufferedBytes() const { return m_pending.size() + (m_fed - m_mark); }

private:
    Event fail(const QString &condition, const QString &text);
    bool feedSlice();
    // Where the first byte that breaks UTF-8 is in bytes (carrying on from the bytes before),
    // or -1.
    qsizetype badUtf8At(const QByteArray &bytes);
    // Accounts for everything fed so far: an event has taken it.
    void markBoundary() { m_mark = m_fed; }

    QXmlStreamReader m_reader;
    QByteArray m_pending;
    qint64 m_maxStanzaBytes;
    qint64 m_maxTagBytes;
    int m_maxDepth;
    qsizetype m_slice;
    qint64 m_fed = 0;  // bytes given to m_reader since reset()
    qint64 m_mark = 0; // m_fed at the last event
    int m_depth = 0;
    // UTF-8 check: continuation bytes still due and the range of the next one.
    int m_utf8Due = 0;
    uchar m_utf8Low = 0x80;
    uchar m_utf8High = 0xbf;
    bool m_utf8Broken = false; // what came before the bad byte is read, then the error
    QList<XmlElement> m_stack;
    XmlElement m_header;
    XmlElement m_done;
    QString m_errorCondition;
    QString m_errorString;
};
