/*
 * Implements the single services object of the process: settings lookup, a nested wait cursor, one
 * task object per command, and help calls.
 */
#include "mfc/vygetapp.h"

#include "mfc/helpviewer.h"
#include "mfc/vytask.h"
#include "win/registry.h"

#include <QApplication>
#include <QGuiApplication>

// Defined here because destroying the task map needs the complete vyTask, which the header only
// declares.
vyHostServices::vyHostServices() = default;
vyHostServices::~vyHostServices() = default;

bool vyHostServices::HasSettingsStore() const { return RegKeyExists(HKEY_CURRENT_USER, SettingsKey()); }

std::optional<QString> vyHostServices::Setting(const QString& name) const {
  return RegGetString(HKEY_CURRENT_USER, SettingsKey(), name);
}

void vyHostServices::BeginWaitCursor() {
  // Only the outermost call sets the cursor; without a GUI application just the depth is counted.
  if (waitDepth_++ == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
}

void vyHostServices::EndWaitCursor() {
  if (waitDepth_ == 0) return;
  if (--waitDepth_ == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::restoreOverrideCursor();
  }
}

vyTask* vyHostServices::TaskObject(long commandId, const QString& name) {
  // An unfinished task is returned as it is and the new name ignored. Replacing an ended one
  // destroys it, so older pointers to it become invalid.
  std::unique_ptr<vyTask>& task = tasks_[commandId];
  if (!task || task->Ended()) task = std::make_unique<vyTask>(commandId, name);
  return task.get();
}

void vyHostServices::HtmlHelp(DWORD data, UINT command) {
  lastHelp_ = HelpCall{data, command};
  if (command == HH_HELP_CONTEXT) (void)vyHelpViewer::ShowTopic(vyHelpViewer::ContextTopic(data));
  if (command == HH_CLOSE_ALL) vyHelpViewer::CloseAll();
}

vyHostServices* VYGetApp() {
  static vyHostServices services;
  return &services;
}
