/*
 * Compares, orders and pattern-matches UTF-8 text without regard to case, using rules and tables
 * held in the code instead of the host's locale. Decode turns bytes into code points and JetFold
 * removes their case; comparison and matching both build on this pair. JetCompare first walks the
 * base letters that PrimaryLetters yields, then falls back to the folded code points. JetLike
 * folds text and pattern alike before Tokenize and Matches see them, so both sides meet in the
 * same form.
 */
#include "JetText.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Decodes one code point at text[at]; an invalid byte b becomes 0xDC00 + b.
char32_t Decode(std::string_view text, size_t& at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const int extra = lead < 0x80              ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                               : -1;
    if (extra == 0) {
        ++at;
        return lead;
    }
    // A stray continuation byte, or a sequence cut off by the end of the text, consumes one byte
    // only. Decoding resumes at the next byte, and the loop below never reads past the end.
    if (extra < 0 || at + extra >= text.size()) {
        ++at;
        return 0xDC00 + lead;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes. For C3 A4, 0xC3 gives 3, and (3 << 6) | 0x24 is 0xE4, ä.
    char32_t c = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return 0xDC00 + lead;
        }
        c = (c << 6) | (next & 0x3F);
    }
    static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 would decode to 0, below 0x80), values beyond Unicode and
    // surrogates. As surrogates never decode as valid, the 0xDC00 + byte values of invalid bytes
    // cannot collide with real characters.
    if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return 0xDC00 + lead;
    }
    at += extra + 1;
    return c;
}

std::u32string Folded(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        out.push_back(JetFold(Decode(text, at)));
    }
    return out;
}

// The base letter of each code point from U+00C0 to U+024F and from U+1E00 to
// U+1EFF, from Unicode's decompositions: '.' for none (the code point sorts
// as itself), '*' for a ligature of two letters (see Ligature).
constexpr std::string_view kLatinBases =
    "aaaaaa*ceeeeiiiidnooooo.ouuuuy**aaaaaa*ceeeeiiiidnooooo.ouuuuy*y"  // 00C0
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii**jjkkklllllll"  // 0100
    "lllnnnnnnnnnoooooo**rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs"  // 0140
    "................................oo.............uu..............."  // 0180
    "....*********aaiioouuuuuuuuuu.aaaa**..ggkkoooo..j***gg..nnaa**oo"  // 01C0
    "aaaaeeeeiiiioooorrrruuuusstt..hh......aaeeooooooooyy............"  // 0200
    "................";                                                 // 0240
constexpr std::string_view kLatinAdditionalBases =
    "aabbbbbbccddddddddddeeeeeeeeeeffgghhhhhhhhhhiiiikkkkkkllllllllmm"  // 1E00
    "mmmmnnnnnnnnoooooooopppprrrrrrrrssssssssssttttttttuuuuuuuuuuvvvv"  // 1E40
    "wwwwwwwwwwxxxxyyzzzzzzhtwy.s..*.aaaaaaaaaaaaaaaaaaaaaaaaeeeeeeee"  // 1E80
    "eeeeeeeeiiiioooooooooooooooooooooooouuuuuuuuuuuuuuyyyyyyyy......";  // 1EC0
static_assert(kLatinBases.size() == 0x250 - 0xC0 && kLatinAdditionalBases.size() == 0x100);

// A code point marked '*' in either table needs a case here, because Next reads both letters of
// the result directly.
const char* Ligature(char32_t c) {
    switch (c) {
        case 0xC6: case 0xE6: case 0x1E2: case 0x1E3: case 0x1FC: case 0x1FD: return "ae";
        case 0xDE: case 0xFE: return "th";
        case 0xDF: case 0x1E9E: return "ss";
        case 0x132: case 0x133: return "ij";
        case 0x152: case 0x153: return "oe";
        case 0x1C7: case 0x1C8: case 0x1C9: return "lj";
        case 0x1CA: case 0x1CB: case 0x1CC: return "nj";
        case 0x1C4: case 0x1C5: case 0x1C6: case 0x1F1: case 0x1F2: case 0x1F3: return "dz";
        default: return nullptr;
    }
}

// The letters a text sorts by first, as the Jet general sort order takes
// them: case folded and accents dropped, so that a Latin letter with
// diacritics sorts with its base letter (ä with a, Ł with l) and a ligature
// as its two letters (æ as ae, ß as ss). Other code points stand for
// themselves.
class PrimaryLetters {
public:
    // Only a view is kept, so the text must outlive this object.
    explicit PrimaryLetters(std::string_view text) : text_(text) {}

