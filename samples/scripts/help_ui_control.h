#pragma once
// The demonstration's help overlay: H shows or hides it, and one button per character makes that
// character the active one (the camera follows it; the others are deactivated).

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class CameraRig;
class GameObject;
}  // namespace engine

namespace ZuvExamples {

class HelpUIControl : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> m_objectsToHide;  // the overlay's parts
  std::vector<engine::Handle<engine::GameObject>> m_characters;
  std::vector<engine::Handle<engine::Button>> m_profileButtons;  // one per character
  engine::Handle<engine::CameraRig> m_freeLookCamera;
  bool m_uiHidden = false;

  void Update() override;
  // Shows the overlay's objects exactly when it is not hidden.
  void ApplyVisibility();
  // An id outside the characters is ignored; buttons beyond the characters are left alone.
  void SetActiveCharacter(int a_id);
};

}  // namespace ZuvExamples
