/*
 * Runs the shared drawing steps on a SoftHeadRenderer as one frame.
 */
#include "HeadFrame.h"

void DrawHeadFrame(SoftHeadRenderer& renderer, bool withQuads) {
    renderer.BeginFrame();
    DrawHeadFrameSteps(renderer, withQuads);
    renderer.EndFrame();
}
