/*
 * Counts nested holds in one shared record and queues callbacks while the count is above zero; the
 * last hold to end runs them.
 */
#include "mfc/postedhold.h"

#include <utility>
#include <vector>

namespace {

struct Held {
  int depth = 0;
  std::vector<std::function<void()>> kept;
};

// The windows and their messages live on the thread that shows windows.
Held& TheHold() {
  static Held held;
  return held;
}

}  // namespace

vyPostedMessageHold::vyPostedMessageHold() { ++TheHold().depth; }

vyPostedMessageHold::~vyPostedMessageHold() {
  Held& held = TheHold();
  if (--held.depth > 0) return;
  // Emptied first, so a callback that opens and ends a hold cannot run this batch again.
  const std::vector<std::function<void()>> kept = std::exchange(held.kept, {});
  for (const std::function<void()>& postAgain : kept) postAgain();
}

bool vyPostedMessageHold::Keeps(std::function<void()> postAgain) {
  Held& held = TheHold();
  if (held.depth == 0) return false;
  held.kept.push_back(std::move(postAgain));
  return true;
}
