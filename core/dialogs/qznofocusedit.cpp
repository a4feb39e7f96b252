/*
 * Swallows mouse presses, releases and moves before the edit sees them, by an event filter on its
 * window and, for a multi-line edit, on the viewport too. SubclassDlgItem installs the filter and
 * the destructor takes it off again.
 */
#include "core/dialogs/qznofocusedit.h"

#include <QAbstractScrollArea>
#include <QEvent>

class _NoFocusCheckEdit::ClickFilter : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
        // True ends the event here. Keys, the wheel and other events go on to the edit as usual.
        return true;
      default:
        return false;
    }
  }
};

_NoFocusCheckEdit::_NoFocusCheckEdit() : filter_(std::make_unique<ClickFilter>()) {}

_NoFocusCheckEdit::~_NoFocusCheckEdit() {
  if (QWidget* window = GetSafeHwnd()) {
    window->removeEventFilter(filter_.get());
    if (auto* area = qobject_cast<QAbstractScrollArea*>(window)) area->viewport()->removeEventFilter(filter_.get());
  }
}

BOOL _NoFocusCheckEdit::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!CEdit::SubclassDlgItem(id, parent)) return FALSE;
  QWidget* window = GetSafeHwnd();
  window->installEventFilter(filter_.get());
  // A multi-line edit takes the clicks in its viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(window)) area->viewport()->installEventFilter(filter_.get());
  window->setCursor(Qt::ArrowCursor);
  return TRUE;
}
