/*
 * Namespace strings shared across the client as inline constants, so every file that includes them
 * uses the same objects; XmppImMapping.h binds references to some of them instead of repeating the
 * text.
 */
#pragma once

#include <QString>

// Namespaces of the XMPP core and of the extensions the client speaks.
namespace XmppNs {
inline const QString client = QStringLiteral("jabber:client");
// Qualifies the stream's root element: XmppStanzaReader refuses a stream whose root is not in it.
inline const QString streams = QStringLiteral("http://etherx.jabber.org/streams");
// For conditions that end the whole stream; stanzaErrors below is for those that concern a single
// stanza.
inline const QString streamErrors = QStringLiteral("urn:ietf:params:xml:ns:xmpp-streams");
inline const QString stanzaErrors = QStringLiteral("urn:ietf:params:xml:ns:xmpp-stanzas");
inline const QString tls = QStringLiteral("urn:ietf:params:xml:ns:xmpp-tls");
inline const QString sasl = QStringLiteral("urn:ietf:params:xml:ns:xmpp-sasl");
inline const QString bind = QStringLiteral("urn:ietf:params:xml:ns:xmpp-bind");
inline const QString session = QStringLiteral("urn:ietf:params:xml:ns:xmpp-session");
inline const QString sm = QStringLiteral("urn:xmpp:sm:3");
inline const QString ping = QStringLiteral("urn:xmpp:ping");
inline const QString registerFeature = QStringLiteral("http://jabber.org/features/iq-register");
inline const QString registerQuery = QStringLiteral("jabber:iq:register");
inline const QString roster = QStringLiteral("jabber:iq:roster");
inline const QString discoInfo = QStringLiteral("http://jabber.org/protocol/disco#info");
inline const QString discoItems = QStringLiteral("http://jabber.org/protocol/disco#items");
} // namespace XmppNs
