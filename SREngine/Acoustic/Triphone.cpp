/*
 * Loads a table of context-dependent phones from a binary or text model file and finds them again
 * by name. The constructor picks a loader by the header bytes; either loader sizes the table from
 * the file's count, then appends one checked record at a time, its phones as ids and its states as
 * pointers into the state manager. Both managers are kept as plain pointers and used after
 * loading, so they must outlive the lookups and the use of the states. A load that fails at any
 * record is undone as a whole.
 */
#include "Triphone.h"

#include <cstring>

#include "ListParse.h"
#include "ModelFile.h"
#include "ModelHeader.h"
#include "Report.h"

namespace {

constexpr const char* kTag = "TriphoneMgr::TriphoneMgr";
// Smallest binary triphone record: three phones and the state count.
constexpr size_t kMinBinaryTriphone = 10;
constexpr int kNameMax = 2 * kMaxPhonemeName + 1 + 3;

// Copies [begin, end) as a terminated string. An empty part fails, and so does one that leaves no
// byte for the terminator: 8 characters need a size of at least 9.
bool CopyPart(const char* begin, const char* end, char* out, size_t size) {
    const size_t n = static_cast<size_t>(end - begin);
    if (n == 0 || n + 1 > size) {
        return false;
    }
    memcpy(out, begin, n);
    out[n] = '\0';
    return true;
}

}  // namespace

// Each search starts after the previous mark, so "a(b,c)" gives centre "a", left "b", right "c",
// and the ")" must be the last character. The strpbrk checks then refuse stray marks inside a
// part, as in "a(b,c,d)", where right would be "c,d". The output buffers may already be written
// when the result is false.
bool SplitTriphoneName(const char* name, char* centre, char* left, char* right, size_t size) {
    const char* open = strchr(name, '(');
    const char* comma = open != nullptr ? strchr(open + 1, ',') : nullptr;
    const char* close = comma != nullptr ? strchr(comma + 1, ')') : nullptr;
    return close != nullptr && close[1] == '\0' && CopyPart(name, open, centre, size) &&
           CopyPart(open + 1, comma, left, size) && CopyPart(comma + 1, close, right, size) &&
           strpbrk(centre, "(,)") == nullptr && strpbrk(left, "(,)") == nullptr &&
           strpbrk(right, "(,)") == nullptr;
}

TriphoneMgr::TriphoneMgr(const char* path, StateMgr* states, PhonemeSet* phones)
    : states_(states), phones_(phones) {
    // Without states or phones no record could be resolved, so the file is not even opened and the
    // manager stays empty.
    if (states == nullptr || phones == nullptr || states->Count() == 0 || phones->Count() == 0) {
        return;
    }
    if (!ReadTriphone(path)) {
        Clear();
    }
}

TriphoneMgr::~TriphoneMgr() {
    Clear();
}

// Frees only the first count_ entries, which is what a load broken off midway has appended. It
// leaves a null table and a zero count, so the destructor's call after a failed load finds nothing
// to do. The State objects themselves are not deleted, only each triphone's array of pointers to
// them.
void TriphoneMgr::Clear() {
    for (int t = 0; triphones_ != nullptr && t < count_; ++t) {
        delete triphones_[t];
    }
    MemRelease(triphones_, kTriphoneMgrTag);
    count_ = 0;
}

bool TriphoneMgr::ReadTriphone(const char* path) {
    ModelFile file;
    if (!file.Open(path)) {
        ReportError("TriphoneMgr::ReadTriphone", -1, "open file [%s]\n",
                    path != nullptr ? path : "");
        return false;
    }
    char header[kModelHeaderBytes] = {};
    // A file too short for the header also counts as text; the text loader must start from the
    // first byte again, hence the Seek below.
    const bool binary = file.ReadBytes(header, sizeof header) && HeaderIs(header, kAcousticsTag);
    constexpr int32_t kOwnBits = 0xF0;
    // Bits 4 to 7 describe this file and are set afresh here; the other bits are taken over from
    // the state manager.
    flags_ = (states_->Flags() & ~kOwnBits) | (binary ? kModelBinary : 0);
    if (!binary) {
        file.Seek(0);
    }
    return binary ? LoadBinary(file) : LoadText(file);
}

bool TriphoneMgr::MakeTable(int count) {
    // A count of 0 still yields a non-null table, because the allocator adds its header to every
    // block, so an empty but valid file loads successfully.
    triphones_ = MemArrayFilled<Triphone*>(kTriphoneMgrTag, count, nullptr);
    return triphones_ != nullptr;
}

bool TriphoneMgr::Add(int left, int centre, int right, const int32_t* stateIds, int numStates,
                      int index) {
    // The class's operator new is noexcept, so a failed allocation gives NULL here instead of
    // throwing.
    Triphone* t = new Triphone;
    if (t == nullptr) {
        return false;
    }
    // The triphone enters the table before its states are resolved, so that Clear frees it if a
    // later step fails. The slot is there because both loaders stop at the count the table was
    // made for.
    triphones_[count_++] = t;
    t->left = static_cast<int16_t>(left);
    t->centre = static_cast<int16_t>(centre);
    t->right = static_cast<int16_t>(right);
    t->states = MemArray<State*>(kTriphoneTag, numStates);
    if (t->states == nullptr) {
        return false;
    }
    for (int k = 0; k < numStates; ++k) {
        t->states[k] = states_->GetState(stateIds[k]);
        if (t->states[k] == nullptr) {
            ReportError(kTag, -1, "State [%d] of Triphone %d does not exist", stateIds[k], index);
            return false;
        }
    }
    // Set only once every pointer has been resolved, so a nonzero numStates means the whole array
    // is filled.
    t->numStates = numStates;
    return true;
}

