/*
 * Holds an XML element as a value with attributes, text and children, and converts it to and from
 * markup. Reading goes from fromXml to readFrom, which builds the tree on an explicit stack;
 * writing goes from toXml through write and appendEscaped. The child lookups here return copies,
 * so changing a found child leaves the tree as it was. An element's text is one string, so its
 * position among the children is lost.
 */
#include "im/xmpp/XmlElement.h"

#include <QXmlStreamReader>

namespace {

constexpr qsizetype kMaxDepth = 256;

// An empty name or namespace matches everything, so with both empty each element matches.
bool matches(const XmlElement &e, const QString &name, const QString &ns)
{
    return (name.isEmpty() || e.name() == name) && (ns.isEmpty() || e.namespaceUri() == ns);
}

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Escapes for element text or, with attribute set, for a quoted value. Line feeds and tabs in
// attributes become references because a parser would turn them into spaces; a carriage return
// does in text too, as parsers read it as a line feed.
void appendEscaped(QString &out, const QString &text, bool attribute)
{
    out.reserve(out.size() + text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        char32_t code = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += ch;
            out += text.at(++i);
            continue;
        }
        if (ch.isSurrogate() || !isXmlChar(code))
            continue; // cannot be carried by XML 1.0
        switch (code) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += attribute ? QLatin1String("&quot;") : QLatin1String("\""); break;
        case '\'': out += attribute ? QLatin1String("&apos;") : QLatin1String("'"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        case '\n': out += attribute ? QLatin1String("&#10;") : QLatin1String("\n"); break;
        case '\t': out += attribute ? QLatin1String("&#9;") : QLatin1String("\t"); break;
        default: out += ch;
        }
    }
}

void write(QString &out, const XmlElement &e, const QString &enclosing)
{
    // An element without a namespace takes the enclosing one and so needs no xmlns. A child in "b"
    // under a parent in "a" gets a declaration; its own children in "b" do not.
    const QString ns = e.namespaceUri().isEmpty() ? enclosing : e.namespaceUri();
    out += QLatin1Char('<');
    out += e.name();
    if (ns != enclosing) {
        out += QLatin1String(" xmlns=\"");
        appendEscaped(out, ns, true);
        out += QLatin1Char('"');
    }
    for (const auto &[name, value] : e.attributes()) {
        out += QLatin1Char(' ');
        out += name;
        out += QLatin1String("=\"");
        appendEscaped(out, value, true);
        out += QLatin1Char('"');
    }
    if (e.children().isEmpty() && e.text().isEmpty()) {
        out += QLatin1String("/>");
        return;
    }
    out += QLatin1Char('>');
    appendEscaped(out, e.text(), false);
    for (const XmlElement &child : e.children())
        write(out, child, ns);
    out += QLatin1String("</");
    out += e.name();
    out += QLatin1Char('>');
}

} // namespace

XmlElement::XmlElement(const QString &name, const QString &namespaceUri)
    : m_name(name)
    , m_namespace(namespaceUri)
{
}

// The null test is needed because empty arguments would match a null element as well.
bool XmlElement::is(const QString &name, const QString &namespaceUri) const
{
    return !isNull() && matches(*this, name, namespaceUri);
}

QString XmlElement::attribute(const QString &name, const QString &fallback) const
{
    for (const auto &a : m_attributes)
        if (a.first == name)
            return a.second;
    return fallback;
}

bool XmlElement::hasAttribute(const QString &name) const
{
    for (const auto &a : m_attributes)
        if (a.first == name)
            return true;
    return false;
}

// Replaces the value in place if the name is there, so the attribute keeps its position, which
// operator== takes into account.
XmlElement &XmlElement::setAttribute(const QString &name, const QString &value)
{
    for (auto &a : m_attributes) {
        if (a.first == name) {
            a.second = value;
            return *this;
        }
    }
    m_attributes.append({name, value});
    return *this;
}

void XmlElement::removeAttribute(const QString &name)
{
    m_attributes.removeIf([&](const Attribute &a) { return a.first == name; });
}

XmlElement &XmlElement::setText(const QString &text)
{
    m_text = text;
    return *this;
}

XmlElement XmlElement::withText(const QString &text) const
{
    XmlElement copy(*this);
    copy.setText(text);
    return copy;
}

