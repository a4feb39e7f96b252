/*
 * Hosts a data-bound combo and up to two side buttons in a child dialog that lays them out again
 * whenever it is resized. CreateControls must be called after construction, because it relies on
 * the pure virtual CreateDBCombo; it makes the window, then the combo, then the buttons, then the
 * layout. Clicks arrive in OnCommand, which takes a number or text from the combo and hands it to
 * ListItems or OpenItem. The job form supplies these and ties the buttons to its proxy's read-only
 * state.
 */
#include "core/lookups/qzextdbcombo.h"

#include "ccledger/scrolldialog.h"
#include "core/fieldcoreconstants.h"
#include "core/lookups/qzjobtext.h"
#include "core/lookups/qzlibraryresources.h"
#include "hqm/messagebox.h"
#include "hqm/sizer.h"
#include "hqm/terminology.h"
#include "mfc/modulestate.h"
#include "suite/vyDataConnection.h"
#include "vyprsgate/pressgate.h"
#include "win/module.h"

#include <QApplication>

using namespace qzjobtext;

namespace {

constexpr int kRowHeight = 12;
constexpr int kSideButtonWidth = 14;
constexpr int kSideButtonGap = 3;
constexpr DWORD kListButtonStyle = 0x5000000B;
constexpr UINT kListBitmap = 1;
constexpr WORD kClicked = 0;

vyDialogTemplate ExtComboTemplate() {
  vyDialogTemplate dialog;
  dialog.size = QSize(202, 21);
  dialog.style = WS_CHILD | WS_VISIBLE;
  return dialog;
}

// Registered during static initialisation, under the id that CreateControls passes to Create. The
// template holds no controls; they are made in code.
const vyDialogTemplates::Registration extComboTemplate(qzExtComboDialogId, ExtComboTemplate());

int Width(int units) { return vyMapDialogRect(QRect(0, 0, units, 0)).width(); }
int Height(int units) { return vyMapDialogRect(QRect(0, 0, 0, units)).height(); }

// Tab and Esc count with or without Ctrl, F4 and F6 only with it; a negative GetKeyState means the
// key is down. Alt+F4 arrives as WM_SYSKEYDOWN and so gives false.
bool IsKeyOfTheSurroundingWindow(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  if (message.wParam == VK_ESCAPE || message.wParam == VK_TAB) return true;
  const bool control = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
  return control && (message.wParam == VK_F4 || message.wParam == VK_F6);
}

}  // namespace

// ---- qzListButton

BOOL qzListButton::Initialize(const QPoint& position, CWnd* parent, const CString& name) {
  // The bitmaps come from another module, so the resource handle points there while the button is
  // made. It is put back whether or not Create succeeds, or later resource loads would look in the
  // wrong module.
  const HMODULE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(GetModuleHandleA(CBitmapResource::GetModuleName().toLatin1().constData()));
  const BOOL created = Create(QString(), kListButtonStyle, QRect(QPoint(position.x(), 0), QPoint(position.y(), 0)),
                              parent, kButtonId);
  if (created) {
    LoadBitmaps(CBitmapResource::GetBmpResourceID(kListBitmap), kTransparentMagenta);
    SetToolTipText(QStringLiteral("List ") + name);
    EnableToolTips(TRUE);
  }
  AfxSetResourceHandle(previous);
  return created;
}

int qzListButton::OnClickListButton() {
  if (callBack_) callBack_();
  return 1;
}

// ---- qzExtDBComboBase

qzExtDBComboBase::qzExtDBComboBase(CWnd* parent, bool listButton, bool openButton, const CString& name,
                                   unsigned short id, const vydmControlAttribs& attribs, vyTask& task,
                                   const vyioFileSpec& fileSpec, int table, const CString& columnSpec,
                                   vydmObjectManager* objects, const CString& queryName, int index,
                                   unsigned long style, const vydmDEXProxy& exchange)
    : vyDialog(qzExtComboDialogId, parent),
      parent_(parent),
      hasListButton_(listButton),
      hasOpenButton_(openButton),
      name_(name),
      controlId_(id),
      attributes_(attribs),
      task_(&task),
      fileSpec_(fileSpec),
      table_(table),
      columnSpec_(columnSpec),
      objects_(objects),
      queryName_(queryName),
      index_(index),
      style_(style),
      exchange_(exchange),
      validator_(std::make_unique<vyEditValidator>()) {
  // Sizes that arrive while the window is being created do nothing, as SizeControls returns until
  // the combo exists.
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    SizeControls();
    return 0;
  });
  OnMessage(vyWM_CHILDKILLFOCUS, [this](WPARAM wParam, LPARAM lParam) { return OnChildKillFocus(wParam, lParam); });
}

