/*
 * Builds the front end from the configuration: InitFeatureEx reads the wave format, makes the
 * source, reads the feature list, then registers the listed features in pack_ and after them the
 * types they need. CreateFeatureObjectAndDataType does the registering and records the frame
 * shift, largest window and general calculator, by which the later steps size the shared buffers.
 * The order of the steps therefore matters; the first failure stops the rest and becomes
 * InitResult.
 */
#include "Feature.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

#include "Delta.h"
#include "FeatureCalculator.h"
#include "MfccMean.h"
#include "Pitch.h"
#include "Report.h"
#include "Resource.h"
#include "WaveAudio.h"

namespace {

constexpr const char* kCreateTag = "Feature::CreateFeatureObjectAndDataType()";

// Only the configured name is put in capitals, so a table name must be in capitals to match.
// Blanks are not trimmed: in "A, B" the second name is compared with its leading blank.
FeatureType TypeOfName(const char* name) {
    char upper[kResourceValueSize];
    size_t n = 0;
    for (; name[n] != '\0' && n + 1 < sizeof upper; ++n) {
        upper[n] = static_cast<char>(toupper(static_cast<unsigned char>(name[n])));
    }
    upper[n] = '\0';
    for (int t = 0; t < FT_COUNT; ++t) {
        if (strcmp(upper, kFeatureTypes[t].name) == 0) {
            return static_cast<FeatureType>(t);
        }
    }
    return FT_NONE;
}

// The tokens of a list value split at ",", "|" and LF; at most max.
int SplitList(char* value, char** tokens, int max) {
    int n = 0;
    char* state = nullptr;
    // The tokens point into value, which strtok_r cuts up, so value must outlive them. Empty items
    // vanish ("a,,b" gives two), and items past max are dropped without a report.
    for (char* t = strtok_r(value, ",|\n", &state); t != nullptr && n < max;
         t = strtok_r(nullptr, ",|\n", &state)) {
        tokens[n++] = t;
    }
    return n;
}

}  // namespace

Feature::Feature(Resource* resource, bool createWaveSource) : resource_(resource) {
    initResult_ = InitFeatureEx(resource, createWaveSource);
}

Feature::~Feature() {
    if (source_ != nullptr) {
        // The callback holds this object, so it is removed before the source is stopped and
        // deleted. pack_ and the other members are destroyed after this body, when source_ and
        // resource_ are gone, so their destructors must not use either.
        source_->SetSizeLimitCallback(nullptr, nullptr);
        source_->StopRecording();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        delete source_;
    }
    delete resource_;
}

void Feature::OnSizeLimit(void* feature, int) {
    static_cast<Feature*>(feature)->Reset(true);
}

int Feature::GetFeatureAttr(Resource* resource) {
    constexpr const char* kTag = "Feature::GetFeatureAttr()";
    char names[kResourceValueSize];
    char dims[kResourceValueSize];
    if (resource == nullptr || resource->GetValue("Feature", "Feature", names) != 0) {
        return ReportError(kTag, -1, "Resource [Feature.Feature] is missing.");
    }
    if (resource->GetValue("Feature", "Dimension", dims) != 0) {
        return ReportError(kTag, -1, "Resource [Feature.Dimension] is missing.");
    }
    char* nameTokens[kMaxFeatures];
    char* dimTokens[kMaxFeatures];
    const int numNames = SplitList(names, nameTokens, kMaxFeatures);
    const int numDims = SplitList(dims, dimTokens, kMaxFeatures);
    // A dimension belongs to the name at the same position. On unequal counts the lists stay as
    // they were.
    if (numNames != numDims) {
        return ReportError(kTag, -1, "Feature name and dimension not match.\n");
    }
    for (int i = 0; i < numNames; ++i) {
        types_[i] = TypeOfName(nameTokens[i]);
        dimensions_[i] = atoi(dimTokens[i]);
    }
    numFeatures_ = numNames;
    return 0;
}

