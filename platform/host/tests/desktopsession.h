// The host's task desktop in a test, started as the host starts it and used
// as a user uses it.  The session opens either a data folder of the test's
// own, as the host opens an empty folder (the suite's settings, the
// module's data files and a rights store that gives the user every right),
// with the tasks of the components named; or, as a user starts the host,
// a folder named or, as a new user's first start, the per-user default data
// folder (one of the test's own, made as the sample company), with the
// tasks of every component beside the host.  Either way the components are registered as the host registers
// them and the desktop is shown, active.  A task is chosen as a user
// chooses it, with real mouse and key events: its row double-clicked, or
// clicked and Enter pressed.
//
//   vytest::DesktopSession session({"Fieldcore", "Clausekit"});
//   ASSERT_TRUE(session.Started()) << session.Error().toStdString();
//   ASSERT_TRUE(session.ChooseTask("Standard Specification Section Setup"));
//   QWidget* window = vytest::user::WaitForWindow("Standard Specification Section Setup");
//
//   vytest::DesktopSession host{vytest::DesktopSession::AsTheHost{}};  // the sample company
//
// A task whose window is modal runs inside ChooseTask: arm
// vytest::user::OnNextModal first.  Tests that use the session are X11
// tests (vy_test(... X11 ...)).
#pragma once

#include "host/taskdesktop.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class qzHostSession;
class DataUpgradeComponents;

namespace vytest {

// How a user chooses a task in the desktop's list.
enum class TaskChoice { DoubleClick, Enter };

// Chooses the task `name` in `desktop`'s list as a user does, the desktop
// made the active window first.  `name` is the task's caption, or what
// follows ": " in it.  False, and a failure naming the tasks listed, when
// the list has no such task.
[[nodiscard]] bool ChooseTask(vyTaskDesktop& desktop, const QString& name, TaskChoice how = TaskChoice::DoubleClick);
// The row of the task `name` (as ChooseTask finds it) in the list; -1 when
// none.
int TaskRow(const vyTaskDesktop& desktop, const QString& name);
// The captions of the desktop's task list, in order.
QStringList TaskCaptions(const vyTaskDesktop& desktop);

class DesktopSession {
 public:
  // The host as a user starts it: `dataFolder`, or, when it is empty, as a
  // new user does: the per-user default data folder, one of the test's own
  // not made yet, which the start makes as the sample company (the per-user
  // folders are the run's again once the session ends).
  struct AsTheHost {
    QString dataFolder;
  };

  // `components` by base name ("Tallykit"); `folderName` names the data
  // folder below the test root (default: after the running test).
  explicit DesktopSession(const QStringList& components, const QString& folderName = QString());
  explicit DesktopSession(const AsTheHost& start);
  // Closes the task windows, then the desktop, then the session.
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Whether the data folder opened and the desktop is active.
  [[nodiscard]] bool Started() const { return error_.isEmpty(); }
  const QString& Error() const { return error_; }
  // Whether this start made the default data folder as the sample company.
  bool MadeTheSampleCompany() const { return sampleMade_; }
  vyTaskDesktop& Desktop() { return *desktop_; }
  const QString& DataFolder() const { return folder_; }

  // Gives or refuses the user the task right `right` ("QZ:7010", "CL0001")
  // in the data folder's rights store; false when it cannot be written.
  [[nodiscard]] bool GrantRight(const QString& right) const;
  [[nodiscard]] bool DenyRight(const QString& right) const;

  QStringList Captions() const { return TaskCaptions(*desktop_); }
  int Row(const QString& name) const { return TaskRow(*desktop_, name); }
  [[nodiscard]] bool ChooseTask(const QString& name, TaskChoice how = TaskChoice::DoubleClick) {
    return vytest::ChooseTask(*desktop_, name, how);
  }
  // Closes every window but the desktop (a window that asks first is
  // deleted without asking).
  void CloseTaskWindows();

 private:
  bool Start(const QStringList& taskComponentPaths, bool allComponents);

  QString folder_;
  QString folderAfter_;
  QString error_;
  bool comStarted_ = false;
  bool sampleMade_ = false;
  std::unique_ptr<qzHostSession> host_;
  std::unique_ptr<DataUpgradeComponents> upgraders_;
  std::unique_ptr<vyTaskDesktop> desktop_;
  std::optional<QByteArray> dataRootBefore_;  // the run's, while a new user's is in use
  bool shippedDefaultData_ = false;  // the host's default data set for this session
};

}  // namespace vytest
