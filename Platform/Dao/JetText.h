// Text rules of the gallery's queries, as the original Jet engine applied
// them: case-insensitive comparison by simple case folding (accented letters
// included, accents themselves significant) and the Like pattern language.
// Texts are UTF-8; a byte that is not part of a valid sequence stands for
// itself, so broken text still compares and matches consistently.
#pragma once

#include <cstddef>
#include <string_view>

// The simple case folding of one code point (Latin, Greek, Cyrillic).
char32_t JetFold(char32_t c);

// <0, 0 or >0, comparing the folded code points.
int JetCompare(std::string_view a, std::string_view b);

// Code points in `text` (an invalid byte counts as one).
size_t Utf8Length(std::string_view text);

enum class JetLikeResult { NoMatch, Match, BadPattern };

// Whole-text match of `pattern`: * any run, ? any character, # a digit,
// [list] / [!list] with ranges a-z; inside brackets * ? # and [ are plain
// characters, so [*] matches a star. An unclosed [ or a reversed range is a
// bad pattern.
JetLikeResult JetLike(std::string_view text, std::string_view pattern);
