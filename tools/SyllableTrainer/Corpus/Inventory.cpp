#include "Inventory.h"

#include <algorithm>

std::vector<Syllable> Syllables() {
    std::vector<Syllable> out;
    for (char c : std::string(kConsonants)) {
        for (char v : std::string(kVowels)) {
            out.push_back({std::string{c, v}, c, v});
        }
    }
    return out;
}

std::string VowelPhone(char consonant, char vowel) {
    return kContextStates > 0 ? std::string{vowel, '_', consonant} : std::string(1, vowel);
}

std::vector<std::string> PhoneNames() {
    std::vector<std::string> names{kSilence};
    for (char c : std::string(kConsonants)) names.push_back(std::string(1, c));
    for (char v : std::string(kVowels)) {
        for (char c : std::string(kConsonants)) names.push_back(VowelPhone(c, v));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

namespace {

bool IsVowelPhone(const std::string& name) {
    return !name.empty() && std::string(kVowels).find(name[0]) != std::string::npos;
}

}  // namespace

std::vector<std::string> StatesOfPhone(const std::string& name) {
    const std::string letter = CodebookOfPhone(name);
    const int n = IsVowelPhone(name) ? 5 : 2;
    std::vector<std::string> out;
    for (int s = 0; s < n; ++s) {
        const bool context = IsVowelPhone(name) && s < kContextStates;
        out.push_back((context ? name : letter) + "." + std::to_string(s));
    }
    return out;
}

std::string CodebookOfPhone(const std::string& name) { return name == kSilence ? name : name.substr(0, 1); }

// Consonants and silence hear the most kinds of sound: bursts, murmurs and
// frication through rooms, band limits and noise, and every floor, breath
// and murmur a pause can hold; a vowel's codebook also carries its
// consonant's transitions into it, which noise and rooms leave the clearest
// cue to the consonant. A text model writes a state's 128 weights on one
// line within the 2,048 characters the recognizer reads (160 do not fit).
int CodebookSize(const std::string&) { return 128; }

int PhoneIndex(const std::string& name) {
    const std::vector<std::string> names = PhoneNames();
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : int(it - names.begin());
}
