// The host as a user starts it, inside a test program that acts as the
// user: the data folder opened (the per-user default, made as the sample
// company on its first run, or the folder named), the components beside
// the host registered and loaded, and the task desktop shown and active.
// Tasks start from the desktop's list as a user starts them: a double click
// or Enter on their row.
#pragma once

#include "host/taskdesktop.h"

#include <QString>
#include <QStringList>

#include <memory>

class QTreeWidgetItem;
class QWidget;
class qzHostSession;

class HostedDesktop {
 public:
  explicit HostedDesktop(const QString& dataFolder = QString());
  // Closes the task windows, then the desktop, then the session.
  ~HostedDesktop();
  HostedDesktop(const HostedDesktop&) = delete;
  HostedDesktop& operator=(const HostedDesktop&) = delete;

  // Whether the data folder opened and the desktop is active.
  bool Started() const { return started_; }
  // Whether this start made the default data folder as the sample company.
  bool MadeTheSampleCompany() const { return sampleMade_; }
  QString DataFolder() const;
  vyTaskDesktop& Desktop() { return *desktop_; }

  // The captions of the desktop's task list, in order.
  QStringList Captions() const;
  // The row whose caption names the task (it ends with the task's name);
  // -1 when none does.
  int Row(const QString& taskName) const;
  // A double click on the task's row; Enter on it.
  void DoubleClickTask(const QString& taskName);
  void EnterOnTask(const QString& taskName);

 private:
  // The task's item, scrolled into view; null (and a failure) when none.
  QTreeWidgetItem* Item(const QString& taskName) const;

  struct Com;
  std::unique_ptr<Com> com_;
  std::unique_ptr<qzHostSession> session_;
  std::unique_ptr<vyTaskDesktop> desktop_;
  bool started_ = false;
  bool sampleMade_ = false;
};

// The visible top-level window of that title once it is shown; null when
// none is within the time.
QWidget* WaitForWindow(const QString& title, int timeoutMs = 15000);
