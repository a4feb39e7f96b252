// Calls back on the events a widget receives, for as long as it lives (the
// widget still handles every event itself).
#pragma once

#include <QEvent>
#include <functional>

class QWidget;

void WatchEvents(QWidget* widget, std::function<void(QEvent::Type type)> seen);
// `changed` gets true when the widget gains the focus and false when it loses it.
void WatchFocus(QWidget* widget, std::function<void(bool gained)> changed);
