#include "mfc/afxwin.h"

#include "mfc/accesskeys.h"
#include "mfc/datafailure.h"
#include "mfc/dialogowner.h"
#include "mfc/postedhold.h"
#include "mfc/vygetapp.h"
#include "mfc/windowlink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

const char* const kControlId = "vyCtrlId";
const char* const kStyle = "vyStyle";
const char* const kHelpId = "vyHelpId";

// A wrapper object for a window without a permanent one; it lives as long as
// the window.
class TemporaryWindow : public QObject {
 public:
  explicit TemporaryWindow(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("vyTemporaryWindow"));
  }
  CWnd wnd;
};

bool IsTopLevel(const QWidget* window) { return window->isWindow(); }

// The nearest ancestor (the window itself excluded) that has a permanent object.
CWnd* NearestParentObject(const QWidget* window) {
  for (QWidget* parent = window->parentWidget(); parent; parent = parent->parentWidget()) {
    if (CWnd* object = CWnd::FromHandlePermanent(parent)) return object;
  }
  return nullptr;
}

// Sends a control's notification: offered to the control's own object first,
// then to its parent as WM_COMMAND.  Qt's signal of the control calls it, so
// it is an entry into the program (mfc/datafailure.h).
void Notify(QWidget* control, WORD code) {
  vyGuardEntry(control, [control, code] {
    const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(control->property(kControlId).toUInt()), code);
    const LPARAM lParam = AsLParam(control);
    if (CWnd* own = CWnd::FromHandlePermanent(control)) {
      LRESULT result = 0;
      if (own->OnChildNotify(WM_COMMAND, wParam, lParam, &result)) return;
    }
    if (CWnd* parent = NearestParentObject(control)) parent->SendMessage(WM_COMMAND, wParam, lParam);
  });
}

}  // namespace

void AfxWireControl(QWidget* control) {
  if (!control || control->property("vyWired").toBool()) return;
  control->setProperty("vyWired", true);
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    QObject::connect(button, &QAbstractButton::clicked, button, [button] { Notify(button, BN_CLICKED); });
  } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
    QObject::connect(line, &QLineEdit::textChanged, line, [line] { Notify(line, EN_CHANGE); });
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
    QObject::connect(text, &QPlainTextEdit::textChanged, text, [text] { Notify(text, EN_CHANGE); });
  }
}

QString AfxWindowText(const QWidget* window) {
  if (!window) return {};
  // An edit answers its text also as a window of its own (a drop-down's editor).
  if (auto* line = qobject_cast<const QLineEdit*>(window)) return line->text();
  if (auto* text = qobject_cast<const QPlainTextEdit*>(window)) return text->toPlainText();
  if (IsTopLevel(window) && !qobject_cast<const QAbstractButton*>(window)) return window->windowTitle();
  if (auto* button = qobject_cast<const QAbstractButton*>(window)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(window)) return label->text();
  return window->windowTitle();
}

void AfxSetWindowText(QWidget* window, const QString& text) {
  if (!window) return;
  if (auto* button = qobject_cast<QAbstractButton*>(window)) {
    button->setText(text);
    if (button->window()->isVisible()) vyGiveAccessKeys(button->window());  // a new text keeps a key of its own
  } else if (auto* line = qobject_cast<QLineEdit*>(window)) {
    line->setText(text);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(window)) {
    edit->setPlainText(text);
  } else if (auto* label = qobject_cast<QLabel*>(window)) {
    label->setText(text);
  } else {
    window->setWindowTitle(text);
  }
}

CWnd::CWnd() {
  vyInstallMessageFilter();
  vyFollowActivations();
  vyInstallDataFailureNet();
}

CWnd::~CWnd() {
  if (temporary_) return;  // the window is going; it owns this object
  Unwatch();
  QWidget* window = widget_.data();
  if (!window) return;
  if (vyWindowEvents* link = vyWindowEvents::Of(window); link && link->Owner() == this) {
    link->Release();
    delete link;
  }
  if (owned_) delete window;
}

