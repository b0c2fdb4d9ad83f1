// Bytes from an XMPP server as they arrive over the network, cut into pieces: the first byte
// chooses the piece size. Whatever the reader accepts writes back to XML that reads to the same.
#include "im/xmpp/XmlElement.h"
#include "im/xmpp/XmppStanzaReader.h"

#include <cstdint>

namespace {

// Prefixed attributes need their declarations, and an undeclared default namespace reads back
// as the parent's: neither survives a write on its own.
bool writesBackAlone(const XmlElement &e)
{
    if (e.namespaceUri().isEmpty())
        return false;
    for (const auto &a : e.attributes())
        if (a.first.contains(QLatin1Char(':')) && !a.first.startsWith(QLatin1String("xml:")))
            return false;
    for (const XmlElement &c : e.children())
        if (!writesBackAlone(c))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    XmppStanzaReader reader(4096, 32);
    bool done = false;
    for (qsizetype at = 0; at < input.size() && !done; at += piece) {
        reader.feed(input.mid(at, piece));
        for (;;) {
            const XmppStanzaReader::Event event = reader.next();
            if (event == XmppStanzaReader::Event::None)
                break;
            if (event == XmppStanzaReader::Event::Error) {
                if (reader.errorCondition().isEmpty())
                    __builtin_trap();
                done = true;
                break;
            }
            if (event == XmppStanzaReader::Event::StreamClosed) {
                done = true;
                break;
            }
            if (event == XmppStanzaReader::Event::Element) {
                const XmlElement element = reader.takeElement();
                if (element.isNull())
                    __builtin_trap();
                if (writesBackAlone(element) && !(XmlElement::fromXml(element.toUtf8()) == element))
                    __builtin_trap();
            }
        }
    }
    return 0;
}
