#pragma once

#include <utility>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QXmlStreamReader;

// One XML element as a small value tree: name, namespace, attributes (in order), child
// elements and character data. Mixed content is not kept in order: text() is all the element's
// own character data joined, which is all a stanza needs.
//
//   XmlElement msg("message", "jabber:client");
//   msg.setAttribute("to", "b@exh.test").setAttribute("type", "chat");
//   msg.addChild(XmlElement("body").withText("hi"));
//   msg.firstChild("body").text();            // "hi" (namespace inherited from the parent)
//
// Children made without a namespace take their parent's when serialised and when searched
// (firstChild with an empty namespace matches any namespace).
class XmlElement
{
public:
    using Attribute = QPair<QString, QString>;

    XmlElement() = default;
    explicit XmlElement(const QString &name, const QString &namespaceUri = {});

    // A default-constructed element (or a failed lookup) is null.
    bool isNull() const { return m_name.isEmpty(); }

    // The accessors that hand out references give copies on a temporary, so a loop over
    // firstChild(...).children() never walks a destroyed element.
    const QString &name() const & { return m_name; }
    QString name() && { return std::move(m_name); }
    void setName(const QString &name) { m_name = name; }
    const QString &namespaceUri() const & { return m_namespace; }
    QString namespaceUri() && { return std::move(m_namespace); }
    void setNamespaceUri(const QString &namespaceUri) { m_namespace = namespaceUri; }
    bool is(const QString &name, const QString &namespaceUri = {}) const;

    // Attributes: plain names ("type", "xml:lang"). attribute() gives fallback when absent.
    QString attribute(const QString &name, const QString &fallback = {}) const;
    bool hasAttribute(const QString &name) const;
    XmlElement &setAttribute(const QString &name, const QString &value);
    void removeAttribute(const QString &name);
    const QList<Attribute> &attributes() const & { return m_attributes; }
    QList<Attribute> attributes() && { return std::move(m_attributes); }

    const QString &text() const & { return m_text; }
    QString text() && { return std::move(m_text); }
    XmlElement &setText(const QString &text);
    // Builder form of setText/setAttribute/addChild on a copy.
    XmlElement withText(const QString &text) const;
    XmlElement withAttribute(const QString &name, const QString &value) const;
    XmlElement withChild(const XmlElement &child) const;

    const QList<XmlElement> &children() const & { return m_children; }
    QList<XmlElement> children() && { return std::move(m_children); }
    // Appends a child and returns a reference to it (valid until the next change of children).
    XmlElement &addChild(const XmlElement &child);
    // First child with that name (any name when empty) and namespace (any when empty);
    // a null element when there is none.
    XmlElement firstChild(const QString &name, const QString &namespaceUri = {}) const;
    QList<XmlElement> childrenNamed(const QString &name, const QString &namespaceUri = {}) const;
    bool hasChild(const QString &name, const QString &namespaceUri = {}) const;
    // Text of the first matching child ("" when absent).
    QString childText(const QString &name, const QString &namespaceUri = {}) const;
    // Removes every matching child; returns how many went.
    int removeChildren(const QString &name, const QString &namespaceUri = {});

    // Serialised with escaping of &, <, >, " and ' and of control characters that XML 1.0
    // cannot carry (those are dropped). An xmlns is written where the namespace differs from
    // the enclosing one given.
    QString toXml(const QString &enclosingNamespace = {}) const;
    QByteArray toUtf8(const QString &enclosingNamespace = {}) const { return toXml(enclosingNamespace).toUtf8(); }

    // Text escaped for an attribute value (quotes included) or for character data.
    static QString escaped(const QString &text, bool attribute = true);

    // Parses one complete element (tests, stored stanzas). Null on any error; DTDs refused.
    static XmlElement fromXml(const QByteArray &xml, QString *error = nullptr);
    // Reads the element the reader stands on (StartElement) to its end. Null on reader error.
    static XmlElement readFrom(QXmlStreamReader &reader);

    friend bool operator==(const XmlElement &a, const XmlElement &b);

private:
    QString m_name;
    QString m_namespace;
    QList<Attribute> m_attributes;
    QList<XmlElement> m_children;
    QString m_text;
};
