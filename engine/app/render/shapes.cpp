/*
 * Fills the renderer's shape record from the component's own fields and the object's current
 * local-to-world matrix.
 */
#include "engine/app/render/shapes.h"

#include "engine/core/transform.h"

namespace engine {

bool ShapeRenderer::GetRenderShape(RenderShape& out) const {
  out.kind = m_kind;
  out.transform = GetTransform()->GetLocalToWorldMatrix();
  out.center = m_center;
  out.size = m_size;
  out.color = m_color;
  return true;
}

}  // namespace engine
