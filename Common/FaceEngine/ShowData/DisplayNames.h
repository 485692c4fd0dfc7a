// Display names of expressions and short names of visemes, as the show
// editors and the track readers label cues with them.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kExpressionNameCount = 7;  // ids 0-6
inline constexpr int32_t kVisemeNameCount = 15;     // ids 0-14
// String ids of the expression names in the resource library: base + id.
inline constexpr int32_t IDS_EXPRESSION_NAME_BASE = 59538;

// Looks up a string of the resource library: writes at most size - 1
// characters and a NUL and returns 1, or 0 when there is no such string.
using ResourceStringLookup = int32_t (*)(int32_t id, char* buffer, size_t size);

// Installed by the program once its resource library is loaded; nullptr
// goes back to the built-in names.
void SetResourceStringLookup(ResourceStringLookup lookup);

// For id 0-6 the expression's name (from the resource library when one is
// installed and has it, else the built-in "<Neutral>", "Joy", ... "Surprise"),
// cut to size - 1 characters; 1. For another id an empty buffer and 0.
int32_t ExpressionDisplayName(int32_t id, size_t size, char* buffer);

// For id 0-14 the viseme's short name ("neut.", "pbm", ... "U"), cut to
// size - 1 characters; 1. For another id an empty buffer and 0.
int32_t VisemeShortName(int32_t id, size_t size, char* buffer);
