// The names the resource script knows without a definition: window and
// control styles, dialog button ids and virtual keys.
#pragma once

#include <cstdint>
#include <map>
#include <string>

std::map<std::string, uint32_t> PredefinedScriptSymbols();
