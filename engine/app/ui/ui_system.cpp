/*
 * Turns the widget components of a world into Dear ImGui calls, in a context of its own.
 * BeginFrame copies the input snapshot into ImGui, DrawCanvases gathers the canvases and walks the
 * objects below each one, and EndFrame renders the result with OpenGL. Widgets are both drawn and
 * operated in that walk, so click and value callbacks run inside DrawCanvases. Widget values live
 * in the components; ImGui gets copies, and edits go back through the widgets' own setters.
 */
#include "engine/app/ui/ui_system.h"

#include <algorithm>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "engine/app/render/render_target.h"
#include "engine/app/render/texture.h"
#include "engine/app/ui/widgets.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Divisor that turns a wanted pixel size into a window font scale: 26 pixels gives 2.0.
constexpr float kImGuiFontSize = 13.0f;  // the built-in font's pixel size

ImVec4 ToIm(const glm::vec4& c) { return {c.x, c.y, c.z, c.w}; }
ImU32 ToImU32(const glm::vec4& c) { return ImGui::ColorConvertFloat4ToU32(ToIm(c)); }
// Multiplies the colour and caps it at 1, leaving alpha alone: 0.8 at factor 0.75 becomes 0.6.
glm::vec4 Scaled(const glm::vec4& c, float f) { return {glm::min(glm::vec3(c) * f, glm::vec3(1.0f)), c.w}; }

// ImGui carries textures as opaque pointers; the OpenGL backend casts this one back to the texture
// name, so it is never dereferenced.
void* TextureId(unsigned id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

}  // namespace

UiSystem::UiSystem() {
  IMGUI_CHECKVERSION();
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  m_context = context;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the program
  io.LogFilename = nullptr;
  // KeyMap tells ImGui which slot of KeysDown to read for each of its keys. BeginFrame fills those
  // slots by KeyCode value, so the entries here must be KeyCode values too.
  io.KeyMap[ImGuiKey_Tab] = static_cast<int>(KeyCode::Tab);
  io.KeyMap[ImGuiKey_LeftArrow] = static_cast<int>(KeyCode::LeftArrow);
  io.KeyMap[ImGuiKey_RightArrow] = static_cast<int>(KeyCode::RightArrow);
  io.KeyMap[ImGuiKey_UpArrow] = static_cast<int>(KeyCode::UpArrow);
  io.KeyMap[ImGuiKey_DownArrow] = static_cast<int>(KeyCode::DownArrow);
  io.KeyMap[ImGuiKey_Delete] = static_cast<int>(KeyCode::Delete);
  io.KeyMap[ImGuiKey_Backspace] = static_cast<int>(KeyCode::Backspace);
  io.KeyMap[ImGuiKey_Enter] = static_cast<int>(KeyCode::Return);
  io.KeyMap[ImGuiKey_Escape] = static_cast<int>(KeyCode::Escape);
  io.KeyMap[ImGuiKey_Space] = static_cast<int>(KeyCode::Space);
  // Text fields need these four letters for select all, copy, paste and cut.
  io.KeyMap[ImGuiKey_A] = static_cast<int>(KeyCode::A);
  io.KeyMap[ImGuiKey_C] = static_cast<int>(KeyCode::C);
  io.KeyMap[ImGuiKey_V] = static_cast<int>(KeyCode::V);
  io.KeyMap[ImGuiKey_X] = static_cast<int>(KeyCode::X);
  ImGui::StyleColorsDark();
  ImGui_ImplOpenGL3_Init("#version 330 core");
  m_canvases.reserve(16);
  // A context that was current before is put back; otherwise the new one stays current.
  if (previous) ImGui::SetCurrentContext(previous);
}

UiSystem::~UiSystem() {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(m_context));
  // Closes a frame that never reached EndFrame, without drawing it.
  if (m_inFrame) ImGui::EndFrame();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(static_cast<ImGuiContext*>(m_context));
  // If this context was the current one it is destroyed by now, so null is set in place of a
  // dangling pointer.
  ImGui::SetCurrentContext(previous == m_context ? nullptr : previous);
}

