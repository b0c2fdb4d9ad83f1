// The fault mode answers each request in the way its seed picks, on the wire.
#include "samplebackend/BackendFaults.h"
#include "samplebackend/SampleBackend.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The parts of a raw answer that the faults change. The stated length is kept apart from the body
// so that a cut body can be recognised; -1 means that no length was stated.
struct RawReply
{
    int status = 0;
    QByteArray contentType;
    qsizetype contentLength = -1;
    QByteArray body;
};

// Splits an answer at its first blank line. Without one the body stays empty.
RawReply parse(const QByteArray &raw)
{
    RawReply r;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = raw.left(end).split('\n');
    // "HTTP/1.1 " takes nine characters, so "HTTP/1.1 500 ..." gives 500. A missing or odd status
    // line gives 0.
    r.status = lines.value(0).mid(9, 3).toInt();
    for (const QByteArray &line : lines) {
        // Splitting at the line feed leaves a carriage return on the line, which trimming removes.
        const QByteArray l = line.trimmed();
        // Header names may come in any case, so the name is compared in lower case while the value
        // is cut from the line as it came. The name with its colon takes 13 characters here and 15
        // for the length.
        if (l.toLower().startsWith("content-type:"))
            r.contentType = l.mid(13).trimmed();
        if (l.toLower().startsWith("content-length:"))
            r.contentLength = l.mid(15).trimmed().toLongLong();
    }
    r.body = end < 0 ? QByteArray() : raw.mid(end + 4);
    return r;
}

QByteArray post(const QByteArray &path, const QByteArray &form)
{
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
           + QByteArray::number(form.size()) + "\r\n\r\n" + form;
}

} // namespace

TEST(SampleBackendFaults, PicksAreReproducibleAndCoverEveryKind)
{
    // Two with the same seed have to agree on each pick; the third shows that the seed matters.
    const BackendFaults a(7), same(7), other(8);
    QSet<BackendFaults::Fault> seen;
    int differ = 0;
    for (int i = 0; i < 400; ++i) {
        const QString path = i % 2 ? QStringLiteral("/app/searchExhibition") : QStringLiteral("/app/getMyInfo");
        EXPECT_EQ(a.pick(path, i, false), same.pick(path, i, false));
        // Adds 1 for each request on which the seeds 7 and 8 pick differently.
        differ += a.pick(path, i, false) != other.pick(path, i, false);
        seen.insert(a.pick(path, i, false));
        // The last argument marks a picture request, which brings in the two picture faults that
        // an action never gets.
        seen.insert(a.pick(QStringLiteral("/pic/exh/1.png"), i, true));
    }
    EXPECT_GT(differ, 100);
    // Thirteen outcomes for an action, the usual answer among them, and two for pictures.
    EXPECT_EQ(seen.size(), 15); // every kind, and answering as usual
}

