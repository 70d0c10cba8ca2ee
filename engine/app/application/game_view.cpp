#include "engine/app/application/game_view.h"

#include "engine/app/ads/ad_service.h"
#include "engine/app/render/gl.h"
#include "engine/app/settings/quality_settings.h"
#include "engine/core/world.h"

namespace engine {

std::unique_ptr<GameView> GameView::Create(const WindowOptions& options) {
  std::unique_ptr<Window> window = Window::Create(options);
  if (!window) return nullptr;
  std::unique_ptr<GameView> view(new GameView());
  view->m_window = std::move(window);
  view->m_renderer = std::make_unique<Renderer>();
  view->m_ui = std::make_unique<UiSystem>();
  view->m_hidden = options.hidden;
  // A hidden window may report any drawable size; its frames keep the size asked for.
  if (options.hidden) view->m_fixedSize = {options.width, options.height};
  const glm::ivec2 size = options.hidden ? view->m_fixedSize : view->m_window->Size();
  view->m_frame = std::make_unique<RenderTarget>(size.x, size.y, QualitySettings::Current().antiAliasing);
  return view;
}

GameView::~GameView() {
  // OpenGL objects go before the context.
  m_ui.reset();
  m_renderer.reset();
  m_frame.reset();
  m_window.reset();
}

void GameView::RenderScene(const World& world) {
  const glm::ivec2 size = m_hidden ? m_fixedSize : m_window->Size();
  m_frame->Configure(size.x, size.y, QualitySettings::Current().antiAliasing);
  m_renderer->RenderWorld(world, *m_frame);
}

void GameView::BeginUi(const World& world, float unscaledDeltaTime) {
  m_frame->Resolve();
  // The UI draws over the resolved frame, without multisampling.
  glm::vec2 size(static_cast<float>(m_frame->Width()), static_cast<float>(m_frame->Height()));
  m_ui->BeginFrame(size, world.GetInput(), unscaledDeltaTime, m_window->Input().TakeTypedText());
  m_ui->DrawCanvases(world);
  Advertisement::Service().DrawOverlay(size.x, size.y);
}

void GameView::EndUi() {
  m_frame->Resolve();  // the scene's samples first; the UI then draws over the resolved copy
  glBindFramebuffer(GL_FRAMEBUFFER, m_frame->ResolvedFramebuffer());
  glViewport(0, 0, m_frame->Width(), m_frame->Height());
  m_ui->EndFrame();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GameView::Present() {
  if (m_hidden) return;
  const glm::ivec2 size = m_window->Size();
  m_renderer->Present(*m_frame, size.x, size.y);
  m_window->SwapBuffers();
}

void GameView::Render(const World& world, float unscaledDeltaTime) {
  RenderScene(world);
  BeginUi(world, unscaledDeltaTime);
  EndUi();
  Present();
}

}  // namespace engine