// The window's destroyed signal comes after its children are gone, so the
// objects of child windows are told first.
void CWnd::Watch(QWidget* window) {
  destroyed_ = QObject::connect(window, &QObject::destroyed, [this] { Forget(); });
}

void CWnd::Unwatch() { QObject::disconnect(destroyed_); }

void CWnd::Forget() {
  Unwatch();
  widget_.clear();
  OnWindowDestroyed();
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
  vyWindowEvents* link = vyWindowEvents::Of(window);
  return link ? link->Owner() : nullptr;
}

CWnd* CWnd::FromHandle(HWND window) {
  if (!window) return nullptr;
  if (CWnd* own = FromHandlePermanent(window)) return own;
  auto* holder = window->findChild<TemporaryWindow*>(QStringLiteral("vyTemporaryWindow"), Qt::FindDirectChildrenOnly);
  if (!holder) {
    holder = new TemporaryWindow(window);
    holder->wnd.widget_ = window;
    holder->wnd.temporary_ = true;
  }
  return &holder->wnd;
}

BOOL CWnd::Attach(HWND window) {
  if (!window || widget_ || FromHandlePermanent(window)) return FALSE;
  widget_ = window;
  owned_ = false;
  new vyWindowEvents(window, this);
  Watch(window);
  AfxWireControl(window);
  return TRUE;
}

HWND CWnd::Detach() {
  QWidget* window = widget_.data();
  if (vyWindowEvents* link = vyWindowEvents::Of(window); link && link->Owner() == this) {
    link->Release();
    delete link;
  }
  Unwatch();
  widget_.clear();
  owned_ = false;
  return window;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  CWnd* item = parent ? parent->GetDlgItem(id) : nullptr;
  return item ? Attach(item->GetSafeHwnd()) : FALSE;
}

void CWnd::TakeWindow(QWidget* widget, CWnd* parent, UINT id, DWORD style) {
  if (parent && parent->GetSafeHwnd() && widget->parentWidget() != parent->GetSafeHwnd()) {
    widget->setParent(parent->GetSafeHwnd());  // a child, whatever it was before
  }
  widget_ = widget;
  owned_ = true;
  widget->setProperty(kControlId, id);
  widget->setProperty(kStyle, static_cast<uint>(style));
  new vyWindowEvents(widget, this);
  Watch(widget);
  AfxWireControl(widget);
  if (style & WS_DISABLED) widget->setEnabled(false);
  if (style & WS_VISIBLE) widget->show();
}

UINT CWnd::GetDlgCtrlID() const { return widget_ ? widget_->property(kControlId).toUInt() : 0; }

void CWnd::SetDlgCtrlID(UINT id) {
  if (widget_) widget_->setProperty(kControlId, id);
}

CWnd* CWnd::GetDlgItem(UINT id) const {
  if (!widget_) return nullptr;
  // Breadth first, so that the dialog's own control wins over one of the
  // same id inside a child dialog.
  QList<QWidget*> level{widget_.data()};
  while (!level.isEmpty()) {
    QList<QWidget*> next;
    for (QWidget* window : level) {
      for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant value = child->property(kControlId);
        if (value.isValid() && value.toUInt() == id) return FromHandle(child);
        next << child;
      }
    }
    level = next;
  }
  return nullptr;
}

CWnd* CWnd::GetParent() const { return widget_ ? FromHandle(widget_->parentWidget()) : nullptr; }

CWnd* CWnd::GetTopLevelParent() const { return widget_ ? FromHandle(widget_->window()) : nullptr; }

