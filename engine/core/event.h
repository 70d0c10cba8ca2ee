#pragma once
// Callback lists: ordered listeners invoked synchronously in the order they were added.
// A listener may add or remove listeners (itself included) while the list is being invoked:
// removed listeners are not called again, listeners added during an Invoke are first called by the
// next Invoke. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// 0 is never a valid listener id.
using ListenerId = uint64_t;

template <class... Args> class Event {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns the id to remove it with; an empty function is ignored (returns 0).
  ListenerId AddListener(Listener listener) {
    if (!listener) return 0;
    const ListenerId id = ++m_lastId;
    m_entries.push_back({id, std::make_shared<Listener>(std::move(listener))});
    ++m_liveCount;
    return id;
  }

  // False when no listener has that id (already removed or never added).
  bool RemoveListener(ListenerId id) {
    for (Entry& entry : m_entries) {
      if (entry.id == id && entry.fn) {
        if (m_invokeDepth > 0)
          entry.fn = nullptr;  // compacted once the outer Invoke returns
        else
          m_entries.erase(m_entries.begin() + (&entry - m_entries.data()));
        --m_liveCount;
        return true;
      }
    }
    return false;
  }

  template <class... CallArgs> void Invoke(CallArgs&&... args) {
    const size_t count = m_entries.size();
    ++m_invokeDepth;
    for (size_t i = 0; i < count; ++i) {
      // Copy: the listener may remove itself (or add others, reallocating m_entries) while running.
      if (!m_entries[i].fn) continue;
      std::shared_ptr<Listener> fn = m_entries[i].fn;
      (*fn)(args...);
    }
    if (--m_invokeDepth == 0 && m_liveCount != m_entries.size()) Compact();
  }

  // The "does the list exist" test of callers: true when at least one listener is registered.
  bool HasListeners() const { return m_liveCount > 0; }
  size_t ListenerCount() const { return m_liveCount; }

  void Clear() {
    if (m_invokeDepth > 0) {
      for (Entry& entry : m_entries) entry.fn = nullptr;
    } else {
      m_entries.clear();
    }
    m_liveCount = 0;
  }

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<Listener> fn;  // null once removed
  };

  void Compact() {
    std::erase_if(m_entries, [](const Entry& entry) { return !entry.fn; });
  }

  std::vector<Entry> m_entries;
  size_t m_liveCount = 0;
  ListenerId m_lastId = 0;
  int m_invokeDepth = 0;
};

}  // namespace engine
