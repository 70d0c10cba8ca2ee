#include "engine/core/routine.h"

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine {

void Routine::promise_type::unhandled_exception() noexcept {
  // The routine ends at its final suspend point; the world then frees it.
  try {
    throw;
  } catch (const std::exception& error) {
    Log::Error(std::string("Routine ended by an exception: ") + error.what());
  } catch (...) {
    Log::Error("Routine ended by an exception: unknown exception");
  }
}

}  // namespace engine
