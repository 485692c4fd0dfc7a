#include "ListParse.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename T, typename Convert>
int ParseList(const char* text, int max, T* out, Convert convert) {
    if (text == nullptr || out == nullptr) {
        return 0;
    }
    std::string copy(text);  // strtok_r writes into the text it splits
    int count = 0;
    char* state = nullptr;
    for (char* token = strtok_r(copy.data(), " \n", &state); token != nullptr && count < max;
         token = strtok_r(nullptr, " \n", &state)) {
        out[count++] = convert(token);
    }
    return count;
}

}  // namespace

int ParseIntList(const char* text, int max, int* out) {
    return ParseList(text, max, out, [](const char* t) { return atoi(t); });
}

int ParseFloatList(const char* text, int max, float* out) {
    return ParseList(text, max, out, [](const char* t) { return static_cast<float>(atof(t)); });
}
