// A message sink that records every message and answers from a script.
#pragma once

#include "hqm/messagebox.h"

#include <QList>

class RecordingSink : public hqmMessageSink {
 public:
  int Answer(const hqmMessage& message) override {
    messages << message;
    return answers.isEmpty() ? hqmDefaultAnswer(message.style) : answers.takeFirst();
  }

  QList<hqmMessage> messages;
  QList<int> answers;
};
