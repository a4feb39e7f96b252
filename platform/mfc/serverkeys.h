// Keys as the X server sends them, caught before Qt makes key events of
// them.  Qt gives a key to the window the server sent it to, and drops it
// there when a modal window blocks that window: a key typed at the desktop
// as a task's dialog comes up (the server sends the keys to the window
// that had the keyboard until the window manager gives it to the dialog)
// would be lost without a word.  Caught, a key is kept as the server sent
// it, and sent through the server again once the window meant for it has
// the keyboard: Qt then takes it as any key typed there (its time and
// modifiers its own, shortcuts and access keys as ever).
#pragma once

#include <QAbstractNativeEventFilter>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QKeyEvent;
class QWindow;

class vyServerKeys : public QAbstractNativeEventFilter {
 public:
  // A key press or release as the server sent it.
  struct Key {
    std::array<std::uint8_t, 32> event{};
  };

  // From now until it goes, each key the program's X server sends is given
  // to `caught` first: one it takes (answers true) is kept from the
  // windows.  Null where the program runs on no X server.
  [[nodiscard]] static std::unique_ptr<vyServerKeys> Catch(std::function<bool(const Key&)> caught);
  ~vyServerKeys() override;
  vyServerKeys(const vyServerKeys&) = delete;
  vyServerKeys& operator=(const vyServerKeys&) = delete;

  // The program's window the server sent `key` to (the one that had the
  // keyboard as it was typed); null when none is.
  [[nodiscard]] static QWindow* SentTo(const Key& key);
  // Sends `key` through the server to the program's window `to` as typed
  // there; it is not caught again.  False when it could not be sent.
  [[nodiscard]] bool SendAgain(const Key& key, const QWindow* to) const;
  // Whether `event`, a key event a window got, is `key` sent again.
  [[nodiscard]] static bool IsSentAgain(const QKeyEvent& event, const Key& key);

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  explicit vyServerKeys(std::function<bool(const Key&)> caught);

  std::function<bool(const Key&)> caught_;
};
