/*
 * Reads text files of table values from the program folder into a caller's array of kFapCount
 * integers. A name is joined to the folder path and opened, and the stream is then parsed item by
 * item through small readers that pull single characters and skip leading white space. No state is
 * kept between calls but the stream position, which each reader leaves where the next one has to
 * start. Failures, a lack of memory included, come back as 0 and not as an exception.
 */
#include "ExpressionFile.h"

#include <cctype>
#include <memory>
#include <new>
#include <string>

#include "FapTables.h"
#include "ProgramFolder.h"
#include "RegularFile.h"

namespace {

// Indexed by expression id. Id 0 has no file, so ExpressionFileName returns null for it, which
// ReadExpressionFile refuses.
constexpr const char* kExpressionFileNames[kExpressionCount] = {
    nullptr, "Joy.ev", "Sadness.ev", "Anger.ev", "Fear.ev", "Disgust.ev", "Surprise.ev",
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool IsSpace(int c) {
    // EOF is ruled out before the cast, which would turn it into an ordinary character value.
    return c != EOF && std::isspace(static_cast<unsigned char>(c));
}

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

int SkipSpace(std::FILE* file) {
    int c = std::getc(file);
    while (IsSpace(c)) {
        c = std::getc(file);
    }
    return c;
}

// One white-space delimited word; false at end of file.
bool ReadWord(std::FILE* file, std::string& word) {
    word.clear();
    int c = SkipSpace(file);
    if (c == EOF) {
        return false;
    }
    while (c != EOF && !IsSpace(c)) {
        if (word.size() < kMaxExpressionWordLength) {
            word.push_back(static_cast<char>(c));
        }
        c = std::getc(file);
    }
    return true;
}

// An optionally signed decimal integer, ending at the first non-digit (which
// is left for the next item, as "%d" does).
bool ReadInteger(std::FILE* file, int32_t& value) {
    // Magnitudes up to 2^31 pass the digit loop so that -2147483648 can be read; the same digits
    // without a minus are refused after it.
    constexpr int64_t kLimit = int64_t{1} << 31;
    int c = SkipSpace(file);
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = std::getc(file);
    }
    if (!IsDigit(c)) {
        return false;
    }
    int64_t magnitude = 0;
    while (IsDigit(c)) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > kLimit) {
            return false;
        }
        c = std::getc(file);
    }
    // From "12abc" the value is 12 and the 'a' goes back, so the next word read is "abc".
    if (c != EOF) {
        std::ungetc(c, file);
    }
    if (!negative && magnitude == kLimit) {
        return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace

int32_t ReadExpressionValues(std::FILE* file, int32_t* values) {
    if (file == nullptr || values == nullptr) {
        return 0;
    }
    try {
        std::string first;
        std::string second;
        first.reserve(kMaxExpressionWordLength);
        second.reserve(kMaxExpressionWordLength);
        for (int i = 0; i < kFapCount; ++i) {
            int32_t value = 0;
            if (!ReadWord(file, first) || !ReadWord(file, second) || !ReadInteger(file, value)) {
                return 0;
            }
            values[i] = value;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int32_t ReadExpressionFile(const char* name, int32_t* values) {
    if (name == nullptr || values == nullptr) {
        return 0;
    }
    char folder[kMaxPath];
    GetProgramFolder(folder, sizeof folder);
    char path[kMaxPath];
    // The folder must end in its own separator, as none is put before "Expressions".
    int n = std::snprintf(path, sizeof path, "%s%s/%s", folder, "Expressions", name);
    // snprintf returns the length it needed, so a result of the buffer size or more means a cut
    // path.
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
        return 0;
    }
    std::unique_ptr<std::FILE, FileCloser> file(OpenRegularStream(path, "r"));
    if (!file) {
        return 0;
    }
    return ReadExpressionValues(file.get(), values);
}

const char* ExpressionFileName(int32_t expression) {
    if (expression < 0 || expression >= kExpressionCount) {
        return nullptr;
    }
    return kExpressionFileNames[expression];
}
