// The head player's OpenGL renderer: a GlHeadRenderer on the player's window
// DC, set up as the player sets up the software one.
#pragma once

#include "PlayerGlRenderer.h"

// Installs the factory, so players made from now on with use OpenGL 1 draw
// with a GlHeadRenderer.
void InstallGlHeadRenderer();

// What the factory makes: Init on dc in window mode with colourBits,
// textured, parallel fitted projection, the standard camera. Null when Init
// fails.
std::unique_ptr<PlayerGlRenderer> MakeGlPlayerRenderer(DeviceContext* dc, FaceModel* model,
                                                       int32_t colourBits);
