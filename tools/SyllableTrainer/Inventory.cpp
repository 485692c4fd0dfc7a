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

std::vector<std::string> PhoneNames() {
    std::vector<std::string> names{kSilence};
    for (char c : std::string(kConsonants)) names.push_back(std::string(1, c));
    for (char v : std::string(kVowels)) names.push_back(std::string(1, v));
    std::sort(names.begin(), names.end());
    return names;
}

int StatesOfPhone(const std::string& name) {
    if (name == kSilence) return 1;
    return std::string(kVowels).find(name) != std::string::npos ? 3 : 2;
}

int CodebookSize(const std::string& name) {
    if (name == kSilence) return 32;
    return std::string(kVowels).find(name) != std::string::npos ? 24 : 16;
}

int PhoneIndex(const std::string& name) {
    const std::vector<std::string> names = PhoneNames();
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : int(it - names.begin());
}
