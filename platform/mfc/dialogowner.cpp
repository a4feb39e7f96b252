#include "mfc/dialogowner.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

// The windows in the order they were last made active, the latest last.
std::vector<QPointer<QWidget>>& Activations() {
  static std::vector<QPointer<QWidget>> windows;
  return windows;
}

void NoteActivation() {
  QWidget* active = QApplication::activeWindow();
  if (!active) return;
  auto& windows = Activations();
  std::erase_if(windows, [active](const QPointer<QWidget>& window) { return window.isNull() || window == active; });
  windows.emplace_back(active);
}

// A window that can own another: one a person works in (not a pop-up,
// tool tip or splash screen), shown.
bool CanOwn(const QWidget* window) {
  if (!window || !window->isWindow() || !window->isVisible()) return false;
  const Qt::WindowType type = window->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

// Follows the activations of every application made with windows.
void FollowActivations() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  Activations().clear();
  QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [] { NoteActivation(); });
}
Q_COREAPP_STARTUP_FUNCTION(FollowActivations)

QWidget* LastActiveShown() {
  const auto& windows = Activations();
  const auto found = std::find_if(windows.rbegin(), windows.rend(),
                                  [](const QPointer<QWidget>& window) { return CanOwn(window.data()); });
  return found != windows.rend() ? found->data() : nullptr;
}

bool Within(const QWidget* widget, const QWidget* ancestor) {
  for (const QWidget* at = widget; at; at = at->parentWidget())
    if (at == ancestor) return true;
  return false;
}

}  // namespace

QWidget* vyDialogOwner() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  QWidget* owner = QApplication::activeWindow();
  if (!CanOwn(owner)) owner = LastActiveShown();
  // While a modal window is up, the windows beneath it take no input: a new
  // window belongs over the modal one.
  if (QWidget* modal = QApplication::activeModalWidget(); CanOwn(modal) && !Within(owner, modal)) owner = modal;
  return owner;
}
