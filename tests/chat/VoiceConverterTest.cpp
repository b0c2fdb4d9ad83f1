// WAV to AMR and back on small hand-made files.
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

#include "chat/voice/VoiceConverter.h"

#include <gtest/gtest.h>

namespace {

// The buffer gets its full size before the call because qToLittleEndian writes raw bytes into it
// and cannot grow it. le32(16) gives 10 00 00 00, on a host of either byte order.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// One channel of 16-bit samples at 8000 Hz, a 440 Hz sine with a peak of 6000. An AMR frame covers
// 160 samples (20 ms), so tone(1600) is 3200 bytes and fills exactly 10 frames.
QByteArray tone(int samples)
{
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(6000 * std::sin(2 * M_PI * 440 * i / 8000.0)), pcm.data() + i * 2);
    return pcm;
}

// A RIFF file from chunks, each given as id and body (a pad byte follows odd bodies).
QByteArray riff(const QList<QPair<QByteArray, QByteArray>> &chunks)
{
    // The form type is part of the counted body: the RIFF size covers "WAVE" and the chunks, but
    // not the id and size in front of it.
    QByteArray body = "WAVE";
    for (const auto &chunk : chunks) {
        body += chunk.first + le32(quint32(chunk.second.size())) + chunk.second;
        // The pad byte is left out of the chunk's own size. "abc" declares 3 but takes up 4, so a
        // reader that steps by the bare size lands one byte before the next id.
        if (chunk.second.size() & 1)
            body += '\0';
    }
    return "RIFF" + le32(quint32(body.size())) + body;
}

QByteArray fmtBody(int size)
{
    // These six fields take 16 bytes: PCM, one channel, 8000 samples and 16000 bytes a second, 2
    // bytes a sample, 16 bits. The size must be at least 16; 18 and 40 add 2 and 24 filler bytes.
    QByteArray fmt = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
    fmt.append(QByteArray(size - 16, '\x7f')); // extension bytes that are not samples
    return fmt;
}

class VoiceConverterTest : public ::testing::Test
{
protected:
    // The file closes when it goes out of scope, so the bytes are on disk before a converter opens
    // the returned path. Writing to a used name replaces the old content, which the case loops
    // rely on.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A file that cannot be opened reads as empty, so the size checks of the callers fail before
    // they index into it.
    QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // gtest builds a new fixture for each test, so the file names used in one test cannot meet
    // those of another.
    QTemporaryDir dir;
};

} // namespace

