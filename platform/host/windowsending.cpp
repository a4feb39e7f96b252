#include "host/windowsending.h"

#include "mfc/afxframe.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

namespace {

// How long a window is given to come to the front and take the keyboard,
// as the window system gives it, before it is asked all the same.
constexpr int kActivationPatienceMs = 2000;

// Whether a modal window (a question, a refusal) came up while it lived.
class ModalShownWatch : public QObject {
 public:
  ModalShownWatch() { qApp->installEventFilter(this); }
  ~ModalShownWatch() override { qApp->removeEventFilter(this); }
  ModalShownWatch(const ModalShownWatch&) = delete;
  ModalShownWatch& operator=(const ModalShownWatch&) = delete;
  bool Seen() const { return seen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      const auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow() && widget->isModal()) seen_ = true;
    }
    return false;
  }

 private:
  bool seen_ = false;
};

// Brings a window to the front with the keyboard, as a person's click does
// before its Close (a window asks from its Close button, which takes the
// focus first), and waits until the window system has given it.
void BringForward(QWidget* window) {
  if (window->isMinimized()) window->showNormal();
  window->raise();
  window->activateWindow();
  if (window->isActiveWindow()) return;
  const QPointer<QWidget> watched(window);
  QEventLoop loop;
  QTimer patience;
  patience.setSingleShot(true);
  QObject::connect(&patience, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &loop, [&loop, watched] {
    if (!watched || watched->isActiveWindow()) loop.quit();
  });
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  patience.start(kActivationPatienceMs);
  loop.exec();
}

// The frame of a task window: the one that answers the end's question.
CFrameWnd* FrameOf(QWidget* window) { return dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(window)); }

}  // namespace

// The task windows: the other windows of the program on the screen, but
// for pop-ups and tool tips.
QList<QPointer<QWidget>> WindowsEnding::TaskWindows() const {
  QList<QPointer<QWidget>> windows;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = window->windowType();
    if (window == desktop_ || !window->isVisible() || (type != Qt::Window && type != Qt::Dialog)) continue;
    windows << window;
  }
  return windows;
}

bool WindowsEnding::Ask(const QPointer<QWidget>& window) {
  if (!FrameOf(window)) return true;  // no frame: nothing of its own to save
  BringForward(window);
  CFrameWnd* frame = window ? FrameOf(window) : nullptr;
  if (!frame) return true;  // it went meanwhile
  const QString title = window->windowTitle();
  const ModalShownWatch watch;
  if (frame->SendMessage(WM_QUERYENDSESSION, 0, 0) != FALSE) return true;
  if (!watch.Seen()) TellRefusal(title);
  return false;
}

bool WindowsEnding::CloseAll() {
  const QList<QPointer<QWidget>> windows = TaskWindows();
  QList<QPointer<QWidget>> asked;
  for (const QPointer<QWidget>& window : windows) {
    if (!window) continue;
    if (!Ask(window)) {
      // The program runs on: the windows that agreed ask again at their next close.
      for (const QPointer<QWidget>& agreed : asked)
        if (CFrameWnd* frame = agreed ? FrameOf(agreed) : nullptr) frame->SendMessage(WM_ENDSESSION, FALSE, 0);
      return false;
    }
    asked << window;
  }
  for (const QPointer<QWidget>& window : windows) {
    if (!window) continue;
    if (CFrameWnd* frame = FrameOf(window)) frame->SendMessage(WM_ENDSESSION, TRUE, 0);
    window->close();
  }
  // A window that closes later (a frame goes once its close is handled) is
  // gone from the screen already.
  const QList<QPointer<QWidget>> left = TaskWindows();
  return left.isEmpty();
}

void WindowsEnding::EndUnasked() {
  for (const QPointer<QWidget>& window : TaskWindows()) {
    if (!window) continue;
    if (CFrameWnd* frame = FrameOf(window)) frame->SendMessage(WM_ENDSESSION, TRUE, 0);
    if (window) window->close();
  }
}

void WindowsEnding::TellRefusal(const QString& title) const {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Quit"),
                  QStringLiteral("The window \"%1\" did not close, so the program goes on running.").arg(title),
                  QMessageBox::Ok, desktop_);
  box.setObjectName(QStringLiteral("windowStayedOpen"));
  box.setInformativeText(QStringLiteral("Close it with its own Close button, then quit again."));
  box.exec();
}
