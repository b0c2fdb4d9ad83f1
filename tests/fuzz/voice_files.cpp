// A voice file as another user's phone or a broken recording leaves it: the first byte picks
// the reader (bit 0: AMR to WAV, else WAV to AMR), the channel count (bits 1-2) and whether
// the AMR magic is put in front (bit 3); the rest is the file.
//
// The files stay in memory, and the AMR encoder is a stand-in (below): encoding took most of
// every run, yet it parses nothing (any 160 samples are sound) and the library is not built
// with the sanitizers. The real decoder stays, since hostile frames reach it. The file
// wrappers (no file left behind a failure) have their own tests.
#include "chat/voice/VoiceConverter.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QBuffer>

#include <algorithm>
#include <cstdint>

#include <opencore-amrnb/interf_enc.h>

namespace {
constexpr int kAmrMagicSize = 6;
constexpr int kAmr122FrameSize = 32;
constexpr int kWavFrameSize = VoiceConverter::kSamplesPerFrame * 2;

struct StandInEncoder
{
    int frames = 0;
};

// A done conversion holds exactly its frames behind its header.
void checkSize(const QBuffer &out, int frames, qint64 header, qint64 frameSize)
{
    require(frames >= 0);
    if (frames > 0)
        require(out.size() == header + frames * frameSize);
}
} // namespace

// A 12.2 kbit/s frame (header 0x3C and 31 bytes) folded from the samples, so that the
// sanitizers see every sample read and every byte written, and the decoder later gets bytes
// that follow the input.
void *Encoder_Interface_init(int dtx)
{
    require(dtx == 0);
    return new StandInEncoder;
}

void Encoder_Interface_exit(void *state)
{
    delete static_cast<StandInEncoder *>(state);
}

int Encoder_Interface_Encode(void *state, enum Mode mode, const short *speech, unsigned char *out, int forceSpeech)
{
    require(mode == MR122 && forceSpeech == 0);
    ++static_cast<StandInEncoder *>(state)->frames;
    out[0] = 0x3C;
    std::fill(out + 1, out + kAmr122FrameSize, 0);
    for (int i = 0; i < VoiceConverter::kSamplesPerFrame; ++i)
        out[1 + i % (kAmr122FrameSize - 1)] ^= uint8_t(speech[i] ^ (speech[i] >> 8));
    return kAmr122FrameSize;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A few dozen frames reach every branch of the readers, which treat each frame alike.
    if (size == 0 || size > 16384)
        return 0;
    const bool amrIn = data[0] & 1;
    const int channels = 1 + ((data[0] >> 1) & 3);
    QByteArray bytes;
    if (amrIn && (data[0] & 8))
        bytes = "#!AMR\n";
    bytes.append(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    QBuffer amr;
    QBuffer wav;
    if (amrIn) {
        const int frames = VoiceConverter::amrToWav(input, wav);
        checkSize(wav, frames, VoiceConverter::kWavHeaderSize, kWavFrameSize);
        // What was written reads back as a WAV of as many frames.
        if (frames > 0) {
            wav.close();
            wav.open(QIODevice::ReadOnly);
            require(VoiceConverter::wavToAmr(wav, amr, 1, 16) == frames);
            checkSize(amr, frames, kAmrMagicSize, kAmr122FrameSize);
        }
    } else {
        const int frames = VoiceConverter::wavToAmr(input, amr, channels, 16);
        checkSize(amr, frames, kAmrMagicSize, kAmr122FrameSize);
        if (frames > 0) {
            require(amr.data().startsWith("#!AMR\n"));
            amr.close();
            amr.open(QIODevice::ReadOnly);
            require(VoiceConverter::amrToWav(amr, wav) == frames);
            checkSize(wav, frames, VoiceConverter::kWavHeaderSize, kWavFrameSize);
        }
    }
    return 0;
}