    bool Next(char32_t& letter) {
        // The second letter of a ligature is handed out before any more text is decoded; 0 means
        // none is waiting.
        if (pending_ != 0) {
            letter = pending_;
            pending_ = 0;
            return true;
        }
        if (at_ >= text_.size()) {
            return false;
        }
        // The tables are indexed after folding, so Ä (0xC4) becomes 0xE4 and is looked up at index
        // 0x24, which holds 'a'.
        const char32_t c = JetFold(Decode(text_, at_));
        char base = '.';
        if (c >= 0xC0 && c < 0x250) {
            base = kLatinBases[c - 0xC0];
        } else if (c >= 0x1E00 && c < 0x1F00) {
            base = kLatinAdditionalBases[c - 0x1E00];
        }
        // ß yields 's' now and leaves another 's' in pending_, so "Straße" and "strasse" give the
        // same letters.
        if (base == '*') {
            const char* pair = Ligature(c);
            letter = static_cast<unsigned char>(pair[0]);
            pending_ = static_cast<unsigned char>(pair[1]);
        } else {
            letter = base == '.' ? c : static_cast<unsigned char>(base);
        }
        return true;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
    char32_t pending_ = 0;
};

// True when `c` is the upper-case member of an alternating upper/lower run, whose capitals are
// even or odd as `upperEven` says. The small letter is then c + 1: 0x1CD, in an odd run, folds to
// 0x1CE.
bool InPairs(char32_t c, char32_t first, char32_t last, bool upperEven) {
    return c >= first && c <= last && ((c % 2 == 0) == upperEven);
}

// `ch` is used by Literal only, `negate` and `ranges` by Class only. Range ends are inclusive, and
// a single member is a range from itself to itself.
struct Token {
    enum Kind { Star, Any, Digit, Literal, Class } kind;
    char32_t ch = 0;
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
};

bool Matches(const Token& token, char32_t c) {
    switch (token.kind) {
        case Token::Any:
            return true;
        case Token::Digit:
            return c >= '0' && c <= '9';
        case Token::Literal:
            return c == token.ch;
        case Token::Class: {
            bool in = false;
            for (const auto& [lo, hi] : token.ranges) {
                in = in || (c >= lo && c <= hi);
            }
            return in != token.negate;
        }
        // A star takes a run of any length, so JetLike handles it before it calls here.
        case Token::Star:
            break;
    }
    return false;
}

// Folded pattern tokens; false for an unclosed bracket or a reversed range.
bool Tokenize(const std::u32string& p, std::vector<Token>& tokens) {
    for (size_t i = 0; i < p.size(); ++i) {
        char32_t c = p[i];
        if (c == '*') {
            tokens.push_back(Token{Token::Star, 0, false, {}});
        } else if (c == '?') {
            tokens.push_back(Token{Token::Any, 0, false, {}});
        } else if (c == '#') {
            tokens.push_back(Token{Token::Digit, 0, false, {}});
        } else if (c != '[') {
            // A ']' outside brackets also lands here and is an ordinary character.
            tokens.push_back(Token{Token::Literal, c, false, {}});
        } else {
            Token cls{Token::Class, 0, false, {}};
            size_t j = i + 1;
            if (j < p.size() && p[j] == '!') {
                cls.negate = true;
                ++j;
            }
            size_t start = j;
            // The first ']' always ends the list, so it cannot be a member itself.
            while (j < p.size() && p[j] != ']') {
                char32_t lo = p[j];
                // A '-' between two members makes a range; first or last it
                // is itself.
                if (j > start && lo == '-' && j + 1 < p.size() && p[j + 1] != ']') {
                    // The range's start was already stored as a single member, so it is taken back
                    // and widened: in [a-z], (a,a) becomes (a,z). The test j > start ensures that
                    // there is a member to take back. The ends are compared in folded form, so
                    // [A-Z] works as [a-z].
                    char32_t hi = p[j + 1];
                    lo = cls.ranges.back().first;
                    cls.ranges.pop_back();
                    if (hi < lo) {
                        return false;
                    }
                    cls.ranges.emplace_back(lo, hi);
                    j += 2;
                    continue;
                }
                cls.ranges.emplace_back(lo, lo);
                ++j;
            }
            if (j >= p.size()) {
                return false;
            }
            // "[]" matches the empty text, so it adds nothing; "[!]" is any
            // one character.
            if (!cls.ranges.empty() || cls.negate) {
                tokens.push_back(std::move(cls));
            }
            i = j;
        }
    }
    return true;
}

}  // namespace

