// The syllable lexicon: every syllable's spelling read back (its length
// first, as the callers size their buffers) and its entry looked up.
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "Lexicon.h"

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "lexicon.txt");
    Lexicon lexicon(path.c_str());
    std::vector<char> text;
    for (int id = 0; id < lexicon.Count() + 3; ++id) {
        const int length = lexicon.GetSyllable(id, nullptr);
        if (length < 0) {
            continue;
        }
        text.assign(static_cast<size_t>(length) + 1, '\0');
        if (lexicon.GetSyllable(id, text.data()) != 0 ||
            std::strlen(text.data()) != static_cast<size_t>(length)) {
            FuzzFinding("a spelling not of the length announced");
        }
        lexicon.GetEntry(id);
    }
}
