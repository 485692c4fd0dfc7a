// From the synthesiser's phoneme mnemonics to the 15 MPEG-4 visemes.
#pragma once

#include <cstdint>
#include <string>

// 0 (none) for pauses and for anything not known.
int32_t VisemeOfPhoneme(const std::string& phoneme);
