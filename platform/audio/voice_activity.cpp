#include "platform/audio/voice_activity.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <algorithm>

namespace platform {

void VoiceActivity::Deleter::operator()(webrtc::AudioProcessing* processing) const {
    delete processing;
}

VoiceActivity::VoiceActivity() {
    _processing.reset(webrtc::AudioProcessing::Create());
    if (!_processing) return;
    webrtc::VoiceDetection* detection = _processing->voice_detection();
    // The least likely setting: the fewest frames of music taken for speech.
    if (detection->Enable(true) != webrtc::AudioProcessing::kNoError ||
        detection->set_likelihood(webrtc::VoiceDetection::kVeryLowLikelihood) !=
            webrtc::AudioProcessing::kNoError ||
        detection->set_frame_size_ms(10) != webrtc::AudioProcessing::kNoError) {
        _processing.reset();
    }
}

VoiceActivity::~VoiceActivity() = default;

bool VoiceActivity::isSpeech(std::span<const int16_t> frame) {
    if (!_processing || frame.size() != static_cast<size_t>(kFrameSamples)) return false;
    webrtc::AudioFrame audio;
    audio.sample_rate_hz_ = kSampleRate;
    audio.num_channels_ = 1;
    audio.samples_per_channel_ = kFrameSamples;
    std::copy(frame.begin(), frame.end(), audio.data_);
    if (_processing->ProcessStream(&audio) != webrtc::AudioProcessing::kNoError) return false;
    return _processing->voice_detection()->stream_has_voice();
}

}  // namespace platform
