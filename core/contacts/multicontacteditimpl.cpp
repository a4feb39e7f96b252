/*
 * Qt key, mouse, focus and context-menu events of the edit's widget arrive at an event filter,
 * which translates them into numbered events and runs them through Fire. A non-zero answer
 * generally keeps the Qt event from the edit, while zero lets the edit act on it. A key press goes
 * to OnKeyDownHook first and, if nobody took it and it carries a character, to OnCharHook. The
 * constructors differ in how they obtain the widget, but each must have it before calling Hook.
 * The key hooks and OnVerify share noticeShown_, which tells whether the read-only notice still
 * has to be replaced in the status bar.
 */
#include "core/contacts/multicontacteditimpl.h"

#include "core/fieldcoreconstants.h"
#include "mfc/datafailure.h"
#include "mfc/vygetapp.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace {

const char* const kReadOnlyNotice = "This field is read only.";
const char* const kReady = "Ready";

// The virtual key of a Qt key, as the key events carry it.
WPARAM VirtualKeyOf(int key) {
  switch (key) {
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    // Qt's codes for A to Z and 0 to 9 equal the Windows virtual keys, so Key_X passes through as
    // 'X', the value the hooks compare with. Other keys, such as Insert or F1, become 0 but are
    // still offered to the call-backs.
    default: return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) ? key : 0;
  }
}

// The answer travels as flags 1, which OnCharHook reads as a key that types no character and so
// exempts from the read-only refusal.
bool IsExtendedKey(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down ||
         key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Delete || key == Qt::Key_Insert ||
         key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

}  // namespace

// Turns the edit's Qt events into the window's messages, offered to the
// call-backs before the edit acts on them.
class _qzMultiContactEditBoxImpl::EventRouter : public vyGuardedEventFilter {
 public:
  explicit EventRouter(_qzMultiContactEditBoxImpl* owner) : owner_(owner) {}

 protected:
  // True keeps the event from the edit, false lets it through.
  bool Filter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn: {
        vydmEvent gained;
        owner_->Fire(kGainFocus, gained);
        // The call-backs' answer is dropped here, because the edit has to see the focus event
        // itself.
        return false;
      }
      case QEvent::KeyPress:
        return owner_->HandleKeyPress(static_cast<QKeyEvent*>(event));
      case QEvent::KeyRelease: {
        vydmEvtKey up;
        up.key = VirtualKeyOf(static_cast<QKeyEvent*>(event)->key());
        return owner_->Fire(kKeyUp, up) != 0;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        // HandleMouse sends a press on to the edit's own window, so an event watched on another
        // object must not get there.
        return watched == owner_->GetSafeHwnd() && owner_->HandleMouse(event);
      case QEvent::ContextMenu:
        return owner_->HandleContextMenu(static_cast<QContextMenuEvent*>(event));
      default:
        return false;
    }
  }

 private:
  _qzMultiContactEditBoxImpl* owner_;
};

_qzMultiContactEditBoxImpl::_qzMultiContactEditBoxImpl(CWnd* parent, const QRect& rect, DWORD style, DWORD, UINT id,
                                                       vyEditFormatter* formatter)
    : router_(std::make_unique<EventRouter>(this)) {
  // The 0x8000 bit only chooses the kind of edit. It is masked out so that CEdit::Create does not
  // receive it as a window style.
  if (style & kPlainEditStyle) {
    CEdit::Create(style & ~kPlainEditStyle, rect, parent, id);
    if (parent && parent->GetSafeHwnd() && GetSafeHwnd()) GetSafeHwnd()->setFont(parent->GetSafeHwnd()->font());
  } else {
    vyEdit::Create(style, rect, parent, id);
  }
  SetFormatter(formatter);
  // Hook comes after the window is made, since it installs no filter when there is no window.
  Hook();
}