bool TriphoneMgr::LoadBinary(ModelFile& file) {
    int32_t count = 0;
    // Bounds the count by what the file can still hold before anything is allocated: with 95 bytes
    // left, at most 9 records are accepted. A corrupt count therefore cannot ask for a huge table.
    if (!file.ReadInt32(&count) || count < 0 ||
        static_cast<size_t>(count) > file.Remaining() / kMinBinaryTriphone) {
        ReportError(kTag, -1, "[NumTriphone] error.\n");
        return false;
    }
    if (!MakeTable(count)) {
        return false;
    }
    // The wildcard id is tested on its own because it need not lie below the phone count.
    const auto phoneOk = [this](int16_t id) {
        return id == kAnyPhoneId || (id >= 0 && id < phones_->Count());
    };
    int32_t ids[kMaxStatesPerTriphone];
    for (int t = 0; t < count; ++t) {
        int16_t left = 0, centre = 0, right = 0;
        int32_t numStates = 0;
        // The order of the tests matters: numStates is checked against the size of ids before that
        // many values are read into it.
        if (!file.ReadInt16(&left) || !file.ReadInt16(&centre) || !file.ReadInt16(&right) ||
            !file.ReadInt32(&numStates) || numStates < 0 || numStates > kMaxStatesPerTriphone ||
            !file.ReadInt32s(ids, static_cast<size_t>(numStates)) || !phoneOk(left) ||
            !phoneOk(centre) || !phoneOk(right)) {
            ReportError(kTag, -1, "Triphone %d data corupted", t);
            return false;
        }
        if (!Add(left, centre, right, ids, numStates, t)) {
            return false;
        }
    }
    return true;
}

bool TriphoneMgr::LoadText(ModelFile& file) {
    int count = 0;
    // The binary minimum of 10 bytes serves here too, since a text record is longer: the word
    // "Triphone" and the shortest name "a(b,c)" already take 14 characters.
    if (!file.ReadKeywordInt("NumTriphone", &count) || count < 0 ||
        static_cast<size_t>(count) > file.Remaining() / kMinBinaryTriphone) {
        ReportError(kTag, -1, "[NumTriphone] error.\n");
        return false;
    }
    if (!MakeTable(count)) {
        return false;
    }
    char word[16];
    char name[kNameMax + 1];
    char parts[3][kMaxPhonemeName + 1];
    char line[kTriphoneStatesLineMax + 1];
    char first[kTriphoneStatesLineMax + 1];
    int32_t ids[kMaxStatesPerTriphone];
    int read = 0;
    while (read < count) {
        const size_t mark = file.Position();
        // Another word or the end of the file stops the loop early, and the count check after it
        // then reports the shortage.
        if (!file.ReadToken(word, sizeof word) || strcmp(word, "Triphone") != 0) {
            file.Seek(mark);
            break;
        }
        // Cleared so that the error message has a terminated string to print even if no token
        // could be read.
        name[0] = '\0';
        if (!file.ReadToken(name, sizeof name) ||
            !SplitTriphoneName(name, parts[0], parts[1], parts[2], sizeof parts[0])) {
            ReportError(kTag, -1, "Triphone [%s] is not written centre(left,right).", name);
            return false;
        }
        int id[3];
        for (int k = 0; k < 3; ++k) {
            id[k] = phones_->GetPhonemeId(parts[k]);
            if (id[k] < 0) {
                ReportError(kTag, -1, "Unrecognized Phoneme [%s].", parts[k]);
                return false;
            }
        }
        const char* rest = nullptr;
        if (file.ReadContentLine(line, sizeof line) != ModelFile::Line::kRead ||
            !SplitItemLine(line, first, sizeof first, &rest) || strcmp(first, "States") != 0) {
            ReportError(kTag, -1, "States corrupted.");
            return false;
        }
        const int numStates = ParseIntList(rest, kMaxStatesPerTriphone, ids);
        // The name is split as centre, left, right, but Add takes left, centre, right, hence the
        // order 1, 0, 2.
        if (!Add(id[1], id[0], id[2], ids, numStates, read)) {
            return false;
        }
        ++read;
    }
    if (read != count) {
        ReportError(kTag, -1, "read triphone number [%d] != desired number [%d].", read, count);
        return false;
    }
    return true;
}

// Scans the table in order and compares ids for equality, so a wildcard context matches only
// triphones stored with the wildcard, not every phone. An unknown phone has a negative id, which
// no loaded triphone carries, so it ends in -1.
int TriphoneMgr::FindTriphone(const char* name) const {
    char parts[3][kMaxPhonemeName + 1];
    if (name == nullptr || !SplitTriphoneName(name, parts[0], parts[1], parts[2], sizeof parts[0])) {
        return -1;
    }
    const int centre = phones_->GetPhonemeId(parts[0]);
    const int left = phones_->GetPhonemeId(parts[1]);
    const int right = phones_->GetPhonemeId(parts[2]);
    for (int t = 0; t < count_; ++t) {
        const Triphone* p = triphones_[t];
        if (p->left == left && p->centre == centre && p->right == right) {
            return t;
        }
    }
    return -1;
}

// An unknown name passes -1 to the index overload, which answers NULL.
Triphone* TriphoneMgr::GetTriphone(const char* name) const {
    return GetTriphone(FindTriphone(name));
}
