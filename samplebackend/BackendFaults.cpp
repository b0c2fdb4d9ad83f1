/*
 * Picks a fault for a request and builds the damaged answer that goes with it. pick() chooses the
 * fault, alter() changes the JSON envelope, rawBody() cuts or replaces the serialized text, and
 * picture() makes image bytes. Each of the four starts a fresh generator from m_seed, the request
 * index and a path or fixed label, so no state passes between calls and the order of requests does
 * not matter. TruncatedBody, WrongContentType and NeverReplies change no bytes here, so acting on
 * them falls to the caller.
 */
#include "samplebackend/BackendFaults.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtEndian>

#include <array>

namespace {
// Counted in QChars: 262144 of them, which for the three-byte character used below is 768 KiB of
// UTF-8 per text, or 18 MiB for 24 texts.
constexpr int kHugeTextChars = 256 * 1024;
constexpr int kHugeTextsAtMost = 24;
constexpr int kManyRows = 3000;

// The seed is passed to qHash explicitly, so the random per-process seed of QHash plays no part.
// QRandomGenerator takes a 32-bit seed, so the low half of this mix decides the sequence; the
// multiplier is odd, so neighbouring indexes still differ there.
QRandomGenerator generator(quint64 seed, const QString &path, int index, quint64 salt = 0)
{
    return QRandomGenerator(quint64(qHash(path, size_t(seed))) ^ (quint64(index) * 0x9E3779B97F4A7C15ull) ^ seed ^ salt);
}

// The result has another JSON type than v. Null and undefined, such as the "data" of an envelope
// without one, end in the default branch and become an empty array.
QJsonValue otherType(const QJsonValue &v, QRandomGenerator &rng)
{
    switch (v.type()) {
    case QJsonValue::String:
        return rng.bounded(2) ? QJsonValue(-12345678901.5) : QJsonValue(QJsonObject{{QStringLiteral("x"), 1}});
    case QJsonValue::Double:
        return rng.bounded(2) ? QJsonValue(QStringLiteral("abc")) : QJsonValue(QJsonArray{1, 2});
    case QJsonValue::Bool:
        return QStringLiteral("yes");
    case QJsonValue::Array:
        return rng.bounded(2) ? QJsonValue(QStringLiteral("[1,2]")) : QJsonValue(QJsonObject{{QStringLiteral("0"), 1}});
    case QJsonValue::Object:
        return rng.bounded(2) ? QJsonValue(QJsonArray{QStringLiteral("a"), 3}) : QJsonValue(7);
    default:
        return QJsonValue(QJsonArray{});
    }
}

// Draws once per member to drop, retype or keep it, so a row can come out empty. Members are
// visited in key order, which keeps the draws repeatable.
QJsonObject scrambled(const QJsonObject &row, QRandomGenerator &rng)
{
    QJsonObject out;
    for (auto it = row.begin(); it != row.end(); ++it) {
        switch (rng.bounded(3)) {
        case 0:
            break; // missing
        case 1:
            out.insert(it.key(), otherType(it.value(), rng));
            break;
        default:
            out.insert(it.key(), it.value());
        }
    }
    return out;
}

// Applies fn to every array below (and including) the value, depth first.
QJsonValue mapArrays(const QJsonValue &v, const std::function<QJsonArray(const QJsonArray &)> &fn, int depth = 0)
{
    // Bounds the recursion: values nested more than eight levels down are returned unchanged.
    if (depth > 8)
        return v;
    if (v.isArray()) {
        QJsonArray inner;
        for (const QJsonValue &e : v.toArray())
            inner.append(mapArrays(e, fn, depth + 1));
        // Elements are mapped before their list, so fn sees finished children and what it adds is
        // not visited again.
        return fn(inner);
    }
    if (v.isObject()) {
        QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            it.value() = mapArrays(it.value(), fn, depth + 1);
        return o;
    }
    return v;
}

// The budget is shared by the whole recursion through the pointer, so the first strings met use it
// up and later ones stay as they are.
QJsonValue hugeTexts(const QJsonValue &v, int *budget, int depth = 0)
{
    if (depth > 8)
        return v;
    if (v.isString() && *budget > 0) {
        --*budget;
        return QString(kHugeTextChars, QChar(0x5B57)); // "字"
    }
    if (v.isArray()) {
        QJsonArray a;
        for (const QJsonValue &e : v.toArray())
            a.append(hugeTexts(e, budget, depth + 1));
        return a;
    }
    if (v.isObject()) {
        QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            it.value() = hugeTexts(it.value(), budget, depth + 1);
        return o;
    }
    return v;
}

// Cycles through the rows until there are kManyRows; a longer list is cut to that number. Lists
// that are empty or do not start with an object are left alone. With two rows of ids 11 and 12, i
// = 2 gives 1000011 and i = 2999 gives 1499000012.
QJsonArray manyRows(const QJsonArray &rows)
{
    if (rows.isEmpty() || !rows.first().isObject())
        return rows;
    QJsonArray out;
    for (int i = 0; i < kManyRows; ++i) {
        QJsonObject row = rows.at(i % rows.size()).toObject();
        // Distinct ids, so the rows are not folded into the few of the fixture.
        for (auto it = row.begin(); it != row.end(); ++it)
            if ((it.key() == QLatin1String("id") || it.key() == QLatin1String("lId")) && it.value().isDouble())
                it.value() = it.value().toInteger() + qint64(i / rows.size()) * 1000000;
        out.append(row);
    }
    return out;
}

QJsonValue badTotal(QRandomGenerator &rng)
{
    // The values probe different limits: 2147483648 is one above the signed 32-bit maximum,
    // 9007199254740993 is 2^53 + 1, which a double rounds to ...992, and 1e300 fits no integer
    // type.
    static const std::array<QJsonValue, 5> totals{QJsonValue(-7), QJsonValue(9007199254740993.0), QJsonValue(1e300),
                                                  QJsonValue(QStringLiteral("lots")), QJsonValue(2147483648.0)};
    return totals[rng.bounded(int(totals.size()))];
}

QByteArray pngClaiming(quint32 width, quint32 height)
{
    // A real header whose IHDR claims the size, then a picture's worth of data for one
    // pixel: decoders must refuse the size before they allocate.
    QImage small(1, 1, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; filling it keeps the encoded bytes the same on each
    // call.
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // After the 8 signature bytes, 4 length bytes and 4 type bytes, the width starts at 16 and the
    // height at 20. Both must be written before the check sum, which covers them, is computed.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    // The header's check sum over "IHDR" and its 13 bytes, so readers believe the size.
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 12; i < 12 + 4 + 13; ++i) {
        crc ^= uchar(png.at(i));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    qToBigEndian(crc ^ 0xFFFFFFFFu, png.data() + 29);
    return png;
}

QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG");
    // FF C0 marks a baseline frame header. Two length bytes and one precision byte follow, so the
    // height is at +5 and the width at +7, the reverse of PNG's order. No check sum needs
    // renewing; without the marker the small picture is returned as encoded.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof >= 0) {
        qToBigEndian(height, jpeg.data() + sof + 5);
        qToBigEndian(width, jpeg.data() + sof + 7);
    }
    return jpeg;
}
} // namespace