int Feature::InitFeatureEx(Resource* resource, bool createWaveSource) {
    constexpr const char* kTag = "Feature::InitFeatureEx";
    constexpr const char* kMissingTag = "Feature::InitFeature";
    if (resource == nullptr || resource->GetInt("WaveAudio", "SampleRate", &sampleRate_) != 0) {
        return ReportError(kMissingTag, -1, "Resource [WaveAudio.SampleRate] is missing.");
    }
    if (resource->GetInt("WaveAudio", "BitsPerSample", &bitsPerSample_) != 0) {
        return ReportError(kMissingTag, -1, "Resource [WaveAudio.BitsPerSample] is missing.");
    }
    if (sampleRate_ <= 0) {
        return ReportError(kTag, -1, "Resource [WaveAudio.SampleRate] must be above 0.");
    }
    if (bitsPerSample_ != 8 && bitsPerSample_ != 16) {
        return ReportError(kTag, -1, "Resource [WaveAudio.BitsPerSample] must be 8 or 16.");
    }
    if (createWaveSource && source_ == nullptr) {
        source_ = new WaveAudio(sampleRate_, bitsPerSample_);
        source_->SetSizeLimitCallback(&Feature::OnSizeLimit, this);
    }
    // A source without its temporary wave could deliver nothing (reported).
    if (source_ != nullptr && source_->InitResult() != 0) {
        return source_->InitResult();
    }
    // From here each step runs only while result is 0. The list comes first because numFeatures_
    // sizes the queues; the pack and the buffer table are set up before anything is registered in
    // them.
    int result = GetFeatureAttr(resource);
    if (result == 0) result = CheckSettings(resource);
    if (result == 0) result = pack_.InitFeaturePack(kMaxFeatures);
    if (result == 0) result = buffers_.InitBuffer(kMaxBuffers);
    if (result == 0) result = queues_.InitFqueueMgr(numFeatures_);
    // Listed features go before the prerequisites, so that a type which is both keeps its
    // configured dimension instead of the 1 used below.
    for (int i = 0; result == 0 && i < numFeatures_; ++i) {
        result = CreateFeatureObjectAndDataType(types_[i], dimensions_[i]);
        if (result == 0) {
            result = queues_.InitQueue(i, types_[i], dimensions_[i], kQueueBlocks, kQueuePreserved);
        }
        // Dimensions of 12, 12 and 1 add up to 25. Prerequisites get no queue and add nothing.
        totalDimension_ += result == 0 ? dimensions_[i] : 0;
    }
    // The prerequisites; the list grows while it is walked.
    for (int k = 0; result == 0 && k < numNeeded_; ++k) {
        result = CreateFeatureObjectAndDataType(needed_[k], 1);
    }
    if (result == 0) result = c0Queue_.InitFeatureQueue(kQueueBlocks, kSingleQueuePreserved, 1);
    if (result == 0) result = flagQueue_.InitFeatureQueue(kQueueBlocks, kSingleQueuePreserved, 1);
    // The FFT of general_ alone sizes the spectrum buffers below, so a pitch FFT of 1024 points
    // beside a general one of 512 is refused. Where pitch is itself the general calculator, the
    // sizes are equal and pass.
    if (result == 0 && pitch_ != nullptr && general_ != nullptr &&
        pitch_->FftSize() > general_->FftSize()) {
        result = ReportError(kTag, -1,
                             "Resource [Pitch.WindowSize] needs an FFT of %d points, larger than "
                             "the %d of [SigProc.WindowSize].",
                             pitch_->FftSize(), general_->FftSize());
    }
    // Done after both loops, since a prerequisite can still raise largestWindow_: windows of 400
    // and 640 samples give 640. An FFT of 512 points gives 256 spectrum values and 512 for
    // IFFT_DATA.
    if (result == 0 && general_ != nullptr) {
        const int n = general_->FftSize();
        result = buffers_.CreateBuffer(BUF_RAW_SAMPLES, sizeof(int16_t), largestWindow_);
        if (result == 0) result = buffers_.CreateBuffer(PREPROCESS_DATA, sizeof(float), largestWindow_);
        if (result == 0) result = buffers_.CreateBuffer(SPECTRUM_DATA, sizeof(float), n / 2);
        if (result == 0) result = buffers_.CreateBuffer(IFFT_DATA, sizeof(float), n);
    }
    if (result == 0 && source_ != nullptr) {
        pack_.SetDcOffset(source_->GetDcOffset());
    }
    return result;
}

