#pragma once
// VoiceActivity: tells speech from the rest in 10 ms frames of 16 kHz mono sound, with the
// voice-activity detector of the WebRTC audio processing library (a model of the spectrum of
// voices, tuned here to take as little music and noise for speech as it can). It keeps the
// detector's state from frame to frame, so one object follows one stretch of sound. One
// thread at a time.

#include <cstdint>
#include <memory>
#include <span>

namespace webrtc {
class AudioProcessing;
}

namespace platform {

class VoiceActivity {
  public:
    static constexpr int kSampleRate = 16000;
    static constexpr int kFrameSamples = kSampleRate / 100;

    VoiceActivity();
    ~VoiceActivity();
    VoiceActivity(const VoiceActivity&) = delete;
    VoiceActivity& operator=(const VoiceActivity&) = delete;

    // False when the library could not be set up (every frame then reads as silence).
    bool isValid() const { return _processing != nullptr; }
    // Whether the frame (kFrameSamples samples) holds speech.
    bool isSpeech(std::span<const int16_t> frame);

  private:
    struct Deleter {
        void operator()(webrtc::AudioProcessing* processing) const;
    };
    std::unique_ptr<webrtc::AudioProcessing, Deleter> _processing;
};

}  // namespace platform
