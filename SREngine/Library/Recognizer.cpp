/*
 * Builds a syllable recognizer from a configuration, runs it on a wave and keeps the syllables
 * found for the caller to copy. InitSteps creates the parts in order of dependence and Destroy
 * takes them down. Phonalyze and PhonalyzeSample both end in Run, which loads the wave, waits for
 * speech and leaves the rest to Search. A stop requested through Abort travels by g_run, which the
 * wave source and the search are given and which is also checked between the steps.
 */
#include "Recognizer.h"

#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "BigramLM.h"
#include "Feature.h"
#include "GenoneMgr.h"
#include "Lexicon.h"
#include "PhonemeSet.h"
#include "Report.h"
#include "Resource.h"
#include "RunControl.h"
#include "StateMgr.h"
#include "TreeLexicon.h"
#include "TreeSearch.h"
#include "Triphone.h"
#include "TrigramLM.h"
#include "WaveAudio.h"
#include "WaveCheck.h"
#include "WaveFile.h"

namespace recognizer {
namespace {

static_assert(std::endian::native == std::endian::little, "records and waves are little-endian");

// The parts of the one recognizer, all null while none is built. Except for resource they are
// deleted individually in Destroy.
struct State {
    Resource* resource = nullptr;  // owned by the front end
    Feature* feature = nullptr;
    PhonemeSet* phones = nullptr;
    GenoneMgr* genones = nullptr;
    StateMgr* states = nullptr;
    TriphoneMgr* triphones = nullptr;
    Lexicon* lexicon = nullptr;
    TreeLexicon* tree = nullptr;
    TrigramLM* lm = nullptr;
    TreeSearch* search = nullptr;
    std::mutex* resultLock = nullptr;
};

State g;
// Whether a recognizer is built, for an abort from another thread: it reads
// nothing of the recognizer itself, only the run control, which lives as
// long as the library.
std::atomic<bool> g_built{false};
// Kept outside g so that Destroy does not touch it and an abort can reach it at any time.
RunControl g_run;
SyllableResult g_results[VRE_MAX_RESULTS];
int32_t g_resultCount = 0;

template <typename T>
void Delete(T*& p) {
    // Deleting null does nothing, and the pointer is null afterwards, so teardown can be repeated
    // and can start from a half-built recognizer.
    delete p;
    p = nullptr;
}

void DeleteAcousticModel() {
    Delete(g.phones);
    Delete(g.genones);
    Delete(g.states);
    Delete(g.triphones);
}

// Every state must read the whole front-end vector, every stream exactly
// its genone's part of it.
bool DimensionsAgree() {
    const int dimension = g.feature->TotalDimension();
    for (int s = 0; s < g.states->Count(); ++s) {
        // The global State is meant, an acoustic state; inside this namespace the plain name would
        // be the struct above.
        const ::State* state = g.states->GetState(s);
        // A missing state counts as a mismatch and shows as dimension -1 in the report, as does a
        // missing genone below.
        if (state == nullptr || state->Dimension() != dimension) {
            ReportError("VREInit", VRE_ERR_STATE,
                        "State [%d] has dimension [%d]; the features give [%d].", s,
                        state != nullptr ? state->Dimension() : -1, dimension);
            return false;
        }
        for (int k = 0; k < state->NumStream(); ++k) {
            const Genone* genone = state->GetGenone(k);
            if (genone == nullptr || genone->Dimension() != state->StreamDimension(k)) {
                ReportError("VREInit", VRE_ERR_STATE,
                            "Stream [%d] of state [%d] has dimension [%d], its genone [%d].", k, s,
                            state->StreamDimension(k), genone != nullptr ? genone->Dimension() : -1);
                return false;
            }
        }
    }
    return true;
}

int LoadAcousticModel() {
    char folder[kResourcePathValueSize];
    if (g.resource->GetPath("Recognizer", "AcousticModel", folder) != 0) {
        return VRE_ERR_NO_ACOUSTIC_MODEL;
    }
    // The 16 extra bytes take the longest suffix, a slash and Triphone: 9 characters, with the
    // terminating zero still fitting behind the longest folder.
    char path[kResourcePathValueSize + 16];
    // Drops whatever part of the model is already loaded, so a failure leaves none of the four
    // pointers set.
    const auto fail = [](int code) {
        DeleteAcousticModel();
        return code;
    };
    snprintf(path, sizeof path, "%s/Phoneme", folder);
    g.phones = new PhonemeSet(path);
    // Both tests are needed: an empty set may come without a fatal report, and a fatal report may
    // come with some entries loaded. The flag covers everything since the export began, so it is
    // tested after each file to return the code of the file that failed.
    if (g.phones->Count() == 0 || FatalReported()) return fail(VRE_ERR_PHONEME_SET);
    snprintf(path, sizeof path, "%s/Genone", folder);
    g.genones = new GenoneMgr(path);
    if (g.genones == nullptr || g.genones->Count() == 0 || FatalReported()) {
        return fail(VRE_ERR_GENONE);
    }
    snprintf(path, sizeof path, "%s/State", folder);
    // States refer to genones, and triphones below to states and phones, which fixes the order of
    // loading.
    g.states = new StateMgr(path, g.genones);
    if (g.states == nullptr || g.states->Count() == 0 || FatalReported() || !DimensionsAgree()) {
        return fail(VRE_ERR_STATE);
    }
    snprintf(path, sizeof path, "%s/Triphone", folder);
    g.triphones = new TriphoneMgr(path, g.states, g.phones);
    if (g.triphones == nullptr || g.triphones->Count() == 0 || FatalReported()) {
        return fail(VRE_ERR_TRIPHONE);
    }
    return 0;
}

int LoadLexicons() {
    char path[kResourcePathValueSize];
    Delete(g.lexicon);
    if (g.resource->GetPath("Recognizer", "Lexicon", path) != 0) {
        return VRE_ERR_NO_LEXICON;
    }
    g.lexicon = new Lexicon(path);
    if (FatalReported()) {
        return VRE_ERR_NO_LEXICON;
    }
    Delete(g.tree);
    if (g.resource->GetPath("Recognizer", "TreeLexicon", path) != 0) {
        return VRE_ERR_NO_TREE_LEXICON;
    }
    g.tree = new TreeLexicon(path, g.phones);
    if (!g.tree->IsLoaded() || FatalReported()) {
        return VRE_ERR_NO_TREE_LEXICON;
    }
    // The tree only vouches that its word ids are below its own word count. Equal counts make each
    // of them a valid lexicon id too, and keep the markers' ids out of the tree.
    if (g.tree->NumWords() != g.lexicon->Count()) {
        return ReportError("VREInit", VRE_ERR_NO_TREE_LEXICON,
                           "The tree lexicon has [%d] words, the lexicon [%d].",
                           g.tree->NumWords(), g.lexicon->Count());
    }
    return 0;
}

// Every syllable and both markers get the same unigram: a free loop.
int MakeLanguageModel() {
    g.lm = new TrigramLM();
    if (g.lm == nullptr) {
        return VRE_ERR_NO_TREE_LEXICON;
    }
    const int n = g.lexicon->Count();
    // Runs through n + 1 to include both markers: with 3 syllables, ids 0 to 4. No id is left out,
    // so the table has no unset entries for the statistics to report.
    for (int w = 0; w <= n + 1; ++w) {
        g.lm->Bigram()->SetUnigram(w, 0.0f, 0.0f);
    }
    g.lm->Bigram()->ComputeAvgMinMaxUnigram();
    return FatalReported() ? VRE_ERR_NO_TREE_LEXICON : 0;
}

int InitTreeSearch() {
    g.search = new TreeSearch(g.feature, g.triphones, g.tree, g.lm);
    // Passed on before anything can run, so that a stop also ends a search already under way.
    g.search->SetStopRequest(g_run.Request());
    // Asked before IsValid, so that a fault in the triphones gets its own code instead of the tree
    // lexicon's.
    if (!g.search->HasTreeModel()) {
        return VRE_ERR_TRIPHONE;
    }
    if (!g.search->IsValid() || FatalReported()) {
        return VRE_ERR_NO_TREE_LEXICON;
    }
    TreeSearchParameters p;
    Resource* r = g.resource;
    const char* section = "TreeSearch";
    // The results of these reads are not checked, so a setting that cannot be read does not by
    // itself fail the initialization. The parameters take effect only with SetParameters at the
    // end.
    r->GetFloat(section, "WeightLM", &p.weightLM);
    r->GetFloat(section, "ExtraBeamWidth", &p.extraBeamWidth);
    r->GetFloat(section, "BeamWidthAs", &p.beamWidthAs);
    r->GetFloat(section, "BeamWidthAsLm", &p.beamWidthAsLm);
    r->GetFloat(section, "BeamWidthWordEnd", &p.beamWidthWordEnd);
    r->GetInt(section, "MaxActiveState", &p.maxActiveState);
    r->GetInt(section, "MaxWordTransition", &p.maxWordTransition);
    r->GetInt(section, "MinDuration", &p.minDuration);
    r->GetInt(section, "MaxDuration", &p.maxDuration);
    r->GetInt(section, "TimeModulo", &p.timeModulo);
    g.search->SetParameters(p);
    return 0;
}

int InitSteps(const char* configPath) {
    g.resource = new Resource(configPath);
    g.feature = new Feature(g.resource, true);
    if (g.feature->WaveSource() != nullptr) {
        g.feature->WaveSource()->SetStopRequest(g_run.Request());
    }
    if (g.feature->InitResult() != 0) {
        return VRE_ERR_NO_ACOUSTIC_MODEL;
    }
    g.feature->SetStartCondition(0, 1.01f);
    g.feature->SetEndCondition(1000, 1.02f);
    g.feature->SetInitialFrames(50);
    // Each step runs only if the ones before it returned 0, so the first error code is the one
    // returned. Cleaning up is left to the caller, Init.
    int result = LoadAcousticModel();
    if (result == 0) result = LoadLexicons();
    if (result == 0) result = MakeLanguageModel();
    if (result == 0) result = InitTreeSearch();
    if (result == 0) g.resultLock = new std::mutex();
    // Set last, so an abort from another thread is accepted only once all the parts exist.
    g_built = result == 0;
    return result;
}

// The sample run's wave goes on every path, exceptions included.
struct RemovedAtEnd {
    const char* path;
    ~RemovedAtEnd() { unlink(path); }
};

// A failed Init destroys everything again, so after it has returned these three stand for the
// whole recognizer, the result lock included.
bool Ready() { return g.lexicon != nullptr && g.search != nullptr && g.feature != nullptr; }

// Until speech starts; the number of frames that went by, or -1 when the
// data ended first or the run was stopped. The vector that ended the wait is
// not used.
int WaitForSpeech(float* vector) {
    int skipped = 0;
    int lastPosition = 0;
    while (!g_run.Stopped()) {
        int position = 0;
        if (g.feature->GetFeatureVector(0, vector, &position) != -1) {
            return skipped;
        }
        // A position that does not move between two calls means that no more data came. Positions
        // 1, 2, 2 end the wait on the third call. The first call has nothing to compare with,
        // hence the test on skipped.
        if (skipped > 0 && position == lastPosition) {
            return -1;
        }
        lastPosition = position;
        ++skipped;
    }
    return -1;
}

int Search(int skipped) {
    const int n = g.lexicon->Count();
    std::vector<int32_t> ids(VRE_MAX_RESULTS), starts(VRE_MAX_RESULTS), ends(VRE_MAX_RESULTS);
    std::vector<float> scores(VRE_MAX_RESULTS);
    int count = 0;
    // If the search cannot start, count stays 0 and the run ends as one without a result;
    // EndDecode is called either way. n is the id of the start marker.
    if (g.search->InitializeDecode(-1, n) == 0) {
        g.search->Decode(ids.data(), starts.data(), ends.data(), scores.data(), VRE_MAX_RESULTS,
                         &count);
    }
    g.search->EndDecode();
    if (FatalReported()) {
        return VRE_ERR_WAVE;
    }
    if (g_run.Stopped()) {
        count = 0;  // however far it came
    }
    // The vectors hold VRE_MAX_RESULTS entries, so a larger count must not be followed.
    if (count > VRE_MAX_RESULTS) count = VRE_MAX_RESULTS;
    {
        // Held while records and count are replaced together.
        std::lock_guard<std::mutex> lock(*g.resultLock);
        int stored = 0;
        for (int i = 0; i < count; ++i) {
            // Markers are dropped, so fewer records may be stored than were decoded; stored, not
            // i, gives the place in g_results. The search counts frames from the start of speech,
            // so after 40 skipped frames a start of 10 is recorded as 50.
            if (ids[i] == n || ids[i] == n + 1) {
                continue;
            }
            // Frames in 16 bits, wrapping as the record holds them.
            g_results[stored++] = SyllableResult{static_cast<int16_t>(ids[i]),
                                                 static_cast<int16_t>(starts[i] + skipped),
                                                 static_cast<int16_t>(ends[i] + skipped)};
        }
        g_resultCount = stored;
    }
    // A result made up of markers alone counts as no result.
    return g_resultCount > 0 ? g_resultCount : VRE_ERR_NO_RESULT;
}

// A run stopped before its search ends as a stopped search does: no records.
int EndAborted() {
    {
        std::lock_guard<std::mutex> lock(*g.resultLock);
        g_resultCount = 0;
    }
    g.feature->DeleteTempWave();
    return VRE_ERR_NO_RESULT;
}

// A run on a wave taken as the configuration's format.
int Run(const char* wavePath) {
    // The mean is computed over the file before it is loaded for decoding. A stop is looked for
    // before each of the two steps, so that an abort during the first keeps the second from
    // starting.
    const bool loaded = !g_run.Stopped() && g.feature->ComputeCepMean(wavePath) != -1 &&
                        !g_run.Stopped() && g.feature->LoadWaveFile(wavePath) != -1;
    // Tested before loaded, since a stop also leaves loaded false: an aborted run returns
    // VRE_ERR_NO_RESULT, not VRE_ERR_WAVE.
    if (g_run.Stopped()) {
        return EndAborted();
    }
    if (!loaded || FatalReported()) {
        return VRE_ERR_WAVE;
    }
    // At least one element, so that data() points at real storage.
    std::vector<float> vector(g.feature->TotalDimension() > 0 ? g.feature->TotalDimension() : 1);
    const int skipped = WaitForSpeech(vector.data());
    if (g_run.Stopped()) {
        return EndAborted();
    }
    if (skipped < 0) {
        return VRE_ERR_NO_RESULT;
    }
    const int result = Search(skipped);
    g.feature->DeleteTempWave();
    return result;
}

}  // namespace

void Destroy() {
    // Cleared first, so that an abort arriving from here on is turned away as not initialized.
    g_built = false;
    if (g.resource != nullptr) {
        g.resource->Close();
    }
    // The configuration goes with the front end, so it is closed before this line, and its pointer
    // is only set to null afterwards; deleting it as well would free it twice.
    Delete(g.feature);  // deletes the configuration too
    g.resource = nullptr;
    Delete(g.lm);
    Delete(g.lexicon);
    Delete(g.tree);
    DeleteAcousticModel();
    Delete(g.search);
    Delete(g.resultLock);
}

int Init(const char* configPath) {
    // A second Init replaces the recognizer: the old one is gone even if the new one fails.
    Destroy();
    const int result = InitSteps(configPath != nullptr ? configPath : "");
    if (result != 0) {
        Destroy();
    }
    return result;
}

// Reads only g_built and g_run, never g, so it can be called while another thread is in a run.
int Abort() {
    if (!g_built) {
        return VRE_ERR_NOT_INITIALIZED;
    }
    g_run.Abort();
    return 0;
}

int Phonalyze(const char* wavePath) {
    if (!Ready()) {
        return VRE_ERR_NOT_INITIALIZED;
    }
    const RunScope run(g_run);
    // The wave must match the sample rate and width of the configuration, which is why Ready has
    // to be checked first: it makes sure that g.feature exists.
    if (wavePath == nullptr ||
        !WaveIsAccepted(wavePath, static_cast<unsigned>(g.feature->SampleRate()),
                        static_cast<unsigned>(g.feature->BitsPerSample()))) {
        return VRE_ERR_WAVE;
    }
    return Run(wavePath);
}

// Writes the samples to a temporary wave and runs on that file, so both kinds of input take the
// same path through Run.
int PhonalyzeSample(const int16_t* samples, int count) {
    if (!Ready()) {
        return VRE_ERR_NOT_INITIALIZED;
    }
    const RunScope run(g_run);
    // The header's sizes are 32 bits: 2 x count + 36 must fit.
    if (count < 0 || (samples == nullptr && count > 0) ||
        static_cast<uint64_t>(count) * 2 + 36 > UINT32_MAX) {
        return VRE_ERR_WAVE;
    }
    // A name of our own: never an existing file, which may be someone else's.
    char name[32];
    WaveFile wave;
    // The clock only picks where to begin; the loop then tries all 1000 numbers, wrapping round.
    // Starting at 998 it goes on with 999, 000 and 001.
    const int first = static_cast<int>(time(nullptr) % 1000);
    bool created = false;
    for (int k = 0; k < 1000 && !created; ++k) {
        snprintf(name, sizeof name, "~~Tmp%03d.wav", (first + k) % 1000);
        errno = 0;  // a refused exclusive open leaves its reason here
        if (wave.Create(name, MakePcmFormat(1, 16, 16000)) == 0) {
            // A name already taken leads to the next one. For any other reason, such as a
            // directory that cannot be written, another name would not help, so the call gives up
            // at once.
            created = true;
        } else if (errno != EEXIST) {
            return VRE_ERR_WAVE;
        }
    }
    if (!created) {
        return VRE_ERR_WAVE;
    }
    // Set up only after the file was created here, so a file found under a taken name is not
    // removed. It keeps just the pointer, and name outlives it.
    const RemovedAtEnd removal{name};
    // The size check above lets count go up to 2,147,483,629, so doubling it still fits into 32
    // bits.
    const uint32_t bytes = static_cast<uint32_t>(count) * 2;
    // The file has to be closed before Run opens it by name. Without samples nothing is written
    // after the header.
    const bool written = (bytes == 0 || wave.Write(samples, bytes) == 0) && wave.Close() == 0;
    // Its samples are the configuration's whatever its header says.
    return written ? Run(name) : VRE_ERR_WAVE;
}

int NumResults() { return g_resultCount; }

int CopyResults(SyllableResult* buffer, int max) {
    // Copies the smaller of max and the stored count: 5 records with max 3 give 3. For a max of 0
    // or less the buffer is not touched.
    const int n = max < 0 ? 0 : (max < g_resultCount ? max : g_resultCount);
    for (int i = 0; i < n; ++i) {
        buffer[i] = g_results[i];
    }
    return n;
}

int NumSyllables() { return g.lexicon != nullptr ? g.lexicon->Count() : VRE_ERR_NOT_INITIALIZED; }

// Records hold ids in signed 16 bits, so syllable 40000 reads back as -25536. The mask keeps the
// low 16 bits and gives 40000 again, which lets a caller pass the recorded value unchanged.
int Syllable(unsigned id, char* text) {
    if (g.lexicon == nullptr) {
        return VRE_ERR_NOT_INITIALIZED;
    }
    // Without a buffer only the id is checked.
    return g.lexicon->GetSyllable(static_cast<int>(id & 0xFFFF), text) == -1
               ? VRE_ERR_BAD_SYLLABLE_ID
               : 0;
}

}  // namespace recognizer