_qzMultiContactEditBoxImpl::_qzMultiContactEditBoxImpl(CWnd* parent, int id, vyEditFormatter* formatter)
    : router_(std::make_unique<EventRouter>(this)) {
  SubclassDlgItem(static_cast<UINT>(id), parent);
  SetFormatter(formatter);
  Hook();
}

_qzMultiContactEditBoxImpl::_qzMultiContactEditBoxImpl(QWidget* edit, vyEditFormatter* formatter)
    : router_(std::make_unique<EventRouter>(this)) {
  Attach(edit);
  SetFormatter(formatter);
  Hook();
}

_qzMultiContactEditBoxImpl::~_qzMultiContactEditBoxImpl() {
  // The filter holds a bare pointer to this object, so it is taken off the widget while both still
  // exist.
  if (QWidget* window = GetSafeHwnd()) window->removeEventFilter(router_.get());
  for (auto& list : events_) list.clear();
}

void _qzMultiContactEditBoxImpl::Hook() {
  if (QWidget* window = GetSafeHwnd()) {
    window->installEventFilter(router_.get());
    window->setContextMenuPolicy(Qt::DefaultContextMenu);
  }
  OnMessage(WM_SIZE, [this](WPARAM type, LPARAM size) -> LRESULT {
    // WM_SIZE packs the width into the low 16 bits and the height into the next 16: 0x00140064 is
    // 100 wide and 20 high.
    return OnSizeHook(static_cast<UINT>(type), static_cast<int>(size & 0xFFFF), static_cast<int>((size >> 16) & 0xFFFF));
  });
}

void _qzMultiContactEditBoxImpl::AddCallback(int kind, vydmEventCallback callback) {
  // A kind outside 0 to 13 has no list and is dropped. Within a kind, the order of adding is the
  // order of calling.
  if (kind < 0 || kind >= kEventKinds) return;
  events_[static_cast<size_t>(kind)].push_back(std::move(callback));
}

int _qzMultiContactEditBoxImpl::Fire(int kind, vydmEvent& event) {
  if (kind < 0 || kind >= kEventKinds) return 0;
  event.kind = kind;
  event.window = GetSafeHwnd();
  // The loop runs over a copy, so a call-back may add another one without upsetting the iteration.
  // The new one is heard from the next Fire on.
  const std::vector<vydmEventCallback> callbacks = events_[static_cast<size_t>(kind)];
  for (const vydmEventCallback& callback : callbacks) {
    if (!callback) continue;
    if (const int answer = callback(&event)) return answer;
  }
  return 0;
}

vydmRange _qzMultiContactEditBoxImpl::GetSelection() const {
  int start = 0;
  int end = 0;
  GetSel(start, end);
  return {start, end};
}

void _qzMultiContactEditBoxImpl::SetSelection(const vydmRange& range) { SetSel(range.start, range.end, FALSE); }

void _qzMultiContactEditBoxImpl::ShowReadOnlyNotice() {
  vydmGlobalData::DisplayStatus(QString::fromLatin1(kReadOnlyNotice), true);
  noticeShown_ = true;
}

// Does nothing by default; a derived class can override it to hear of the size changes that Hook
// routes here.
int _qzMultiContactEditBoxImpl::OnSizeHook(UINT, int, int) { return 0; }

int _qzMultiContactEditBoxImpl::OnKeyDownHook(UINT key, UINT repeat, UINT flags) {
  // The next key press clears the notice of the previous one, before a new refusal can set it
  // again.
  if (GetOldFormatter()) {
    vydmGlobalData::DisplayStatus(QString(), false);
    noticeShown_ = false;
  }
  vydmEvtKey down;
  down.key = key;
  down.repeat = repeat;
  down.flags = flags;
  // The call-backs come before the read-only test, so an owner can take Delete or Ctrl+V even in a
  // read-only field.
  if (const int handled = Fire(kKeyDown, down)) return handled;
  const bool control = GetKeyState(static_cast<int>(VK_CONTROL)) < 0 ||
                       (QApplication::keyboardModifiers() & Qt::ControlModifier);
  // Only the editing keys are refused. Ctrl+C passes, so text can still be copied from a read-only
  // field.
  if (IsReadOnlyStyle() && (key == VK_DELETE || (control && (key == 'X' || key == 'V')))) {
    ShowReadOnlyNotice();
    return 1;
  }
  return 0;
}

