/*
 * Gives each object an id from a process-wide counter and a shared slot, nulled on destruction so
 * that handles sharing it read null.
 */
#include "engine/core/object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<int32_t> g_nextInstanceId{1};
}

Object::Object(std::string name)
    : m_name(std::move(name)),
      m_instanceId(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed)),
      m_slot(std::make_shared<detail::ObjectSlot>()) {
  m_slot->object = this;
}

Object::Object(const Object& other) : Object(other.m_name) {}

Object::~Object() { m_slot->object = nullptr; }

}  // namespace engine
