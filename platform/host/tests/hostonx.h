// The built host program run on an X server as a person runs it there, for
// the tests of what only the program itself does (its own main(), its own
// end): started on a display, its windows found by their titles as the
// window system shows them, keys pressed in the window that has the
// keyboard, and the X server taken away under it, as when a person logs out.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace hosttest {

// How long a step waits for the host: a start under the sanitizers on a
// loaded machine is slow.
inline constexpr int kHostPatienceMs = 120000;

// An X server of a test's own (Xvfb, on a display it picks itself), for a
// test that takes it away under a program.  Without a window manager.
class OwnXServer {
 public:
  OwnXServer();
  ~OwnXServer();
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;

  // Its display (":N"); empty when it did not start (Error() says why).
  const QString& Display() const { return display_; }
  const QString& Error() const { return error_; }
  // Ends it now and waits until it has.
  void End();

 private:
  QProcess xvfb_;
  QString display_;
  QString error_;
};

// Some keys, as the X server names them (keysyms).
enum class XKey : unsigned { C = 0x63, D = 0x64, N = 0x6e, Q = 0x71, V = 0x76, Tab = 0xff09, Return = 0xff0d, Escape = 0xff1b,
                             Insert = 0xff63, Down = 0xff54 };
// The modifier keys held with a key (the X server's masks).
enum XModifier : unsigned short { kNoModifier = 0, kShift = 1, kControl = 4, kAlt = 8 };

// The host program (qzhost, built beside the test program) running on a
// display, with the arguments given (and the environment, the test's own
// unless given).  Ended when the object goes, if it still runs.
class HostOnX {
 public:
  HostOnX(const QString& display, const QStringList& arguments,
          QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
  ~HostOnX();
  HostOnX(const HostOnX&) = delete;
  HostOnX& operator=(const HostOnX&) = delete;

  // Waits while the host runs until a window titled `title` is on the
  // screen; false when the host ended first or it did not come in time.
  bool WaitForWindow(const QString& title, int ms = kHostPatienceMs);
  // Waits while the host runs until the window system gives the keyboard
  // to the window titled `title` (on a server with a window manager, which
  // gives it); false when the host ended first or it did not in time.
  bool WaitForKeyboardOn(const QString& title, int ms = kHostPatienceMs);
  // The same for whichever of `titles` first has it; "" when none has in time.
  QString WaitForKeyboardOnOneOf(const QStringList& titles, int ms = kHostPatienceMs);
  // Waits until no window titled `title` is on the screen (or the host
  // ended); false when one still is after `ms`.
  bool WaitUntilGone(const QString& title, int ms = kHostPatienceMs);
  // The title of the window that has the keyboard ("" for none).
  QString KeyboardWindowTitle();
  // The titles of the windows on the screen, the lowest first.
  QStringList WindowsShown();
  // Presses and releases `key` with `modifiers` held, in the window that
  // has the keyboard, as a keyboard's keys reach it through the server.
  void Key(XKey key, unsigned short modifiers = kNoModifier);
  // Types printable ASCII text, key by key (Shift held where a character
  // needs it), in the window that has the keyboard.
  void Type(const QString& text);
  // Asks the window manager to give the keyboard to the window titled
  // `title`, as a click on it does (the desktop's "active window" request);
  // and to close it, as its title bar's close button does.  False when no
  // such window is on the screen.
  bool Activate(const QString& title);
  bool Close(const QString& title);
  // Whether the host still runs.
  bool Running() const;
  // Sends it SIGTERM, as a logout does.
  void Terminate();

  struct End {
    bool ended = false;    // within the time given
    bool crashed = false;  // ended by a signal
    int exitCode = -1;
    QString errors;        // what it wrote on its standard error
  };
  // Waits for the host to end.
  End WaitForEnd(int ms = kHostPatienceMs);

 private:
  class XConnection;
  bool WaitWhileRunning(const std::function<bool()>& until, int ms);

  std::unique_ptr<XConnection> x_;
  QString errorFile_;
  QProcess host_;
};

// What a failed wait for the keyboard says: the window that has it, the
// windows on the screen, and where the picture of the screen is kept.
std::string KeyboardOn(HostOnX& host);

// Whether a text that a program wrote on its standard error holds a report
// of the address or undefined-behaviour sanitizer: a memory fault, a crash
// or undefined behaviour.
bool HoldsSanitizerReport(const QString& errors);

}  // namespace hosttest
