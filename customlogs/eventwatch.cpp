#include "customlogs/eventwatch.h"

#include <QWidget>

namespace {

class EventWatcher : public QObject {
 public:
  EventWatcher(QWidget* widget, std::function<void(QEvent::Type)> seen) : QObject(widget), seen_(std::move(seen)) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    seen_(event->type());
    return false;
  }

 private:
  std::function<void(QEvent::Type)> seen_;
};

}  // namespace

void WatchEvents(QWidget* widget, std::function<void(QEvent::Type type)> seen) {
  if (widget) new EventWatcher(widget, std::move(seen));
}

void WatchFocus(QWidget* widget, std::function<void(bool gained)> changed) {
  WatchEvents(widget, [changed = std::move(changed)](QEvent::Type type) {
    if (type == QEvent::FocusIn) changed(true);
    if (type == QEvent::FocusOut) changed(false);
  });
}
