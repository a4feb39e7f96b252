#include "mfc/popupgrab.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QObject>

#include <xcb/xcb.h>

namespace {

const char kGuardName[] = "vyPopupGrabGuard";

class PopupGrabGuard : public QObject, public QAbstractNativeEventFilter {
 public:
  PopupGrabGuard() { setObjectName(QString::fromLatin1(kGuardName)); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_FOCUS_OUT) return false;
    const auto* out = static_cast<const xcb_focus_out_event_t*>(message);
    return out->mode == XCB_NOTIFY_MODE_GRAB && QApplication::activePopupWidget() != nullptr;
  }
};

}  // namespace

void vyInstallPopupGrabGuard() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  // Found by its name: a program may hold this code twice (in the program
  // and in a library), and one guard is enough.
  if (application->findChild<QObject*>(QString::fromLatin1(kGuardName), Qt::FindDirectChildrenOnly)) return;
  auto* guard = new PopupGrabGuard;
  guard->setParent(application);
  application->installNativeEventFilter(guard);
}
