#pragma once
// Registration of the locomotion assets (for files read by type name) and components (for scenes
// and layers that create them by type name). Both are idempotent; call them once at start-up.

namespace Zuv {

void RegisterLocomotionAssetTypes();
void RegisterLocomotionComponents();

}  // namespace Zuv
