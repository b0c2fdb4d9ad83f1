// The composer's movie picker: the file goes up unchanged as a video part and its tile shows
// the movie's first frame.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtEndian>

#include "forum/KIVCreateMyBBSViewController.h"
#include "forum/PostComposerForm.h"
#include "forum/VideoFirstFrame.h"
#include "forum/VideoPicker.h"
#include "tests/forum/ForumTestSupport.h"

namespace {
// RIFF files store their numbers with the lowest byte first, whatever the machine's own order is.
void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// Builds one RIFF chunk: a four-byte id, the body's size, then the body. An odd body gets a zero
// byte so that the next chunk starts at an even offset, but the size leaves that byte out: a
// 3-byte body has size 3 and takes 12 bytes in all. The id must have at least four characters.
QByteArray chunk(const char *id, const QByteArray &body)
{
    QByteArray out(id, 4);
    put32(out, quint32(body.size()));
    out += body;
    if (body.size() % 2)
        out += '\0';
    return out;
}

// A list is a chunk whose body begins with its own four-byte type, so its size is four more than
// that of its content.
QByteArray list(const char *type, const QByteArray &body)
{
    return chunk("LIST", QByteArray(type, 4) + body);
}

// An uncompressed AVI of `frames` frames of one colour each (24-bit, bottom-up rows).
QByteArray solidAvi(const QList<QColor> &frames, int w = 16, int h = 16)
{
    // Bitmap rows are padded to a multiple of four bytes. A width of 16 gives 48 bytes and needs
    // no padding; a width of 5 would give 15, rounded up to 16.
    const int stride = (w * 3 + 3) & ~3;
    const quint32 frameSize = quint32(stride * h);
    QByteArray avih;
    // 40000 microseconds per frame is 25 frames a second, which has to agree with the rate of 25
    // over a scale of 1 in the stream header below.
    for (quint32 v : {40000u, frameSize * 25, 0u, 0x10u, quint32(frames.size()), 0u, 1u, frameSize, quint32(w), quint32(h), 0u, 0u, 0u, 0u})
        put32(avih, v);
    QByteArray strh("vidsDIB ", 8);
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    for (quint32 v : {0u, 1u, 25u, 0u, quint32(frames.size()), frameSize, 0xFFFFFFFFu, 0u})
        put32(strh, v);
    for (int v : {0, 0, w, h})
        put16(strh, quint16(v));
    QByteArray strf;
    for (quint32 v : {40u, quint32(w), quint32(h)})
        put32(strf, v);
    put16(strf, 1);
    put16(strf, 24);
    for (quint32 v : {0u, frameSize, 0u, 0u, 0u, 0u})
        put32(strf, v);
    // Built from the inside out, because each size field needs its finished content.
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    QByteArray movi;
    QByteArray idx1;
    for (const QColor &colour : frames) {
        QByteArray pixels(int(frameSize), '\0');
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Pixels in a 24-bit bitmap are stored as blue, green, red.
                pixels[y * stride + x * 3] = char(colour.blue());
                pixels[y * stride + x * 3 + 1] = char(colour.green());
                pixels[y * stride + x * 3 + 2] = char(colour.red());
            }
        idx1 += QByteArray("00db", 4);
        put32(idx1, 0x10);
        // Index offsets count from the list's type word, hence the 4. The first frame is at 4 and,
        // with frames of 768 bytes plus an 8-byte header, the second at 780. The offset must be
        // taken before this frame is appended.
        put32(idx1, quint32(4 + movi.size()));
        put32(idx1, frameSize);
        movi += chunk("00db", pixels);
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", idx1);
    return chunk("RIFF", body);
}

// The file is closed when the function returns, so the bytes are written out before a caller opens
// the path. The open check is an EXPECT because gtest's ASSERT macros can't be used in a function
// that returns a value.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}
} // namespace

class ForumVideoTest : public ForumTest
{
protected:
    void TearDown() override
    {
        // The picker is shared by the whole process and a test may leave one that refers to its
        // own local variables, so it is replaced by one that does nothing.
        VideoPicker::picker() = [](ViewController *, VideoPicker::Picked) {};
        ForumTest::TearDown();
    }
};

// The first frame is red and the later ones are blue, so a red centre shows that no later frame
// was taken. Junk must still call back, with a null image, or the caller would wait for ever.
TEST_F(ForumVideoTest, FirstFrameIsTheMoviesFirstPictureAndJunkGivesNone)
{
    const QString movie = writeFile(dir, QStringLiteral("clip.avi"), solidAvi({Qt::red, Qt::blue, Qt::blue}));
    const QString junk = writeFile(dir, QStringLiteral("junk.mov"), QByteArray("not a movie at all"));
    for (const auto &[path, expectFrame] : {std::pair{movie, true}, std::pair{junk, false}}) {
        bool done = false;
        QImage frame;
        VideoFirstFrame::grab(path, [&](const QImage &image) {
            frame = image;
            done = true;
        }, 4000);
        // The wait is longer than the 4000 given to grab, so an answer that comes only at that
        // limit still finds the variables it writes to.
        ASSERT_TRUE(waitUntil([&] { return done; }, 6000)) << path.toStdString();
        EXPECT_EQ(!frame.isNull(), expectFrame) << path.toStdString();
        if (expectFrame) {
            const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
            // The limits leave room for small colour shifts in decoding.
            EXPECT_GT(centre.red(), 200);
            EXPECT_LT(centre.blue(), 60);
        }
    }
}

TEST_F(ForumVideoTest, PickedMovieIsSentUnchangedAsAVideoPart)
{
    logIn();
    const QByteArray bytes = solidAvi({Qt::red});
    const QString movie = writeFile(dir, QStringLiteral("clip.avi"), bytes);
    // This picker answers at once, so the tile and the media entry can be checked straight after
    // the call.
    VideoPicker::picker() = [movie](ViewController *, VideoPicker::Picked picked) { picked(movie); };
    auto *c = show<KIVCreateMyBBSViewController>(QStringLiteral("KIVCreateMyBBSViewController"),
                                                 {{QStringLiteral("operationFlag"), 0}});
    c->pickVideoFromAlbum();
    ASSERT_EQ(c->tiles().size(), 1);
    ASSERT_EQ(c->media().size(), 1);
    EXPECT_TRUE(c->media().first().video);
    EXPECT_EQ(c->media().first().data, bytes);
    QWidget *tile = c->tiles().first();
    EXPECT_NE(tile->findChild<QLabel *>(QStringLiteral("attachmentTypeImageView")), nullptr);
    EXPECT_EQ(tile->findChild<QLabel *>(QStringLiteral("attachmentSizeLabel"))->text(), PostComposerForm::sizeText(bytes.size()));
    auto *picture = tile->findChild<QPushButton *>(QStringLiteral("attachmentImageView"));
    ASSERT_NE(picture, nullptr);
    // The tile exists before its picture: the first frame is fetched in the background and set as
    // the icon later.
    EXPECT_TRUE(waitUntil([&] { return !picture->icon().isNull(); }, 6000));

    // A nearly full wall refuses the picker like the other buttons.
    bool offered = false;
    VideoPicker::picker() = [&](ViewController *, VideoPicker::Picked) { offered = true; };
    // One movie and eight pictures make 9, the number named in the alert, so the next call must
    // show that alert without opening the picker.
    c->addPictures(QList<QImage>(8, QImage(8, 8, QImage::Format_RGB32)), false);
    c->pickVideoFromAlbum();
    EXPECT_FALSE(offered);
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown().front().message, QStringLiteral("附件不能多于9张"));
}
