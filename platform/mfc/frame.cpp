/*
 * Builds frame windows on Qt widgets and decides whether they may close. A close or session-end
 * message enters CFrameWnd::WindowProc; its default handling in DefWindowProc asks the inner frame
 * first and canClose_ after it, and WindowProc then checks whether the window stayed open.
 * endAgreed_ carries a consent to end the session over to the close that follows, so that nobody
 * is asked twice. Status bar panes, a count of modal dialogs and a table from tasks to windows
 * complete the frame support.
 */
#include "mfc/afxframe.h"

#include "mfc/dialogowner.h"
#include "mfc/icons.h"
#include "mfc/keysrest.h"
#include "mfc/windowlink.h"
#include "win/resources.h"

#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

CStatusBarPanes::CStatusBarPanes(QMainWindow* frame) : frame_(frame) {}

QLabel* CStatusBarPanes::AddPane(UINT id, int width, const QString& caption) {
  // The caption is a separate label that is not entered in panes_, so SetPaneText replaces the
  // value and leaves the caption standing.
  if (!caption.isEmpty()) frame_->statusBar()->addPermanentWidget(new QLabel(caption + QLatin1Char(':')));
  auto* label = new QLabel;
  label->setProperty("vyCtrlId", id);
  if (width > 0) label->setMinimumWidth(width);
  frame_->statusBar()->addPermanentWidget(label);
  panes_.emplace_back(id, label);
  return label;
}

QLabel* CStatusBarPanes::Pane(UINT id) const {
  // Panes are searched in the order they were added, so with a repeated id the first one answers.
  for (const auto& [paneId, label] : panes_) {
    if (paneId == id) return label;
  }
  return nullptr;
}

void CStatusBarPanes::SetPaneText(UINT id, const QString& text) {
  if (QLabel* label = Pane(id)) label->setText(text);
}

QString CStatusBarPanes::GetPaneText(UINT id) const {
  QLabel* label = Pane(id);
  return label ? label->text() : QString();
}

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() = default;

QMainWindow* CFrameWnd::MainWindow() const { return qobject_cast<QMainWindow*>(GetSafeHwnd()); }

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

int CFrameWnd::OnCreate(CREATESTRUCT*) { return 0; }

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent) {
  CREATESTRUCT create;
  create.style = style;
  if (auto text = FindString(AfxGetResourceHandle(), resourceId)) {
    create.name = QString::fromUtf16(text->data(), static_cast<qsizetype>(text->size()));
  }
  if (!PreCreateWindow(create)) return FALSE;
  vyKeysRest::Follow();
  auto* window = new QMainWindow(parent ? parent->GetSafeHwnd() : nullptr);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // Only the part before the first line break becomes the title: "Editor\nDocument" gives
  // "Editor".
  window->setWindowTitle(create.name.section('\n', 0, 0));
  // The frame's icon is the resource's of the same id, as its title is.
  if (HICON icon = AfxFindIcon(resourceId)) window->setWindowIcon(*icon);
  statusBar_ = std::make_unique<CStatusBarPanes>(window);
  window->statusBar()->showMessage(QStringLiteral("Ready"));
  // The visible bit is masked out, so loading a frame does not ask for it to be shown; that is
  // left to the caller.
  TakeWindow(window, nullptr, 0, create.style & ~WS_VISIBLE);
  if (OnCreate(&create) == -1) {
    DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

void CFrameWnd::SetClient(CWnd* client) {
  if (QMainWindow* window = MainWindow(); window && client && client->GetSafeHwnd()) {
    window->setCentralWidget(client->GetSafeHwnd());
  }
}

void CFrameWnd::OnWindowDestroyed() { PostNcDestroy(); }

void CFrameWnd::SetInnerFrame(CWnd* inner) { innerFrame_ = inner ? inner->GetSafeHwnd() : nullptr; }

namespace {

// Whether the window is still open once its close was handled: a frame
// that closes hides its window at once, and a close that Qt asked for
// closes it once the handling accepted it.
bool StayedOpen(const QPointer<QWidget>& window) {
  if (!window || !window->isVisible()) return false;
  const vyWindowEvents* link = vyWindowEvents::Of(window);
  // Without a link, or when the close did not come from Qt, visibility alone decides; a close from
  // Qt that was accepted counts as closed though the window is still visible.
  return !link || !link->CloseFromQt() || !link->CloseAccepted();
}

}  // namespace

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool endCalledOff = message == WM_ENDSESSION && wParam == FALSE;
  if (message != WM_CLOSE && message != WM_QUERYENDSESSION && !endCalledOff)
    return CWnd::WindowProc(message, wParam, lParam);
  // The handling may close the window (and with it this object, later).
  const QPointer<QWidget> window = GetSafeHwnd();
  // This object may be gone after the call, so only locals and the guarded pointer are used below.
  const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
  // A close is judged by the window, a query by its FALSE answer, and an end that was called off
  // means the window stays.
  const bool keptOpen = message == WM_CLOSE ? StayedOpen(window) : endCalledOff || result == FALSE;
  if (keptOpen && window) vyKeysRest::GiveBack(window);
  return result;
}

LRESULT CFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_QUERYENDSESSION:
      endAgreed_ = AgreesToEnd();
      return endAgreed_ ? TRUE : FALSE;
    case WM_ENDSESSION:
      // The program ends (TRUE): the close that follows asks nothing, also
      // where no one was asked, as when the session ends with no one to answer.
      endAgreed_ = wParam != FALSE;
      // The inner frame gets the same wParam, so its consent is set or withdrawn together with
      // this one's.
      if (CWnd* inner = innerFrame_ ? CWnd::FromHandlePermanent(innerFrame_) : nullptr)
        inner->SendMessage(WM_ENDSESSION, wParam, lParam);
      return 0;
    case WM_CLOSE:
      // The inner frame closes first, even after consent was given; if it stays open, this close
      // stops before canClose_ is asked.
      if (!CloseInnerFrame()) return 0;
      if (canClose_ && !endAgreed_) {
        // The copy keeps the function alive while it runs, even if the call replaces canClose_.
        const std::function<bool()> canClose = canClose_;
        if (!canClose()) return 0;
      }
      break;
    default:
      break;
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}

