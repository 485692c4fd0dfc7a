// A phone file, text or binary: every phone's name read back and looked up.
#include "FuzzSupport.h"
#include "PhonemeSet.h"

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "Phoneme");
    PhonemeSet phones(path.c_str());
    char name[kMaxPhonemeName + 1];
    for (int id = 0; id < phones.Count(); ++id) {
        if (phones.GetPhoneme(id, name) != 0) {
            FuzzFinding("a phone inside the set has no name");
        }
        if (phones.GetPhonemeId(name) < 0) {
            FuzzFinding("a phone's own name is not found");
        }
    }
    phones.GetPhoneme(phones.Count(), name);
    phones.GetPhoneme(kAnyPhoneId, name);
}
