/*
 * Keeps one process-wide table of listeners, guarded by a mutex, and delivers each message
 * synchronously on the sender's thread. Numbers from Listen are the keys that StopListening erases
 * by.
 */
#include "suite/messageservice.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

struct Listeners {
  std::mutex mutex;
  int next = 1;
  std::map<int, std::pair<vyMessageService::Channel, vyMessageService::Listener>> all;
};

Listeners& TheListeners() {
  static Listeners listeners;
  return listeners;
}

}  // namespace

HRESULT vyMessageService::SendMessage(const QString& message) const {
  std::vector<Listener> hearing;
  {
    std::lock_guard lock(TheListeners().mutex);
    for (const auto& [id, entry] : TheListeners().all)
      if (entry.first == m_Channel) hearing.push_back(entry.second);
  }
  // Called after the lock is released, because a listener may itself call Listen or StopListening
  // and the mutex is not recursive. A listener removed meanwhile can still get this message from
  // the copy.
  for (const auto& listener : hearing) listener(message);
  return S_OK;
}

int vyMessageService::Listen(Channel channel, Listener listener) {
  std::lock_guard lock(TheListeners().mutex);
  const int id = TheListeners().next++;
  TheListeners().all[id] = {channel, std::move(listener)};
  return id;
}

void vyMessageService::StopListening(int listener) {
  std::lock_guard lock(TheListeners().mutex);
  TheListeners().all.erase(listener);
}
