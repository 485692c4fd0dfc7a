// The checks of the front end's settings before anything is built: a value
// that would make a calculator loop, read or write outside its buffers,
// overflow a position, or deliver nothing fails the initialisation with a
// report naming its key.
#include <initializer_list>

#include "Delta.h"
#include "Feature.h"
#include "Fft.h"
#include "Mfcc.h"
#include "Report.h"
#include "Resource.h"

namespace {

constexpr const char* kTag = "Feature::InitFeatureEx";

// Windows and shifts in samples: what the FFT takes. A shift beyond it would
// skip more than a window, and one of 2^30 or more overflowed the read
// position within two frames.
constexpr int kMaxSamples = Fft::kMaxWindow;

struct SizeKey {
    const char* key;
    int max;
};

// A present size setting must lie in 1 .. max; a missing one is left to the
// calculator that reads it.
int CheckSizes(Resource* resource, const char* section, std::initializer_list<SizeKey> keys) {
    for (const SizeKey& k : keys) {
        int value = 0;
        if (resource->GetInt(section, k.key, &value) == 0 && (value < 1 || value > k.max)) {
            return ReportError(kTag, -1, "Resource [%s.%s] must lie in 1 .. %d.", section, k.key,
                               k.max);
        }
    }
    return 0;
}

}  // namespace

int Feature::CheckSettings(Resource* resource) {
    bool created[FT_COUNT] = {};
    bool delta = false;
    for (int i = 0; i < numFeatures_; ++i) {
        const int type = types_[i];
        if (type < 0 || type >= FT_COUNT) {
            continue;
        }
        created[type] = true;
        delta = delta || kFeatureTypes[type].calculator == Calculator::kDelta;
        for (FeatureType need : kFeatureTypes[type].needs) {
            if (need != FT_NONE) created[need] = true;
        }
    }
    if (created[FT_MFCC] &&
        CheckSizes(resource, "SigProc",
                   {{"WindowSize", kMaxSamples}, {"WindowShift", kMaxSamples},
                    {"NumMelFilter", Mfcc::kMaxFilters}, {"NumCpestrum", kMaxCepstrum}}) != 0) {
        return -1;
    }
    if (created[FT_PITCH] &&
        CheckSizes(resource, "Pitch", {{"WindowSize", kMaxSamples}, {"WindowShift", kMaxSamples}}) != 0) {
        return -1;
    }
    if (delta && CheckSizes(resource, "Feature", {{"DeltaShift", Delta::kMaxShift}}) != 0) {
        return -1;
    }
    return CheckDimensions(resource);
}

int Feature::CheckDimensions(Resource* resource) {
    int numCepstrum = 0;
    const bool haveCepstrum = resource->GetInt("SigProc", "NumCpestrum", &numCepstrum) == 0;
    const auto listedDimension = [this](int type) {
        for (int i = 0; i < numFeatures_; ++i) {
            if (types_[i] == type) return dimensions_[i];
        }
        return 1;  // a prerequisite only: created with one value
    };
    for (int i = 0; i < numFeatures_; ++i) {
        const int type = types_[i];
        for (int j = 0; type >= 0 && j < i; ++j) {
            if (types_[j] == type) {
                // One output buffer would feed two queues of different sizes.
                return ReportError(kTag, -1, "Resource [Feature.Feature] names %s twice.",
                                   kFeatureTypes[type].name);
            }
        }
        if (type < 0 || type >= FT_COUNT || kFeatureTypes[type].calculator == Calculator::kUnsupported) {
            continue;  // refused when it is created
        }
        if ((type == FT_MFCC || type == FT_GAIN) && !haveCepstrum) {
            continue;  // the MFCC calculator reports the missing key
        }
        int limit = 0;
        if (type == FT_MFCC) {
            limit = numCepstrum - 1;
        } else if (type == FT_GAIN) {
            limit = numCepstrum;
        } else if (type == FT_PITCH || type == FT_STE) {
            limit = 1;
        } else {
            const int source = listedDimension(kFeatureTypes[type].source);
            limit = source < Delta::kMaxDimension ? source : Delta::kMaxDimension;
        }
        if (dimensions_[i] < 1 || dimensions_[i] > limit) {
            return ReportError(kTag, -1,
                               "Resource [Feature.Dimension] gives %s %d values; it takes 1 .. %d.",
                               kFeatureTypes[type].name, dimensions_[i], limit);
        }
    }
    return 0;
}
