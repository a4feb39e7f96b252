#include "mfc/dialogowner.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

// The windows of the application in the order they were last made active,
// the latest last; and those made active since they were last shown.
class ActivationFollower : public QObject {
 public:
  explicit ActivationFollower(QGuiApplication* app) {
    connect(app, &QGuiApplication::focusWindowChanged, this, &ActivationFollower::Note);
  }
  const std::vector<QPointer<QWidget>>& Windows() const { return windows_; }
  bool ActiveSinceShown(const QWidget* window) const {
    return std::any_of(activeSinceShown_.begin(), activeSinceShown_.end(),
                       [window](const QPointer<QWidget>& active) { return active == window; });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
      std::erase_if(activeSinceShown_,
                    [watched](const QPointer<QWidget>& window) { return window.isNull() || window == watched; });
    return false;
  }

 private:
  void Note() {
    QWidget* active = QApplication::activeWindow();
    if (!active) return;
    std::erase_if(windows_, [active](const QPointer<QWidget>& window) { return window.isNull() || window == active; });
    windows_.emplace_back(active);
    if (!ActiveSinceShown(active)) {
      activeSinceShown_.emplace_back(active);
      active->installEventFilter(this);  // for its hiding
    }
  }

  std::vector<QPointer<QWidget>> windows_;
  std::vector<QPointer<QWidget>> activeSinceShown_;
};

// The follower of the running application.  It goes with the application,
// and with this library when the library is unloaded first (no call of the
// application may reach code that is gone).
struct Follower {
  QPointer<ActivationFollower> object;
  ~Follower() { delete object.data(); }
};
Follower& TheFollower() {
  static Follower follower;
  return follower;
}

// A window that can own another: one a person works in (not a pop-up,
// tool tip or splash screen), shown.
bool CanOwn(const QWidget* window) {
  if (!window || !window->isWindow() || !window->isVisible()) return false;
  const Qt::WindowType type = window->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

QWidget* LastActiveShown() {
  if (!TheFollower().object) return nullptr;
  const auto& windows = TheFollower().object->Windows();
  const auto found = std::find_if(windows.rbegin(), windows.rend(),
                                  [](const QPointer<QWidget>& window) { return CanOwn(window.data()); });
  return found != windows.rend() ? found->data() : nullptr;
}

// Whether a window of the program other than `top` has the keyboard: one
// on the screen, not a box or dialog that closed and that the window
// system has not yet handed the keyboard on from.
bool AnotherWindowHasTheKeyboard(const QWidget* top) {
  const QWidget* active = QApplication::activeWindow();
  return active && active != top && active->isVisible();
}

bool Within(const QWidget* widget, const QWidget* ancestor) {
  for (const QWidget* at = widget; at; at = at->parentWidget())
    if (at == ancestor) return true;
  return false;
}

}  // namespace

bool vyActiveSinceShown(const QWidget* window) {
  return TheFollower().object && TheFollower().object->ActiveSinceShown(window);
}

void vyAskForTheKeyboard(QWidget* window) {
  if (window->isVisible() && !window->isActiveWindow() && vyActiveSinceShown(window) &&
      !AnotherWindowHasTheKeyboard(window))
    window->activateWindow();
}

void vyFollowActivations() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || TheFollower().object) return;
  TheFollower().object = new ActivationFollower(app);
  TheFollower().object->setParent(app);
}

QWidget* vyDialogOwner() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  QWidget* owner = QApplication::activeWindow();
  if (!CanOwn(owner)) owner = LastActiveShown();
  // While a modal window is up, the windows beneath it take no input: a new
  // window belongs over the modal one.
  if (QWidget* modal = QApplication::activeModalWidget(); CanOwn(modal) && !Within(owner, modal)) owner = modal;
  return owner;
}