char32_t JetFold(char32_t c) {
    if (c < 0x80) {
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return c + 32;
    }
    if (c == 0xB5) {
        return 0x3BC;
    }
    if (c >= 0x100 && c <= 0x17F) {
        // These four have no simple one-to-one folding and would break the pairing below.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149) {
            return c;
        }
        if (c == 0x178) {
            return 0xFF;
        }
        if (c == 0x17F) {
            return 's';
        }
        // Capitals are even in this block except in two stretches where they are odd. Ł (0x141)
        // lies in one, so it becomes 0x142; Ā (0x100) lies outside, so it becomes 0x101. Small
        // letters fail the test and return unchanged.
        bool upperOdd = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        return (c % 2 == 1) == upperOdd ? c + 1 : c;
    }
    if (InPairs(c, 0x1CD, 0x1DB, false) || InPairs(c, 0x1DE, 0x1EE, true) ||
        InPairs(c, 0x1F8, 0x21E, true) || InPairs(c, 0x222, 0x232, true)) {
        return c + 1;
    }
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) {
        return c + 32;
    }
    // Single letters that no regular offset covers, among them the accented Greek capitals, final
    // sigma (folded to the ordinary one), and the Kelvin and Ångström signs, which become k and å.
    switch (c) {
        case 0x386: return 0x3AC;
        case 0x388: case 0x389: case 0x38A: return c + 37;
        case 0x38C: return 0x3CC;
        case 0x38E: case 0x38F: return c + 63;
        case 0x3C2: return 0x3C3;
        case 0x1E9E: return 0xDF;
        case 0x212A: return 'k';
        case 0x212B: return 0xE5;
        default: break;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 80;
    }
    if (c >= 0x410 && c <= 0x42F) {
        return c + 32;
    }
    if (InPairs(c, 0x460, 0x480, true) || InPairs(c, 0x48A, 0x4BE, true) ||
        InPairs(c, 0x1E00, 0x1E94, true) || InPairs(c, 0x1EA0, 0x1EFE, true)) {
        return c + 1;
    }
    if (c >= 0xFF21 && c <= 0xFF3A) {
        return c + 32;
    }
    return c;
}

int JetCompare(std::string_view a, std::string_view b) {
    PrimaryLetters x(a), y(b);
    char32_t p = 0, q = 0;
    // Both sides advance together, and a text that runs out of letters first sorts first, so "ab"
    // precedes "abc".
    for (bool more = x.Next(p), other = y.Next(q); more || other; more = x.Next(p), other = y.Next(q)) {
        if (!more || !other) {
            return more ? 1 : -1;
        }
        if (p != q) {
            return p < q ? -1 : 1;
        }
    }
    // The same letters: the accents decide.
    size_t i = 0, j = 0;
    // Each text keeps its own byte index, since equal letters can differ in encoded length. For
    // "ete" and "été" the first pair is 0x65 and 0xE9, so "ete" comes first.
    while (i < a.size() && j < b.size()) {
        char32_t x = JetFold(Decode(a, i));
        char32_t y = JetFold(Decode(b, j));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

size_t Utf8Length(std::string_view text) {
    size_t count = 0;
    // Decode moves `at` forward by at least one byte, which ends the loop; "ä" is two bytes but
    // counts once.
    for (size_t at = 0; at < text.size(); ++count) {
        Decode(text, at);
    }
    return count;
}

JetLikeResult JetLike(std::string_view text, std::string_view pattern) {
    std::vector<Token> tokens;
    if (!Tokenize(Folded(pattern), tokens)) {
        return JetLikeResult::BadPattern;
    }
    std::u32string s = Folded(text);
    // One remembered star suffices: every other token takes one character.
    size_t t = 0, at = 0, starToken = SIZE_MAX, starAt = 0;
    while (at < s.size()) {
        if (t < tokens.size() && tokens[t].kind == Token::Star) {
            // The star first takes nothing; where it stood and where its run ends are remembered
            // for a retry.
            starToken = t++;
            starAt = at;
        } else if (t < tokens.size() && Matches(tokens[t], s[at])) {
            ++t;
            ++at;
        } else if (starToken != SIZE_MAX) {
            // On a mismatch the last star takes one more character and the tokens after it start
            // over. For "aab" against "*ab", 'b' fails at the second 'a' position's successor, so
            // matching resumes at index 1 and succeeds.
            t = starToken + 1;
            at = ++starAt;
        } else {
            return JetLikeResult::NoMatch;
        }
    }
    // With the text used up, only stars can still match, as they accept an empty run. Empty text
    // therefore matches "" and "*" but not "?".
    while (t < tokens.size() && tokens[t].kind == Token::Star) {
        ++t;
    }
    return t == tokens.size() ? JetLikeResult::Match : JetLikeResult::NoMatch;
}
