// The P4 build of the rasterizer: the same algorithms, with SSE2 packed
// arithmetic where a filler works on several bytes at once.
#include "RasterizerClip.inl"
#include "RasterizerLighting.inl"
#include "RasterizerSetup.inl"
#include "RasterizerSpans.inl"
#include "RasterizerTexture.inl"

template class RasterizerBuild<CPU_PATH_P4>;
