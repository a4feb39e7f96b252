// The suite's application services as the host program offers them to the
// components it runs (VYGetApp): the product code, the host's settings
// ("WindowStrategy"), the main frame, the wait cursor and HTML help.
#pragma once

#include "mfc/afxframe.h"

#include <map>
#include <memory>
#include <optional>

class vyTask;

// The HTML help commands the components use.
constexpr UINT HH_CLOSE_ALL = 0x0012;
constexpr UINT HH_HELP_CONTEXT = 0x000F;

class vyHostServices {
 public:
  vyHostServices();
  ~vyHostServices();
  vyHostServices(const vyHostServices&) = delete;
  vyHostServices& operator=(const vyHostServices&) = delete;

  QString ProductCode() const { return QStringLiteral("QZ"); }
  // The application's own registry path (its user preferences live below it).
  QString RegistryPath() const { return QStringLiteral("Software\\Brackwater\\QZ"); }
  // The registry key of the host's settings, under HKEY_CURRENT_USER.
  static QString SettingsKey() { return QStringLiteral("Software\\Brackwater\\QZ\\Settings"); }
  // Whether the host's settings store exists (the key is there).
  bool HasSettingsStore() const;
  // A text setting of the host; nothing when it cannot be read.
  std::optional<QString> Setting(const QString& name) const;

  // The task object of a command: the one that has not ended yet, else a
  // new one (status 0 until started).  The application keeps it.
  vyTask* TaskObject(long commandId, const QString& name = QString());

  // How the host runs components now: kRunModeTaskEntry while it runs a
  // listed task's entry, kRunModeInteractive otherwise.
  static constexpr int kRunModeInteractive = 0;
  static constexpr int kRunModeTaskEntry = 3;
  int RunMode() const { return runMode_; }
  void SetRunMode(int mode) { runMode_ = mode; }

  CFrameWnd* MainFrame() const { return mainFrame_; }
  void SetMainFrame(CFrameWnd* frame) { mainFrame_ = frame; }

  void BeginWaitCursor();
  void EndWaitCursor();
  int WaitCursorDepth() const { return waitDepth_; }

  // Opens the help at a context (or closes it); the last call is kept.  Help
  // is not installed: the help viewer says so and names the topic.
  void HtmlHelp(DWORD data, UINT command);
  struct HelpCall {
    DWORD data = 0;
    UINT command = 0;
  };
  const std::optional<HelpCall>& LastHelpCall() const { return lastHelp_; }

 private:
  CFrameWnd* mainFrame_ = nullptr;
  int waitDepth_ = 0;
  int runMode_ = kRunModeInteractive;
  std::map<long, std::unique_ptr<vyTask>> tasks_;
  std::optional<HelpCall> lastHelp_;
};

// The process's application services.
vyHostServices* VYGetApp();

// Shows the wait cursor for the life of the object.
class vyWaitCursor {
 public:
  vyWaitCursor() { VYGetApp()->BeginWaitCursor(); }
  ~vyWaitCursor() { VYGetApp()->EndWaitCursor(); }
  vyWaitCursor(const vyWaitCursor&) = delete;
  vyWaitCursor& operator=(const vyWaitCursor&) = delete;
};
