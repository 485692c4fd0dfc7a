// The per-frame pipeline and the delivery of vectors: waiting for speech,
// in speech, and the end of the data with its flush passes.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

#include "ErrorCodes.h"
#include "Feature.h"
#include "FeatureCalculator.h"
#include "Report.h"
#include "WaveAudio.h"

namespace {

constexpr const char* kFrameTag = "Feature::ProcessWaveFeature()";
constexpr float kSpeech = 0.0f;
constexpr float kNoSpeech = -1.0f;

// A floor of noise under every recording, added to each sample and keyed by
// its position in the recording, so that the same wave always gets the same
// floor: nearly Gaussian, deviation 8 in 16-bit steps (about -72 dBFS).
// Digital silence is then analysed as that floor instead of frames of log
// energy -300 that the compensation passes over by repeating the frame
// before, and a recording that starts in digital silence and goes on in a
// low noise floor steps up by 3 dB instead of 20 (a step the compensation's
// running mean turns into a sound). Measured on the held-out set: one step
// (the former triangular dither) or a deviation of 4 still hears the step as
// a syllable; 12 makes the recognizer hear syllables in quiet pauses.
// The deviation is in 16-bit steps and scales with the sample width: at 8
// bits it is a thirty-second of a step and rounds to nothing, where it would
// otherwise be noise at -24 dBFS.
constexpr float kDitherDeviation = 8.0f;

// In steps of the configured sample width.
float DitherDeviation(int bitsPerSample) { return std::ldexp(kDitherDeviation, bitsPerSample - 16); }

int Dither(uint32_t position, float deviation) {
    uint32_t x = position * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    x *= 3266489917u;
    x ^= x >> 16;
    // Four uniform bytes summed: nearly Gaussian, deviation 147.8.
    const int sum = int(x & 255u) + int((x >> 8) & 255u) + int((x >> 16) & 255u) + int(x >> 24) - 510;
    const float v = float(sum) * (deviation / 147.8f);
    return int(v < 0.0f ? v - 0.5f : v + 0.5f);
}

}  // namespace

