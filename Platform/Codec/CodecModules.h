// The driver modules the codec manager has loaded and the codecs open on
// them (one module per file, however many codecs are open on it).
#pragma once

#include <string>

#include "CodecManager.h"

// Loads the module at `path` unless it is loaded, then opens a codec on it.
HIC OpenCodec(const std::string& path, const std::string& file, DWORD fccType, DWORD fccHandler,
              UINT mode);
LRESULT CloseCodec(HIC codec);
LRESULT SendCodecMessage(HIC codec, UINT message, DWORD_PTR param1, DWORD_PTR param2);

// The module file name of an open codec; "" for one that is not open.
std::string CodecDriverFile(HIC codec);
