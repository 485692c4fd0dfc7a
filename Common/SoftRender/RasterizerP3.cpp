// The P3 build of the rasterizer: the generic code compiled for SSE, with
// the same results.
#include "RasterizerClip.inl"
#include "RasterizerLighting.inl"
#include "RasterizerSetup.inl"
#include "RasterizerSpans.inl"
#include "RasterizerTexture.inl"

template class RasterizerBuild<CPU_PATH_P3>;
