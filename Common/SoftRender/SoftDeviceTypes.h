// The software device's own enum values and its batch records.
#pragma once

#include <cstdint>

struct TextureRecord;

// Plain 32-bit values of the device; only the two clear bits share OpenGL's.
enum : int32_t {
    SD_DEPTH_TEST = 2,
    SD_CULL_FACE = 3,
    SD_ALPHA_TEST = 4,
    SD_BLEND = 5,
    SD_GET_VIEWPORT = 6,
    SD_GET_MAX_LIGHTS = 7,
    SD_LIGHTING = 8,
    SD_LIGHT0 = 9,  // lights 0 to 7 are SD_LIGHT0 + n
    SD_AMBIENT = 17,
    SD_DIFFUSE = 18,
    SD_SPECULAR = 19,
    SD_POSITION = 20,
    SD_TEXTURE_2D = 21,
    SD_INTERNAL_RGBA = 22,
    SD_RGBA = 23,
    SD_UNSIGNED_BYTE = 24,
    SD_MODELVIEW = 25,
    SD_PROJECTION = 26,
    SD_TRIANGLES = 28,
    SD_CW = 29,
    SD_CCW = 30,
    SD_NO_ERROR = 31,
    SD_INVALID_OPERATION = 32,
    SD_INVALID_ENUM = 33,
    SD_INVALID_VALUE = 34,
    SD_OUT_OF_MEMORY = 35,  // a frame or its tables could not be had
    SD_DEPTH_BUFFER_BIT = 0x100,
    SD_COLOR_BUFFER_BIT = 0x4000,
    SD_FLAT = 0,
    SD_SMOOTH = 1,
};

constexpr int kMaxLights = 8;
constexpr int kMaxBatchTriangles = 256;
constexpr int kMaxBatchVertices = 3 * kMaxBatchTriangles;
constexpr int kTextureIdCount = 64;  // ids 0 to 63; 0 is never handed out

// One buffered vertex: 14 floats.
struct BatchVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;           // as passed (object coordinates)
    float eyeX = 0.0f, eyeY = 0.0f, eyeZ = 0.0f;  // eye x, y and depth (-z), by Flush
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;        // current normal, z negated
    float enx = 0.0f, eny = 0.0f, enz = 0.0f;     // eye-space normal, by Flush for smooth shading
    float s = 0.0f, t = 0.0f;
};

// One buffered triangle. Colours are bytes blue, green, red and one byte
// that is not written.
struct BatchTriangle {
    uint8_t colour[4] = {};
    uint8_t backColour[4] = {};  // the copy lighting uses for back faces
    int32_t backFacing = 0;
    BatchVertex* vertex[3] = {};
    float nearestDepth = 0.0f;
    float farthestDepth = 0.0f;
    const TextureRecord* texture = nullptr;
};
