#pragma once

#include <QString>

class QIODevice;

// WAV (8000 Hz, 16-bit linear PCM) to AMR narrow-band storage files and back, a 20 ms frame
// of 160 samples at a time. Failure is a frame count of 0, and then no destination file
// is left behind.
namespace VoiceConverter {
constexpr int kSamplesPerFrame = 160;
constexpr int kWavHeaderSize = 48;

// Frames written. The WAV's chunks are walked by their sizes; only the "data" chunk's
// samples are read. Channels beyond the first are dropped; only 16-bit samples are read.
int wavFileToAmrFile(const QString &wavPath, const QString &amrPath, int channels, int bitsPerSample);
// Frames written. Frames are walked one after another, each by its own header byte.
int amrFileToWavFile(const QString &amrPath, const QString &wavPath);
// The same between devices. `out` is opened for writing (truncated) only once the input
// proved readable, unless it is open already; after a failure it may hold a part.
int wavToAmr(QIODevice &in, QIODevice &out, int channels, int bitsPerSample);
int amrToWav(QIODevice &in, QIODevice &out);
// The 48-byte header of a WAV holding `frames` frames, at the device's position.
bool writeWavFileHeader(QIODevice &file, int frames);
bool fileHasId3Tag(const QString &path);
bool fileHasAmrMagic(const QString &path);
// Payload bytes behind an AMR header byte of this frame type; -1 for the reserved types.
int amrPayloadSize(int frameType);
} // namespace VoiceConverter

// The device manager's side: 0 on success, 1 on failure.
class IMVoiceConverter
{
public:
    static int wavToAmr(const QString &wavPath, const QString &amrSavePath);
    static int amrToWav(const QString &amrPath, const QString &wavSavePath);
    static bool isMP3File(const QString &path) { return VoiceConverter::fileHasId3Tag(path); }
    static bool isAMRFile(const QString &path) { return VoiceConverter::fileHasAmrMagic(path); }
};
