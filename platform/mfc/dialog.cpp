#include "mfc/afxdlg.h"

#include "mfc/datafailure.h"
#include "mfc/dialogowner.h"
#include "mfc/returnkey.h"
#include "mfc/vygetapp.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The dialog window: Qt's own accept and reject (Esc) become the commands
// IDOK and IDCANCEL of the dialog's object; Return presses the button that
// answers it (mfc/returnkey.h).  It shows where the keys are from the start,
// as its window opens, not only once Tab moved them.
class DialogWindow : public QDialog {
 public:
  DialogWindow(CDialog* owner, QWidget* parent, bool child) : QDialog(parent), owner_(owner) {
    // QDialog makes itself a window; a child dialog lives inside its parent.
    if (child) setWindowFlags(Qt::Widget);
  }
  void Finish(int result) {
    finishing_ = true;
    done(result);
    finishing_ = false;
  }
  void Forget() { owner_ = nullptr; }

  void accept() override { Route(IDOK); }
  void reject() override { Route(IDCANCEL); }

 protected:
  void keyPressEvent(QKeyEvent* key) override {
    if (vyIsDialogReturn(*key)) {
      vyAnswerReturn(*this, *key);
      return;
    }
    QDialog::keyPressEvent(key);
  }
  void showEvent(QShowEvent* event) override {
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    QDialog::showEvent(event);
  }

 private:
  // Qt calls accept and reject: entries into the program (mfc/datafailure.h).
  void Route(UINT command) {
    if (finishing_ || !owner_) {
      QDialog::done(command == IDOK ? Accepted : Rejected);
      return;
    }
    vyGuardEntry(this, [this, command] {
      owner_->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), BN_CLICKED), 0);
    });
  }

  CDialog* owner_;
  bool finishing_ = false;
};

constexpr DWORD kAutoRadioButtonStyle = 0x9;  // BS_AUTORADIOBUTTON

QWidget* MakeControl(const vyDialogItem& item) {
  switch (item.kind) {
    case vyControlKind::PushButton:
    case vyControlKind::DefPushButton: {
      auto* button = new QPushButton(item.text);
      button->setAutoDefault(false);
      button->setDefault(item.kind == vyControlKind::DefPushButton);
      button->setFlat(item.style & BS_FLAT);
      return button;
    }
    case vyControlKind::CheckBox:
      // A button of the automatic radio style is one of the dialog's group
      // of radio buttons: checking it unchecks the others.
      if ((item.style & BS_TYPEMASK) == kAutoRadioButtonStyle) return new QRadioButton(item.text);
      return new QCheckBox(item.text);
    case vyControlKind::Edit: {
      if (item.style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(item.text);
        edit->setReadOnly(item.style & ES_READONLY);
        edit->setTabChangesFocus(true);  // a dialog's field: Tab moves on, as from every other field
        if (!(item.style & WS_BORDER)) edit->setFrameShape(QFrame::NoFrame);
        return edit;
      }
      auto* edit = new QLineEdit(item.text);
      edit->setReadOnly(item.style & ES_READONLY);
      edit->setFrame(item.style & WS_BORDER);
      if (item.style & ES_RIGHT) edit->setAlignment(Qt::AlignRight);
      return edit;
    }
    case vyControlKind::Frame: {
      auto* frame = new QFrame;
      frame->setFrameShape(QFrame::HLine);
      frame->setFrameShadow(QFrame::Sunken);
      return frame;
    }
    case vyControlKind::Text:
    case vyControlKind::Custom:
      break;
  }
  return new QLabel(item.text);
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), templateId_(templateId) {}

CDialog::~CDialog() {
  if (auto* window = dynamic_cast<DialogWindow*>(Dialog())) window->Forget();
}

QDialog* CDialog::Dialog() const { return qobject_cast<QDialog*>(GetSafeHwnd()); }

std::optional<vyDialogTemplate> CDialog::LoadTemplate(UINT templateId) const {
  if (indirect_) return indirect_;
  HMODULE module = AfxFindDialogResourceHandle(templateId);
  return module ? vyDialogTemplates::Find(module, templateId) : std::nullopt;
}