void UiSystem::BeginFrame(const glm::vec2& screenSize, const InputState& input, float deltaTime,
                          std::string_view typedText) {
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(m_context));
  // A zero size, as from a minimised window, becomes one pixel on each axis.
  m_screenSize = glm::max(screenSize, glm::vec2(1.0f));
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(m_screenSize.x, m_screenSize.y);
  // ImGui asserts on a time step of zero after its first frame, so a paused or repeated frame
  // counts as 1 ms.
  io.DeltaTime = std::max(deltaTime, 1.0f / 1000.0f);
  const glm::vec2 mouse = input.GetMousePosition();
  io.MousePos = ImVec2(mouse.x, mouse.y);
  for (int b = 0; b < 3; ++b) {
    // A press and release between two snapshots still makes a click: down now, up next frame.
    const bool quick = input.GetMouseButtonDown(b) && !input.GetMouseButton(b);
    io.MouseDown[b] = input.GetMouseButton(b) || quick;
  }
  io.MouseWheel = input.GetAxis("Mouse ScrollWheel");
  const InputFrame& frame = input.Frame();
  // 512 is the length of ImGui's KeysDown array, so the second test keeps the write in bounds.
  for (int k = 0; k < kKeyCodeCount && k < 512; ++k) io.KeysDown[k] = frame.held[static_cast<size_t>(k)];
  io.KeyCtrl = input.GetKey(KeyCode::LeftControl) || input.GetKey(KeyCode::RightControl);
  io.KeyShift = input.GetKey(KeyCode::LeftShift) || input.GetKey(KeyCode::RightShift);
  io.KeyAlt = input.GetKey(KeyCode::LeftAlt) || input.GetKey(KeyCode::RightAlt);
  // The copy supplies the terminating null that a string_view does not promise.
  if (!typedText.empty()) io.AddInputCharactersUTF8(std::string(typedText).c_str());
  // The backend goes first because it creates its shaders and font texture when they do not exist
  // yet, and ImGui::NewFrame needs the font ready.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  m_inFrame = true;
}

// Walks depth first and stops at an inactive object, which hides its whole subtree. A disabled
// canvas does not stop the walk, so an enabled canvas below it is still found. A canvas nested
// under an enabled one is not collected: its widgets are drawn with the outer canvas's scale and
// order.
void UiSystem::CollectCanvases(const Transform& transform) {
  const GameObject& object = transform.GetGameObject();
  if (!object.ActiveInHierarchy()) return;
  if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->GetEnabled()) {
    m_canvases.push_back(canvas);
    return;  // widgets below belong to this canvas
  }
  for (int i = 0; i < transform.ChildCount(); ++i) CollectCanvases(*transform.GetChild(i));
}

