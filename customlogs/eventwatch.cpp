/*
 * Passes the type of an event arriving at a widget to a callback by way of an event filter; the
 * focus watch is the same filter with a callback that picks out two types.
 */
#include "customlogs/eventwatch.h"

#include "mfc/datafailure.h"
#include <QWidget>

namespace {

class EventWatcher : public vyGuardedEventFilter {
 public:
  EventWatcher(QWidget* widget, std::function<void(QEvent::Type)> seen)
      : vyGuardedEventFilter(widget), seen_(std::move(seen)) {
    widget->installEventFilter(this);
  }

 private:
  bool Filter(QObject*, QEvent* event) override {
    seen_(event->type());
    // False lets the event go on to the widget.
    return false;
  }

  std::function<void(QEvent::Type)> seen_;
};

}  // namespace

void WatchEvents(QWidget* widget, std::function<void(QEvent::Type type)> seen) {
  // A null widget is ignored.
  if (widget) new EventWatcher(widget, std::move(seen));
}

void WatchFocus(QWidget* widget, std::function<void(bool gained)> changed) {
  WatchEvents(widget, [changed = std::move(changed)](QEvent::Type type) {
    if (type == QEvent::FocusIn) changed(true);
    if (type == QEvent::FocusOut) changed(false);
  });
}
