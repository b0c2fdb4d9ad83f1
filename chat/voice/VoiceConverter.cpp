/*
 * Converts between WAV and AMR narrowband, one frame at a time, with the opencore codec. The file
 * functions open the input, pass both devices to the stream functions and let finish() remove an
 * output without frames. The stream functions check the input's header before they open the
 * output, so unsuitable input does not truncate an existing file. They return the number of frames
 * converted, which the IMVoiceConverter wrappers turn into 0 for success and 1 for failure.
 */
#include "chat/voice/VoiceConverter.h"

#include <QFile>
#include <QtEndian>

#include <array>

extern "C" {
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
}

namespace {
const QByteArray kAmrMagic("#!AMR\n");
// Two bytes for each sample of one channel: 320 for a frame of 160 samples.
constexpr int kFrameBytes = VoiceConverter::kSamplesPerFrame * 2;
// Room for the header byte and the largest payload in the table below, 31 bytes.
constexpr int kMaxAmrFrame = 32;
// Modes 0-7 speech, 8-11 comfort noise, 12-14 reserved, 15 no data.
constexpr std::array<int, 16> kPayloadSizes{12, 13, 15, 17, 19, 20, 26, 31, 5, 6, 5, 5, -1, -1, -1, 0};
// Index 7 of the payload table, so a speech frame takes 1 + 31 = 32 bytes.
constexpr int kMode122 = 7;

bool readChunkHeader(QIODevice &in, QByteArray &id, quint32 &size)
{
    const QByteArray header = in.read(8);
    if (header.size() < 8)
        return false;
    id = header.left(4);
    size = qFromLittleEndian<quint32>(header.constData() + 4);
    return true;
}

// Skips a chunk's body and its pad byte; false when the file ends first.
bool skipChunk(QIODevice &in, quint32 size)
{
    // Chunks start at even offsets: a body of 5 bytes moves the position by 6. The sum is made in
    // 64 bits, so a huge declared size cannot wrap around.
    const qint64 target = in.pos() + qint64(size) + (size & 1);
    if (target > in.size())
        return false;
    return in.seek(target);
}

bool openForWriting(QIODevice &out)
{
    // A device the caller has already opened is used as it stands, without truncation.
    return out.isOpen() || out.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

// Leaves no file behind a failed conversion; one never opened was never touched.
int finish(QFile &out, int frames)
{
    // Asked before close(), after which it would be false for every file.
    const bool written = out.isOpen();
    out.close();
    if (frames == 0 && written)
        out.remove();
    return frames;
}
} // namespace

int VoiceConverter::amrPayloadSize(int frameType)
{
    return frameType >= 0 && frameType < 16 ? kPayloadSizes[size_t(frameType)] : -1;
}

bool VoiceConverter::writeWavFileHeader(QIODevice &file, int frames)
{
    // The format chunk is 20 bytes long, so "data" sits at offset 40 and the samples begin at 48.
    // For 50 frames of 160 samples the data size is 16000 and the RIFF size 16040, the whole file
    // less its first 8 bytes.
    const quint32 dataSize = quint32(frames) * kFrameBytes;
    QByteArray header(kWavHeaderSize, '\0');
    char *h = header.data();
    memcpy(h, "RIFF", 4);
    qToLittleEndian<quint32>(40 + dataSize, h + 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(20, h + 16);
    qToLittleEndian<quint16>(1, h + 20);
    qToLittleEndian<quint16>(1, h + 22);
    qToLittleEndian<quint32>(8000, h + 24);
    qToLittleEndian<quint32>(16000, h + 28);
    qToLittleEndian<quint16>(2, h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    memcpy(h + 40, "data", 4);
    qToLittleEndian<quint32>(dataSize, h + 44);
    return file.write(header) == kWavHeaderSize;
}

int VoiceConverter::wavFileToAmrFile(const QString &wavPath, const QString &amrPath, int channels, int bitsPerSample)
{
    QFile in(wavPath);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    QFile out(amrPath);
    return finish(out, wavToAmr(in, out, channels, bitsPerSample));
}

int VoiceConverter::wavToAmr(QIODevice &in, QIODevice &out, int channels, int bitsPerSample)
{
    if (channels < 1 || bitsPerSample != 16)
        return 0;
    const QByteArray riff = in.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return 0;
    QByteArray id;
    quint32 dataSize = 0;
    bool found = false;
    // Chunks before "data" are skipped unread, the format chunk included, so the caller must pass
    // the right channel count and sample width.
    while (readChunkHeader(in, id, dataSize)) {
        if (id == "data") {
            found = true;
            break;
        }
        if (!skipChunk(in, dataSize))
            break;
    }
    if (!found)
        return 0;

    if (!openForWriting(out))
        return 0;
    out.write(kAmrMagic);
    // Has to be released by Encoder_Interface_exit, which is why the loop below leaves with break
    // and not return.
    void *encoder = Encoder_Interface_init(0);
    const int frameStride = kFrameBytes * channels;
    // The declared size may exceed what the file holds, so the smaller of the two counts.
    qint64 remaining = qMin<qint64>(dataSize, in.size() - in.pos());
    int frames = 0;
    std::array<short, kSamplesPerFrame> pcm{};
    std::array<unsigned char, kMaxAmrFrame> encoded{};
    // Only whole frames are encoded: 1000 mono bytes give 3 frames of 320, and the last 40 are
    // dropped.
    while (remaining >= frameStride) {
        const QByteArray block = in.read(frameStride);
        if (block.size() < frameStride)
            break;
        remaining -= frameStride;
        // Takes the first channel only: in stereo, sample 1 is read from byte 4, past the second
        // channel's sample 0.
        for (int i = 0; i < kSamplesPerFrame; ++i)
            pcm[size_t(i)] = qFromLittleEndian<qint16>(block.constData() + i * 2 * channels);
        const int bytes = Encoder_Interface_Encode(encoder, Mode(kMode122), pcm.data(), encoded.data(), 0);
        if (bytes <= 0 || out.write(reinterpret_cast<const char *>(encoded.data()), bytes) != bytes)
            break;
        ++frames;
    }
    Encoder_Interface_exit(encoder);
    return frames;
}

int VoiceConverter::amrFileToWavFile(const QString &amrPath, const QString &wavPath)
{
    QFile in(amrPath);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    QFile out(wavPath);
    return finish(out, amrToWav(in, out));
}

int VoiceConverter::amrToWav(QIODevice &in, QIODevice &out)
{
    if (in.read(kAmrMagic.size()) != kAmrMagic || !openForWriting(out))
        return 0;
    // Holds the place with a frame count of 0; the true count is known only after decoding, so the
    // output must be able to seek.
    writeWavFileHeader(out, 0);
    void *decoder = Decoder_Interface_init();
    int frames = 0;
    std::array<unsigned char, kMaxAmrFrame> frame{};
    std::array<short, kSamplesPerFrame> pcm{};
    char header = 0;
    while (in.getChar(&header)) {
        // The frame type is in bits 3 to 6: a header of 0x3C gives 7, and so 31 payload bytes.
        const int payload = amrPayloadSize((quint8(header) >> 3) & 0x0F);
        if (payload < 0)
            break; // a reserved type: what follows cannot be framed
        // Keeps bytes of a longer earlier frame from trailing a shorter one.
        frame.fill(0);
        frame[0] = quint8(header);
        if (payload > 0 && in.read(reinterpret_cast<char *>(frame.data() + 1), payload) != payload)
            break; // cut short: not decoded
        pcm.fill(0);
        // A frame of type 15 has no payload but still produces a full frame of samples, so the
        // timing is kept.
        Decoder_Interface_Decode(decoder, frame.data(), pcm.data(), 0);
        QByteArray samples(kFrameBytes, '\0');
        for (int i = 0; i < kSamplesPerFrame; ++i)
            qToLittleEndian<qint16>(pcm[size_t(i)], samples.data() + i * 2);
        if (out.write(samples) != kFrameBytes)
            break;
        ++frames;
    }
    Decoder_Interface_exit(decoder);
    // Frames decoded before a break still count, so input that is cut short gives a WAV of its
    // intact beginning.
    if (frames > 0) {
        out.seek(0);
        writeWavFileHeader(out, frames);
    }
    return frames;
}

bool VoiceConverter::fileHasId3Tag(const QString &path)
{
    QFile file(path);
    // A file shorter than three bytes reads as less and so does not match.
    return file.open(QIODevice::ReadOnly) && file.read(3) == "ID3";
}

bool VoiceConverter::fileHasAmrMagic(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(kAmrMagic.size()) == kAmrMagic;
}

int IMVoiceConverter::wavToAmr(const QString &wavPath, const QString &amrSavePath)
{
    return VoiceConverter::wavFileToAmrFile(wavPath, amrSavePath, 1, 16) > 0 ? 0 : 1;
}

int IMVoiceConverter::amrToWav(const QString &amrPath, const QString &wavSavePath)
{
    return VoiceConverter::amrFileToWavFile(amrPath, wavSavePath) > 0 ? 0 : 1;
}
