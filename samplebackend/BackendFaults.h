#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The sample back end's fault mode: for each request it picks, reproducibly from a seed,
// the request's path and how often that path was asked before, one way a broken or
// hostile server answers, and makes that answer.
class BackendFaults
{
public:
    enum class Fault {
        None,
        MalformedJson,     // the body is cut inside the JSON
        NotAnObject,       // an array, a text or a number instead of the envelope
        DataWrongType,     // "data" of another type than the action's
        WrongTypedMembers, // list rows with members of other types, some missing
        HugeTexts,         // texts of a quarter of a mebibyte
        ThousandsOfRows,   // the first list repeated to thousands of rows
        BadTotal,          // "total" negative, huge or no number
        LoginExpired,      // code 100000 on every request of a storm
        Http500,
        WrongContentType,  // text/html
        TruncatedBody,     // the connection closes before Content-Length bytes
        NeverReplies,      // held until the back end stops (or the hold time is up)
        GarbagePicture,    // pictures: random bytes
        EnormousPicture,   // pictures: a header that claims a vast picture
    };

    explicit BackendFaults(quint64 seed) : m_seed(seed) {}

    // The fault of the `index`-th request (counting from 0) to `path`; pictures are GETs.
    Fault pick(const QString &path, int index, bool picture) const;
    static QString name(Fault fault);

    // The envelope changed by a fault that alters its JSON; other faults leave it.
    QJsonObject alter(Fault fault, const QJsonObject &envelope, int index) const;
    // The body text of faults that are not JSON; none for the others.
    std::optional<QByteArray> rawBody(Fault fault, const QByteArray &json, int index) const;
    // A picture's bytes under a picture fault.
    QByteArray picture(Fault fault, int index) const;

private:
    quint64 m_seed;
};
