#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Pieces every private test server needs: finding its programs, free loopback ports, running a
// tool, and a CA with a server certificate made by openssl.
namespace TestServerTools {

// On the PATH or in /usr/bin, /usr/sbin; empty when missing.
QString findTool(const QString &name);
// text inside double quotes for the servers' configurations (Lua, YAML, Erlang): backslashes and
// quotes escaped.
QString quoted(const QString &text);
// A loopback port that was free a moment ago, below the range the kernel takes local ports of
// connections from.
quint16 freePort();
// count different such ports (ports asked one by one may come back the same).
QList<quint16> freePorts(int count);
// Runs a program to its end (30 s at most); false with *error set when it fails.
bool run(const QString &program, const QStringList &args, QString *error, QByteArray *output = nullptr);
// In dir: ca.crt/ca.key and server.crt/server.key valid for domain, *.domain and 127.0.0.1.
bool makeCertificates(const QString &dir, const QString &domain, QString *error);

} // namespace TestServerTools
