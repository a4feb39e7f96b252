#include "mfc/keysrest.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {

const char kFollowerName[] = "vyKeysRestFollower";
const char kPlaceName[] = "vyKeysRestingPlace";

// Where the keys rest in one window; the window keeps it, so it goes with it.
class RestingPlace : public QObject {
 public:
  explicit RestingPlace(QWidget* window) : QObject(window) { setObjectName(QString::fromLatin1(kPlaceName)); }
  QPointer<QWidget> control;
};

RestingPlace* PlaceOf(const QWidget* window) {
  return window ? window->findChild<RestingPlace*>(QString::fromLatin1(kPlaceName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

// A push button holds the keys only on its way to act, unless the person
// took them to it with Tab.
bool IsPassing(const QWidget* control, Qt::FocusReason reason) {
  return qobject_cast<const QPushButton*>(control) && reason != Qt::TabFocusReason &&
         reason != Qt::BacktabFocusReason;
}

class Follower : public QObject {
 public:
  Follower() { setObjectName(QString::fromLatin1(kFollowerName)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
    auto* control = static_cast<QWidget*>(watched);
    QWidget* window = control->window();
    if (control == window || IsPassing(control, static_cast<QFocusEvent*>(event)->reason())) return false;
    RestingPlace* place = PlaceOf(window);
    if (!place) place = new RestingPlace(window);
    place->control = control;
    return false;
  }
};

bool TakesKeys(const QWidget* control) { return control && control->isVisible() && control->isEnabled(); }

// The control of the window `widget` belongs to where the keys rest; null
// when none is known or it is gone.
QWidget* RestingControl(const QWidget* widget) {
  const QWidget* window = widget ? widget->window() : nullptr;
  const RestingPlace* place = PlaceOf(window);
  QWidget* control = place ? place->control.data() : nullptr;
  return control && control->window() == window ? control : nullptr;
}

}  // namespace

void vyKeysRest::Follow() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!qobject_cast<QApplication*>(application)) return;
  // Once for the program: a later call finds the follower by its name.
  if (application->findChild<QObject*>(QString::fromLatin1(kFollowerName), Qt::FindDirectChildrenOnly)) return;
  auto* follower = new Follower;
  follower->setParent(application);
  application->installEventFilter(follower);
}

void vyKeysRest::GiveBack(QWidget* window) {
  QWidget* control = RestingControl(window);
  if (!TakesKeys(control)) return;
  const QWidget* now = control->window()->focusWidget();
  if (now == control || (TakesKeys(now) && !qobject_cast<const QPushButton*>(now))) return;
  control->setFocus(Qt::OtherFocusReason);
}