// A given picture fault comes up for 2/3 × 1/4 = 1/6 of the requests, a given JSON fault for 2/3 ×
// 1/12 = 1/18. Reordering or extending either array changes which fault a known seed yields.
BackendFaults::Fault BackendFaults::pick(const QString &path, int index, bool picture) const
{
    QRandomGenerator rng = generator(m_seed, path, index);
    // About a third of the requests are answered as usual, so screens get somewhere.
    if (rng.bounded(3) == 0)
        return Fault::None;
    if (picture) {
        static const std::array<Fault, 4> kinds{Fault::GarbagePicture, Fault::EnormousPicture, Fault::Http500,
                                                Fault::NeverReplies};
        return kinds[rng.bounded(int(kinds.size()))];
    }
    static const std::array<Fault, 12> kinds{
        Fault::MalformedJson, Fault::NotAnObject,   Fault::DataWrongType, Fault::WrongTypedMembers,
        Fault::HugeTexts,     Fault::ThousandsOfRows, Fault::BadTotal,    Fault::LoginExpired,
        Fault::Http500,       Fault::WrongContentType, Fault::TruncatedBody, Fault::NeverReplies};
    return kinds[rng.bounded(int(kinds.size()))];
}

// A fault without an entry here yields an empty string, so a new enumerator needs its own line.
QString BackendFaults::name(Fault fault)
{
    static const QHash<Fault, QString> names{
        {Fault::None, QStringLiteral("none")},
        {Fault::MalformedJson, QStringLiteral("malformed JSON")},
        {Fault::NotAnObject, QStringLiteral("no object")},
        {Fault::DataWrongType, QStringLiteral("data of the wrong type")},
        {Fault::WrongTypedMembers, QStringLiteral("wrong-typed and missing members")},
        {Fault::HugeTexts, QStringLiteral("huge texts")},
        {Fault::ThousandsOfRows, QStringLiteral("thousands of rows")},
        {Fault::BadTotal, QStringLiteral("bad total")},
        {Fault::LoginExpired, QStringLiteral("code 100000")},
        {Fault::Http500, QStringLiteral("HTTP 500")},
        {Fault::WrongContentType, QStringLiteral("wrong content type")},
        {Fault::TruncatedBody, QStringLiteral("truncated body")},
        {Fault::NeverReplies, QStringLiteral("no reply")},
        {Fault::GarbagePicture, QStringLiteral("garbage picture")},
        {Fault::EnormousPicture, QStringLiteral("enormous picture")},
    };
    return names.value(fault);
}

