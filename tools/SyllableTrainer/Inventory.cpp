/*
 * Derives the syllables and the phone list from the letters in kConsonants and kVowels, and
 * answers questions about a phone from its name. PhoneIndex searches the sorted list that
 * PhoneNames builds, so changing the letters or the sort order renumbers the phones.
 */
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
    return kContextVowels ? std::string{vowel, '_', consonant} : std::string(1, vowel);
}

std::vector<std::string> PhoneNames() {
    std::vector<std::string> names{kSilence};
    for (char c : std::string(kConsonants)) names.push_back(std::string(1, c));
    for (char v : std::string(kVowels)) {
        if (!kContextVowels) names.push_back(std::string(1, v));
        for (char c : std::string(kConsonants)) {
            if (kContextVowels) names.push_back(VowelPhone(c, v));
        }
    }
    // Byte order puts capitals before small letters, so "SIL" comes first and has index 0.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

bool IsVowelPhone(const std::string& name) {
    // The first letter decides, so "a_b" counts as a vowel; the empty test must precede name[0].
    return !name.empty() && std::string(kVowels).find(name[0]) != std::string::npos;
}

}  // namespace

int StatesOfPhone(const std::string& name) {
    if (name == kSilence) return 1;
    return IsVowelPhone(name) ? 3 : 2;
}

int CodebookSize(const std::string& name) {
    if (name == kSilence) return 32;
    if (IsVowelPhone(name)) return kContextVowels ? 12 : 24;
    return 16;
}

int PhoneIndex(const std::string& name) {
    const std::vector<std::string> names = PhoneNames();
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : int(it - names.begin());
}