QDialog* CDialog::Build(const vyDialogTemplate& dialog, CWnd* parent, bool child) {
  QWidget* parentWindow = parent ? parent->GetSafeHwnd() : nullptr;
  auto* window = new DialogWindow(this, parentWindow, child);
  window->setWindowTitle(dialog.title);
  window->resize(vyDialogUnitsX(dialog.size.width()), vyDialogUnitsY(dialog.size.height()));
  if (!(dialog.style & WS_THICKFRAME) && !child) window->setSizeGripEnabled(false);
  QWidget* previous = nullptr;
  for (const vyDialogItem& item : dialog.items) {
    QWidget* control = MakeControl(item);
    control->setParent(window);
    control->setGeometry(vyMapDialogRect(item.place));
    control->setProperty("vyCtrlId", item.id);
    control->setProperty("vyStyle", static_cast<uint>(item.style));
    control->setEnabled(!(item.style & WS_DISABLED));
    control->setVisible(item.style & WS_VISIBLE);
    control->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
    AfxWireControl(control);
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  }
  TakeWindow(window, nullptr, 0, dialog.style & ~WS_VISIBLE);
  return window;
}

void CDialog::Initialize() {
  // The first control that takes the focus gets it.
  if (OnInitDialog()) {
    if (CWnd* first = GetNextDlgTabItem(nullptr)) first->GetSafeHwnd()->setFocus();
  }
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  templateId_ = templateId;
  if (parent) m_pParentWnd = parent;
  const std::optional<vyDialogTemplate> dialog = LoadTemplate(templateId);
  if (!dialog) return FALSE;
  return CreateIndirect(*dialog, m_pParentWnd);
}

BOOL CDialog::CreateIndirect(const vyDialogTemplate& dialog, CWnd* parent) {
  if (parent) m_pParentWnd = parent;
  const bool child = (dialog.style & WS_CHILD) && m_pParentWnd;
  QDialog* window = Build(dialog, m_pParentWnd, child);
  Initialize();
  if (dialog.style & WS_VISIBLE) window->show();
  return TRUE;
}

void CDialog::InitModalIndirect(const vyDialogTemplate& dialog, CWnd* parent) {
  indirect_ = dialog;
  if (parent) m_pParentWnd = parent;
}

INT_PTR CDialog::DoModal() {
  const std::optional<vyDialogTemplate> dialog = LoadTemplate(templateId_);
  if (!dialog) return -1;
  modal_ = true;
  result_ = -1;
  // A dialog run without a parent belongs to the window the person works
  // in, as the framework's dialogs take the safe owner.
  QDialog* window = Build(*dialog, m_pParentWnd ? m_pParentWnd : CWnd::FromHandle(vyDialogOwner()), false);
  window->setWindowModality(Qt::ApplicationModal);
  Initialize();
  if (GetSafeHwnd() && result_ == -1) window->exec();
  modal_ = false;
  DestroyWindow();
  return result_;
}

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

// A dialog that lives inside another window (a tab's page, a group of
// controls) is not ended by Escape: the key is its window's, whose Cancel
// runs instead.
void CDialog::OnCancel() {
  QDialog* window = Dialog();
  CWnd* top = window && !modal_ && !window->isWindow() ? GetTopLevelParent() : nullptr;
  if (top && top != this) {
    top->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED), 0);
    return;
  }
  EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result) {
  result_ = result;
  if (auto* window = dynamic_cast<DialogWindow*>(Dialog())) {
    if (modal_) {
      window->Finish(result);
    } else {
      window->hide();
    }
  }
}

