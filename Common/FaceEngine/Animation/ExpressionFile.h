// Expression files: "<program folder>Expressions/<Name>.ev".
//
// An expression file is text: 68 items, one per FAP from FAP 1 to FAP 68,
// each two words and a decimal integer separated by white space. The words
// are free text and ignored; the integer is the table value of that FAP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The words of an item are ignored; at most this many characters of each are
// kept while reading, the rest of a longer word is skipped.
constexpr size_t kMaxExpressionWordLength = 255;

// Reads the 68 items of `file` into values[0..67], writing each value as soon
// as its item is read: when item k fails, values 0..k-2 are already replaced
// and the rest are untouched. Returns 1 when all 68 items were read, 0 when an
// item is missing or malformed (its integer absent or outside int32).
int32_t ReadExpressionValues(std::FILE* file, int32_t* values);

// Reads "<program folder>Expressions/<name>" into values as above. Returns 0
// when values is null, the path does not fit or the file cannot be opened.
int32_t ReadExpressionFile(const char* name, int32_t* values);

// "Joy.ev" ... "Surprise.ev" for expressions 1-6, nullptr for any other id.
const char* ExpressionFileName(int32_t expression);