QJsonObject BackendFaults::alter(Fault fault, const QJsonObject &envelope, int index) const
{
    // The label stands in for the path, so two paths with the same index and fault draw the same
    // sequence; the fault as salt separates the sequences of different faults.
    QRandomGenerator rng = generator(m_seed, QStringLiteral("alter"), index, quint64(fault));
    QJsonObject out = envelope;
    const QJsonValue data = envelope.value(QStringLiteral("data"));
    switch (fault) {
    case Fault::DataWrongType:
        out.insert(QStringLiteral("data"), otherType(data, rng));
        break;
    case Fault::WrongTypedMembers:
        // The lambda holds rng by reference so that the draws continue from row to row. Even an
        // empty list gains the two extra elements, while data without any list stays unchanged.
        out.insert(QStringLiteral("data"), mapArrays(data, [&rng](const QJsonArray &rows) {
                       QJsonArray a;
                       for (const QJsonValue &row : rows)
                           a.append(row.isObject() ? QJsonValue(scrambled(row.toObject(), rng)) : otherType(row, rng));
                       a.append(QJsonValue::Null);
                       a.append(QStringLiteral("no row"));
                       return a;
                   }));
        break;
    case Fault::HugeTexts: {
        int budget = kHugeTextsAtMost;
        out.insert(QStringLiteral("data"), hugeTexts(data, &budget));
        out.insert(QStringLiteral("desc"), QString(kHugeTextChars, QLatin1Char('d')));
        break;
    }
    case Fault::ThousandsOfRows:
        // Inner lists grow first, so rows that hold a list of rows end up with 3000 entries inside
        // each of 3000 outer rows.
        out.insert(QStringLiteral("data"), mapArrays(data, manyRows));
        break;
    case Fault::BadTotal: {
        // If data is not an object, toObject() is empty and data becomes an object with just these
        // five members.
        QJsonObject o = data.toObject();
        for (const char *key : {"total", "totalCount", "pageCount", "pageNo", "pageSize"})
            o.insert(QLatin1String(key), badTotal(rng));
        out.insert(QStringLiteral("data"), o);
        break;
    }
    case Fault::LoginExpired:
        out = QJsonObject{{QStringLiteral("code"), 100000}, {QStringLiteral("desc"), QStringLiteral("登录已过期")}};
        break;
    default:
        break;
    }
    return out;
}

// An empty optional means the fault has no body text of its own, which differs from a body of zero
// bytes.
std::optional<QByteArray> BackendFaults::rawBody(Fault fault, const QByteArray &json, int index) const
{
    QRandomGenerator rng = generator(m_seed, QStringLiteral("raw"), index, quint64(fault));
    switch (fault) {
    case Fault::MalformedJson:
        // For 10 bytes of JSON the draw is 0 to 9, raised to at least 1, so 1 to 9 bytes remain.
        return json.left(qMax<qsizetype>(1, rng.bounded(qMax(1, int(json.size())))));
    case Fault::NotAnObject: {
        static const std::array<QByteArray, 4> bodies{QByteArray("[1,2,3]"), QByteArray("\"ok\""), QByteArray("42"),
                                                      QByteArray("null")};
        return bodies[rng.bounded(int(bodies.size()))];
    }
    case Fault::Http500:
        return QByteArray("<html><body>500 Internal Server Error</body></html>");
    default:
        return std::nullopt;
    }
}

QByteArray BackendFaults::picture(Fault fault, int index) const
{
    QRandomGenerator rng = generator(m_seed, QStringLiteral("picture"), index, quint64(fault));
    // JPEG stores each side in 16 bits, so 65000 fits there while 200000 needs PNG's 32-bit
    // fields.
    if (fault == Fault::EnormousPicture)
        return rng.bounded(2) ? pngClaiming(200000, 200000) : jpegClaiming(65000, 65000);
    // Any other fault gets noise of 1024 to 66559 bytes. The array may start uninitialised because
    // the loop writes every byte.
    QByteArray garbage(1024 + rng.bounded(64 * 1024), Qt::Uninitialized);
    for (char &c : garbage)
        c = char(rng.bounded(256));
    if (rng.bounded(2))
        garbage.replace(0, 8, QByteArray("\x89PNG\r\n\x1a\n", 8)); // a picture's start, then noise
    return garbage;
}
