// The OpenGL renderer as the head player drives it. The player library holds
// no OpenGL, so the engine's users need no Mesa: a program that wants the
// OpenGL renderer installs its factory (InstallGlHeadRenderer, in the
// FacePlayerGl target) before it makes a player with use OpenGL 1.
#pragma once

#include <cstdint>
#include <memory>

#include "DeviceContext.h"
#include "FaceModel.h"

class PlayerGlRenderer {
public:
    virtual ~PlayerGlRenderer() = default;
    // Draws `model` from now on, with the standard camera.
    virtual void SetModel(FaceModel* model) = 0;
    // The viewport for a surface of the new size.
    virtual void Resize(int32_t width, int32_t height) = 0;
    // One head frame, ending with a buffer swap; withQuads false draws the
    // head alone.
    virtual void DrawFrame(bool withQuads) = 0;
};

// A renderer on the window DC dc, set up as the player wants it, or null
// when none can be made.
using PlayerGlRendererFactory = std::unique_ptr<PlayerGlRenderer> (*)(DeviceContext* dc,
                                                                      FaceModel* model,
                                                                      int32_t colourBits);

// Process-wide; null (the default) leaves OpenGL players without a renderer.
void SetPlayerGlRendererFactory(PlayerGlRendererFactory factory);
PlayerGlRendererFactory GetPlayerGlRendererFactory();
