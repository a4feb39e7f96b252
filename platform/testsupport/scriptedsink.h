// A message sink for tests: records every message shown and answers from a
// script (the style's default when the script has run out).  Install it with
// hqmScopedMessageSink for the life of a test.
#pragma once

#include "hqm/messagebox.h"

#include <QList>

namespace vytest {

class ScriptedSink : public hqmMessageSink {
 public:
  int Answer(const hqmMessage& message) override {
    messages << message;
    return answers.isEmpty() ? hqmDefaultAnswer(message.style) : answers.takeFirst();
  }
  // The ids of the messages shown, in order (the first id of each).
  QList<UINT> Ids() const {
    QList<UINT> ids;
    for (const hqmMessage& message : messages) ids << (message.ids.isEmpty() ? 0 : message.ids.first());
    return ids;
  }

  QList<hqmMessage> messages;
  QList<int> answers;
};

}  // namespace vytest
