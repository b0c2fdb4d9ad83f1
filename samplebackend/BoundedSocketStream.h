#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>

// An accepted connection as cpp-httplib reads it, with the request head bounded. The
// library reads the request line and every header line whole, however long, before it looks
// at their length, and keeps every header: this stream counts the head as the library takes
// it and, past a bound, answers 414 or 431 itself (408 when the head takes too long) and
// ends the reading, so an endless line costs no more than the bound.
class BoundedSocketStream : public httplib::Stream
{
public:
    struct Limits
    {
        size_t requestLineBytes = 8 * 1024;
        size_t headBytes = 64 * 1024; // request line and headers
        std::chrono::milliseconds headTime{10000};
        std::chrono::milliseconds readTimeout{5000};
        std::chrono::milliseconds writeTimeout{5000};
    };

    BoundedSocketStream(socket_t sock, const Limits &limits);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, size_t size) override;
    ssize_t write(const char *ptr, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    socket_t socket() const override { return m_sock; }

    // Waits up to `wait` for the first byte of a request, giving up early when `listening`
    // is closed (the server stops).
    bool waitForRequest(std::chrono::milliseconds wait, const std::atomic<socket_t> &listening) const;
    // Ends the connection. What the client still sends is read and dropped for a moment,
    // so closing with unread bytes does not reset the connection before the answer arrives.
    void close();

    // The bytes of request head taken so far.
    size_t headBytes() const { return m_headBytes; }

private:
    // Whether the socket becomes ready for `events` within `wait`.
    bool ready(short events, std::chrono::milliseconds wait) const;
    // Counts the head bytes handed out; returns how many of `n` belong to the head or its
    // end, and refuses the request when a bound is passed.
    size_t takeHead(const char *data, size_t n);
    void refuse(int status, const char *reason);

    socket_t m_sock;
    Limits m_limits;
    std::chrono::steady_clock::time_point m_headDeadline;
    char m_buffer[4096];
    size_t m_pos = 0;
    size_t m_end = 0;
    size_t m_headBytes = 0;
    size_t m_lineBytes = 0;
    bool m_firstLine = true;
    bool m_headDone = false;
    bool m_lastWasCr = false;
    bool m_refused = false;
};
