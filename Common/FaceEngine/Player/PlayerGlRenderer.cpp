/*
 * Keeps the renderer factory in an atomic, so player threads can read it during a replacement.
 */
#include "PlayerGlRenderer.h"

#include <atomic>

namespace {

std::atomic<PlayerGlRendererFactory> g_factory{nullptr};

}  // namespace

void SetPlayerGlRendererFactory(PlayerGlRendererFactory factory) {
    g_factory = factory;
}

PlayerGlRendererFactory GetPlayerGlRendererFactory() {
    return g_factory;
}
