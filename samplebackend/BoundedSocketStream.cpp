/*
 * Presents a connected socket as the byte stream an HTTP library reads and writes, with limits on
 * the time and size of the request head. read() refills m_buffer and passes its bytes through
 * takeHead() until the blank line; when a limit is crossed, refuse() sends the error answer itself
 * and sets m_refused, after which read() fails and write() discards. Bytes after the head are
 * passed on uncounted. close() comes last, because it gives up the descriptor.
 */
#include "samplebackend/BoundedSocketStream.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// On failure ip and port keep the caller's values. The numeric flags avoid name lookups, which
// could block.
void addressOf(bool peer, socket_t sock, std::string &ip, int &port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    auto *raw = reinterpret_cast<sockaddr *>(&address);
    if ((peer ? getpeername(sock, raw, &length) : getsockname(sock, raw, &length)) != 0)
        return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(raw, length, host, sizeof(host), service, sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}
} // namespace

// The head deadline is a fixed moment counted from construction, so time spent in waitForRequest()
// uses it up too.
BoundedSocketStream::BoundedSocketStream(socket_t sock, const Limits &limits)
    : m_sock(sock)
    , m_limits(limits)
    , m_headDeadline(Clock::now() + limits.headTime)
{
}

bool BoundedSocketStream::ready(short events, milliseconds wait) const
{
    pollfd fd{m_sock, events, 0};
    for (;;) {
        // poll() takes a negative timeout as "wait forever", so a deadline already past is clamped
        // to 0. A hang-up or socket error also counts as ready, and the next recv or send reports
        // it.
        const int n = ::poll(&fd, 1, int(std::max<milliseconds::rep>(0, wait.count())));
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

bool BoundedSocketStream::is_readable() const
{
    return ready(POLLIN, m_limits.readTimeout);
}

bool BoundedSocketStream::is_writable() const
{
    return ready(POLLOUT, m_limits.writeTimeout);
}

bool BoundedSocketStream::waitForRequest(milliseconds wait, const std::atomic<socket_t> &listening) const
{
    const auto until = Clock::now() + wait;
    while (listening != INVALID_SOCKET) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
        if (left.count() <= 0)
            return false;
        // Waits in slices of at most 50 ms so that a closed listening socket is noticed soon: a
        // wait of 120 ms becomes about 50, 50 and 20.
        if (ready(POLLIN, std::min(left, milliseconds(50))))
            return true;
    }
    return false;
}

ssize_t BoundedSocketStream::read(char *ptr, size_t size)
{
    if (m_refused)
        return -1;
    // The socket is touched only when the buffer is drained, so leftover bytes are delivered
    // without waiting.
    if (m_pos == m_end) {
        milliseconds wait = m_limits.readTimeout;
        // Rounded up: a wait cut short of the deadline would end the read with no answer.
        if (!m_headDone)
            wait = std::min(wait, std::chrono::ceil<milliseconds>(m_headDeadline - Clock::now()));
        if (!ready(POLLIN, wait)) {
            // A head that takes too long is refused as one too long.
            if (!m_headDone && Clock::now() >= m_headDeadline)
                refuse(408, "Request Timeout");
            return -1;
        }
        ssize_t got = 0;
        do {
            got = ::recv(m_sock, m_buffer, sizeof(m_buffer), 0);
        } while (got < 0 && errno == EINTR);
        if (got <= 0)
            return got;
        m_pos = 0;
        m_end = size_t(got);
    }
    size_t n = std::min(size, m_end - m_pos);
    if (!m_headDone) {
        // A read stops at the end of the head. With 300 bytes buffered and a head of 200, a large
        // read returns 200 and the next one the remaining 100.
        n = takeHead(m_buffer + m_pos, n);
        if (m_refused)
            return -1;
    }
    std::memcpy(ptr, m_buffer + m_pos, n);
    m_pos += n;
    return ssize_t(n);
}

// The counters and flags are members because a head may arrive split anywhere, even between the
// carriage return and the line feed. Returns how many bytes to pass on, including the final line
// feed.
size_t BoundedSocketStream::takeHead(const char *data, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const char c = data[i];
        ++m_headBytes;
        ++m_lineBytes;
        if (c == '\n') {
            // The head ends with an empty line after the request line; bare line feeds end
            // no header, as the library reads them.
            if (!m_firstLine && m_lineBytes == 2 && m_lastWasCr) {
                m_headDone = true;
                return i + 1;
            }
            m_firstLine = false;
            m_lineBytes = 0;
        }
        m_lastWasCr = c == '\r';
        // Checked after the line feed has cleared m_firstLine: with a limit of 100, a line of 100
        // bytes plus its line feed passes, but any other 101st byte is refused.
        if (m_firstLine && m_headBytes > m_limits.requestLineBytes) {
            refuse(414, "URI Too Long");
            return 0;
        }
        if (m_headBytes > m_limits.headBytes) {
            refuse(431, "Request Header Fields Too Large");
            return 0;
        }
    }
    return n;
}

void BoundedSocketStream::refuse(int status, const char *reason)
{
    const std::string body = std::string(reason) + "\n";
    const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reason
                               + "\r\nConnection: close\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                               + std::to_string(body.size()) + "\r\n\r\n" + body;
    size_t sent = 0;
    // A send may take only part of the answer, so the rest is retried. m_refused must be set after
    // this loop, or write() would discard the answer.
    while (sent < answer.size()) {
        const ssize_t n = write(answer.data() + sent, answer.size() - sent);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    // From here on the library reads an error and its own answer goes nowhere.
    m_refused = true;
}

ssize_t BoundedSocketStream::write(const char *ptr, size_t size)
{
    // Claims full success so that the library finishes its own answer without an error.
    if (m_refused)
        return ssize_t(size);
    if (!is_writable())
        return -1;
    ssize_t sent = 0;
    do {
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE, which would by
        // default end the process.
        sent = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void BoundedSocketStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    addressOf(true, m_sock, ip, port);
}

void BoundedSocketStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    addressOf(false, m_sock, ip, port);
}

void BoundedSocketStream::close()
{
    ::shutdown(m_sock, SHUT_WR);
    // Drop what the client still sends while it keeps sending, within a bound of time and
    // bytes: nothing of it is kept.
    constexpr size_t kMaxDropped = 16 * 1024 * 1024;
    const auto until = Clock::now() + milliseconds(2000);
    size_t dropped = 0;
    // Closing a TCP socket with unread input can reset the connection and cost the client the
    // answer, hence the draining. It ends at 16 MiB, after about 2 seconds, or once 100 ms pass in
    // silence.
    while (dropped < kMaxDropped && Clock::now() < until && ready(POLLIN, milliseconds(100))) {
        const ssize_t got = ::recv(m_sock, m_buffer, sizeof(m_buffer), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        dropped += size_t(got);
    }
    ::close(m_sock);
}
