// A seeded corpus of scenes covering every drawing mode, near and frame
// clipping and both projections, for comparing devices with one another.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "SoftDevice.h"

// One combination of drawing state. The name is built from the same choices and differs for each
// scene, so it can label a failed comparison.
struct CorpusScene {
    std::string name;
    bool perspective;
    int shadeModel;       // SD_FLAT or SD_SMOOTH
    bool lighting;
    int textureMode;      // -1 untextured, 0 opaque, 1 alpha test, 2 blend
    bool depthTest;
    bool cull;
};

// Builds 2 projections x 6 modes x 2 depth settings = 24 scenes. The position of a mode in the
// list decides its flags, so reordering the names means changing the conditions below as well.
inline std::vector<CorpusScene> CorpusScenes() {
    std::vector<CorpusScene> scenes;
    const char* modes[] = {"flat", "flat lit", "smooth lit", "opaque", "alpha test", "blend"};
    for (bool perspective : {false, true}) {
        for (int mode = 0; mode < 6; ++mode) {
            for (bool depth : {false, true}) {
                CorpusScene s;
                s.name = std::string(perspective ? "perspective " : "parallel ") + modes[mode] +
                         (depth ? " z" : "");
                s.perspective = perspective;
                s.shadeModel = mode == 2 ? SD_SMOOTH : SD_FLAT;
                s.lighting = mode == 1 || mode == 2;
                // Modes 3, 4 and 5 become texture modes 0, 1 and 2; the earlier ones become -1.
                s.textureMode = mode >= 3 ? mode - 3 : -1;
                s.depthTest = depth;
                // Culling is on only in the "flat lit z" scene of each projection.
                s.cull = mode == 1 && depth;
                scenes.push_back(s);
            }
        }
    }
    return scenes;
}

// A 64 x 32 texture with every alpha from 0 to 255 and varied colours.
inline std::vector<uint32_t> CorpusTexture() {
    std::vector<uint32_t> texels(64 * 32);
    // 37 is odd, so i * 37 % 256 takes each of the 256 alphas once in every 256 texels, which is 8
    // times over the 2048 texels.
    for (uint32_t i = 0; i < texels.size(); ++i) {
        texels[i] = (i * 37 % 256) << 24 | (i * 11 % 256) << 16 | (i * 5 % 256) << 8 | (i % 256);
    }
    return texels;
}

// Sets the device up for the scene and draws 150 random triangles that cross
// the near plane and every frame edge. The texels must outlive the device.
inline void DrawCorpusScene(SoftDevice& d, const CorpusScene& s,
                            const std::vector<uint32_t>& texels, unsigned seed) {
    // Both volumes have the viewport's 4:3 shape, so pixels are square: 160 / 2 = 120 / 1.5 = 80
    // per unit in perspective, and 160 / 8 = 120 / 6 = 20 in parallel.
    d.Viewport(0, 0, 160, 120);
    d.MatrixMode(SD_PROJECTION);
    if (s.perspective) {
        d.Frustum(-1.0, 1.0, -0.75, 0.75, 1.0, 50.0);
    } else {
        d.Ortho(-4.0, 4.0, -3.0, 3.0, 1.0, 50.0);
    }
    d.MatrixMode(SD_MODELVIEW);
    d.LoadIdentity();
    d.LookAt(0.3, 0.2, 1.0, 0, 0, -6, 0.1, 1, 0);
    d.Rotated(20, 0.3, 1, 0.2);
    d.ClearColor(0.1, 0.2, 0.3, 0.5);
    d.Clear(SD_COLOR_BUFFER_BIT | SD_DEPTH_BUFFER_BIT);
    d.ShadeModel(s.shadeModel);
    // State is switched off as explicitly as it is switched on, so these settings do not depend on
    // what the device drew before.
    s.depthTest ? d.Enable(SD_DEPTH_TEST) : d.Disable(SD_DEPTH_TEST);
    s.cull ? d.Enable(SD_CULL_FACE) : d.Disable(SD_CULL_FACE);
    s.lighting ? d.Enable(SD_LIGHTING) : d.Disable(SD_LIGHTING);
    const float ambient[4] = {0.2f, 0.1f, 0.15f, 1};
    const float diffuse[4] = {0.7f, 0.8f, 0.6f, 1};
    const float direction0[4] = {0.3f, 0.5f, 1.0f, 0};
    const float direction1[4] = {-1.0f, 0.2f, 0.4f, 0};
    // The lights are set up in every scene, lit or not.
    d.Enable(SD_LIGHT0);
    d.Enable(SD_LIGHT0 + 1);
    d.Lightfv(SD_LIGHT0, SD_POSITION, direction0);
    d.Lightfv(SD_LIGHT0 + 1, SD_AMBIENT, ambient);
    d.Lightfv(SD_LIGHT0 + 1, SD_DIFFUSE, diffuse);
    d.Lightfv(SD_LIGHT0 + 1, SD_SPECULAR, diffuse);
    d.Lightfv(SD_LIGHT0 + 1, SD_POSITION, direction1);
    if (s.textureMode >= 0) {
        d.BindTexture(SD_TEXTURE_2D, 1);
        d.TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, 64, 32, 0, SD_RGBA, SD_UNSIGNED_BYTE,
                     texels.data());
        d.Enable(SD_TEXTURE_2D);
        s.textureMode == 1 ? d.Enable(SD_ALPHA_TEST) : d.Disable(SD_ALPHA_TEST);
        s.textureMode == 2 ? d.Enable(SD_BLEND) : d.Disable(SD_BLEND);
    } else {
        d.Disable(SD_TEXTURE_2D);
    }

    // Restarting from the seed gives each device the same triangles within one build. The standard
    // leaves the distributions' algorithms and the order of evaluating call arguments open, so
    // images recorded with another compiler or library need not match.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> depth(-0.2f, 12.0f);
    std::uniform_int_distribution<int> byte(0, 255);
    d.Begin(SD_TRIANGLES);
    for (int t = 0; t < 150; ++t) {
        // Before the modelview matrix, corners reach 6 + 2.5 = 8.5 units sideways and z runs from
        // -14 to 2.2, well beyond the parallel volume's 4 units and past the near distance of 1.
        const float cx = 6.0f * unit(rng), cy = 4.5f * unit(rng), cz = -depth(rng);
        d.Color3ub(uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)));
        for (int k = 0; k < 3; ++k) {
            const float v[3] = {cx + 2.5f * unit(rng), cy + 2.5f * unit(rng), cz + 2.0f * unit(rng)};
            const float n[3] = {unit(rng), unit(rng), unit(rng)};
            d.Normal3fv(n);
            // Coordinates run from -1.5 to 1.5, so sampling outside 0 to 1 is covered too.
            d.TexCoord2d(1.5 * unit(rng), 1.5 * unit(rng));
            d.Vertex3fv(v);
        }
    }
    d.End();
}
