#!/usr/bin/env python3
# A chat server that logs the client in properly (STARTTLS with a certificate the client trusts,
# SASL PLAIN, bind), answers its queries for a few seconds, then turns hostile; every connection
# the client makes again gets the same.
# Usage: xmpp_hostile_server.py SHAPE PORT MEGABYTES CERT_DIR   (CERT_DIR holds server.crt/.key)
# SHAPE: header (before TLS, a stream header that never ends), none (stays quiet), unclosed (a start tag that never ends), text (text between
# stanzas), attr (a message whose attribute is MEGABYTES long, then closed), body (a stanza
# whose body never ends).
import base64, re, socket, ssl, sys, threading, time
shape, port, total, certdir = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]) * 1024 * 1024, sys.argv[4]
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(certdir + "/server.crt", certdir + "/server.key")
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", port)); srv.listen(5)
HEAD = (b"<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
        b"xmlns:stream='http://etherx.jabber.org/streams' from='exh.test' version='1.0' id='%d'>")
def log(*a): print(time.strftime("%T"), *a, flush=True)
def serve(c, n):
    buf = b""
    def wait_for(pattern, deadline=15):
        nonlocal buf
        end = time.time() + deadline
        while True:
            m = re.search(pattern, buf, re.S)
            if m:
                buf = buf[m.end():]
                return m
            if time.time() > end:
                raise RuntimeError("timeout waiting for %r" % pattern)
            c.settimeout(1)
            try:
                d = c.recv(65536)
            except socket.timeout:
                continue
            if not d:
                raise RuntimeError("client closed")
            buf += d
    try:
        wait_for(rb"<stream:stream[^>]*>")
        if shape == "header":            # before TLS: a stream header that never ends
            c.sendall(HEAD[:-1] + b" x='")
            sent = 0
            while sent < total:
                c.sendall(b"a" * 65536); sent += 65536
            log("conn", n, "sent", sent); time.sleep(30); return
        c.sendall(HEAD % 1 + b"<stream:features><starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls></stream:features>")
        wait_for(rb"<starttls[^>]*/>|<starttls[^>]*>.*?</starttls>")
        c.sendall(b"<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>")
        c.settimeout(None)
        c = ctx.wrap_socket(c, server_side=True); buf = b""
        wait_for(rb"<stream:stream[^>]*>")
        c.sendall(HEAD % 2 + b"<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism></mechanisms></stream:features>")
        m = wait_for(rb"<auth[^>]*>(.*?)</auth>")
        user = base64.b64decode(m.group(1)).split(b"\0")[1]
        c.sendall(b"<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>")
        wait_for(rb"<stream:stream[^>]*>")
        c.sendall(HEAD % 3 + b"<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/></stream:features>")
        m = wait_for(rb"<iq[^>]*id=['\"]([^'\"]*)['\"][^>]*>.*?</iq>")
        res = re.search(rb"<resource>(.*?)</resource>", m.group(0))
        jid = user + b"@exh.test/" + (res.group(1) if res else b"phone")
        c.sendall(b"<iq type='result' id='" + m.group(1) + b"'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>" + jid + b"</jid></bind></iq>")
        log("conn", n, "bound", jid.decode())
        # Answer what the client asks for a few seconds, as a server would.
        end = time.time() + 4
        while time.time() < end:
            try:
                m = wait_for(rb"<iq[^>]*?id=['\"]([^'\"]*)['\"][^>]*?(/>|>.*?</iq>)", deadline=end - time.time())
            except RuntimeError as e:
                if "timeout" in str(e): break
                raise
            if re.search(rb"type=['\"](get|set)['\"]", m.group(0)):
                c.sendall(b"<iq type='result' id='" + m.group(1) + b"'/>")
        if shape == "none":
            log("conn", n, "stays quiet"); time.sleep(40); return
        log("conn", n, "turns hostile:", shape)
        if shape == "unclosed":          # a start tag that never ends
            c.sendall(b"<message from='robot@exh.test' to='" + jid + b"' x='"); chunk = b"b" * 65536
        elif shape == "text":            # text between stanzas
            chunk = b"x" * 65536
        elif shape == "attr":            # a complete message with a huge attribute, then more
            c.sendall(b"<message from='robot@exh.test' to='" + jid + b"' x='"); chunk = b"c" * 65536
        elif shape == "body":            # a stanza that never ends, inside its body
            c.sendall(b"<message from='robot@exh.test' to='" + jid + b"' type='chat'><body>"); chunk = b"d" * 65536
        sent = 0
        while sent < total:
            c.sendall(chunk); sent += len(chunk)
        if shape == "attr":
            c.sendall(b"'><body>hi</body></message>")
        log("conn", n, "sent", sent)
        time.sleep(30)
    except Exception as e:
        log("conn", n, "ended:", e)
n = 0
while True:
    c, _ = srv.accept(); n += 1
    threading.Thread(target=serve, args=(c, n), daemon=True).start()
