/*
 * Drives espeak-ng synchronously: SynthesizeRaw hands a Capture to the library, which calls
 * OnSynth with blocks of samples and events until the text is spoken. SynthesizeSpeech then
 * resamples the result to the show's rate; the phoneme marks are in milliseconds and need no
 * conversion. The library keeps its voice, speed and callback for the whole process, so calls must
 * not overlap.
 */
#include "SpeechSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <espeak-ng/speak_lib.h>

namespace {

struct Capture {
    std::vector<int16_t> samples;
    std::vector<PhonemeMark> phonemes;
};

// The Capture arrives through the first event's user data. Returning 0 tells the library to go on;
// 1 would stop the synthesis.
int OnSynth(short* wav, int count, espeak_EVENT* events) {
    if (events == nullptr) {
        return 0;
    }
    Capture* capture = static_cast<Capture*>(events->user_data);
    if (capture == nullptr) {
        return 0;
    }
    // A call may carry events without samples, so the events are read either way.
    if (wav != nullptr && count > 0) {
        capture->samples.insert(capture->samples.end(), wav, wav + count);
    }
    for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_PHONEME) {
            PhonemeMark mark;
            // A mnemonic that fills the whole field has no closing NUL, so the length is bounded
            // by the field.
            mark.name.assign(e->id.string, strnlen(e->id.string, sizeof e->id.string));
            mark.startMs = e->audio_position;
            capture->phonemes.push_back(mark);
        }
    }
    return 0;
}

}  // namespace

// Output sample n lies at input position n * ratio and is a weighted sum of the 48 input samples
// around it. From 22050 to 16000 the ratio is about 1.378, and 1000 samples become 725.
std::vector<int16_t> ResamplePcm16(const std::vector<int16_t>& in, int32_t fromRate,
                                   int32_t toRate) {
    const int taps = 24;  // each side
    const double pi = 3.14159265358979323846;
    double ratio = static_cast<double>(fromRate) / toRate;
    // When the rate drops, the cutoff falls with it (about 0.689 for 22050 to 16000), or
    // frequencies above the new Nyquist would alias. The 0.95 leaves room for the filter's slope.
    double cutoff = std::min(1.0, 1.0 / ratio) * 0.95;  // of the input's Nyquist
    size_t outCount = static_cast<size_t>(static_cast<double>(in.size()) / ratio);
    std::vector<int16_t> out(outCount);
    for (size_t n = 0; n < outCount; ++n) {
        double centre = static_cast<double>(n) * ratio;
        // For a centre of 100.4 this covers 77 to 124, so d stays within the 24 samples at which
        // the window reaches zero.
        long first = static_cast<long>(std::floor(centre)) - taps + 1;
        double sum = 0.0;
        for (long k = first; k < first + 2 * taps; ++k) {
            if (k < 0 || k >= static_cast<long>(in.size())) {
                // Positions outside the input count as silence.
                continue;
            }
            double d = centre - static_cast<double>(k);
            // At d = 0 the quotient would be 0/0; its limit is the cutoff.
            double sinc = d == 0.0 ? cutoff : std::sin(pi * cutoff * d) / (pi * d);
            double window = 0.5 + 0.5 * std::cos(pi * d / taps);
            sum += in[static_cast<size_t>(k)] * sinc * window;
        }
        // The filter can overshoot near full scale, and an unclamped value would wrap to the
        // opposite sign.
        out[n] = static_cast<int16_t>(std::clamp(std::lround(sum), -32768L, 32767L));
    }
    return out;
}

bool SynthesizeRaw(const std::string& text, const char* voice, int wordsPerMinute,
                   bool phonemeInput, RawSpeech& out) {
    // Started once per process: a second start after a stop hangs the
    // library in its synchronise call.
    static const int rate = espeak_Initialize(
        AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
        espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    // A failed start is remembered in the static, so later calls fail here too.
    if (rate <= 0) {
        return false;
    }
    Capture capture;
    espeak_SetSynthCallback(OnSynth);
    const unsigned flags = espeakCHARS_UTF8 | (phonemeInput ? espeakPHONEMES : 0);
    bool ok = espeak_SetVoiceByName(voice) == EE_OK &&
              espeak_SetParameter(espeakRATE, wordsPerMinute, 0) == EE_OK &&
              espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr,
                           &capture) == EE_OK &&
              espeak_Synchronize() == EE_OK;
    // Success without samples counts as failure, and `out` is left untouched.
    if (!ok || capture.samples.empty()) {
        return false;
    }
    out.sampleRate = rate;
    out.samples = std::move(capture.samples);
    out.phonemes = std::move(capture.phonemes);
    return true;
}

bool SynthesizeSpeech(const std::string& text, const char* voice, Speech& out) {
    RawSpeech raw;
    if (!SynthesizeRaw(text, voice, 150, false, raw)) {
        return false;
    }
    out.samples = ResamplePcm16(raw.samples, raw.sampleRate, kShowSampleRate);
    out.phonemes = std::move(raw.phonemes);
    return true;
}
