/*
 * Keeps a child frame's size grip, minimum size and stored placement in step with its window. The
 * setters may run before there is a window: they keep their value, and OnCreate applies it later.
 * The window id has to be set before OnCreate for a placement to be restored. DestroyWindow saves
 * under the same key, and both skip this when the id is empty or the widget is not a top-level
 * window.
 */
#include "ccledger/mdichildwnd.h"

#include "vydm/windowstate.h"

#include <QSizeGrip>
#include <QWidget>

namespace {

constexpr char kGripName[] = "ccSizeGrip";

}  // namespace

ccMDIChildWndBase::ccMDIChildWndBase() = default;

ccMDIChildWndBase::~ccMDIChildWndBase() = default;

QString ccMDIChildWndBase::StateKey() const { return QStringLiteral("Window State\\") + windowId_; }

// The grip is looked up by name among the direct children, so repeated calls with the same value
// neither add a second one nor delete twice.
void ccMDIChildWndBase::SetSizable(bool sizable) {
  sizable_ = sizable;
  QWidget* window = GetSafeHwnd();
  if (!window) return;
  auto* grip = window->findChild<QSizeGrip*>(QString::fromLatin1(kGripName), Qt::FindDirectChildrenOnly);
  if (sizable && !grip) {
    grip = new QSizeGrip(window);
    grip->setObjectName(QString::fromLatin1(kGripName));
    grip->show();
    // Puts the new grip in its corner at once, without waiting for the next size message.
    OnSize(window->width(), window->height());
  } else if (!sizable && grip) {
    delete grip;
  }
}

void ccMDIChildWndBase::OnSize(int width, int height) {
  QWidget* window = GetSafeHwnd();
  auto* grip = window ? window->findChild<QSizeGrip*>(QString::fromLatin1(kGripName), Qt::FindDirectChildrenOnly) : nullptr;
  if (grip) grip->move(width - grip->sizeHint().width(), height - grip->sizeHint().height());
}

void ccMDIChildWndBase::SetMinimumSize(const QSize& pixels) {
  minimum_ = pixels;
  ApplyMinimumSize();
}

void ccMDIChildWndBase::ApplyMinimumSize() {
  // A QSize that was never set is invalid, so a frame without a minimum leaves the widget's own
  // limits alone.
  if (QWidget* window = GetSafeHwnd(); window && minimum_.isValid()) window->setMinimumSize(minimum_);
}

void ccMDIChildWndBase::SizeToClient(CWnd* client) {
  QWidget* window = GetSafeHwnd();
  QWidget* content = client ? client->GetSafeHwnd() : nullptr;
  if (!window || !content) return;
  // Takes the larger value per dimension: content of 300x200 with a minimum of 400x150 gives
  // 400x200.
  window->resize(content->size().expandedTo(minimum_));
}

int ccMDIChildWndBase::OnCreate(CREATESTRUCT* create) {
  if (vyMDIChildWnd::OnCreate(create) == -1) return -1;
  ApplyMinimumSize();
  SetSizable(sizable_);
  restored_ = false;
  if (!windowId_.isEmpty() && GetSafeHwnd()->isWindow()) {
    vyPersistWindowState state(this, StateKey());
    restored_ = state.Restore();
  }
  return 0;
}

void ccMDIChildWndBase::OnClose() { DestroyWindow(); }

// The window goes once the message that closed it has been handled (a frame
// is often closed from a handler of its own dialog); the object goes with it.
BOOL ccMDIChildWndBase::DestroyWindow() {
  QWidget* window = GetSafeHwnd();
  if (!window || destroying_) return FALSE;
  // Set before WM_DESTROY goes out, so a handler that calls DestroyWindow again gets FALSE instead
  // of a second teardown.
  destroying_ = true;
  if (!windowId_.isEmpty() && window->isWindow()) vyPersistWindowState(this, StateKey()).Save();
  WindowProc(WM_DESTROY, 0, 0);
  window->hide();
  window->deleteLater();
  return TRUE;
}
