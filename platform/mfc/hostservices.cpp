/*
 * Holds the host's main window and a table of Edit actions served by one field at a time; Run
 * checks IsEnabled before it calls an action.
 */
#include "mfc/hostservices.h"

#include <QPointer>

namespace {
QPointer<QWidget>& MainWindow() {
  static QPointer<QWidget> window;
  return window;
}
}  // namespace

CWnd* AfxGetMainWnd() { return MainWindow() ? CWnd::FromHandlePermanent(MainWindow()) : nullptr; }

void AfxSetMainWnd(CWnd* window) { MainWindow() = window ? window->GetSafeHwnd() : nullptr; }

vyHostEditActions& vyHostEditActions::Instance() {
  static vyHostEditActions actions;
  return actions;
}

void vyHostEditActions::Link(const void* server, UINT action, Action how) {
  // A new server empties the table first, so actions of two servers never mix.
  if (server != server_) {
    actions_.clear();
    server_ = server;
  }
  actions_[action] = std::move(how);
}

void vyHostEditActions::Unlink(const void* server) {
  // A late call from a replaced server must not drop its successor's actions.
  if (server != server_) return;
  actions_.clear();
  server_ = nullptr;
}

bool vyHostEditActions::IsEnabled(UINT action) const {
  const auto found = actions_.find(action);
  // A linked action without an enabled function counts as enabled.
  return found != actions_.end() && (!found->second.enabled || found->second.enabled());
}

bool vyHostEditActions::Run(UINT action) {
  if (!IsEnabled(action)) return false;
  const auto run = actions_.at(action).run;  // a copy: the action may change the links
  if (run) run();
  return true;
}