qzExtDBComboBase::~qzExtDBComboBase() {
  // The combo may keep a pointer to exchange_, which is declared after combo_ and would by default
  // be destroyed before it. The explicit reset makes the combo go first.
  listButton_.reset();
  openButton_.reset();
  combo_.reset();
  sizer_.reset();
  validator_.reset();
}

void qzExtDBComboBase::CreateControls() {
  {
    // The inner block limits the library's resources to the creation of the window; they are
    // released before the combo is built.
    qzLibraryResources resources;
    Create(qzExtComboDialogId, parent_);
  }
  combo_ = CreateDBCombo();
  if (hasListButton_) {
    listButton_ = std::make_unique<qzListButton>();
    listButton_->Initialize(QPoint(0, 0), this, name_);
  }
  if (hasOpenButton_) {
    openButton_ = std::make_unique<qzOpenButton>();
    openButton_->Initialize(QPoint(0, 0), this, name_);
  }
  // Needed even though WM_SIZE also lays out: sizes sent during Create came before there was a
  // combo.
  SizeControls();
}

void qzExtDBComboBase::SizeControls() {
  if (!combo_ || !combo_->GetQZDBCombo()) return;
  ccSizerFactory factory(this);
  // The sizer tree is built anew each time. The buttons and gaps take their room from the right,
  // and the field, added last, fills the rest: at 202 units two buttons use 2 × (14 + 3) = 34 and
  // leave 168.
  sizer_ = std::make_unique<ccSizer>(this, ccSizer::GRAV_FILL, 0, nullptr);
  ccSizer* row = factory.TopSpacer(Height(kRowHeight), sizer_.get());
  if (openButton_) {
    factory.Control(qzOpenButton::kButtonId, ccSizer::GRAV_RIGHT, Width(kSideButtonWidth), row);
    new ccSizer(this, ccSizer::GRAV_RIGHT, Width(kSideButtonGap), row);
  }
  if (listButton_) {
    factory.Control(qzListButton::kButtonId, ccSizer::GRAV_RIGHT, Width(kSideButtonWidth), row);
    new ccSizer(this, ccSizer::GRAV_RIGHT, Width(kSideButtonGap), row);
  }
  factory.Control(controlId_, ccSizer::GRAV_FILL, 0, row);
  sizer_->Layout(GetClientRect());
}

CString qzExtDBComboBase::ComboText() const {
  return combo_ && combo_->GetQZDBCombo() ? combo_->GetQZDBCombo()->CtrlValue() : QString();
}

BOOL qzExtDBComboBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) != kClicked || id == 0) return vyDialog::OnCommand(wParam, lParam);
  if (listButton_ && id == qzListButton::kButtonId) {
    vydmBufferedFileDataSource* list = combo_ ? combo_->GetDataBuffer() : nullptr;
    // The focused row's number wins over the one in the text. It is read before the button's
    // call-back runs, so ListItems gets the value as it stood at the click. A list without a kJNUM
    // column can't supply it.
    const CString number = list && list->HasFocusRow() ? list->ColValue(list->IndexForColumn(kJNUM))
                                                       : qzjobtext::NumberAfterLastParenthesis(ComboText());
    (void)listButton_->OnClickListButton();
    ListItems(number);
    return TRUE;
  }
  if (openButton_ && id == qzOpenButton::kButtonId) {
    OpenItem(ComboText());
    return TRUE;
  }
  return vyDialog::OnCommand(wParam, lParam);
}

LRESULT qzExtDBComboBase::OnChildKillFocus(WPARAM wParam, LPARAM lParam) {
  const auto* focus = reinterpret_cast<const vyChildKillFocus*>(wParam);
  // Moving to the list button skips validation, so a half-typed value isn't checked before the
  // user can pick from the list. The open button has no such exception.
  if (focus && listButton_ && focus->gained == listButton_->GetSafeHwnd()) return 0;
  return validator_->OnChildKillFocus(this, true, wParam, lParam);
}

BOOL qzExtDBComboBase::PreTranslateMessage(MSG* message) {
  (void)TranslateReturnToTab(message);
  // Tested after TranslateReturnToTab, which may have changed the message. FALSE leaves the key
  // unhandled here, so the surrounding window can act on it.
  if (IsKeyOfTheSurroundingWindow(*message)) return FALSE;
  // Alt+Left and Alt+Right go straight to the parent and bypass the dialog's own handling.
  if (message->message == WM_SYSKEYDOWN && (message->wParam == VK_LEFT || message->wParam == VK_RIGHT)) {
    return parent_ ? parent_->PreTranslateMessage(message) : FALSE;
  }
  return vyDialog::PreTranslateMessage(message);
}

