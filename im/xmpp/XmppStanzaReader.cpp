#include "im/xmpp/XmppStanzaReader.h"

#include <algorithm>

#include "im/xmpp/XmppNamespaces.h"

XmppStanzaReader::XmppStanzaReader(qint64 maxStanzaBytes, int maxDepth)
    : m_maxStanzaBytes(maxStanzaBytes)
    , m_maxDepth(maxDepth)
    // Bytes go to the XML reader in slices, so a stanza's size is known to within one slice
    // before the reader has buffered much more than the cap.
    , m_slice(qsizetype(std::clamp<qint64>(maxStanzaBytes / 8, 64, 4096)))
{
    reset();
}

void XmppStanzaReader::reset()
{
    m_reader.clear();
    m_reader.setNamespaceProcessing(true);
    m_pending.clear();
    m_stanzaBytes = 0;
    m_depth = 0;
    m_stack.clear();
    m_header = {};
    m_done = {};
    m_errorCondition.clear();
    m_errorString.clear();
}

void XmppStanzaReader::feed(const QByteArray &data)
{
    if (m_errorCondition.isEmpty())
        m_pending.append(data);
}

XmppStanzaReader::Event XmppStanzaReader::fail(const QString &condition, const QString &text)
{
    m_errorCondition = condition;
    m_errorString = text;
    m_pending.clear();
    m_stack.clear();
    return Event::Error;
}

bool XmppStanzaReader::feedSlice()
{
    if (m_pending.isEmpty())
        return false;
    const QByteArray slice = m_pending.left(m_slice);
    m_pending.remove(0, slice.size());
    m_reader.addData(slice);
    if (m_depth >= 2)
        m_stanzaBytes += slice.size();
    return true;
}

XmppStanzaReader::Event XmppStanzaReader::next()
{
    if (!m_errorCondition.isEmpty())
        return Event::Error;
    for (;;) {
        if (m_depth >= 2 && m_stanzaBytes > m_maxStanzaBytes)
            return fail(QStringLiteral("policy-violation"), QStringLiteral("stanza too large"));
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (m_reader.hasError()) {
            if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (feedSlice())
                    continue;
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
            ++m_depth;
            if (m_depth > m_maxDepth)
                return fail(QStringLiteral("policy-violation"), QStringLiteral("nesting too deep"));
            XmlElement e(m_reader.name().toString(), m_reader.namespaceUri().toString());
            for (const QXmlStreamAttribute &a : m_reader.attributes())
                e.setAttribute(a.qualifiedName().toString(), a.value().toString());
            if (m_depth == 1) {
                if (!e.is(QStringLiteral("stream"), XmppNs::streams))
                    return fail(QStringLiteral("invalid-namespace"), QStringLiteral("not a stream"));
                m_header = e;
                return Event::StreamOpened;
            }
            if (m_depth == 2)
                m_stanzaBytes = 0;
            m_stack.append(std::move(e));
            continue;
        }
        case QXmlStreamReader::Characters:
            if (m_depth >= 2 && !m_stack.isEmpty())
                m_stack.last().setText(m_stack.last().text() + m_reader.text().toString());
            continue; // whitespace between stanzas (keepalives) is dropped
        case QXmlStreamReader::EndElement: {
            --m_depth;
            if (m_depth == 0)
                return Event::StreamClosed;
            XmlElement done = m_stack.takeLast();
            if (m_stack.isEmpty()) {
                m_done = std::move(done);
                return Event::Element;
            }
            m_stack.last().addChild(done);
            continue;
        }
        case QXmlStreamReader::EndDocument:
            return Event::StreamClosed;
        }
    }
}
