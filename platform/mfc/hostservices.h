// What the host program offers the controls of its components: its main
// window, to which a control sends its notices, and its Edit actions (cut,
// copy, paste, undo, redo), which the field that has the keyboard focus
// serves while it has it.
#pragma once

#include "mfc/afxwin.h"

#include <functional>
#include <map>

// The host's Edit actions.
constexpr UINT vyEDIT_CUT = 2010;
constexpr UINT vyEDIT_COPY = 2020;
constexpr UINT vyEDIT_PASTE = 2030;
constexpr UINT vyEDIT_UNDO = 2040;
constexpr UINT vyEDIT_REDO = 2050;

// A field's check of its text on leaving, told to the main window: without
// information (both parameters 0) when it passed; else the LPARAM points to
// a vyEditValidationNotice with the reason and the failing range.
constexpr UINT vyWM_EDIT_VALIDATION = 33271;
struct vyEditValidationNotice {
  CString error;
  int start = 0;
  int end = 0;
};

// The host's main window (null when it has none).
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* window);

class vyHostEditActions {
 public:
  static vyHostEditActions& Instance();

  struct Action {
    std::function<bool()> enabled;
    std::function<void()> run;
  };
  // `server` serves an action from now on, in place of whichever field
  // served the actions before.
  void Link(const void* server, UINT action, Action how);
  // Drops every link of `server` (when it still serves the actions).
  void Unlink(const void* server);
  const void* Server() const { return server_; }
  bool IsLinked(UINT action) const { return actions_.count(action) != 0; }
  // Whether the action is served and may be run now.
  bool IsEnabled(UINT action) const;
  // Runs the action when it is enabled; false when it was not run.
  bool Run(UINT action);

 private:
  const void* server_ = nullptr;
  std::map<UINT, Action> actions_;
};
