#include "mfc/windowlink.h"

#include "mfc/datafailure.h"

#include <QCloseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

vyWindowEvents::vyWindowEvents(QWidget* window, CWnd* owner) : QObject(window), owner_(owner) {
  setObjectName(QStringLiteral("vyWindowEvents"));
  window->installEventFilter(this);
}

vyWindowEvents::~vyWindowEvents() = default;

vyWindowEvents* vyWindowEvents::Of(const QWidget* window) {
  if (!window) return nullptr;
  return window->findChild<vyWindowEvents*>(QStringLiteral("vyWindowEvents"), Qt::FindDirectChildrenOnly);
}

// The window's events are entries into the program (mfc/datafailure.h):
// one whose handling met a file that could not be read goes on as Qt
// would have it go, the failure said.
bool vyWindowEvents::eventFilter(QObject* watched, QEvent* event) {
  if (!owner_ || watched != parent()) return false;
  if (event->type() == QEvent::Close) return FilterClose(event);
  vyGuardEntry(this, [this, event] {
    switch (event->type()) {
      case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        owner_->WindowProc(WM_SIZE, 0, (static_cast<LPARAM>(size.height()) << 16) | (size.width() & 0xFFFF));
        break;
      }
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
        owner_->WindowProc(WM_NCACTIVATE, event->type() == QEvent::WindowActivate ? TRUE : FALSE, 0);
        break;
      case QEvent::Show: owner_->WindowProc(WM_SHOWWINDOW, TRUE, 0); break;
      case QEvent::Hide: owner_->WindowProc(WM_SHOWWINDOW, FALSE, 0); break;
      default: break;
    }
  });
  return false;
}

// A close asked by Qt (the title bar, QWidget::close) is WM_CLOSE to the
// object; the window closes only when the object's handling reaches the
// default one (a handling that met a file it could not read keeps it open).
bool vyWindowEvents::FilterClose(QEvent* event) {
  if (closeFromQt_) return false;
  closeFromQt_ = true;
  closeAccepted_ = false;
  const QPointer<vyWindowEvents> self(this);
  const bool handled = vyGuardEntry(this, [this] { return (owner_->WindowProc(WM_CLOSE, 0, 0), true); }, false);
  if (!self) return true;  // the handler destroyed the window
  closeFromQt_ = false;
  if (handled && closeAccepted_) return false;
  event->ignore();
  return true;
}