_Feature* Feature::MakeCalculator(int type) {
    switch (kFeatureTypes[type].calculator) {
        case Calculator::kMfccMean: return new MfccMean();
        case Calculator::kSmoothedPitch: return new SmoothedPitch();
        case Calculator::kDelta: return new Delta();
        default: return nullptr;
    }
}

int Feature::CreateBuffers(const FeaturePackEntry& e, int numCepstrum) {
    const auto size = [&](int id) {
        // These two are sized by the MFCC calculator's own dimension, not the configured one. For
        // other types numCepstrum is 0, which Buffer raises to 1; the request made for FT_MFCC
        // then grows the block if it is too small.
        if (id == MFCC_CEPSTRUM_DATA || id == BUF_MFCC_COMPENSATED) return numCepstrum;
        if (id == BUF_PITCH_RAW) return 2;
        return e.dimension;
    };
    for (int id : {e.stage1Out, e.stage2Out, e.output}) {
        if (id >= 0 && buffers_.CreateBuffer(id, sizeof(float), size(id)) != 0) {
            return -1;
        }
    }
    return 0;
}

int Feature::CreateFeatureObjectAndDataType(int type, int dimension) {
    if (type < 0 || type >= FT_COUNT || kFeatureTypes[type].calculator == Calculator::kUnsupported) {
        return ReportError(kCreateTag, -1, "Feature type [%d] is not supported.\n", type);
    }
    // A repeated type keeps its first entry and dimension, though InitFeatureEx still gives each
    // listing its own queue. FT_DDSTE is entered again at each request.
    if (type != FT_DDSTE && pack_.IsRegistered(type)) {
        return 0;
    }
    const FeatureTypeInfo& info = kFeatureTypes[type];
    _Feature* calculator = MakeCalculator(type);
    if (calculator != nullptr) {
        const bool analysis = type == FT_MFCC || type == FT_PITCH;
        const int result = calculator->InitFeature(sampleRate_, resource_, analysis ? 0 : dimension,
                                                   source_);
        if (result != 0) {
            delete calculator;
            return result;
        }
        if (analysis) {
            // A frameShift_ of 0 means that none is known yet. MFCC and pitch must advance by the
            // same shift: 160 samples followed by 80 is refused. The pack does not hold the
            // calculator yet, so it is deleted here.
            if (frameShift_ != 0 && calculator->FrameShift() != frameShift_) {
                delete calculator;
                return ReportError(kCreateTag, -1, "Inconsistency frame distance of pitch\n");
            }
            if (type == FT_MFCC && calculator->GetDimension() == 0) {
                delete calculator;
                return ReportError(kCreateTag, -1, "MFCC dimension = 0\n");
            }
            frameShift_ = calculator->FrameShift();
            if (calculator->WindowLength() > largestWindow_) {
                largestWindow_ = calculator->WindowLength();
            }
            // MFCC becomes general_ in whichever order the two arrive; pitch takes that place only
            // while it is empty. Only MFCC is registered as the detector's source.
            if (type == FT_MFCC) {
                detector_.RegisterFeature(calculator);
                general_ = calculator;
            } else {
                detector_.SetDefaultConditions();
                pitch_ = calculator;
                if (general_ == nullptr) {
                    general_ = calculator;
                }
            }
        }
    }
    const int numCepstrum = type == FT_MFCC ? calculator->GetDimension() : 0;
    const FeaturePackEntry entry = {calculator,     type,           info.output,     dimension,
                                    info.stage1In,  info.stage1Out, info.stage2In,   info.stage2Out,
                                    info.copyFrom,  info.copyOffset, info.priority};
    if (pack_.InitFeature(entry) != 0 || CreateBuffers(entry, numCepstrum) != 0) {
        return -1;
    }
    // Needs are only noted here; InitFeatureEx creates them later, which avoids recursion. As no
    // type is noted twice, the FT_COUNT places of needed_ are enough.
    for (FeatureType need : info.needs) {
        if (need == FT_NONE || pack_.IsRegistered(need)) {
            continue;
        }
        bool listed = false;
        for (int k = 0; k < numNeeded_; ++k) {
            listed = listed || needed_[k] == need;
        }
        if (!listed && numNeeded_ < FT_COUNT) {
            needed_[numNeeded_++] = need;
        }
    }
    return 0;
}
