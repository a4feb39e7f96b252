// The end of the host's windows, as Quit, the desktop's own close and the
// opening of another data folder end them: every task window is brought to
// the front in turn and asked what its own Close would ask (Yes saves, No
// drops the changes, Cancel keeps it), and only when every one agreed do
// they close.  A window that refuses keeps every window open, the desktop
// too; one that refused without a word is named in a box of the desktop,
// so that Quit never does nothing silently.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class WindowsEnding {
 public:
  // Ends the windows shown beside `desktop` (the desktop itself stays).
  explicit WindowsEnding(QWidget* desktop) : desktop_(desktop) {}

  // Asks every window and closes them all when all agreed; false when one
  // stayed open (the others too).
  [[nodiscard]] bool CloseAll();
  // Closes every window without asking, as the program ends with no one to
  // answer (the session ends): what was not saved in them is dropped.
  void EndUnasked();

 private:
  QList<QPointer<QWidget>> TaskWindows() const;
  // Asks one window; false when it refused.
  bool Ask(const QPointer<QWidget>& window);
  void TellRefusal(const QString& title) const;

  QPointer<QWidget> desktop_;
};
