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
// Refused (an Error with a stream error condition): malformed XML, a DTD, comments, processing
// instructions and entity references (restricted-xml), a top-level element larger than
// maxStanzaBytes (policy-violation), nesting deeper than maxDepth.
class XmppStanzaReader
{
public:
    enum class Event { None, StreamOpened, Element, StreamClosed, Error };

    explicit XmppStanzaReader(qint64 maxStanzaBytes = 512 * 1024, int maxDepth = 64);

    void reset();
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

private:
    Event fail(const QString &condition, const QString &text);
    bool feedSlice();

    QXmlStreamReader m_reader;
    QByteArray m_pending;
    qint64 m_maxStanzaBytes;
    int m_maxDepth;
    qsizetype m_slice;
    qint64 m_stanzaBytes = 0;
    int m_depth = 0;
    QList<XmlElement> m_stack;
    XmlElement m_header;
    XmlElement m_done;
    QString m_errorCondition;
    QString m_errorString;
};
