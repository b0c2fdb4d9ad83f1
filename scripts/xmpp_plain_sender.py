#!/usr/bin/python3
"""Sends chat messages from an ordinary XMPP client (slixmpp): plain <message type="chat"> with a
body, no origin-id, no stream management, as third-party clients send them.

Usage: xmpp_plain_sender.py [--stanza-id ID] HOST PORT JID PASSWORD CA_FILE [TO TEXT...]
Each TEXT goes as one message; the outgoing stanzas are printed. Exits 0 once the server has
answered a ping sent after the last message (it handles a session's stanzas in order); with no
TO, after the login alone (a login check). --stanza-id puts a forged
<stanza-id xmlns="urn:xmpp:sid:0" by="TO's bare JID" id="ID"/> on every message, as if the
recipient's server had given them all that id.
"""
import asyncio
import sys
from xml.etree import ElementTree

import slixmpp


class Sender(slixmpp.ClientXMPP):
    def __init__(self, jid, password, to, texts, forged_id=None):
        super().__init__(jid, password)
        self.to, self.texts, self.forged_id, self.done = to, texts, forged_id, False
        self.register_plugin("xep_0199")
        self.add_event_handler("session_start", self.start)
        self.add_event_handler("failed_auth", lambda _: self.disconnect())

    async def start(self, _event):
        for text in self.texts:
            message = self.make_message(mto=self.to, mbody=text, mtype="chat")
            if self.forged_id:
                message.appendxml(ElementTree.Element(
                    "{urn:xmpp:sid:0}stanza-id", {"by": slixmpp.JID(self.to).bare, "id": self.forged_id}))
            print(message, flush=True)
            message.send()
        await self["xep_0199"].ping(self.boundjid.domain, timeout=20)
        self.done = True
        self.disconnect()


def main():
    args = sys.argv[1:]
    forged_id = None
    if args[:1] == ["--stanza-id"] and len(args) > 1:
        forged_id, args = args[1], args[2:]
    if len(args) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    host, port, jid, password, ca, *rest = args
    to, texts = (rest[0], rest[1:]) if rest else (None, [])
    sender = Sender(jid, password, to, texts, forged_id)
    sender.ca_certs = ca
    sender.connect((host, int(port)))
    asyncio.get_event_loop().run_until_complete(asyncio.wait_for(sender.disconnected, 60))
    print("sent" if sender.done else "not sent", flush=True)
    return 0 if sender.done else 1


if __name__ == "__main__":
    sys.exit(main())
