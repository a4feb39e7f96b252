#include "vydm/gridview.h"

#include <QApplication>
#include <QHeaderView>
#include <QMetaMethod>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

namespace {
// The scroll bar's positions: the window at the start, between, at the end.
constexpr int kBarStart = 0;
constexpr int kBarEnd = 2;
// One notch of a mouse wheel.
constexpr int kWheelNotch = 120;
}  // namespace

vydmGridView::vydmGridView() {
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QObject::connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
                   [this](int action) { OnBarAction(action); });
}

bool vydmGridView::IsListenedTo() const {
  // By meta-method: asking by the signal's name parses it on each call.
  for (const QMetaMethod& signal :
       {QMetaMethod::fromSignal(&QAbstractItemView::pressed), QMetaMethod::fromSignal(&QAbstractItemView::clicked),
        QMetaMethod::fromSignal(&QAbstractItemView::doubleClicked),
        QMetaMethod::fromSignal(&QAbstractItemView::activated), QMetaMethod::fromSignal(&QAbstractItemView::entered),
        QMetaMethod::fromSignal(&QAbstractItemView::viewportEntered)}) {
    if (isSignalConnected(signal)) return true;
  }
  return false;
}

void vydmGridView::SetRowScrolling(std::function<void(int)> scrollBy, std::function<void(bool)> scrollToEnd) {
  scrollBy_ = std::move(scrollBy);
  scrollToEnd_ = std::move(scrollToEnd);
}

void vydmGridView::ShowRowsPlace(RowsPlace place) {
  if (place == place_) return;
  if (!ScrollsWindow()) verticalScrollBar()->setValue(0);  // the view's own scrolling undone
  place_ = place;
  setVerticalScrollBarPolicy(ScrollsWindow() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  if (ScrollsWindow()) {
    ApplyRowsPlace();
    return;
  }
  // The view's own rows, never scrolled while the bar showed the window's place.
  {
    const QSignalBlocker quiet(verticalScrollBar());
    verticalScrollBar()->setValue(0);
  }
  QTableView::updateGeometries();
}

// The bar shows the window's place; its signals stay quiet, so that the view
// does not take the value for a scroll of its own rows.  The rows, which
// the view holds all of, stand from its top: the table's own layout reads
// the bar's value as a scroll of them, and a bar at its end as the last row
// at the foot, which puts the first row below the top where the rows do not
// fill the view, and the table then paints none of them.
void vydmGridView::ApplyRowsPlace() {
  if (!ScrollsWindow()) return;
  QScrollBar* bar = verticalScrollBar();
  {
    const QSignalBlocker quiet(bar);
    bar->setRange(kBarStart, kBarEnd);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(static_cast<int>(place_) - 1);
  }
  if (verticalHeader()->offset() != 0) {
    verticalHeader()->setOffset(0);
    viewport()->update();
  }
}

void vydmGridView::updateGeometries() {
  QTableView::updateGeometries();
  ApplyRowsPlace();
}

void vydmGridView::scrollContentsBy(int dx, int dy) { QTableView::scrollContentsBy(dx, ScrollsWindow() ? 0 : dy); }

void vydmGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTableView::scrollTo(index, hint);
  if (ScrollsWindow()) {
    ApplyRowsPlace();
  } else {
    FollowBar();
  }
}

// The bar's signal moves the rows only to a value other than the one the
// view took last, which a value set quietly (while the bar showed the
// window's place) leaves behind: the rows are put where the bar says, as
// the view puts them (the last row at the foot when the bar is at its end).
void vydmGridView::FollowBar() {
  const QScrollBar* bar = verticalScrollBar();
  if (bar->maximum() > 0 && bar->value() == bar->maximum()) {
    verticalHeader()->setOffsetToLastSection();
  } else {
    verticalHeader()->setOffsetToSectionPosition(bar->value());
  }
  viewport()->update();
}

void vydmGridView::wheelEvent(QWheelEvent* event) {
  if (!ScrollsWindow() || !scrollBy_ || event->angleDelta().y() == 0) {
    QTableView::wheelEvent(event);
    return;
  }
  wheelTurn_ += event->angleDelta().y();
  const int notches = wheelTurn_ / kWheelNotch;
  wheelTurn_ %= kWheelNotch;
  if (notches != 0) scrollBy_(-notches * QApplication::wheelScrollLines());
  event->accept();
}

int vydmGridView::PageRows() const {
  const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
  return std::max(1, viewport()->height() / rowHeight - 1);
}

void vydmGridView::OnBarAction(int action) {
  if (!ScrollsWindow()) return;
  QScrollBar* bar = verticalScrollBar();
  const int position = bar->sliderPosition();
  if (scrollBy_ && scrollToEnd_) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: scrollBy_(1); break;
      case QAbstractSlider::SliderSingleStepSub: scrollBy_(-1); break;
      case QAbstractSlider::SliderPageStepAdd: scrollBy_(PageRows()); break;
      case QAbstractSlider::SliderPageStepSub: scrollBy_(-PageRows()); break;
      case QAbstractSlider::SliderToMinimum: scrollToEnd_(false); break;
      case QAbstractSlider::SliderToMaximum: scrollToEnd_(true); break;
      case QAbstractSlider::SliderMove:
        // Dragged to an end: the window goes there; between, it stays.
        if (position <= kBarStart) scrollToEnd_(false);
        if (position >= kBarEnd) scrollToEnd_(true);
        break;
      default: break;
    }
  }
  // The bar then shows where the window is, not where the action left it.
  bar->setSliderPosition(ScrollsWindow() ? static_cast<int>(place_) - 1 : 0);
}
