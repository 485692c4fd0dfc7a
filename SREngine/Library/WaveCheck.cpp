/*
 * Opens the wave, turns each open failure into its own message, then compares the format of an
 * opened wave with the configured rate and width. WaveFile::Open gives the code that picks the
 * message, and the WaveHeaderFacts it fills give the detail within a code. Format mismatches come
 * from two places, a format chunk Open did not take and a plain one with other values, and both
 * end in FormatRefused so that they read alike.
 */
#include "WaveCheck.h"

#include <cstdio>

#include "ErrorCodes.h"
#include "Phonalyze.h"
#include "Report.h"
#include "WaveFile.h"

namespace {

constexpr const char* kTag = "VREPhonalyze";
constexpr uint16_t kExtensibleTag = 0xFFFE;

// A wave read as the configuration's format when it has another would give
// the wrong syllables, reported as a success.
bool FormatRefused(const char* path, const WaveFileFormat& f, unsigned rate, unsigned bits,
                   const char* chunk, const char* converts) {
    // The chunk text is empty for a plain format chunk. When it is not, the wave's numbers may
    // equal the configured ones, so the closing "in a plain PCM one" is what tells the two apart.
    ReportError(kTag, VRE_ERR_WAVE,
                "Wave [%s] has channels %u, rate %u, bits %u%s; the configuration takes channels 1, "
                "rate %u, bits %u%s %s.",
                path, unsigned{f.channels}, unsigned{f.samplesPerSec}, unsigned{f.bitsPerSample},
                chunk, rate, bits, chunk[0] != '\0' ? " in a plain PCM one" : "", converts);
    // A constant false lets the caller report and refuse in one return statement.
    return false;
}

}  // namespace

bool WaveIsAccepted(const char* path, unsigned rate, unsigned bits) {
    char converts[80];
    // The fixed text is 45 characters and two 32-bit numbers add at most 20, so 65 and the
    // terminator fit in the 80 bytes.
    snprintf(converts, sizeof converts, "(sox in.wav -c 1 -r %u -b %u out.wav converts it)", rate, bits);
    WaveFile wave;
    WaveHeaderFacts facts;
    const int opened = wave.Open(path, &facts);
    using Format = WaveHeaderFacts::Format;
    switch (opened) {
        case 0:
            break;
        case WAVEFILE_ERR_OPEN:
            ReportError(kTag, VRE_ERR_WAVE, "Wave [%s] cannot be opened: %s.", path, facts.openError.c_str());
            return false;
        case WAVEFILE_ERR_NOT_RIFF_WAVE:
            if (facts.bigEndian) {
                ReportError(kTag, VRE_ERR_WAVE,
                            "Wave [%s] is a big-endian RIFX file; the recognizer reads little-endian RIFF ones %s.",
                            path, converts);
            } else {
                ReportError(kTag, VRE_ERR_WAVE, "Wave [%s] is not a RIFF WAVE file.", path);
            }
            return false;
        case WAVEFILE_ERR_NO_FMT:
            // The same code covers a format chunk that was read but not taken, one cut short and
            // none at all. Only the first has format values to print.
            if (facts.formatChunk == Format::kRead) {
                // Larger than the plain record and its extra size.
                char chunk[48];
                if (facts.format.formatTag == kExtensibleTag) {
                    snprintf(chunk, sizeof chunk, " in an extensible format chunk");
                } else {
                    snprintf(chunk, sizeof chunk, " in a format chunk of %u bytes", unsigned{facts.formatBytes});
                }
                return FormatRefused(path, facts.format, rate, bits, chunk, converts);
            }
            ReportError(kTag, VRE_ERR_WAVE, "Wave [%s] %s.", path,
                        facts.formatChunk == Format::kCutShort ? "ends inside its format chunk"
                                                               : "has no format chunk");
            return false;
        case WAVEFILE_ERR_NO_DATA:
            if (facts.dataBeforeFormat) {
                ReportError(kTag, VRE_ERR_WAVE, "Wave [%s] has its data chunk before its format chunk %s.",
                            path, converts);
            } else {
                ReportError(kTag, VRE_ERR_WAVE, "Wave [%s] has no data chunk.", path);
            }
            return false;
        default:
            ReportError(kTag, VRE_ERR_WAVE, "Wave [%s] cannot be read (code %d).", path, opened);
            return false;
    }
    WaveFileFormat format;
    uint32_t size = 0;
    wave.GetFormat(&format);
    wave.GetDataSize(&size);
    // Reached only after Open gave 0, since every other case returns. The match is exact: an 8000
    // Hz wave is refused under a 16000 Hz configuration, not resampled.
    if (format.channels != 1 || format.samplesPerSec != rate || format.bitsPerSample != bits) {
        return FormatRefused(path, format, rate, bits, "", converts);
    }
    // Tested after the format, so an empty wave in the wrong format is reported for its format.
    if (size == 0) {
        ReportError(kTag, VRE_ERR_WAVE, "Wave [%s] holds no samples.", path);
        return false;
    }
    return true;
}
