/*
 * Binds each overlay type to its name string; call it before loading scenes that use these names,
 * and keep the strings stable.
 */
#include "locomotion/overlays/overlays_registration.h"

#include "engine/core/component_registry.h"
#include "locomotion/overlays/zuv_blend_space_layers.h"
#include "locomotion/overlays/zuv_event_layers.h"

namespace Zuv {

void RegisterOverlayComponents() {
  engine::ComponentRegistry::Register<ZuvEventLayers>("ZuvEventLayers");
  engine::ComponentRegistry::Register<ZuvBlendSpaceLayers>("ZuvBlendSpaceLayers");
}

}  // namespace Zuv
