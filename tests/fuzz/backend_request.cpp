// A raw HTTP request to the sample back end: request line, headers, urlencoded or
// multipart body, cookie. Goes through the server's parsing, the form and file decoding
// and the action dispatch, without a socket.
#include "samplebackend/SampleBackend.h"

#include <QJsonDocument>

#include <cstdint>

namespace {
// Forgets what a request leaves behind that the next one cannot use anyway (the request
// log, sessions behind unguessable cookies). A run that keeps memory looks like a leak to
// libFuzzer, which then checks the whole heap after it: that cost six runs in seven, and
// after a thousand such checks libFuzzer stops looking for leaks at all.
struct ForgetRequest
{
    SampleBackend &backend;
    ~ForgetRequest()
    {
        backend.clearRequests();
        backend.expireAllSessions();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static SampleBackend backend;
    const ForgetRequest forget{backend};
    const QByteArray reply = backend.serveRaw(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (reply.isEmpty())
        return 0;
    if (!reply.startsWith("HTTP/1.1 "))
        __builtin_trap();
    // Every action answers a JSON object.
    if (reply.startsWith("HTTP/1.1 200") && reply.contains("Content-Type: text/javascript")) {
        const qsizetype bodyAt = reply.indexOf("\r\n\r\n");
        if (bodyAt < 0 || !QJsonDocument::fromJson(reply.mid(bodyAt + 4)).isObject())
            __builtin_trap();
    }
    return 0;
}
