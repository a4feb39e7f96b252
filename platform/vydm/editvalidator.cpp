// The checks of a field when the focus leaves it, and the watch that tells
// a window its controls lost the focus.
#include "vydm/vywin.h"

#include "mfc/datafailure.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>

namespace {

bool Holds(const QWidget* area, const QWidget* widget) {
  return area && widget && (area == widget || area->isAncestorOf(widget));
}

// The child of `area` that holds `widget` (null: none, or one in a window
// of its own such as a drop-down).
QWidget* ChildHolding(QWidget* area, QWidget* widget) {
  for (QWidget* at = widget; at && at != area; at = at->parentWidget()) {
    if (at->isWindow()) return nullptr;
    if (at->parentWidget() == area) return at;
  }
  return nullptr;
}

// Keeps the mouse press that moved the focus to a control from acting on
// it (the control gets the press once the focus change is done).  Goes at
// the next turn of the event loop.
class PressSwallow : public QObject {
 public:
  explicit PressSwallow(QWidget* target) : QObject(target) {
    target->installEventFilter(this);
    QTimer::singleShot(0, this, [this] { deleteLater(); });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
  }
};

}  // namespace

LRESULT vyEditValidator::OnRegisterSuperTarget(WPARAM wParam, LPARAM) {
  auto* target = reinterpret_cast<CWnd*>(wParam);
  if (!target || !target->GetSafeHwnd()) return 0;
  if (!IsSuperTarget(target->GetSafeHwnd())) superTargets_.emplace_back(target->GetSafeHwnd());
  return 1;
}

bool vyEditValidator::IsSuperTarget(HWND window) const {
  return std::any_of(superTargets_.begin(), superTargets_.end(),
                     [window](const QPointer<QWidget>& target) { return Holds(target.data(), window); });
}

LRESULT vyEditValidator::OnChildKillFocus(CWnd* owner, bool beep, WPARAM wParam, LPARAM lParam) {
  const auto* focus = reinterpret_cast<const vyChildKillFocus*>(wParam);
  if (!focus || (!focus->lost && !focus->gained)) {
    pending_.clear();
    return 0;
  }
  if (IsSuperTarget(focus->gained)) {
    if (!pending_ && !IsSuperTarget(focus->lost)) pending_ = focus->lost;
    return 0;
  }
  const QPointer<QWidget> pending = pending_;
  pending_.clear();
  // Back in the field left pending: nothing was left.
  if (pending && Holds(pending.data(), focus->gained)) return 0;
  CWnd* lost = CWnd::FromHandle(pending ? pending.data() : focus->lost);
  QString reason;
  if (lost && lost->SendMessage(vyWM_VERIFY, 0, reinterpret_cast<LPARAM>(&reason)) != 0) {
    if (beep) QApplication::beep();
    if (owner) owner->SendMessage(vyWM_VALIDATIONRESULT, 0, reinterpret_cast<LPARAM>(&reason));
    lost->SetFocus();
    return 1;
  }
  CWnd* frame = owner ? owner->GetParent() : nullptr;
  return frame ? frame->SendMessage(vyWM_CHILDKILLFOCUS, wParam, lParam) : 0;
}

vyChildFocusWatch::vyChildFocusWatch(CWnd* owner) : owner_(owner) {
  watch_ = QObject::connect(qApp, &QApplication::focusChanged, owner->GetSafeHwnd(),
                            vyGuarded(owner->GetSafeHwnd(), [this](QWidget* old, QWidget* now) { OnFocusChanged(old, now); }));
}

vyChildFocusWatch::~vyChildFocusWatch() { QObject::disconnect(watch_); }

void vyChildFocusWatch::OnFocusChanged(QWidget* old, QWidget* now) {
  QWidget* area = owner_->GetSafeHwnd();
  if (telling_ || !area || !area->isVisible()) return;
  QWidget* lost = ChildHolding(area, old);
  QWidget* gained = ChildHolding(area, now);
  if (!lost || !gained || lost == gained) return;
  // Asked before the check: a message it shows ends the press under way.
  const bool pressing = QGuiApplication::mouseButtons() != Qt::NoButton;
  telling_ = true;
  vyChildKillFocus focus{lost, gained};
  const LRESULT refused = owner_->SendMessage(vyWM_CHILDKILLFOCUS, reinterpret_cast<WPARAM>(&focus), 0);
  telling_ = false;
  if (refused != 0 && pressing) new PressSwallow(now);
}
