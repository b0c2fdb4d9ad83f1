#pragma once

#include <memory>

class AudioPlayer;
class AudioRecorder;

// The recorder and player on the media backend (Qt Multimedia, loaded on first use). With
// EXH_VOICE_STANDIN set, the recorder writes a steady tone instead of the microphone (walks on
// machines without one).
namespace QtAudioDevices {
std::unique_ptr<AudioRecorder> makeRecorder();
std::unique_ptr<AudioPlayer> makePlayer();
bool hasMicrophone();
} // namespace QtAudioDevices
