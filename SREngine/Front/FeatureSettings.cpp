// The checks of the front end's settings before anything is built: a value
// that would make a calculator loop, read or write outside its buffers, or
// deliver nothing fails the initialisation with a report naming its key.
#include <initializer_list>

#include "Delta.h"
#include "Feature.h"
#include "Report.h"
#include "Resource.h"

namespace {

constexpr const char* kTag = "Feature::InitFeatureEx";

// A present integer setting must be positive; a missing one is left to the
// calculator that reads it.
int CheckPositive(Resource* resource, const char* section, const char* key) {
    int value = 0;
    if (resource->GetInt(section, key, &value) == 0 && value <= 0) {
        return ReportError(kTag, -1, "Resource [%s.%s] must be above 0.", section, key);
    }
    return 0;
}

}  // namespace

int Feature::CheckSettings(Resource* resource) {
    bool created[FT_COUNT] = {};
    for (int i = 0; i < numFeatures_; ++i) {
        const int type = types_[i];
        if (type < 0 || type >= FT_COUNT) {
            continue;
        }
        created[type] = true;
        for (FeatureType need : kFeatureTypes[type].needs) {
            if (need != FT_NONE) created[need] = true;
        }
    }
    int numCepstrum = 0;
    if (created[FT_MFCC]) {
        for (const char* key : {"WindowSize", "WindowShift", "NumMelFilter"}) {
            if (CheckPositive(resource, "SigProc", key) != 0) return -1;
        }
        if (resource->GetInt("SigProc", "NumCpestrum", &numCepstrum) == 0 &&
            (numCepstrum < 1 || numCepstrum > kMaxCepstrum)) {
            return ReportError(kTag, -1, "Resource [SigProc.NumCpestrum] must lie in 1 .. %d.",
                               kMaxCepstrum);
        }
    }
    if (created[FT_PITCH]) {
        for (const char* key : {"WindowSize", "WindowShift"}) {
            if (CheckPositive(resource, "Pitch", key) != 0) return -1;
        }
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
