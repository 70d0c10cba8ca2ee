#pragma once
// A component that records every handler call as "<label>.<Handler>" into a shared journal, with
// hooks to run code inside a handler.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace coretest {

using Journal = std::vector<std::string>;

class Recorder : public engine::ClonableComponent<Recorder> {
 public:
  Recorder() = default;
  Recorder(Journal* journal, std::string label) : m_journal(journal), m_label(std::move(label)) {}

  Journal* m_journal = nullptr;
  std::string m_label;
  std::function<void(Recorder&)> onAwake, onEnable, onStart, onUpdate, onLateUpdate, onFixedUpdate, onDisable,
      onDestroy;

  void Awake() override { Note("Awake", onAwake); }
  void OnEnable() override { Note("OnEnable", onEnable); }
  void Start() override { Note("Start", onStart); }
  void FixedUpdate() override { Note("FixedUpdate", onFixedUpdate); }
  void Update() override { Note("Update", onUpdate); }
  void LateUpdate() override { Note("LateUpdate", onLateUpdate); }
  void OnDisable() override { Note("OnDisable", onDisable); }
  void OnDestroy() override { Note("OnDestroy", onDestroy); }

 private:
  void Note(const char* handler, const std::function<void(Recorder&)>& hook) {
    if (m_journal) m_journal->push_back(m_label + "." + handler);
    if (hook) hook(*this);
  }
};

// Drops the entries of the frame-loop handlers so that lifecycle tables stay short.
inline Journal WithoutFrameHandlers(const Journal& journal) {
  Journal out;
  for (const std::string& entry : journal) {
    if (entry.ends_with(".Update") || entry.ends_with(".LateUpdate") || entry.ends_with(".FixedUpdate")) continue;
    out.push_back(entry);
  }
  return out;
}

}  // namespace coretest
