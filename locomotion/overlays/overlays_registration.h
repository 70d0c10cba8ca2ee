#pragma once
// Registers the overlay extensions with the engine's component registry by their type names
// ("ZuvEventLayers", "ZuvBlendSpaceLayers"), so that scene files can create them. Explicit, as for
// the other libraries: a static initialiser in a static library may never run.

namespace Zuv {

void RegisterOverlayComponents();

}  // namespace Zuv
