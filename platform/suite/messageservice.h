// The suite's message service: a text sent on a channel reaches every
// listener of that channel in the process (the host rebuilds its task menu
// when it hears "TaskInfo.Changed...").
#pragma once

#include "com/types.h"

#include <QString>
#include <functional>

class vyMessageService {
 public:
  enum Channel { EVENT_CHANNEL = 1 };
  using Listener = std::function<void(const QString& message)>;

  explicit vyMessageService(Channel channel) : m_Channel(channel) {}

  // Hands the message to every listener of the channel; S_OK.
  HRESULT SendMessage(const QString& message) const;

  // Listens to a channel until StopListening with the answer.
  static int Listen(Channel channel, Listener listener);
  static void StopListening(int listener);

 private:
  Channel m_Channel;
};
