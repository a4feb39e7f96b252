// The end of the host when its session ends: SIGTERM, which a logout sends
// to every program of the session, often after its display is gone.  No one
// is there to answer a question, so the host ends as it does when its
// display goes away, with the same exit code (1), but cleanly: the modal
// window or pop-up that is up is dismissed as its Cancel (or No) dismisses
// it, each task window closes without asking and without saving what was
// not saved (as the window system's end takes it when the display goes),
// and the program returns from its event loop, so that everything of its
// own is released as at Quit: its settings written, its files and locks let
// go, its private folders removed.  A SIGTERM that comes while the host
// starts ends it once the step under way is done.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QSocketNotifier;

class SessionEnd : public QObject {
 public:
  // Takes SIGTERM from now on (one object at a time, in the program's main
  // thread, after the application object is made).
  SessionEnd();
  // Gives SIGTERM its default again.
  ~SessionEnd() override;
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

  // Whether SIGTERM came: the start stops at its next step.
  bool Requested() const;
  // The desktop whose task windows the end closes (none: only the modal
  // windows are dismissed before the event loop ends).
  void SetDesktop(QWidget* desktop) { desktop_ = desktop; }

 private:
  void Begin();
  // One round of the end: a modal window dismissed, or the task windows
  // closed and the event loop ended; another round is due until it has.
  void Round();

  std::unique_ptr<QSocketNotifier> notifier_;
  QPointer<QWidget> desktop_;
  int rounds_ = 0;
  bool begun_ = false;
  bool windowsEnded_ = false;
};
