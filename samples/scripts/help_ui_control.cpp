/*
 * Toggles the help overlay and switches the active character, two paths that share no state.
 * Update acts only on the frame H goes down, flipping m_uiHidden before ApplyVisibility reads it.
 * SetActiveCharacter takes an index into m_characters.
 */
#include "samples/scripts/help_ui_control.h"

#include "engine/app/render/camera_rig.h"
#include "engine/app/ui/widgets.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/transform.h"

namespace ZuvExamples {

void HelpUIControl::Update() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::H)) return;
  m_uiHidden = !m_uiHidden;
  ApplyVisibility();
}

void HelpUIControl::ApplyVisibility() {
  // "H hides it": the overlay is active while it is not hidden.
  for (const engine::Handle<engine::GameObject>& object : m_objectsToHide)
    if (object) object->SetActive(!m_uiHidden);
}

void HelpUIControl::SetActiveCharacter(int a_id) {
  // Rejecting the id before the loop matters: with no matching index, the loop would deactivate
  // all the characters.
  if (a_id < 0 || a_id >= static_cast<int>(m_characters.size())) return;
  for (size_t i = 0; i < m_characters.size(); ++i) {
    engine::GameObject* character = m_characters[i].Get();
    const bool active = static_cast<int>(i) == a_id;
    if (character) character->SetActive(active);
    // Buttons pair with characters by index, and a button is tinted even when its character's
    // handle is empty.
    if (i < m_profileButtons.size() && m_profileButtons[i])
      m_profileButtons[i]->m_color = active ? glm::vec4(1.0f, 0.92f, 0.016f, 1.0f) : glm::vec4(1.0f);
    if (active && character && m_freeLookCamera) {
      m_freeLookCamera->SetFollowTarget(&character->GetTransform());
      m_freeLookCamera->SetLookAtTarget(&character->GetTransform());
    }
  }
}

}  // namespace ZuvExamples
