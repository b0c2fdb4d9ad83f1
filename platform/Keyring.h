#pragma once

#include <QString>

#include <functional>

// The system keyring as the secure store sees it: one text entry per key. Reads answer
// later, on the event loop; writes and removals are sent off without waiting.
class Keyring
{
public:
    enum class Answer { Found, NotFound, Unavailable };
    using ReadDone = std::function<void(Answer answer, const QString &value)>;

    virtual ~Keyring() = default;

    virtual void read(const QString &key, ReadDone done) = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
};
