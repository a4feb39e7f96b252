// The host's task desktop in a test, started as the host starts it and used
// as a user uses it.  The session opens a data folder of the test's own as
// the host opens an empty folder (the suite's settings, the module's data
// files and a rights store that gives the user every right), registers the
// components built beside the tests as the host does, and shows the desktop
// with the tasks of the components named, active.  A task is chosen as a
// user chooses it, with real mouse and key events: its row double-clicked,
// or clicked and Enter pressed.
//
//   vytest::DesktopSession session({"Fieldcore", "Clausekit"});
//   ASSERT_TRUE(session.Started()) << session.Error();
//   ASSERT_TRUE(session.ChooseTask("Standard Specification Section Setup"));
//   QWidget* window = session.WaitForWindow("Standard Specification Section Setup");
//
// A task whose window is modal runs inside ChooseTask: arm
// vytest::user::OnNextModal first.  Tests that use the session are X11
// tests (vy_test(... X11 ...)).
#pragma once

#include "host/taskdesktop.h"

#include <QString>
#include <QStringList>
#include <memory>

class qzHostSession;
class DataUpgradeComponents;

namespace vytest {

class DesktopSession {
 public:
  enum class Choice { DoubleClick, Enter };

  // `components` by base name ("Tallykit"); `folderName` names the data
  // folder below the test root (default: after the running test).
  explicit DesktopSession(const QStringList& components, const QString& folderName = QString());
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  [[nodiscard]] bool Started() const { return error_.isEmpty(); }
  const QString& Error() const { return error_; }
  vyTaskDesktop& Desktop() { return *desktop_; }
  const QString& DataFolder() const { return folder_; }

  // Gives or refuses the user the task right `right` ("QZ:7010", "CL0001")
  // in the data folder's rights store; false when it cannot be written.
  [[nodiscard]] bool GrantRight(const QString& right) const;
  [[nodiscard]] bool DenyRight(const QString& right) const;

  // Chooses the task of `caption` in the list as a user does; false (and a
  // failure of the test) when the list has no such task.
  [[nodiscard]] bool ChooseTask(const QString& caption, Choice how = Choice::DoubleClick);
  // The visible top-level window titled `title`, once it shows; null (and
  // a failure of the test naming the windows shown) when none did within
  // `timeoutMs`.
  static QWidget* WaitForWindow(const QString& title, int timeoutMs = 5000);
  // Closes every window but the desktop (a window that asks first is
  // deleted without asking).
  void CloseTaskWindows();

 private:
  bool Start(const QStringList& components);

  QString folder_;
  QString previousFolder_;
  QString error_;
  bool comStarted_ = false;
  std::unique_ptr<qzHostSession> host_;
  std::unique_ptr<DataUpgradeComponents> upgraders_;
  std::unique_ptr<vyTaskDesktop> desktop_;
};

}  // namespace vytest