BOOL CWnd::IsChild(const CWnd* other) const {
  if (!widget_ || !other || !other->widget_ || other->widget_ == widget_) return FALSE;
  return widget_->isAncestorOf(other->widget_) ? TRUE : FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!widget_) return 0;
  return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!widget_) return FALSE;
  QPointer<QWidget> target = widget_;
  QMetaObject::invokeMethod(
      widget_.data(),
      vyGuarded(widget_.data(),
                [target, message, wParam, lParam] {
                  CWnd* object = target ? CWnd::FromHandle(target) : nullptr;
                  if (!object) return;
                  const auto postAgain = [target, message, wParam, lParam] {
                    if (CWnd* again = target ? CWnd::FromHandle(target) : nullptr)
                      (void)again->PostMessage(message, wParam, lParam);
                  };
                  if (vyPostedMessageHold::Keeps(postAgain)) return;
                  object->SendMessage(message, wParam, lParam);
                }),
      Qt::QueuedConnection);
  return TRUE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!widget_) return;
  for (QWidget* child : widget_->findChildren<QWidget*>()) {
    if (CWnd* object = FromHandlePermanent(child)) object->SendMessage(message, wParam, lParam);
  }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::OnMessage(UINT message, MessageHandler handler) { messages_[message] = std::move(handler); }

void CWnd::OnCommandId(UINT id, CommandHandler handler) { commands_[id] = std::move(handler); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) return 0;
    return DefWindowProc(message, wParam, lParam);
  }
  if (auto found = messages_.find(message); found != messages_.end()) return found->second(wParam, lParam);
  return DefWindowProc(message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
  auto found = commands_.find(LOWORD(wParam));
  if (found == commands_.end()) return FALSE;
  CommandHandler handler = found->second;  // the handler may replace the map
  handler();
  return TRUE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      if (lParam) SetWindowText(*reinterpret_cast<const QString*>(lParam));
      return TRUE;
    case WM_SETICON:
      if (lParam && widget_) widget_->setWindowIcon(*reinterpret_cast<const QIcon*>(lParam));
      return 0;
    case WM_HELP:
      // Help a control does not answer goes to the window around it; a
      // window of its own passes it to nobody.
      if (CWnd* parent = widget_ && !widget_->isWindow() ? NearestParentObject(widget_) : nullptr) {
        return parent->SendMessage(WM_HELP, wParam, lParam);
      }
      return 0;
    case WM_CLOSE:
      if (vyWindowEvents* link = vyWindowEvents::Of(widget_); link && link->CloseFromQt()) {
        link->AcceptClose();
      } else if (widget_) {
        widget_->close();
      }
      return 0;
    default:
      return 0;
  }
}

BOOL CWnd::EnableWindow(BOOL enable) {
  if (!widget_) return FALSE;
  const BOOL wasDisabled = widget_->isEnabled() ? FALSE : TRUE;
  widget_->setEnabled(enable != FALSE);
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return widget_ && widget_->isEnabled() ? TRUE : FALSE; }

BOOL CWnd::ShowWindow(int command) {
  if (!widget_) return FALSE;
  const BOOL wasVisible = widget_->isVisible() ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE: widget_->hide(); break;
    case SW_SHOWMINIMIZED: widget_->showMinimized(); break;
    case SW_SHOWMAXIMIZED: widget_->showMaximized(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE: widget_->isWindow() ? widget_->showNormal() : widget_->show(); break;
    default: widget_->show(); break;
  }
  return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return widget_ && widget_->isVisible() ? TRUE : FALSE; }

BOOL CWnd::IsIconic() const { return widget_ && widget_->isWindow() && widget_->isMinimized() ? TRUE : FALSE; }

BOOL CWnd::IsZoomed() const { return widget_ && widget_->isWindow() && widget_->isMaximized() ? TRUE : FALSE; }

CWnd* CWnd::SetFocus() {
  CWnd* previous = GetFocus();
  if (widget_) {
    // A window's first focus (posted as it starts up) asks for nothing the
    // window manager does not give as it maps the window; nor does a focus
    // put late in a window while another window of the program has the
    // keyboard: it waits in the window for the person's return.
    vyAskForTheKeyboard(widget_->window());
    widget_->setFocus(Qt::OtherFocusReason);
  }
  return previous;
}

