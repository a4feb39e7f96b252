/*
 * Supplies Enter-key and scrolling helpers for dialogs, and a small progress box. Both key tests
 * judge by the widget that has the focus at the time of the call, not by the message's window. The
 * progress box keeps its own bounds, so a range set before Create reaches the bar when it is made.
 */
#include "ccledger/scrolldialog.h"
#include "ccledger/findkeys.h"

#include "mfc/dialogowner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

// Rewrites the message in place, so whatever handles it next sees Tab; on false the message is
// untouched.
bool TranslateReturnToTab(MSG* message) {
  if (!message || message->message != WM_KEYDOWN || message->wParam != VK_RETURN) return false;
  QWidget* focus = QApplication::focusWidget();
  // QAbstractButton also covers check boxes and radio buttons, so Enter is left as it is on those
  // too.
  if (!focus || qobject_cast<QAbstractButton*>(focus)) return false;
  // A multi-line edit that wants Enter keeps it for line breaks.
  if (qobject_cast<QPlainTextEdit*>(focus) && (CWnd::FromHandle(focus)->GetStyle() & ES_WANTRETURN)) return false;
  message->wParam = VK_TAB;
  return true;
}

bool IsReturnThatChooses(const MSG* message) {
  if (!message || message->message != WM_KEYDOWN || message->wParam != VK_RETURN) return false;
  QWidget* focus = QApplication::focusWidget();
  return focus && !qobject_cast<QAbstractButton*>(focus);
}

void ccScrollDialog::ScrollIfNeeded() {
  QWidget* focus = QApplication::focusWidget();
  QWidget* self = GetSafeHwnd();
  if (!focus || !self || !self->isAncestorOf(focus)) return;
  // Starts above the dialog, since the scroll area sought is one that contains it; only the
  // nearest one scrolls.
  for (QWidget* parent = self->parentWidget(); parent; parent = parent->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(parent)) {
      area->ensureWidgetVisible(focus);
      return;
    }
  }
}

ccProgressDialog::ccProgressDialog(const QString& title) : title_(title) {}

BOOL ccProgressDialog::Create(CWnd* parent) {
  vyDialogTemplate dialog;
  dialog.title = title_;
  dialog.size = QSize(180, 30);
  // The box shows how far the work is, over the window the person works in
  // (without a parent); that window stays the active one, and is active
  // again when the box goes.
  activeBefore_ = vyDialogOwner();
  if (!CreateIndirect(dialog, parent ? parent : CWnd::FromHandle(activeBefore_))) return FALSE;
  auto* bar = new QProgressBar(Dialog());
  bar->setObjectName(QStringLiteral("progress"));
  bar->setRange(lowerBound_, upperBound_);
  bar->setValue(lowerBound_);
  auto* layout = new QVBoxLayout(Dialog());
  layout->addWidget(bar);
  // Has to be set before show() to keep the box from taking the activation.
  Dialog()->setAttribute(Qt::WA_ShowWithoutActivating);
  Dialog()->show();
  return TRUE;
}

void ccProgressDialog::OnWindowDestroyed() {
  if (activeBefore_ && activeBefore_->isVisible()) activeBefore_->activateWindow();
}

QProgressBar* ccProgressDialog::Bar() const {
  // Null while there is no window, which is why the callers check it and GetPos falls back to the
  // lower bound.
  return Dialog() ? Dialog()->findChild<QProgressBar*>(QStringLiteral("progress")) : nullptr;
}

void ccProgressDialog::SetRange(int lower, int upper) {
  lowerBound_ = lower;
  upperBound_ = upper;
  if (QProgressBar* bar = Bar()) bar->setRange(lower, upper);
}

void ccProgressDialog::SetPos(int position) {
  // With bounds 0 and 100, position 120 shows as 100. The lower bound must not exceed the upper,
  // as std::clamp requires. A position given before Create is not kept; the bar starts at the
  // lower bound.
  if (QProgressBar* bar = Bar()) bar->setValue(std::clamp(position, lowerBound_, upperBound_));
}

int ccProgressDialog::GetPos() const {
  QProgressBar* bar = Bar();
  return bar ? bar->value() : lowerBound_;
}
