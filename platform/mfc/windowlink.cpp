#include "mfc/windowlink.h"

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

bool vyWindowEvents::eventFilter(QObject* watched, QEvent* event) {
  if (!owner_ || watched != parent()) return false;
  switch (event->type()) {
    case QEvent::Close:
      return FilterClose(event);
    case QEvent::Resize: {
      const QSize size = static_cast<QResizeEvent*>(event)->size();
      owner_->WindowProc(WM_SIZE, 0, (static_cast<LPARAM>(size.height()) << 16) | (size.width() & 0xFFFF));
      return false;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      owner_->WindowProc(WM_NCACTIVATE, event->type() == QEvent::WindowActivate ? TRUE : FALSE, 0);
      return false;
    case QEvent::Show:
      owner_->WindowProc(WM_SHOWWINDOW, TRUE, 0);
      return false;
    case QEvent::Hide:
      owner_->WindowProc(WM_SHOWWINDOW, FALSE, 0);
      return false;
    default:
      return false;
  }
}

// A close asked by Qt (the title bar, QWidget::close) is WM_CLOSE to the
// object; the window closes only when the object's handling reaches the
// default one.
bool vyWindowEvents::FilterClose(QEvent* event) {
  if (closeFromQt_) return false;
  closeFromQt_ = true;
  closeAccepted_ = false;
  const QPointer<vyWindowEvents> self(this);
  owner_->WindowProc(WM_CLOSE, 0, 0);
  if (!self) return true;  // the handler destroyed the window
  closeFromQt_ = false;
  if (closeAccepted_) return false;
  event->ignore();
  return true;
}