int Feature::ProcessWaveFeature() {
    if (general_ == nullptr) {
        return ReportError(kFrameTag, -1, "General feature hasn't been initilized.\n");
    }
    int16_t* samples = buffers_.GetSamples(BUF_RAW_SAMPLES);
    float* prepared = buffers_.GetData(PREPROCESS_DATA);
    float* spectrum = buffers_.GetData(SPECTRUM_DATA);
    float* cepstrum = buffers_.GetData(IFFT_DATA);
    if (prepared == nullptr) {
        return ReportError(kFrameTag, -1, "Address of PREPROCESS_DATA buffer error.\n");
    }
    if (spectrum == nullptr) {
        return ReportError(kFrameTag, -1, "Address of SPECTRUM_DATA buffer error.\n");
    }
    if (cepstrum == nullptr) {
        return ReportError(kFrameTag, -1, "Address of IFFT_DATA buffer error.\n");
    }
    const float* rawC0 = buffers_.GetData(MFCC_CEPSTRUM_DATA);
    if (rawC0 == nullptr) {
        return ReportError("Feature::ProcessWaveFeature", -1,
                           "Address of MFCC_CEPSTRUM_DATA buffer error.\n");
    }
    if (samples == nullptr || source_ == nullptr ||
        source_->ReadSamples(readPosition_, largestWindow_, samples) < largestWindow_) {
        return -1;
    }
    const float deviation = DitherDeviation(bitsPerSample_);
    for (int i = 0; i < largestWindow_; ++i) {
        const int v = samples[i] + Dither(uint32_t(readPosition_ + i), deviation);
        samples[i] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
    buffers_.InvalidateAll();
    buffers_.SetValid(BUF_RAW_SAMPLES, true);
    general_->PrepareFrame(samples, largestWindow_, prepared);
    buffers_.SetValid(PREPROCESS_DATA, true);
    general_->PowerSpectrum(prepared, largestWindow_, spectrum);
    general_->RealCepstrum(cepstrum);
    buffers_.SetValid(SPECTRUM_DATA, true);
    buffers_.SetValid(IFFT_DATA, true);
    pack_.Process(buffers_);
    StoreDataIntoQueue();
    c0Queue_.InsertData(rawC0);
    readPosition_ += frameShift_;
    return 0;
}

void Feature::StoreDataIntoQueue() {
    for (int i = 0; i < queues_.Count(); ++i) {
        const int output = kFeatureTypes[queues_.Type(i)].output;
        if (!buffers_.IsValid(output)) {
            continue;
        }
        if (queues_.Queue(i)->InsertData(buffers_.GetData(output)) != 0) {
            ReportError("Feature::StoreDataIntoQueue()", -1,
                        "Error inserting data into queue [index=%d]\n", i);
        }
    }
}

void Feature::InsertFlag(float flag) {
    // Read at once: the flags are kept only for looking back.
    flagQueue_.InsertData(&flag);
    flagQueue_.GetData(nullptr);
}

bool Feature::FindSpeechStart() {
    const int limit = detector_.InitialFrames() + detector_.StartCount() + 10;
    float c0 = 0.0f;
    for (int k = 0; k < limit && c0Queue_.PeekData(k, &c0) == 0; ++k) {
        if (detector_.DetectStart(c0)) {
            return true;
        }
    }
    return false;
}

void Feature::RestartStreams() {
    prefill_ = true;
    state_ = kWaitingForSpeech;
    queues_.Clear();
    c0Queue_.Clear();
    flagQueue_.Clear();
    pack_.ResetAll();
    _Feature::ResetPreEmphasis();
}

int Feature::GetFeatureVector(int back, float* vector, int* position) {
    if (source_ == nullptr) {
        return ReportError("Feature::GetFeatureVector", FEATURE_ERR_NO_SOURCE,
                           "fWaudio is NULL and No feature file is specified.");
    }
    int ignored = 0;
    if (position == nullptr) {
        position = &ignored;
    }
    if (back > 0) {
        const int64_t at = int64_t{outputPosition_} - int64_t{back} * frameShift_;
        *position = at > 0 ? static_cast<int>(at) : 0;
        float flag = kNoSpeech;
        if (queues_.LookBack(back, vector) != 0 || flagQueue_.LookBack(back, &flag) != 0) {
            return -1;
        }
        return flag == kSpeech ? 0 : -1;
    }
    switch (state_) {
        case kInSpeech: return InSpeech(vector, position);
        case kEndOfData: return EndOfData(vector, position);
        default: return WaitingForSpeech(vector, position);
    }
}

int Feature::WaitingForSpeech(float* /*vector*/, int* position) {
    if (prefill_) {
        prefill_ = false;
        const int frames = detector_.InitialFrames() + detector_.StartCount() + 10;
        for (int i = 0; i < frames; ++i) {
            ProcessWaveFeature();
        }
    }
    bool ended = false;
    if (ProcessWaveFeature() != 0) {
        state_ = kEndOfData;
        flushPasses_ = kFlushPasses;
        readPosition_ += frameShift_;
        speechSeen_ = false;
        ended = true;
    }
    queues_.GetData(nullptr);
    c0Queue_.GetData(nullptr);
    const int64_t thirtySeconds = int64_t{30} * sampleRate_;
    if (readPosition_ > source_->GetCapacity() - thirtySeconds) {
        Reset(false);
    }
    detector_.Reset();
    const bool start = FindSpeechStart();
    if (start) {
        if (ended) {
            speechSeen_ = true;
        } else {
            state_ = kInSpeech;
        }
    }
    InsertFlag(start ? kSpeech : kNoSpeech);
    *position = outputPosition_;
    outputPosition_ += frameShift_;
    return -1;
}

int Feature::InSpeech(float* vector, int* position) {
    if (ProcessWaveFeature() != 0) {
        state_ = kEndOfData;
        flushPasses_ = kFlushPasses;
        readPosition_ += frameShift_;
        speechSeen_ = true;
    }
    float flag = kSpeech;
    float c0 = 0.0f;
    const bool delivered = queues_.GetData(vector) == 0;
    c0Queue_.GetData(&c0);
    if (!delivered) {
        flag = kNoSpeech;  // a queue refused this frame's vector
    } else if (detector_.DetectEnd(c0)) {
        state_ = kWaitingForSpeech;
        flag = kNoSpeech;
    }
    InsertFlag(flag);
    *position = outputPosition_;
    outputPosition_ += frameShift_;
    return delivered ? 0 : -1;
}

int Feature::EndOfData(float* vector, int* position) {
    if (source_->IsRecording()) {
        readPosition_ = outputPosition_ = 0;
        while (ProcessWaveFeature() != 0 && source_->IsRecording()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        RestartStreams();
        return WaitingForSpeech(vector, position);
    }
    if (flushPasses_ > 0) {
        pack_.Flush(buffers_, queues_);
        --flushPasses_;
    }
    if (queues_.GetData(vector) != 0) {
        *position = lastOutputPosition_;
        readPosition_ = outputPosition_ = 0;
        return -1;
    }
    *position = outputPosition_;
    lastOutputPosition_ = outputPosition_;
    outputPosition_ += frameShift_;
    c0Queue_.GetData(nullptr);
    InsertFlag(speechSeen_ ? kSpeech : kNoSpeech);
    return speechSeen_ ? 0 : -1;
}

int Feature::ComputeCepMean(const char* path) {
    if (general_ == nullptr) {
        return ReportError("Feature::ComputeCepMean", -1, "General Feature not available.\n");
    }
    if (!general_->IsNoiseCompOn()) {
        return 0;
    }
    if (source_ == nullptr || source_->LoadWaveFile(path) != 0) {
        return -1;
    }
    return general_->ComputeCompensationVector(source_) == 0 ? 0 : -1;
}

int Feature::LoadWaveFile(const char* path) {
    if (source_ == nullptr || source_->LoadWaveFile(path) != 0) {
        return -1;
    }
    pack_.SetDcOffset(source_->GetDcOffset());
    readPosition_ = outputPosition_ = 0;
    RestartStreams();
    return 0;
}

void Feature::DeleteTempWave() {
    if (source_ != nullptr) {
        source_->DeleteTemp();
    }
}

int Feature::Reset(bool force) {
    if (!force && state_ == kInSpeech) {
        return -1;
    }
    if (source_ != nullptr) {
        source_->ResetTemp();
    }
    state_ = kWaitingForSpeech;
    prefill_ = false;
    readPosition_ = outputPosition_ = 0;
    return 0;
}
