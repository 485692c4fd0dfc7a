// Writers of the two face model formats for the default head: the text model
// (.pvm) and the binary model that a head definition pack's MESH element holds.
// Both carry the same values in the same order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HeadMesh.h"

// The binary model: little-endian int32 and float32, no header, no padding.
std::vector<uint8_t> EncodeBinaryFaceModel(const HeadMesh& mesh);

// The text model: every value preceded by its label words. Coordinates are
// written as exact decimals, so they read back to the same floats.
std::string EncodeTextFaceModel(const HeadMesh& mesh);
