// The recognizer's configuration file, looked up as the recognizer does:
// each of its keys, every value resolved, and a section that is not there.
#include <cstring>

#include "FuzzSupport.h"
#include "Resource.h"

namespace {

struct Key {
    const char* section;
    const char* key;
};

constexpr Key kKeys[] = {
    {"WaveAudio", "SampleRate"},    {"WaveAudio", "BitsPerSample"},
    {"SigProc", "NumCpestrum"},     {"SigProc", "WindowSize"},
    {"Feature", "Feature"},         {"Feature", "Dimension"},
    {"Recognizer", "AcousticModel"}, {"Recognizer", "Lexicon"},
    {"Recognizer", "TreeLexicon"},  {"Missing", "Key"},
};

}  // namespace

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "config.txt");
    Resource resource(path.c_str());
    for (const Key& k : kKeys) {
        char value[kResourceValueSize];
        if (resource.GetString(k.section, k.key, value) == 0) {
            if (std::strlen(value) > kResourceValueMax) {
                FuzzFinding("a value longer than its buffer");
            }
            char resolved[kResourceValueSize];
            resource.ResolveVariable(value, resolved);
        }
        int number = 0;
        resource.GetInt(k.section, k.key, &number);
        float real = 0;
        resource.GetFloat(k.section, k.key, &real);
    }
}