CWnd* CDialog::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
  QDialog* window = Dialog();
  if (!window) return nullptr;
  QList<QWidget*> stops;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() && child->isVisibleTo(window)) stops << child;
  }
  if (stops.isEmpty()) return nullptr;
  const qsizetype at = control ? stops.indexOf(control->GetSafeHwnd()) : -1;
  if (at < 0) return CWnd::FromHandle(previous ? stops.last() : stops.first());
  const qsizetype next = (at + (previous ? stops.size() - 1 : 1)) % stops.size();
  return CWnd::FromHandle(stops[next]);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control) control->SetFocus();
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  switch (LOWORD(wParam)) {
    case IDOK:
      OnOK();
      return TRUE;
    case IDCANCEL:
      OnCancel();
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A Help button no handler took asks for help as F1 does; help no handler
  // took shows the dialog's topic, unless the dialog is inside another and
  // has no help id of its own (then the window around it answers).
  if (message == WM_COMMAND && LOWORD(wParam) == IDHELP) return SendMessage(WM_HELP, 0, 0);
  if (message == WM_HELP && (m_nIDHelp != 0 || !GetSafeHwnd() || GetSafeHwnd()->isWindow())) {
    VYGetApp()->HtmlHelp(DWORD(HelpId()) << 16, HH_HELP_CONTEXT);
    return TRUE;
  }
  // A dialog closed from its title bar is cancelled.
  if (message == WM_CLOSE) {
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED), 0);
    return 0;
  }
  // With a true long parameter the word parameter is the control to focus.
  if (message == WM_NEXTDLGCTL && LOWORD(static_cast<WPARAM>(lParam)) != 0) {
    if (CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(wParam))) GotoDlgCtrl(control);
    return 0;
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}

// ---- Tab order

namespace {

bool TakesTab(const QWidget* widget) { return widget->focusPolicy() & Qt::TabFocus; }

// A widget whose focus goes on to a widget inside it (a combo to its edit):
// the chain keeps the two together.
bool HasInnerProxy(const QWidget* widget) {
  const QWidget* proxy = widget->focusProxy();
  return proxy && widget->isAncestorOf(proxy);
}

// The widgets of a top-level window in the order of its Tab chain.
QList<QWidget*> TabChain(QWidget* window) {
  QList<QWidget*> chain;
  for (QWidget* widget = window->nextInFocusChain(); widget && widget != window; widget = widget->nextInFocusChain())
    chain << widget;
  return chain;
}

}  // namespace

void vySetTabOrder(std::initializer_list<CWnd*> controls) {
  std::vector<QWidget*> order;
  const auto place = [&order](QWidget* widget) {
    for (const QWidget* placed : order) {
      if (HasInnerProxy(placed) && placed->isAncestorOf(widget)) return;  // it moves with that one
    }
    if (TakesTab(widget)) order.push_back(widget);
  };
  QList<QWidget*> chain;
  for (const CWnd* control : controls) {
    QWidget* widget = control ? control->GetSafeHwnd() : nullptr;
    if (!widget) continue;
    if (chain.isEmpty()) chain = TabChain(widget->window());
    place(widget);
    for (QWidget* inner : chain) {
      if (widget->isAncestorOf(inner)) place(inner);
    }
  }
  for (size_t at = 1; at < order.size(); ++at) QWidget::setTabOrder(order[at - 1], order[at]);
}

QWidget* vyNextTabStop(const CWnd& control, bool previous) {
  QWidget* from = control.GetSafeHwnd();
  if (!from) return nullptr;
  QWidget* window = from->window();
  const QList<QWidget*> chain = TabChain(window);
  const auto inside = [from](const QWidget* widget) { return widget == from || from->isAncestorOf(widget); };
  // Where the control stands: from its first to its last tab stop (itself
  // and those inside it), or its own place when it has none.
  qsizetype first = -1;
  qsizetype last = -1;
  for (qsizetype at = 0; at < chain.size(); ++at) {
    if (!inside(chain[at]) || !TakesTab(chain[at])) continue;
    if (first < 0) first = at;
    last = at;
  }
  if (first < 0) first = last = chain.indexOf(from);
  const qsizetype count = chain.size();
  for (qsizetype step = 1; step < count; ++step) {
    QWidget* widget = chain[previous ? (first - step + count) % count : (last + step) % count];
    if (inside(widget)) continue;
    if (TakesTab(widget) && !widget->focusProxy() && widget->isEnabled() && widget->isVisibleTo(window)) return widget;
  }
  return nullptr;
}