// Asks from the inside out: a refusal by the inner frame ends the question before canClose_ is
// called, and a frame with neither agrees.
bool CFrameWnd::AgreesToEnd() {
  if (CWnd* inner = innerFrame_ ? CWnd::FromHandlePermanent(innerFrame_) : nullptr) {
    if (inner->SendMessage(WM_QUERYENDSESSION, 0, 0) == FALSE) return false;
  }
  if (!canClose_) return true;
  const std::function<bool()> canClose = canClose_;
  return canClose();
}

// The inner frame asks (or not) as its own close does.
bool CFrameWnd::CloseInnerFrame() {
  if (innerFrame_.isNull()) return true;
  if (CWnd* inner = CWnd::FromHandlePermanent(innerFrame_)) inner->SendMessage(WM_CLOSE, 0, 0);
  // Deletion on close is deferred, so a closed inner frame may still exist but is hidden.
  // isVisible would not do here: it is also false for an open child whose surrounding frame is not
  // shown.
  return innerFrame_.isNull() || innerFrame_->isHidden();
}

// The frame owns itself: it must have been made with new, and no member may be used after this.
void CFrameWnd::PostNcDestroy() { delete this; }

INT_PTR FramedStrategyModalDialog::DoModal() {
  TaskWindowLookup::PreModalDialogCall(m_pParentWnd, this);
  const INT_PTR result = vyDialog::DoModal();
  TaskWindowLookup::PostModalDialogCall();
  return result;
}

namespace {
// Counts nested modal runs: a second dialog opened from a first makes it 2, and each return takes
// one off. The count does not go below zero, even on an unmatched PostModalDialogCall.
int modalDepth = 0;
}  // namespace

bool TaskWindowLookup::Exists(HWND window) { return window != nullptr; }

CWnd* TaskWindowLookup::GetTopmostAppWindow() { return CWnd::FromHandle(vyDialogOwner()); }

void TaskWindowLookup::PreModalDialogCall(CWnd*, CWnd*) { ++modalDepth; }

void TaskWindowLookup::PostModalDialogCall() {
  if (modalDepth > 0) --modalDepth;
}

int TaskWindowLookup::ModalDepth() { return modalDepth; }

BOOL CMDIChildWnd::Create(const QString*, const QString* windowName, DWORD style, const QRect& rect,
                          CMDIFrameWnd* parent, void*) {
  CREATESTRUCT create;
  create.style = style;
  if (windowName) create.name = *windowName;
  if (!PreCreateWindow(create)) return FALSE;
  vyKeysRest::Follow();
  // With a parent the window is a child widget inside the parent's main window, which must exist
  // by now; without one it is a top-level window.
  QWidget* host = parent ? parent->MainWindow() : nullptr;
  auto* window = new QWidget(host, host ? Qt::Widget : Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(create.name);
  window->resize(rect.size());
  TakeWindow(window, nullptr, 0, create.style & ~WS_VISIBLE);
  if (OnCreate(&create) == -1) {
    DestroyWindow();
    return FALSE;
  }
  if (parent) {
    QMainWindow* around = parent->MainWindow();
    // The main window takes ownership of the widget here and gives up any central widget it had
    // before.
    around->setCentralWidget(window);
    // A frame around that is not shown yet takes this one's size and opens
    // over its owner, not at the screen's corner.
    if (!around->isVisible()) {
      around->adjustSize();
      parent->CenterWindow();
    }
    // The frame around closes only when this one did.
    parent->SetInnerFrame(this);
  }
  // Showing comes last, when the window already has its place in the frame around it.
  if (style & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

// The task pointer serves only as a key to compare. The windows are guarded pointers, which turn
// null when the widgets are deleted.
struct TaskWindowLookup::Entry {
  const vyTask* task;
  QPointer<QWidget> taskFrame;
  QPointer<QWidget> frame;
};

TaskWindowLookup* TaskWindowLookup::Instance() {
  static TaskWindowLookup lookup;
  return &lookup;
}

void TaskWindowLookup::Insert(vyTask* task, CWnd*, HWND taskFrameWindow, CWnd*, HWND frameWindow) {
  // Entries whose windows are gone make room first.
  std::erase_if(entries_, [](const Entry& entry) { return entry.frame.isNull(); });
  entries_.push_back({task, taskFrameWindow, frameWindow});
}

const TaskWindowLookup::Entry* TaskWindowLookup::Find(const vyTask* task) const {
  // The first entry with a living frame wins: if a task was inserted twice, the earlier frame
  // answers until it is gone, then the later one.
  for (const Entry& entry : entries_) {
    if (entry.task == task && !entry.frame.isNull()) return &entry;
  }
  return nullptr;
}

HWND TaskWindowLookup::FrameWindowOf(const vyTask* task) const {
  const Entry* entry = Find(task);
  return entry ? entry->frame.data() : nullptr;
}

// Can be null for a task that was found, since an entry lives as long as its frame, whatever
// became of the task frame.
HWND TaskWindowLookup::TaskFrameWindowOf(const vyTask* task) const {
  const Entry* entry = Find(task);
  return entry ? entry->taskFrame.data() : nullptr;
}
