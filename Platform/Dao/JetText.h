// Text rules of the gallery's queries, as the original Jet engine applied
// them: case-insensitive comparison by simple case folding (accented letters
// included, accents themselves significant), the general sort order, and the
// Like pattern language.
// Texts are UTF-8; a byte that is not part of a valid sequence stands for
// itself, so broken text still compares and matches consistently.
#pragma once

#include <cstddef>
#include <string_view>

// The simple case folding of one code point (Latin, Greek, Cyrillic).
char32_t JetFold(char32_t c);

// <0, 0 or >0 in the general sort order, the same on every host: by the
// letters without case and accents first (a Latin letter with diacritics
// sorts with its base letter, ä with a and É with e; æ and ß as ae and ss),
// then, among texts of the same letters, by the folded code points, so the
// accents decide ties (ete before été). 0 only for texts whose folded code
// points are equal.
int JetCompare(std::string_view a, std::string_view b);

// Code points in `text` (an invalid byte counts as one).
size_t Utf8Length(std::string_view text);

enum class JetLikeResult { NoMatch, Match, BadPattern };

// Whole-text match of `pattern`: * any run, ? any character, # a digit,
// [list] / [!list] with ranges a-z; inside brackets * ? # and [ are plain
// characters, so [*] matches a star. An unclosed [ or a reversed range is a
// bad pattern.
JetLikeResult JetLike(std::string_view text, std::string_view pattern);
