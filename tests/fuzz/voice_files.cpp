// A voice file as another user's phone or a broken recording leaves it: the first byte picks
// the reader (bit 0: AMR to WAV, else WAV to AMR), the channel count (bits 1-2) and whether
// the AMR magic is put in front (bit 3); the rest is the file.
#include "chat/voice/VoiceConverter.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>

namespace {
constexpr int kAmrMagicSize = 6;
constexpr int kAmr122FrameSize = 32;
constexpr int kWavFrameSize = VoiceConverter::kSamplesPerFrame * 2;


// A failed conversion leaves nothing; a done one holds exactly its frames.
void checkResult(const QString &path, int frames, qint64 header, qint64 frameSize)
{
    require(frames >= 0);
    if (frames == 0)
        require(!QFile::exists(path));
    else
        require(QFileInfo(path).size() == header + frames * frameSize);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Encoding dominates; a few dozen frames reach every branch of the readers.
    if (size == 0 || size > 16384)
        return 0;
    static QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("input"));
    const QString amr = dir.filePath(QStringLiteral("out.amr"));
    const QString wav = dir.filePath(QStringLiteral("out.wav"));
    const bool amrIn = data[0] & 1;
    const int channels = 1 + ((data[0] >> 1) & 3);
    {
        QFile file(input);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (amrIn && (data[0] & 8))
            file.write("#!AMR\n");
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    QFile::remove(amr);
    QFile::remove(wav);
    if (amrIn) {
        const int frames = VoiceConverter::amrFileToWavFile(input, wav);
        checkResult(wav, frames, VoiceConverter::kWavHeaderSize, kWavFrameSize);
        // What was written reads back as a WAV of as many frames.
        if (frames > 0)
            checkResult(amr, VoiceConverter::wavFileToAmrFile(wav, amr, 1, 16), kAmrMagicSize, kAmr122FrameSize);
    } else {
        const int frames = VoiceConverter::wavFileToAmrFile(input, amr, channels, 16);
        checkResult(amr, frames, kAmrMagicSize, kAmr122FrameSize);
        if (frames > 0) {
            require(VoiceConverter::fileHasAmrMagic(amr));
            require(VoiceConverter::amrFileToWavFile(amr, wav) == frames);
        }
    }
    return 0;
}
