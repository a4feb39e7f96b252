#include "win/processend.h"

#include <atomic>

// Named, as the files of a unity build share their anonymous namespace.
namespace processend {

std::atomic<bool> asked{false};
static_assert(std::atomic<bool>::is_always_lock_free, "Ask is called in a signal handler");

}  // namespace processend

void vyProcessEnd::Ask() noexcept { processend::asked.store(true); }

bool vyProcessEnd::Asked() noexcept { return processend::asked.load(); }
