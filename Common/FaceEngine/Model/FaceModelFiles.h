// Readers of the two face model formats. Both carry, in this order: the
// vertex and triangle counts, the vertices, the triangles (corners, texture
// slot, three texture coordinates), one vertex per feature point of the 11
// groups, the 18 region lists, the left and right eyelid pairs and the edges.
//
// The binary format is little-endian int32 and float32 with no header; the
// text format is the same values as decimal words, each item preceded by
// label words that are read and ignored. Neither format is ever written.
//
// Values that the model refuses (bad indices, a seventeenth eyelid pair, a
// vertex of a FAP-driven point in a region) are skipped one by one. Data that
// ends before its counts are used up, or counts beyond the limits below, make
// the whole read fail; a failed read changes no model.
#pragma once

#include <cstdint>

#include "FaceModel.h"

constexpr int32_t kMaxFaceModelVertices = 1 << 20;
constexpr int32_t kMaxFaceModelTriangles = 1 << 21;
constexpr int32_t kMaxFaceModelListLength = 1 << 22;  // one region, eyelid or edge list
constexpr int64_t kMaxTextFaceModelBytes = 64 << 20;

// A new model from a text face model file, or nullptr. The caller owns it.
// A file may end right after the label word that follows the triangles: the
// model then has no feature points, regions, eyelid pairs or edges.
FaceModel* LoadTextFaceModel(const char* path);

// A new model from a binary face model, or nullptr. The caller owns it.
// fromMemory 0: source is a file path and reading starts at byte offset of
// the file (length is ignored). fromMemory 1: source is a buffer and the
// model lies in the length bytes from source + offset.
FaceModel* LoadBinaryFaceModel(const void* source, int32_t fromMemory, int64_t offset,
                               int64_t length);

// As LoadBinaryFaceModel, but into `model` when it is not null: the file's
// counts must equal the model's, and the model is then refilled in place
// (its state cleared, its region lists replaced). Returns the model read
// into (new ones owned by the caller), or nullptr with `model` untouched.
FaceModel* ReadBinaryFaceModel(FaceModel* model, const void* source, int32_t fromMemory,
                               int64_t offset, int64_t length);

// ReadBinaryFaceModel from memory alone: the length bytes at data + offset.
// It links no file reading, for the decompressor, which never reads files.
FaceModel* ReadBinaryFaceModelFromMemory(FaceModel* model, const void* data, int64_t offset,
                                         int64_t length);
