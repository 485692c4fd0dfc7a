// Baseline colour JPEG encoding of the generated pictures through libjpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels red, green, blue, rows top to bottom, no padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    RgbImage(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 0) {}
    uint8_t* At(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    void Set(int x, int y, float r, float g, float b);
};

constexpr int kJpegQuality = 92;

// A baseline (sequential, YCbCr) JPEG of the picture; empty on failure.
std::vector<uint8_t> EncodeJpeg(const RgbImage& image, int quality = kJpegQuality);

// Encodes and writes the picture; false when either step fails.
bool WriteJpeg(const std::string& path, const RgbImage& image, int quality = kJpegQuality);
