/*
 * Changes a sample buffer in place through optional stages: a sox process for room and band, added
 * noise, and a closing gain. Samples reach sox and return as float wave files, written and parsed
 * here, with a factor of 32768 between the two scales. The noise stage finds the speech through
 * the phone spans, which index this same buffer, so sox output of a different length counts as a
 * failure.
 */
#include "Acoustics.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Babble.h"
#include "Corpus.h"
#include "Inventory.h"
#include "ModelWriters.h"
#include "Spawn.h"
#include "TempFile.h"

namespace {

// A mono wave of 32-bit floats (full scale 1.0), sox's way in and out.
std::string FloatWaveBytes(const std::vector<float>& samples) {
    // Format tag 3 is IEEE float in a wave header; each sample takes 4 bytes.
    std::string out = WaveHeader(3, 32, uint32_t(samples.size() * 4));
    for (float v : samples) {
        const float scaled = v / 32768.0f;
        out.append(reinterpret_cast<const char*>(&scaled), 4);
    }
    return out;
}

// The float samples of sox's output, back in 16-bit steps; false when it is
// not a mono float wave at the recognizer's rate.
bool FromFloatWave(const std::string& b, std::vector<float>& out) {
    // memcpy reads at any offset without an alignment requirement. The value comes out in the
    // machine's byte order, which has to be little-endian to match RIFF.
    const auto u32 = [&b](size_t at) {
        uint32_t v;
        memcpy(&v, b.data() + at, 4);
        return v;
    };
    const auto u16 = [&b](size_t at) {
        uint16_t v;
        memcpy(&v, b.data() + at, 2);
        return v;
    };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    bool format = false;
    // Walks the RIFF chunks, each a 4-byte id, a 4-byte size and a body. Unknown chunks are
    // stepped over, and data counts only once a matching format chunk has been seen.
    for (size_t at = 12; at + 8 <= b.size();) {
        const size_t size = u32(at + 4), body = at + 8;
        // The loop condition keeps body within b, so the subtraction cannot wrap; a chunk claiming
        // more bytes than remain rejects the file.
        if (size > b.size() - body) return false;
        if (b.compare(at, 4, "fmt ") == 0 && size >= 16) {
            format = u16(body) == 3 && u16(body + 2) == 1 && u32(body + 4) == uint32_t(kSampleRate) &&
                     u16(body + 14) == 32;
            if (!format) return false;
        } else if (b.compare(at, 4, "data") == 0 && format) {
            out.resize(size / 4);
            for (size_t i = 0; i < out.size(); ++i) {
                float v;
                memcpy(&v, b.data() + body + 4 * i, 4);
                out[i] = v * 32768.0f;
            }
            return true;
        }
        // RIFF pads odd chunks to an even length: a body of 5 bytes advances by 6.
        at = body + size + (size & 1);
    }
    return false;
}

std::string Number(double v) {
    char text[32];
    snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// sox's effects for the room and the band; none when there is neither.
std::vector<std::string> SoxEffects(const Acoustics& a) {
    std::vector<std::string> out;
    if (a.room.reverberance > 0) {
        // sox takes these by position: the fixed 100 is the stereo depth and the last 0 the wet
        // gain in dB.
        out.insert(out.end(), {"reverb", Number(a.room.reverberance), Number(a.room.hfDamping), Number(a.room.roomScale),
                               "100", Number(a.room.preDelayMs), "0"});
    }
    if (a.band.kind == BandKind::kTelephone) {
        // sinc reads "300-3400" as one band-pass argument, so both corners go into a single
        // string.
        out.insert(out.end(), {"sinc", Number(a.band.lowHz) + "-" + Number(a.band.highHz)});
    } else if (a.band.kind == BandKind::kSmallMicrophone) {
        // "-2" picks two-pole filters, and the q suffix makes sox read the equalizer's width as a
        // Q factor.
        out.insert(out.end(), {"highpass", "-2", Number(a.band.lowHz), "lowpass", "-2", Number(a.band.highHz),
                               "equalizer", Number(a.band.presenceHz), "1.5q", Number(a.band.presenceDb)});
    }
    return out;
}

bool RunSox(const std::vector<std::string>& effects, const std::string& scratch, std::vector<float>& samples,
            std::string& error) {
    char in[4096], outName[4096];
    // Creating the files reserves unique names; the descriptors are closed at once because the
    // wave is written, and sox opens both files, by name.
    const int inFd = CreateUniqueFile((scratch + "/").c_str(), "sox", ".wav", in, sizeof in);
    const int outFd = CreateUniqueFile((scratch + "/").c_str(), "sox", ".out.wav", outName, sizeof outName);
    if (inFd >= 0) close(inFd);
    if (outFd >= 0) close(outFd);
    bool ok = inFd >= 0 && outFd >= 0 && WriteScratchFile(in, FloatWaveBytes(samples));
    const std::string log = std::string(outName) + ".log";
    if (ok) {
        // No dither: the same samples give the same output.
        std::vector<std::string> argv{"sox", "-D", "-V1", in, "-e", "floating-point", "-b", "32", outName};
        argv.insert(argv.end(), effects.begin(), effects.end());
        const size_t count = samples.size();
        // FromFloatWave overwrites samples before the length is compared, so after a failure the
        // caller must not go on with them.
        ok = RunProgram(argv, log) && FromFloatWave(ReadFileBytes(outName), samples) && samples.size() == count;
        if (!ok) error = "sox failed on a recording's room or band: " + ReadFileBytes(log);
    } else {
        error = "cannot write a scratch wave for sox in " + scratch;
    }
    unlink(in);
    unlink(outName);
    unlink(log.c_str());
    return ok;
}

}  // namespace

bool ApplyAcoustics(const Acoustics& a, double peakDbfs, const std::vector<PhoneSpan>& phones, uint32_t seed,
                    const std::string& scratch, std::vector<float>& samples, std::string& error) {
    const std::vector<std::string> effects = SoxEffects(a);
    if (!effects.empty()) {
        if (!RunSox(effects, scratch, samples, error)) return false;
        // Starting the peak at 1.0 avoids a division by zero and keeps a nearly silent buffer from
        // being blown up by a huge gain.
        double peak = 1.0;
        for (float v : samples) peak = std::max(peak, double(std::abs(v)));
        const double gain = 32767.0 * std::pow(10.0, peakDbfs / 20.0) / peak;
        for (float& v : samples) v = float(v * gain);
    }
    if (a.noise != NoiseKind::kNone) {
        const int silence = PhoneIndex(kSilence);
        double power = 0.0;
        size_t count = 0;
        for (const PhoneSpan& p : phones) {
            // Pauses are left out of the mean, so longer ones do not lower the measured speech
            // power and with it the noise.
            if (p.phone == silence) continue;
            for (int32_t i = p.start; i < p.end && size_t(i) < samples.size(); ++i, ++count) {
                power += double(samples[size_t(i)]) * samples[size_t(i)];
            }
        }
        // Without any speech samples the power is taken as 10 dB below the peak level: with
        // peakDbfs -6 and snrDb 30 the noise lands at -16 - 30 = -46 dBFS.
        power = count > 0 ? power / double(count) : std::pow(32768.0 * std::pow(10.0, peakDbfs / 20.0), 2) / 10.0;
        // Power is a mean square, hence 10 and not 20 before the logarithm; the 1e-9 floor keeps
        // the logarithm finite for silent speech.
        const double rmsDbfs = 10.0 * std::log10(std::max(power, 1e-9) / (32768.0 * 32768.0)) - a.snrDb;
        std::vector<float> noise;
        if (a.noise == NoiseKind::kBabble) {
            noise = MakeBabble(a.heldOutTalkers, samples.size(), seed);
            // MakeBabble returns a plain sum without a set level, while MakeNoise below scales its
            // own result.
            ScaleToRms(noise, rmsDbfs);
        } else {
            noise = MakeNoise(a.noise, rmsDbfs, samples.size(), seed);
        }
        for (size_t i = 0; i < samples.size(); ++i) samples[i] += noise[i];
    }
    if (a.clipDb > 0) {
        const float gain = float(std::pow(10.0, a.clipDb / 20.0));
        for (float& v : samples) v *= gain;
    }
    return true;
}
