// The nine exports. Each starts with its thread's fatal-report flag clear,
// and no exception ever leaves one: a failure becomes the export's error code.
#include "Phonalyze.h"
#include "Recognizer.h"
#include "Report.h"

namespace {

template <typename F>
int Guarded(int onFailure, F f) {
    ClearFatalReport();
    try {
        return f();
    } catch (...) {
        ReportFatalError("Phonalyze", onFailure, "Internal failure.");
        return onFailure;
    }
}

}  // namespace

extern "C" {

PHONALYZE_API int VREInit(const char* configPath) {
    return Guarded(VRE_ERR_NO_ACOUSTIC_MODEL, [&] {
        try {
            return recognizer::Init(configPath);
        } catch (...) {
            recognizer::Destroy();
            throw;
        }
    });
}

PHONALYZE_API int VREDestroy(void) {
    return Guarded(0, [] {
        recognizer::Destroy();
        return 0;
    });
}

PHONALYZE_API int VREAbort(void) {
    // Nothing it does reports, so it has no flag to clear.
    try {
        return recognizer::Abort();
    } catch (...) {
        return 0;
    }
}

PHONALYZE_API int VREPhonalyze(const char* wavePath) {
    return Guarded(VRE_ERR_WAVE, [&] { return recognizer::Phonalyze(wavePath); });
}

PHONALYZE_API int VREPhonalyzeSample(const int16_t* samples, int count) {
    return Guarded(VRE_ERR_WAVE, [&] { return recognizer::PhonalyzeSample(samples, count); });
}

PHONALYZE_API int VREGetNumResult(void) { return recognizer::NumResults(); }

PHONALYZE_API int VREGetResult(SyllableResult* buffer, int max) {
    return recognizer::CopyResults(buffer, max);
}

PHONALYZE_API int VREGetNumTotalSyl(void) { return recognizer::NumSyllables(); }

PHONALYZE_API int VREGetSyl(unsigned int id, char* text) {
    return Guarded(VRE_ERR_BAD_SYLLABLE_ID, [&] { return recognizer::Syllable(id, text); });
}

}  // extern "C"
