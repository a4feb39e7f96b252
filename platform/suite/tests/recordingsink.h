// A message sink for tests: records every message shown and answers each
// with its style's default.
#pragma once

#include "hqm/messagebox.h"

#include <vector>

namespace suitetest {

class RecordingSink : public hqmMessageSink {
 public:
  int Answer(const hqmMessage& message) override {
    shown.push_back(message);
    return hqmDefaultAnswer(message.style);
  }
  std::vector<hqmMessage> shown;
};

}  // namespace suitetest
