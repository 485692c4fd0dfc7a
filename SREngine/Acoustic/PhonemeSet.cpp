/*
 * Loads the phone names from a binary or text file, sorts them, and answers name-to-id and
 * id-to-name queries on the sorted array. Ids are positions after the sort, so they mean nothing
 * while a loader is still adding names. A load that fails, or a set without SIL, is emptied again,
 * after which only "*" still resolves.
 */
#include "PhonemeSet.h"

#include <algorithm>
#include <cstring>

#include "ModelFile.h"
#include "ModelHeader.h"
#include "Report.h"
#include "TaggedMemory.h"

namespace {

constexpr char kTag[] = "PhonemeSet";
constexpr char kLoadTag[] = "PhonemeSet::PhonemeSet";

}  // namespace

PhonemeSet::PhonemeSet(const char* path) {
    // All kMaxPhonemes slots are made at once, so AddName never has to grow the array; the loaders
    // bound the count instead.
    names_ = MemArrayFilled<char*>(kTag, kMaxPhonemes, nullptr);
    ModelFile file;
    if (names_ == nullptr || !file.Open(path)) {
        ReportError(kLoadTag, -1, "Fail to open [%s].\n", path != nullptr ? path : "");
        Clear();
        return;
    }
    char header[kModelHeaderBytes] = {};
    // A file shorter than 16 bytes fails this read and is simply taken as text.
    const bool binary = file.ReadBytes(header, sizeof header) && HeaderIs(header, kAcousticsTag);
    if (!binary) {
        file.Seek(0);
    }
    if (!(binary ? LoadBinary(file, path) : LoadText(file, path))) {
        Clear();
        return;
    }
    // GetPhonemeId searches with strcmp too, and its binary search depends on this same order. A
    // file listing SIL before AA ends with AA as 0 and SIL as 1.
    std::sort(names_, names_ + count_,
              [](const char* a, const char* b) { return strcmp(a, b) < 0; });
    // This lookup must follow the sort, both for the search to work and for the id to be final.
    silenceId_ = GetPhonemeId("SIL");
    if (silenceId_ < 0) {
        ReportError(kLoadTag, -1, "Silence [SIL] is missing in the phoneme set file [%s].", path);
        Clear();
    }
}

PhonemeSet::~PhonemeSet() {
    Clear();
    MemRelease(names_, kTag);
}

// Frees the names but keeps the slot array, which the destructor releases. Setting the count to 0
// makes a second call, as from the destructor after a failed load, free no name twice.
void PhonemeSet::Clear() {
    for (int i = 0; names_ != nullptr && i < count_; ++i) {
        MemRelease(names_[i], kTag);
    }
    count_ = 0;
    silenceId_ = -1;
}

// Stores a NUL-terminated copy of length characters in the next slot. The caller must have made
// sure a slot is left. The count rises only once the copy exists, so Clear meets owned names only.
bool PhonemeSet::AddName(const char* name, int length) {
    char* copy = MemArray<char>(kTag, length + 1);
    if (copy == nullptr) {
        return false;
    }
    memcpy(copy, name, static_cast<size_t>(length));
    copy[length] = '\0';
    names_[count_++] = copy;
    return true;
}

bool PhonemeSet::LoadBinary(ModelFile& file, const char* /*path*/) {
    int32_t count = 0;
    if (!file.ReadInt32(&count) || count < 0 || count >= kMaxPhonemes) {
        ReportError(kLoadTag, -1, "Phoneme number exceeds %d.", kMaxPhonemes);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        uint8_t length = 0;
        // The longest length, 255, plus its NUL fills this buffer exactly. The strlen test below
        // also refuses a name with a NUL inside it.
        char name[kMaxPhonemeName + 1];
        // The name's bytes and its NUL, which must be where the length says.
        if (!file.ReadUInt8(&length) || !file.ReadBytes(name, length + 1u) ||
            name[length] != '\0' || strlen(name) != length) {
            ReportError(kLoadTag, -1, "Phoneme %d data corupted.", i);
            return false;
        }
        if (!AddName(name, length)) {
            return false;
        }
    }
    return true;
}

bool PhonemeSet::LoadText(ModelFile& file, const char* /*path*/) {
    char line[kPhonemeLineMax + 1];
    for (;;) {
        const ModelFile::Line got = file.ReadLine(line, sizeof line);
        if (got == ModelFile::Line::kEnd) {
            return true;
        }
        if (got == ModelFile::Line::kTooLong) {
            ReportError(kLoadTag, -1, "Phoneme %d data corupted.", count_);
            return false;
        }
        // Only the first token counts: for "  AA  x" p skips two blanks and length is 2, and the
        // rest of the line is ignored.
        const char* p = line + strspn(line, " \t");
        const int length = static_cast<int>(strcspn(p, " \t"));
        if (length == 0) {
            continue;  // a line without a name
        }
        if (count_ >= kMaxPhonemes) {
            ReportError(kLoadTag, -1, "Phoneme number exceeds %d.", kMaxPhonemes);
            return false;
        }
        if (!AddName(p, length)) {
            return false;
        }
    }
}

int PhonemeSet::GetPhonemeId(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    if (strcmp(name, "*") == 0) {
        return kAnyPhoneId;
    }
    // With AA, B and SIL, a search for SIL tries index 1, moves low to 2 and returns 2. In an
    // empty set high starts at -1 and the loop never runs.
    int low = 0;
    int high = count_ - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = strcmp(name, names_[mid]);
        if (c == 0) {
            return mid;
        }
        if (c < 0) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    return -1;
}

int PhonemeSet::GetPhoneme(int id, char* dst) const {
    if (id == kAnyPhoneId) {
        strcpy(dst, "*");
        return 0;
    }
    if (id < 0 || id >= count_) {
        return ReportError("PhonemeSet::GetPhoneme", -1, "Phoneme ID is out of range.");
    }
    strcpy(dst, names_[id]);
    return 0;
}