int _qzMultiContactEditBoxImpl::OnCharHook(UINT character, UINT repeat, UINT flags) {
  int handled = 0;
  if (!events_[kChar].empty()) {
    const vydmRange selection = GetSelection();
    vydmEvtKey typed;
    typed.key = character;
    typed.repeat = repeat;
    typed.flags = flags;
    handled = Fire(kChar, typed);
    // A call-back that declines may have moved the selection on the way. It is put back so that
    // the edit types the character where the user had the caret.
    if (!handled) SetSelection(selection);
  }
  const bool extended = flags != 0;
  // Tab is exempt because it moves between fields rather than editing, and a character that a
  // call-back took raises no notice.
  if (!handled && IsReadOnlyStyle() && !extended && character != kTabCharacter) {
    ShowReadOnlyNotice();
    return 1;
  }
  return handled;
}

// Backspace and Return carry a control character as their text in Qt, so they pass through both
// hooks, first as a key and then as a character.
bool _qzMultiContactEditBoxImpl::HandleKeyPress(QKeyEvent* key) {
  const UINT flags = IsExtendedKey(key->key()) ? 1u : 0u;
  // An event that reports no count still stands for one press.
  const auto repeat = static_cast<UINT>(std::max(1, key->count()));
  if (OnKeyDownHook(static_cast<UINT>(VirtualKeyOf(key->key())), repeat, flags)) return true;
  // Escape is the window's, as in its other fields (a form's Cancel), and
  // types nothing.
  if (key->key() == Qt::Key_Escape) return false;
  const QString text = key->text();
  // Keys that type no character (arrows, Ctrl+C) go to the edit as they are.
  if (text.isEmpty() || (key->modifiers() & Qt::ControlModifier)) return false;
  const UINT character = text.front().unicode();
  // The key-down hook has already seen Tab, so it is not offered a second time as a character.
  if (character == kTabCharacter) return false;
  return OnCharHook(character, repeat, flags) != 0;
}

bool _qzMultiContactEditBoxImpl::HandleMouse(QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  vydmEvtMouse click;
  click.point = mouse->position().toPoint();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      // The edit acts on the press first (focus, caret), then the owner hears of it.
      static_cast<QObject*>(GetSafeHwnd())->event(event);
      // The window is looked up again because handling the press may have removed it. Without
      // focus the owner hears nothing. The second event follows only when no call-back took the
      // first, and it is a new object, so changes made to the first do not carry over.
      if (GetSafeHwnd() && GetSafeHwnd()->hasFocus() && !Fire(kLButtonDownFocused, click)) {
        vydmEvtMouse unhandled;
        unhandled.point = click.point;
        Fire(kLButtonDownUnhandled, unhandled);
      }
      // The edit has already processed this press above; answering false would make it act on the
      // press twice.
      return true;
    }
    case QEvent::MouseButtonRelease: return Fire(kLButtonUp, click) != 0;
    case QEvent::MouseButtonDblClick: return Fire(kLButtonDblClk, click) != 0;
    default: return false;
  }
}