void UiSystem::DrawCanvases(const World& world) {
  m_canvases.clear();
  for (GameObject* root : world.Roots()) CollectCanvases(root->GetTransform());
  if (m_canvases.empty()) return;
  // The sort is stable, so canvases with equal sort order keep their hierarchy order, later ones
  // on top.
  std::stable_sort(m_canvases.begin(), m_canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->m_sortOrder < b->m_sortOrder; });
  // One borderless window over the whole screen holds every canvas, so widgets of all canvases take
  // the pointer.
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(m_screenSize.x, m_screenSize.y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // Not coming to the front on focus keeps a click on a widget from raising this full-screen
  // window over other panels.
  ImGui::Begin("##canvases", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
  for (const Canvas* canvas : m_canvases) DrawCanvas(*canvas);
  ImGui::End();
  ImGui::PopStyleVar(2);
}

void UiSystem::DrawCanvas(const Canvas& canvas) {
  // The walk starts at the canvas's own object, and one scale serves everything below it.
  DrawWidgets(canvas.GetTransform()->GetGameObject().GetTransform(), canvas.ScaleFor(m_screenSize));
}

void UiSystem::DrawWidgets(const Transform& transform, float scale) {
  const GameObject& object = transform.GetGameObject();
  if (!object.ActiveInHierarchy()) return;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (const auto& component : object.Components()) {
    auto* element = dynamic_cast<UiElement*>(component.get());
    // Skips this element alone; the object's other components and its children are still visited.
    if (!element || !element->GetEnabled() || element->IsBeingDestroyed()) continue;
    const ScreenRect r = element->GetScreenRect(m_screenSize, scale);
    const ImVec2 min(r.min.x, r.min.y), max(r.max.x, r.max.y);
    // The instance id keeps fixed labels such as "##field" and equal button captions apart, so two
    // widgets do not share ImGui state.
    ImGui::PushID(element->GetInstanceID());
    if (auto* image = dynamic_cast<Image*>(element)) {
      const float fill = std::clamp(image->m_fillAmount, 0.0f, 1.0f);
      // Fill grows from the left and the texture coordinate follows it: at 0.25, a 200 pixel wide
      // image draws 50 pixels showing the left quarter of the picture, cropped and not squeezed.
      const ImVec2 fillMax(min.x + (max.x - min.x) * fill, max.y);
      if (fill > 0.0f) {
        // A render texture wins over a texture; with neither, the image is a plain coloured
        // rectangle.
        if (image->m_renderTexture) {
          // Render targets hold rows bottom to top.
          draw->AddImage(TextureId(image->m_renderTexture->ColorTexture()), min, fillMax, ImVec2(0, 1), ImVec2(fill, 0),
                         ToImU32(image->m_color));
        } else if (image->m_texture) {
          draw->AddImage(TextureId(image->m_texture->NativeId()), min, fillMax, ImVec2(0, 0), ImVec2(fill, 1),
                         ToImU32(image->m_color));
        } else {
          draw->AddRectFilled(min, fillMax, ToImU32(image->m_color));
        }
      }
    } else if (auto* text = dynamic_cast<Text*>(element)) {
      const float size = text->m_fontSize * scale;
      ImVec2 at = min;
      if (text->m_centered) {
        const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0.0f, text->m_text.c_str());
        // A rectangle from x 100 to 300 with text 80 wide starts the text at 160. Text wider than
        // the rectangle overhangs equally on both sides.
        at = ImVec2((min.x + max.x - extent.x) * 0.5f, (min.y + max.y - extent.y) * 0.5f);
      }
      draw->AddText(ImGui::GetFont(), size, at, ToImU32(text->m_color), text->m_text.c_str());
    } else if (auto* button = dynamic_cast<Button*>(element)) {
      ImGui::SetCursorScreenPos(min);
      ImGui::SetWindowFontScale(button->m_fontSize * scale / kImGuiFontSize);
      ImGui::PushStyleColor(ImGuiCol_Button, ToIm(button->m_color));
      ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ToIm(Scaled(button->m_color, 0.9f)));
      ImGui::PushStyleColor(ImGuiCol_ButtonActive, ToIm(Scaled(button->m_color, 0.75f)));
      ImGui::PushStyleColor(ImGuiCol_Text, ToIm(button->m_labelColor));
      // Kept in a local because Click runs game code that may change m_interactable, and
      // BeginDisabled and EndDisabled must stay paired.
      const bool disabled = !button->m_interactable;
      if (disabled) ImGui::BeginDisabled();
      // ImGui needs a non-empty id, so an empty label becomes one that shows no text. A width of 0
      // lets ImGui size the button to its label.
      if (ImGui::Button(button->m_label.empty() ? "##button" : button->m_label.c_str(),
                        r.Size().x > 0 ? ImVec2(r.Size().x, r.Size().y) : ImVec2(0, 0)))
        button->Click();
      if (disabled) ImGui::EndDisabled();
      ImGui::PopStyleColor(4);
      // The font scale belongs to the window all canvases share, so it is reset after each widget
      // that sets it.
      ImGui::SetWindowFontScale(1.0f);
    } else if (auto* field = dynamic_cast<InputField*>(element)) {
      ImGui::SetCursorScreenPos(min);
      ImGui::SetWindowFontScale(field->m_fontSize * scale / kImGuiFontSize);
      ImGui::SetNextItemWidth(r.Size().x);
      ImGuiInputTextFlags flags = 0;
      // This flag also lets through characters such as + and *, so the exact filtering is left to
      // SetText: "1+2" in an integer field is stored as "12".
      if (field->m_contentType != InputField::ContentType::Standard) flags |= ImGuiInputTextFlags_CharsDecimal;
      if (!field->m_interactable) flags |= ImGuiInputTextFlags_ReadOnly;
      std::string edited = field->m_text;
      if (ImGui::InputText("##field", &edited, flags)) field->SetText(edited);
      // Asks about the last item submitted, so it must directly follow InputText. The handler
      // receives the filtered text.
      if (ImGui::IsItemDeactivatedAfterEdit()) field->onEndEdit.Invoke(field->m_text);
      ImGui::SetWindowFontScale(1.0f);
    } else if (auto* slider = dynamic_cast<Slider*>(element)) {
      ImGui::SetCursorScreenPos(min);
      // The font follows the rectangle's height, as ImGui derives the slider's height from it: 40
      // pixels gives 24 / 13, about 1.85. Low rectangles stay at 1.
      ImGui::SetWindowFontScale(std::max(1.0f, r.Size().y * 0.6f / kImGuiFontSize));
      ImGui::SetNextItemWidth(r.Size().x);
      float value = slider->m_value;
      if (!slider->m_interactable) ImGui::BeginDisabled();
      // ImGui rounds a dragged value to the display format, so drags land on whole numbers or on
      // hundredths.
      if (ImGui::SliderFloat("##slider", &value, slider->m_minValue, slider->m_maxValue,
                             slider->m_wholeNumbers ? "%.0f" : "%.2f"))
        slider->SetValue(value);
      if (!slider->m_interactable) ImGui::EndDisabled();
      ImGui::SetWindowFontScale(1.0f);
    }
    ImGui::PopID();
  }
  // Children come after the object's own components, so they are drawn over their parent.
  for (int i = 0; i < transform.ChildCount(); ++i) DrawWidgets(*transform.GetChild(i), scale);
}

void UiSystem::EndFrame() {
  if (!m_inFrame) return;
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(m_context));
  // Render also ends the ImGui frame, so no separate ImGui::EndFrame is needed here.
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  m_inFrame = false;
}

bool UiSystem::WantsMouse() const {
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(m_context));
  // ImGui works this flag out in NewFrame, so the answer dates from the latest BeginFrame.
  return ImGui::GetIO().WantCaptureMouse;
}

}  // namespace engine
