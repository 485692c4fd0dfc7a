// The generic build of the rasterizer.
#include "RasterizerClip.inl"
#include "RasterizerLighting.inl"
#include "RasterizerSetup.inl"
#include "RasterizerSpans.inl"
#include "RasterizerTexture.inl"

template class RasterizerBuild<CPU_PATH_GENERIC>;