// Each request of a run in fault mode, checked against the fault its seed picked for it.
TEST(SampleBackendFaults, EachFaultReachesTheWire)
{
    using Fault = BackendFaults::Fault;
    const QString path = QStringLiteral("/app/searchExhibition");
    // A seed whose first few requests meet every kind of an action's faults.
    const auto requestsToMeetAll = [&](quint64 seed) {
        // Counts how many requests a seed needs until all 13 outcomes have come up: if the last
        // new one is picked at index 24, the result is 25. A seed that does not get there in 40
        // returns 1000, which the search below rejects.
        const BackendFaults f(seed);
        QSet<Fault> met;
        for (int i = 0; i < 40; ++i)
            if (met.size() < 13 && (met.insert(f.pick(path, i, false)), met.size() == 13))
                return i + 1;
        return 1000;
    };
    quint64 seed = 1;
    // Takes the first seed that needs at most 30 requests, which keeps the run short.
    while (requestsToMeetAll(seed) > 30)
        ++seed;
    SampleBackend backend;
    backend.setFaults(seed, 0);
    // Has the same seed as the back end and so foretells its picks. A pick depends on the
    // request's number, so the loop must send exactly one request per turn and nothing may be sent
    // before it.
    const BackendFaults faults(seed);
    QSet<Fault> checked;
    for (int i = 0; i < requestsToMeetAll(seed); ++i) {
        const Fault fault = faults.pick(path, i, false);
        SCOPED_TRACE(qPrintable(BackendFaults::name(fault)));
        const RawReply r = parse(backend.serveRaw(post(path.toLatin1(), "p.pageNo=1&p.pageSize=10")));
        QJsonParseError error{};
        // A body that does not parse gives an empty document, and the values read from it below
        // are then empty too, not errors.
        const QJsonDocument doc = QJsonDocument::fromJson(r.body, &error);
        const QJsonObject object = doc.object();
        const QJsonValue data = object.value(QStringLiteral("data"));
        checked.insert(fault);
        switch (fault) {
        case Fault::None:
        case Fault::NeverReplies: // held for no time here
            EXPECT_EQ(data.toObject().value(QStringLiteral("list")).toArray().size(), 10);
            break;
        case Fault::MalformedJson:
            EXPECT_NE(error.error, QJsonParseError::NoError);
            break;
        case Fault::NotAnObject:
            // An empty body would also fail to be an object, so this tells the two apart.
            EXPECT_FALSE(r.body.isEmpty());
            EXPECT_FALSE(doc.isObject());
            break;
        case Fault::DataWrongType:
            EXPECT_FALSE(data.isObject());
            break;
        case Fault::WrongTypedMembers: {
            const QJsonArray rows = data.toObject().value(QStringLiteral("list")).toArray();
            ASSERT_EQ(rows.size(), 12); // ten rows, a null and a text
            int complete = 0;
            // The null and the text turn into empty objects and add nothing. A count below ten
            // means that at least one real row has lost its name or has it in another type.
            for (const QJsonValue &row : rows)
                complete += row.toObject().value(QStringLiteral("name")).isString();
            EXPECT_LT(complete, 10);
            break;
        }
        case Fault::HugeTexts:
            EXPECT_GE(object.value(QStringLiteral("desc")).toString().size(), 256 * 1024);
            break;
        case Fault::ThousandsOfRows: {
            const QJsonArray rows = data.toObject().value(QStringLiteral("list")).toArray();
            EXPECT_EQ(rows.size(), 3000);
            // Collected in a set so that repeated ids would show: 3000 rows must give 3000
            // different ids.
            QSet<qint64> ids;
            for (const QJsonValue &row : rows)
                ids.insert(row.toObject().value(QStringLiteral("id")).toInteger());
            EXPECT_EQ(ids.size(), 3000);
            break;
        }
        case Fault::BadTotal: {
            const QJsonValue total = data.toObject().value(QStringLiteral("total"));
            // Three kinds of bad total pass: a text, a negative number, or one above the largest
            // 32-bit integer. A missing total reads as 0 and fails.
            EXPECT_TRUE(total.isString() || total.toDouble() < 0 || total.toDouble() > 2147483647.0);
            break;
        }
        case Fault::LoginExpired:
            EXPECT_EQ(object.value(QStringLiteral("code")).toInt(), 100000);
            break;
        case Fault::Http500:
            EXPECT_EQ(r.status, 500);
            break;
        case Fault::WrongContentType:
            EXPECT_TRUE(r.contentType.startsWith("text/html"));
            // Only the header is wrong; the body is still the JSON object.
            EXPECT_TRUE(doc.isObject());
            break;
        case Fault::TruncatedBody:
            // The header promises more bytes than follow it.
            EXPECT_GT(r.contentLength, r.body.size());
            break;
        case Fault::GarbagePicture:
        case Fault::EnormousPicture:
            ADD_FAILURE() << "a picture fault for an action";
        }
    }
    // Guards the loop itself: an outcome that never came up would otherwise go unchecked without a
    // failure.
    EXPECT_EQ(checked.size(), 13);
}

TEST(SampleBackendFaults, PicturesAreGarbageOrClaimVastSizes)
{
    const BackendFaults faults(3);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(QImage::fromData(faults.picture(BackendFaults::Fault::GarbagePicture, i)).isNull());
        // The size written in the header: PNG's IHDR, or JPEG's frame header.
        const QByteArray claim = faults.picture(BackendFaults::Fault::EnormousPicture, i);
        // The claim costs few bytes to send; only a reader that believes the header would set
        // aside memory for the full size.
        EXPECT_LT(claim.size(), 4096);
        const uchar *bytes = reinterpret_cast<const uchar *>(claim.constData());
        quint32 width = 0;
        if (claim.startsWith("\x89PNG")) {
            // The PNG signature takes 8 bytes, the chunk length 4 and the name IHDR 4, so the
            // width starts at byte 16.
            width = qFromBigEndian<quint32>(bytes + 16);
            // QBuffer wants an array it could write to, and claim is const.
            QByteArray copy = claim;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            EXPECT_EQ(QImageReader(&buffer).size().width(), int(width)) << "a header that reads";
        } else if (const qsizetype sof = claim.indexOf(QByteArray("\xFF\xC0", 2)); sof > 0) {
            // After the two marker bytes come the length (2), the precision (1) and the height
            // (2), which puts the width at offset 7.
            width = qFromBigEndian<quint16>(bytes + sof + 7);
        }
        // A JPEG width has 16 bits and ends at 65535, so this bound is within reach of both
        // formats. An unknown format leaves the width at 0 and fails.
        EXPECT_GE(width, 65000u);
    }
}
