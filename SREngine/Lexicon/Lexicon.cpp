/*
 * Loads syllables with their pronunciations from a text file and numbers them in the order they
 * are accepted. Each line goes through AddEntry, which copies both strings into pools and enters
 * the record in a hash table keyed by spelling, used to refuse duplicates. Lookups by id go to the
 * entry pool instead, and the two sentence markers are made up on demand from the current count.
 */
#include "Lexicon.h"

#include <cstring>

#include "ModelFile.h"
#include "Report.h"

namespace {

constexpr const char* kAddTag = "Lexicon::Lexicon";

// Tells the hash table where an entry's key is: the spelling, its length without the terminating
// zero.
const void* SpellingKey(const void* entry, int* length) {
    const char* spelling = static_cast<const LexiconEntry*>(entry)->spelling;
    *length = static_cast<int>(strlen(spelling));
    return spelling;
}

// With 3 syllables, ids 0 to 2 are theirs, 3 is the start marker and 4 the end marker. Adding a
// syllable therefore moves both markers up.
const char* Marker(int id, int count) {
    return id == count ? "<s>" : id == count + 1 ? "</s>" : nullptr;
}

}  // namespace

Lexicon::Lexicon(const char* path)
    : table_(10, SpellingKey, "Lexicon"),
      entries_(sizeof(LexiconEntry), 256, "Lexicon(entries)"),
      spellings_(1, 65536, "Lexicon(orthography)"),
      pronunciations_(1, 65536, "Lexicon(pronunciation)") {
    table_.SetLoadFactor(0.8f);
    LoadOrthographyPool(path);
}

int Lexicon::LoadOrthographyPool(const char* path) {
    ModelFile file;
    if (!file.Open(path)) {
        return ReportFatalError("Lexicon::LoadOrthographyPool", -1, "fail to open [%s]",
                                path != nullptr ? path : "");
    }
    char line[kLexiconLineMax + 1];
    for (;;) {
        const ModelFile::Line got = file.ReadLine(line, sizeof line);
        if (got == ModelFile::Line::kEnd) {
            return 0;
        }
        if (got == ModelFile::Line::kTooLong) {
            continue;
        }
        char* tokens[3] = {};
        int n = 0;
        char* state = nullptr;
        for (char* t = strtok_r(line, " \n", &state); t != nullptr && n < 3;
             t = strtok_r(nullptr, " \n", &state)) {
            tokens[n++] = t;
        }
        // A third token is collected only to tell such a line from a valid one. The result of
        // AddEntry is not looked at, so a refused syllable does not end the loading; neither it
        // nor a skipped line uses up an id.
        if (n == 2) {
            AddEntry(tokens[0], tokens[1]);
        }
    }
}

char* Lexicon::CopyString(ObjectMgr& pool, const char* text) {
    const int bytes = static_cast<int>(strlen(text)) + 1;
    char* copy = static_cast<char*>(pool.RequestObject(bytes));
    if (copy != nullptr) {
        memcpy(copy, text, static_cast<size_t>(bytes));
    }
    return copy;
}

int Lexicon::AddEntry(const char* spelling, const char* pronunciation) {
    // The last id given out is 65532, which leaves 65533 and 65534 for the markers and 0xFFFF for
    // no word.
    if (count_ > kMaxSyllables - 1) {
        return ReportError(kAddTag, -1, "Lexicon is full. Word [%s] is not added.", spelling);
    }
    int slot = -1;
    if (table_.Lookup(spelling, static_cast<int>(strlen(spelling)), &slot) != nullptr) {
        return ReportError(kAddTag, -1, "Duplicate entry [%s]", spelling);
    }
    auto* entry = static_cast<LexiconEntry*>(entries_.NewObject());
    char* spellingCopy = entry != nullptr ? CopyString(spellings_, spelling) : nullptr;
    char* pronunciationCopy =
        spellingCopy != nullptr ? CopyString(pronunciations_, pronunciation) : nullptr;
    if (pronunciationCopy == nullptr) {
        return -1;  // out of memory, reported by the pool
    }
    // The fields are filled before the entry goes into the table, whose key function reads the
    // spelling from the entry itself.
    entry->id = static_cast<uint16_t>(count_);
    entry->spelling = spellingCopy;
    entry->pronunciation = pronunciationCopy;
    if (slot < 0) {
        table_.Add(entry);
    } else {
        table_.Put(entry, slot);
    }
    ++count_;
    return 0;
}

const LexiconEntry* Lexicon::GetEntry(int id) const {
    return id >= 0 && id < count_ ? static_cast<const LexiconEntry*>(entries_.GetObject(id))
                                  : nullptr;
}

// A caller can ask for the length with a null dst first, then pass a buffer of that length plus
// one for the terminating zero; the start marker needs 4 bytes.
int Lexicon::GetSyllable(int id, char* dst) const {
    const char* text = Marker(id, count_);
    if (text == nullptr) {
        const LexiconEntry* entry = GetEntry(id);
        if (entry == nullptr) {
            return -1;
        }
        text = entry->spelling;
    }
    if (dst == nullptr) {
        return static_cast<int>(strlen(text));
    }
    strcpy(dst, text);
    return 0;
}
