// A message sink for tests: records every message shown and answers from a
// script (the style's default when the script has run out).  Install it with
// hqmScopedMessageSink for the life of a test.
#pragma once

#include "hqm/messagebox.h"

#include <QList>
#include <QString>
#include <QStringList>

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

  // The texts of the messages shown, one a line, for a failure to quote.
  QString Said() const {
    QStringList texts;
    for (const hqmMessage& message : messages) texts << message.text;
    return texts.join(u'\n');
  }

  QList<hqmMessage> messages;
  QList<int> answers;
};

}  // namespace vytest