TEST_F(VoiceConverterTest, WavChunksAreWalkedByTheirSizes)
{
    struct Case
    {
        const char *name;
        QByteArray wav;
        int frames;
    };
    // The expected frames are the data bytes / 320, rounded down: 170 samples are 340 bytes, one
    // frame with 20 bytes dropped. Taking the 640 LIST bytes for sound would give 4 frames instead
    // of 2.
    const Case cases[] = {
        {"fmt 16", riff({{"fmt ", fmtBody(16)}, {"data", tone(12000)}}), 75},
        {"fmt 18", riff({{"fmt ", fmtBody(18)}, {"data", tone(1600)}}), 10},
        {"fmt 40", riff({{"fmt ", fmtBody(40)}, {"data", tone(1600)}}), 10},
        {"odd chunk before data", riff({{"fmt ", fmtBody(16)}, {"junk", "abc"}, {"data", tone(1600)}}), 10},
        {"LIST after data is not sound", riff({{"fmt ", fmtBody(16)}, {"data", tone(320)}, {"LIST", QByteArray(640, 'x')}}), 2},
        {"partial last frame dropped", riff({{"fmt ", fmtBody(16)}, {"data", tone(170)}}), 1},
        {"no data chunk", riff({{"fmt ", fmtBody(16)}, {"LIST", QByteArray(640, 'x')}}), 0},
        {"not RIFF", QByteArray(400, 'z'), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString wav = write(QStringLiteral("in.wav"), c.wav);
        const QString amr = dir.filePath(QStringLiteral("out.amr"));
        // The cases share one output path. Without the removal, a case that expects no file would
        // find the output of the case before it.
        QFile::remove(amr);
        EXPECT_EQ(VoiceConverter::wavFileToAmrFile(wav, amr, 1, 16), c.frames);
        if (c.frames == 0) {
            EXPECT_FALSE(QFile::exists(amr)) << "a failed conversion leaves nothing";
            // The two entry points report differently: wavFileToAmrFile returns the frame count,
            // with 0 for failure, while wavToAmr returns 0 for success and 1 for failure.
            EXPECT_EQ(IMVoiceConverter::wavToAmr(wav, amr), 1);
            continue;
        }
        const QByteArray out = read(amr);
        // The 6 magic bytes are followed by 32 bytes a frame, one header and 31 of payload: 10
        // frames make 326. The assertion also keeps the indexing below within the data.
        ASSERT_EQ(out.size(), 6 + c.frames * 32);
        EXPECT_TRUE(out.startsWith("#!AMR\n"));
        // 0x3C is frame type 7 (12.2 kbit/s) shifted left by 3, plus the quality bit 0x04.
        for (int i = 0; i < c.frames; ++i)
            EXPECT_EQ(quint8(out.at(6 + i * 32)), 0x3C) << "frame " << i;
    }
}

TEST_F(VoiceConverterTest, RoundTripGivesTheWavTwinHeader)
{
    const QString wav = write(QStringLiteral("rec.wav"), riff({{"fmt ", fmtBody(16)}, {"data", tone(12000)}}));
    const QString amr = dir.filePath(QStringLiteral("rec.amr"));
    ASSERT_EQ(IMVoiceConverter::wavToAmr(wav, amr), 0);
    EXPECT_EQ(QFileInfo(amr).size(), 2406);

    const QString twin = dir.filePath(QStringLiteral("twin.wav"));
    ASSERT_EQ(VoiceConverter::amrFileToWavFile(amr, twin), 75);
    const QByteArray out = read(twin);
    // The header is 48 bytes, not the usual 44, because its fmt chunk is 20 long: 12 + (8 + 20) +
    // 8. The RIFF size is then 4 + 28 + 8 + 24000 = 24040.
    ASSERT_EQ(out.size(), 48 + 75 * 320);
    EXPECT_EQ(qFromLittleEndian<quint32>(out.constData() + 4), 24040u);
    EXPECT_EQ(qFromLittleEndian<quint32>(out.constData() + 16), 20u);
    EXPECT_EQ(out.mid(40, 4), QByteArray("data"));
    EXPECT_EQ(qFromLittleEndian<quint32>(out.constData() + 44), 24000u);
    // The decoded tone is sound, not silence.
    int peak = 0;
    // AMR is lossy, so the samples cannot be compared with the source. A peak above 1000, against
    // 6000 going in, is enough to tell sound from silence.
    for (int i = 48; i + 1 < out.size(); i += 2)
        peak = qMax(peak, std::abs(int(qFromLittleEndian<qint16>(out.constData() + i))));
    EXPECT_GT(peak, 1000);
}

TEST_F(VoiceConverterTest, AmrFramesAreWalkedEachByItsOwnHeader)
{
    // The type sits in bits 3 to 6 of the header byte and 0x04 marks a good frame. The payload
    // length comes from the converter's own table, so these cases test the walk and not the table.
    auto frame = [](int type, char fill) {
        const int size = VoiceConverter::amrPayloadSize(type);
        return QByteArray(1, char((type << 3) | 0x04)) + QByteArray(size, fill);
    };
    // A 12.2 frame whose payload holds the header byte 0x3C: still one frame.
    const QByteArray tricky = QByteArray(1, '\x3C') + QByteArray(31, '\x3C');
    struct Case
    {
        const char *name;
        QByteArray amr;
        int frames;
    };
    // A cut frame is not counted, and a reserved type stops the walk even though a whole frame
    // follows it. Types 8 and 15 count like speech frames.
    const Case cases[] = {
        {"mixed modes", "#!AMR\n" + frame(7, 1) + frame(0, 2) + frame(4, 3) + frame(7, 4), 4},
        {"comfort noise and no data", "#!AMR\n" + frame(7, 1) + frame(8, 0) + frame(15, 0) + frame(7, 1), 4},
        {"payload equal to the header", "#!AMR\n" + tricky + tricky, 2},
        {"truncated last frame", "#!AMR\n" + frame(7, 1) + frame(7, 1).left(10), 1},
        {"truncated first frame", "#!AMR\n" + frame(7, 1).left(20), 0},
        {"reserved type ends the walk", "#!AMR\n" + frame(7, 1) + QByteArray(1, char(13 << 3)) + frame(7, 1), 1},
        {"magic only", "#!AMR\n", 0},
        {"no magic", "#!AMX\n" + frame(7, 1), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString amr = write(QStringLiteral("in.amr"), c.amr);
        const QString wav = dir.filePath(QStringLiteral("out.wav"));
        QFile::remove(wav);
        EXPECT_EQ(VoiceConverter::amrFileToWavFile(amr, wav), c.frames);
        if (c.frames == 0) {
            EXPECT_FALSE(QFile::exists(wav));
            continue;
        }
        const QByteArray out = read(wav);
        // A frame decodes to 160 samples whatever its mode, so the four mixed frames give 48 +
        // 1280 bytes.
        EXPECT_EQ(out.size(), 48 + c.frames * 320);
        EXPECT_EQ(qFromLittleEndian<quint32>(out.constData() + 44), quint32(c.frames * 320));
    }
}

TEST_F(VoiceConverterTest, UnreadableInputLeavesAnEarlierDestinationAlone)
{
    // Not a voice file at all: the destination is never opened. A voice file whose
    // frames fail: what was begun is taken away again.
    const QString junk = write(QStringLiteral("junk"), QByteArray(400, 'z'));
    const QString magicOnly = write(QStringLiteral("magic.amr"), "#!AMR\n");
    const QString earlier = write(QStringLiteral("earlier"), "kept");
    EXPECT_EQ(VoiceConverter::wavFileToAmrFile(junk, earlier, 1, 16), 0);
    EXPECT_EQ(VoiceConverter::amrFileToWavFile(junk, earlier), 0);
    // This has to be read before the next call, which opens the same path and then removes it.
    EXPECT_EQ(read(earlier), QByteArray("kept"));
    EXPECT_EQ(VoiceConverter::amrFileToWavFile(magicOnly, earlier), 0);
    EXPECT_FALSE(QFile::exists(earlier));
}

TEST_F(VoiceConverterTest, MagicTests)
{
    EXPECT_TRUE(IMVoiceConverter::isAMRFile(write(QStringLiteral("a"), "#!AMR\nxx")));
    // Four bytes are a true start of the magic but shorter than its six, so a prefix match is not
    // enough.
    EXPECT_FALSE(IMVoiceConverter::isAMRFile(write(QStringLiteral("b"), "#!AM")));
    EXPECT_TRUE(IMVoiceConverter::isMP3File(write(QStringLiteral("c"), "ID3\x03")));
    EXPECT_FALSE(IMVoiceConverter::isMP3File(dir.filePath(QStringLiteral("missing"))));
}