std::unique_ptr<QMenu> _qzMultiContactEditBoxImpl::BuildContextMenu() {
  auto* line = qobject_cast<QLineEdit*>(GetSafeHwnd());
  auto menu = std::make_unique<QMenu>();
  const bool selection = line && line->hasSelectedText();
  const auto add = [&menu](const QString& text, UINT command, bool enabled) {
    QAction* action = menu->addAction(text);
    // The action carries its command number, by which a handler can tell the entries apart without
    // comparing their texts.
    action->setData(command);
    action->setEnabled(enabled);
  };
  add(QStringLiteral("&Undo"), kUndo, line && line->isUndoAvailable());
  menu->addSeparator();
  add(QStringLiteral("Cu&t"), kCut, selection);
  add(QStringLiteral("&Copy"), kCopy, selection);
  add(QStringLiteral("&Paste"), kPaste, !QApplication::clipboard()->text().isEmpty());
  add(QStringLiteral("&Delete"), kDelete, selection);
  menu->addSeparator();
  add(QStringLiteral("Select &All"), kSelectAll, true);
  // HelpId may fire kHelpNeeded, so building the menu can already call back into the owner.
  add(QStringLiteral("&What's This?"), kWhatsThis, HelpId() != 0);
  return menu;
}

bool _qzMultiContactEditBoxImpl::HandleContextMenu(QContextMenuEvent* event) {
  // Without a handler no menu is shown at all.
  if (events_[kContextMenu].empty()) return true;
  std::unique_ptr<QMenu> menu = BuildContextMenu();
  vydmEvtCMenu request;
  // The event lends the menu: it is destroyed when this method returns, so a call-back must be
  // done with it before it answers.
  request.menu = menu.get();
  request.wParam = reinterpret_cast<WPARAM>(GetSafeHwnd());
  // The position is packed as in a Windows message, y above x. Point (300, 200) gives 0x00C8012C.
  // The mask keeps the sign bits of a negative x, on a screen to the left, from overwriting y.
  request.lParam = (static_cast<LPARAM>(event->globalPos().y()) << 16) | (event->globalPos().x() & 0xFFFF);
  Fire(kContextMenu, request);
  return true;
}

BOOL _qzMultiContactEditBoxImpl::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
    // The hook's answer is not passed on; the change notification counts as handled either way.
    OnModifiedHook();
    return TRUE;
  }
  return FALSE;
}

int _qzMultiContactEditBoxImpl::OnModifiedHook() {
  // A change that leaves the modified flag off is not reported to the owner.
  if (!GetModify()) return 0;
  vydmEvent changed;
  return Fire(kModified, changed);
}

LRESULT _qzMultiContactEditBoxImpl::OnVerify(WPARAM wParam, LPARAM lParam) {
  // The base class judges first. If it refuses, the call-backs are not asked and the read-only
  // notice stays on show.
  if (const LRESULT refused = vyEdit::OnVerify(wParam, lParam)) return refused;
  if (noticeShown_) {
    vydmGlobalData::DisplayStatus(QString::fromLatin1(kReady), false);
    noticeShown_ = false;
  }
  vydmEvent verify;
  bool handled = Fire(kVerify, verify) != 0;
  // The second kind gives the owner another chance to handle the verification when no kVerify
  // call-back did.
  if (!handled) {
    vydmEvent unhandled;
    handled = Fire(kVerifyUnhandled, unhandled) != 0;
  }
  return handled ? 1 : 0;
}

UINT _qzMultiContactEditBoxImpl::OnGetDlgCode() {
  vydmEvent ask;
  // The owner's wish comes first, then the style. Otherwise the answer is 0x89, which leaves Tab
  // and Return to the dialog manager.
  if (Fire(kWantKeys, ask)) return DLGC_WANTALLKEYS;
  if (GetStyle() & ES_WANTRETURN) return DLGC_WANTALLKEYS;
  return DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS;
}

DWORD _qzMultiContactEditBoxImpl::HelpId() {
  if (GetWindowContextHelpId() == 0) {
    vydmEvent needed;
    // The call-back is expected to give the window an id, since its answer is ignored and the
    // window is read again. While the id stays 0, the owner is asked on each call.
    Fire(kHelpNeeded, needed);
  }
  return GetWindowContextHelpId();
}

void _qzMultiContactEditBoxImpl::OnHelp() { VYGetApp()->HtmlHelp(HelpId(), HH_HELP_CONTEXT); }