// Gives true for everything that isn't a plain Tab out of the edit, such as other messages,
// Shift+Tab or focus elsewhere.
bool qzExtDBComboBase::TakeTypedValueOnTab(const MSG& message) {
  vydmDBComboBox* field = combo_ ? combo_->GetQZDBCombo() : nullptr;
  const bool tabOut = message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
                      GetKeyState(static_cast<int>(VK_SHIFT)) >= 0 && field && field->Edit() &&
                      QApplication::focusWidget() == field->Edit();
  // A tab out implies a field, so the short circuit also keeps a null field from being used.
  // ValidatePending answers 0 when the value is accepted.
  return !tabOut || field->ValidatePending() == 0;
}

// ---- qzExtJobDBCombo

qzExtJobDBCombo::qzExtJobDBCombo(CWnd* parent, bool listButton, bool openButton, unsigned short id,
                                 const vydmControlAttribs& attribs, vyTask& task, vydmObjectManager* objects,
                                 unsigned long style, const vydmDEXProxy& exchange, bool requireNewCOMethod,
                                 bool onlyDualJobs)
    : qzExtDBComboBase(parent, listButton, openButton, hqmRepTermCode(QStringLiteral("<16IP>")), id, attribs, task,
                       MasterSpec(), 1, QStringLiteral("JID,JDESC,JNUM:JDESC,JNUM"), objects,
                       QStringLiteral("JobQuery"), kByName, style, exchange),
      requireNewCOMethod_(requireNewCOMethod),
      onlyDualJobs_(onlyDualJobs) {}

qzExtJobDBCombo::qzExtJobDBCombo(CWnd* parent, bool listButton, bool openButton, unsigned short id,
                                 const vydmControlAttribs& attribs, vyTask& task, vydmObjectManager* objects,
                                 unsigned long style, qzJobProxy* proxy, bool requireNewCOMethod, bool onlyDualJobs)
    : qzExtJobDBCombo(parent, listButton, openButton, id, attribs, task, objects, style, vydmDEXProxy(proxy),
                      requireNewCOMethod, onlyDualJobs) {
  // Set once the delegated constructor is done, which is early enough because CreateDBCombo runs
  // later, from CreateControls.
  proxy_ = proxy;
}

qzExtJobDBCombo::~qzExtJobDBCombo() {
  // The call-back captures this object, so it is removed here; the proxy must still be alive at
  // this point.
  if (proxy_) proxy_->SetIsReadOnlyCallBack({});
  connection_.Release();
}

std::unique_ptr<qzDBComboBase> qzExtJobDBCombo::CreateDBCombo() {
  auto combo = std::make_unique<qzJobDBCombo>(this, ControlId(), Attributes(), Task(), Objects(), Index(), StyleWord(),
                                              ExchangeOfGroup());
  // Both job settings go in before ConstructDBCombo, so that they are in place when the list is
  // built.
  combo->SetRequireNewCOMethod(requireNewCOMethod_);
  combo->SetShowOnlyDualJobs(onlyDualJobs_);
  if (proxy_) proxy_->SetIsReadOnlyCallBack([this](bool readOnly) { OnReadOnlyChanged(readOnly); });
  combo->ConstructDBCombo();
  return combo;
}

void qzExtJobDBCombo::SetDataConnection(const CComPtr<vyDataConnection::IDataConnection>& connection) {
  connection_ = connection;
}

// The scope is entered around the list if the connection offers one. Without a connection, or when
// QueryInterface yields no scope, the list opens all the same. Enter and Leave stay paired even if
// there is no job combo.
void qzExtJobDBCombo::ListItems(CString number) {
  CComPtr<vyDataConnection::IDataConnectionScope> scope;
  if (connection_) {
    (void)connection_->QueryInterface(IIDOf<vyDataConnection::IDataConnectionScope>,
                                      reinterpret_cast<void**>(&scope));
  }
  if (scope) (void)scope->Enter();
  if (qzJobDBCombo* combo = GetDBCombo()) combo->ListItems(number);
  if (scope) (void)scope->Leave();
}

void qzExtJobDBCombo::OpenItem(CString text) {
  (void)hqmMessageBox(text, hqmRepTermCode(QStringLiteral("<16I>")), hqmStyleOK);
}

void qzExtJobDBCombo::OnReadOnlyChanged(bool readOnly) {
  // The null tests cover groups without a button and calls that come early: the call-back is
  // installed in CreateDBCombo, before CreateControls makes the buttons.
  if (GetListButton()) GetListButton()->EnableWindow(!readOnly);
  if (GetOpenButton()) GetOpenButton()->EnableWindow(!readOnly);
}