CWnd* CWnd::GetFocus() { return FromHandle(QApplication::focusWidget()); }

void CWnd::SetWindowText(const QString& text) { AfxSetWindowText(widget_, text); }

QString CWnd::GetWindowText() const { return AfxWindowText(widget_); }

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL) {
  if (widget_) widget_->setGeometry(x, y, width, height);
}

QRect CWnd::GetWindowRect() const {
  if (!widget_) return {};
  if (widget_->isWindow()) return widget_->frameGeometry();
  return QRect(widget_->mapToGlobal(QPoint(0, 0)), widget_->size());
}

QRect CWnd::GetClientRect() const { return widget_ ? widget_->rect() : QRect(); }

namespace {

// The window a top-level window belongs to: its parent's window, else the
// application's main window; none when that is the window itself or hidden.
QWidget* OwnerOf(const QWidget* window) {
  QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  if (!owner) {
    CFrameWnd* main = VYGetApp() ? VYGetApp()->MainFrame() : nullptr;
    owner = main ? main->GetSafeHwnd() : nullptr;
  }
  return owner && owner != window && owner->isVisible() ? owner : nullptr;
}

// `place` moved (not resized) so that as much of it as fits lies in `area`,
// its top left corner first.
QRect KeptInside(QRect place, const QRect& area) {
  place.moveRight(std::min(place.right(), area.right()));
  place.moveBottom(std::min(place.bottom(), area.bottom()));
  place.moveLeft(std::max(place.left(), area.left()));
  place.moveTop(std::max(place.top(), area.top()));
  return place;
}

}  // namespace

bool vyIsPlaceOnScreen(const QRect& place) {
  if (!place.isValid()) return false;
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->geometry().contains(place)) return true;
  return false;
}

// A child is centred in its parent.  A window is centred over its owner and
// kept on the owner's screen; a window without an owner on its own screen.
void CWnd::CenterWindow() {
  if (!widget_) return;
  QRect frame = widget_->frameGeometry();
  if (!widget_->isWindow()) {
    if (QWidget* parent = widget_->parentWidget()) {
      frame.moveCenter(parent->rect().center());
      widget_->move(frame.topLeft());
    }
    return;
  }
  const QWidget* owner = OwnerOf(widget_);
  const QScreen* screen = owner ? owner->screen() : widget_->screen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  frame.moveCenter(owner ? owner->frameGeometry().center() : available.center());
  if (available.isValid()) frame = KeptInside(frame, available);
  widget_->move(frame.topLeft());
}

void CWnd::BringWindowToTop() {
  if (widget_) widget_->raise();
}

void CWnd::Invalidate() {
  if (widget_) widget_->update();
}

DWORD CWnd::GetStyle() const {
  if (!widget_) return 0;
  DWORD style = widget_->property(kStyle).toUInt();
  style = widget_->isVisible() ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE);
  style = widget_->isEnabled() ? (style & ~WS_DISABLED) : (style | WS_DISABLED);
  if (auto* line = qobject_cast<const QLineEdit*>(widget_.data())) {
    style = line->isReadOnly() ? (style | ES_READONLY) : (style & ~ES_READONLY);
  }
  return style;
}

void CWnd::ModifyStyle(DWORD remove, DWORD add) {
  if (widget_) widget_->setProperty(kStyle, static_cast<uint>((GetStyle() & ~remove) | add));
}

DWORD CWnd::GetWindowContextHelpId() const { return widget_ ? widget_->property(kHelpId).toUInt() : 0; }

void CWnd::SetWindowContextHelpId(DWORD id) {
  if (widget_) widget_->setProperty(kHelpId, static_cast<uint>(id));
}

BOOL CWnd::DestroyWindow() {
  QWidget* window = widget_.data();
  if (!window) return FALSE;
  WindowProc(WM_DESTROY, 0, 0);
  if (owned_) {
    owned_ = false;
    delete window;  // the link tells this object
  } else {
    Detach();
  }
  return TRUE;
}