XmlElement XmlElement::withAttribute(const QString &name, const QString &value) const
{
    XmlElement copy(*this);
    copy.setAttribute(name, value);
    return copy;
}

XmlElement XmlElement::withChild(const XmlElement &child) const
{
    XmlElement copy(*this);
    copy.addChild(child);
    return copy;
}

// The reference is to the copy inside this element; adding or removing children later can move it
// and leave the reference dangling.
XmlElement &XmlElement::addChild(const XmlElement &child)
{
    m_children.append(child);
    return m_children.last();
}

XmlElement XmlElement::firstChild(const QString &name, const QString &namespaceUri) const
{
    for (const XmlElement &c : m_children)
        if (matches(c, name, namespaceUri))
            return c;
    return {};
}

QList<XmlElement> XmlElement::childrenNamed(const QString &name, const QString &namespaceUri) const
{
    QList<XmlElement> out;
    for (const XmlElement &c : m_children)
        if (matches(c, name, namespaceUri))
            out.append(c);
    return out;
}

bool XmlElement::hasChild(const QString &name, const QString &namespaceUri) const
{
    return !firstChild(name, namespaceUri).isNull();
}

QString XmlElement::childText(const QString &name, const QString &namespaceUri) const
{
    return firstChild(name, namespaceUri).text();
}

int XmlElement::removeChildren(const QString &name, const QString &namespaceUri)
{
    return int(m_children.removeIf([&](const XmlElement &c) { return matches(c, name, namespaceUri); }));
}

// Pass the namespace already in force where the markup goes, and a matching element is written
// without xmlns.
QString XmlElement::toXml(const QString &enclosingNamespace) const
{
    QString out;
    if (!isNull())
        write(out, *this, enclosingNamespace);
    return out;
}

QString XmlElement::escaped(const QString &text, bool attribute)
{
    QString out;
    appendEscaped(out, text, attribute);
    return out;
}

// Starts at the reader's current start element and returns with the reader on the matching end
// element, so a caller can go on reading the stream from there. On a refusal or an error the
// result is a null element.
XmlElement XmlElement::readFrom(QXmlStreamReader &reader)
{
    if (!reader.isStartElement())
        return {};
    // Iterative, so a deep document cannot exhaust the stack while reading.
    QList<XmlElement> stack;
    for (;;) {
        if (reader.isStartElement()) {
            XmlElement e(reader.name().toString(), reader.namespaceUri().toString());
            // Attributes keep their prefix, as in xml:lang, while the element is stored by local
            // name and namespace.
            for (const QXmlStreamAttribute &a : reader.attributes())
                e.m_attributes.append({a.qualifiedName().toString(), a.value().toString()});
            stack.append(std::move(e));
            // 256 open elements are accepted, the 257th ends the reading. The limit also bounds
            // the recursion of write over a tree read here.
            if (stack.size() > kMaxDepth)
                return {};
        } else if (reader.isCharacters() && !stack.isEmpty()) {
            stack.last().m_text += reader.text();
        } else if (reader.isEndElement()) {
            XmlElement done = stack.takeLast();
            if (stack.isEmpty())
                return done;
            stack.last().m_children.append(std::move(done));
        } else if (reader.isDTD() || reader.isEntityReference()) {
            return {};
        }
        reader.readNext();
        // Data that ends too early is an error as well, so the whole element has to be available
        // to the reader.
        if (reader.hasError())
            return {};
    }
}

XmlElement XmlElement::fromXml(const QByteArray &xml, QString *error)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.isStartElement() && !reader.isDTD())
        reader.readNext();
    XmlElement e;
    if (reader.isDTD()) {
        if (error)
            *error = QStringLiteral("document type declarations are not accepted");
        return {};
    }
    e = readFrom(reader);
    if (e.isNull() && error)
        *error = reader.hasError() ? reader.errorString() : QStringLiteral("no element");
    return e;
}

bool operator==(const XmlElement &a, const XmlElement &b)
{
    // Attributes and children count in order: the same attributes set in another order make
    // unequal elements.
    return a.m_name == b.m_name && a.m_namespace == b.m_namespace && a.m_attributes == b.m_attributes
        && a.m_text == b.m_text && a.m_children == b.m_children;
}
