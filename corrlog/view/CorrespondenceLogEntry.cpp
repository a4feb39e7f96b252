/*
 * Makes the correspondence-log window available to a host as an embeddable control. The host
 * queries caption, size and closing rules, and its first request for the window builds a surrogate
 * widget with the log window inside it; later requests return the same surrogate while it exists.
 * Requests to close and error objects travel the other way, as events fired to the connected
 * sinks. Live controls are kept in one process-wide list, which also decides when the shared grid
 * type cache is released.
 */
#include "corrlog/view/CorrespondenceLogEntry.h"

#include "com/bstr.h"
#include "corrlog/view/LetterviewApp.h"
#include "corrlog/view/LetterviewModule.h"
#include "corrlog/view/PropertyTypeInfoCache.h"
#include "mfc/datafailure.h"
#include "mfc/modulestate.h"

#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

// The size the host gives the control: in dialog units, 440 by 250.
constexpr long kSizeInDialogUnits = 1;
constexpr long kPreferredWidth = 440;
constexpr long kPreferredHeight = 250;
constexpr char kCaption[] = "Correspondence Log";
// The name under which hosts keep the window's placement: the hosted
// window's type as the suite names it.
constexpr char kPlacementName[] = "CCorrespondenceLogEntryDlg<class CCorrespondenceLogEntry> *";

// The list is a function-local static, so it is constructed on first use, whichever control comes
// first.
std::vector<CCorrespondenceLogEntry*>& Live() {
  static std::vector<CCorrespondenceLogEntry*> controls;
  return controls;
}

// The module's log-window task (the task of that number when the module
// has not started).
vyTask LogWindowTask() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  const vyTask* task = LetterviewApp().FindTask(kCorrespondenceLogTask);
  // Either way the caller gets a copy, which the control keeps as its own task and passes to its
  // window by reference.
  return task ? *task : vyTask(kCorrespondenceLogTask, QString::fromLatin1(kCaption));
}

// Shared ending of the yes/no queries: a null out pointer gives E_POINTER, and nothing is written.
HRESULT Answer(VARIANT_BOOL* out, bool yes) {
  if (!out) return E_POINTER;
  *out = yes ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

}  // namespace

const std::vector<CCorrespondenceLogEntry*>& LiveLogWindowControls() { return Live(); }

QString CCorrespondenceLogEntry::GetRegistryScript() {
  return LetterviewClassScript("{8695F1E2-0101-41FB-B8A6-C92C8F8C9B8E}", "CorrespondenceLogEntry Class",
                               "Brackwater.Corvell.CorrespondenceLogEntry",
                               "Brackwater.Corvell.CorrespondenceLogEntry");
}

CCorrespondenceLogEntry::CCorrespondenceLogEntry() : task_(LogWindowTask()) { Live().push_back(this); }

CCorrespondenceLogEntry::~CCorrespondenceLogEntry() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Leaving the list comes first so that the emptiness test below counts only the other controls:
  // with two alive, the first to go leaves the cache in place and the second releases it.
  std::erase(Live(), this);
  // The log window holds a raw pointer to this control and sits inside the surrogate, so it goes
  // before both. If the host has already destroyed the surrogate, the QPointer is null and the
  // delete does nothing.
  window_.reset();
  surrogateWnd_.Detach();
  delete surrogate_.data();
  // The grid's cached type information holds objects of the suite's
  // libraries: with the last log window it goes, while they are loaded.
  if (Live().empty()) PropertyTypeInfoCache::ReleaseEntryGrid();
}

HRESULT CCorrespondenceLogEntry::get_MayClose(VARIANT_BOOL* mayClose) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Without a log window there is nothing to hold the host back, so the answer is yes.
  return Answer(mayClose, !window_ || window_->CanClose());
}

HRESULT CCorrespondenceLogEntry::get_Resizable(VARIANT_BOOL* resizable) { return Answer(resizable, true); }

HRESULT CCorrespondenceLogEntry::get_PlacementName(BSTR* name, VARIANT_BOOL* use) {
  // Both pointers are checked before the string is allocated, so a failed call leaves no string
  // behind.
  if (!name || !use) return E_POINTER;
  *name = SysAllocStringFromQString(QString::fromLatin1(kPlacementName));
  *use = VARIANT_TRUE;
  return S_OK;
}

HRESULT CCorrespondenceLogEntry::get_PreferredSize(long* unit, long* width, long* height, VARIANT_BOOL* valid) {
  if (!unit || !width || !height || !valid) return E_POINTER;
  *unit = kSizeInDialogUnits;
  *width = kPreferredWidth;
  *height = kPreferredHeight;
  *valid = VARIANT_TRUE;
  return S_OK;
}

HRESULT CCorrespondenceLogEntry::get_Caption(BSTR* caption) {
  if (!caption) return E_POINTER;
  *caption = SysAllocStringFromQString(QString::fromLatin1(kCaption));
  return S_OK;
}

HRESULT CCorrespondenceLogEntry::get_Window(HWND* window) {
  if (!window) return E_POINTER;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The QPointer turns null when the host destroys the surrogate, so this branch also rebuilds the
  // window after that. The old log window and the old attachment are dropped first.
  if (!surrogate_) {
    // The surrogate is the control's window; the log window fills it.
    window_.reset();
    surrogateWnd_.Detach();
    surrogate_ = new QWidget;
    surrogateWnd_.Attach(surrogate_);
    auto* layout = new QVBoxLayout(surrogate_);
    layout->setContentsMargins(0, 0, 0, 0);
    window_ = std::make_unique<Window>(this, &surrogateWnd_, task_);
    if (!window_->Create(CCorrespondenceLogEntryDlgBase::kTemplate, &surrogateWnd_)) {
      window_.reset();
      *window = nullptr;
      return E_FAIL;
    }
    layout->addWidget(window_->GetSafeHwnd());
    window_->ShowWindow(SW_SHOW);
    // The first focus, once the host has shown the window.
    QTimer::singleShot(0, surrogate_.data(), vyGuarded(surrogate_.data(), [this] {
      // This runs from the event loop, after get_Window has returned, so the log window may be
      // gone by then.
      if (!window_) return;
      CWnd* target = window_->GetFocusControl();
      if (!target) target = window_->GetNextDlgTabItem(nullptr);
      if (target) target->SetFocus();
    }));
  }
  *window = surrogate_.data();
  return S_OK;
}

HRESULT CCorrespondenceLogEntry::get_MayCancel(VARIANT_BOOL* mayCancel) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The hosted window overrides OnCancel to do nothing, and the answer is no, so a cancel from the
  // host leaves the log window open.
  if (window_) window_->OnCancel();
  return Answer(mayCancel, false);
}

void CCorrespondenceLogEntry::FireCloseRequest() { Fire(kAxEventResult, CComVariant(static_cast<LONG>(kCloseRequest))); }

void CCorrespondenceLogEntry::FireError(IUnknown* error) { Fire(kAxEventErrorObject, CComVariant(error)); }

void CCorrespondenceLogEntry::Fire(DISPID id, const CComVariant& argument) {
  // DISPPARAMS takes a non-const argument pointer, hence the local copy, which outlives the loop
  // and serves each sink in turn.
  CComVariant copy(argument);
  DISPPARAMS params{};
  params.rgvarg = &copy;
  params.cArgs = 1;
  // The result of Invoke is dropped, so a sink that returns an error does not keep the event from
  // the sinks after it.
  for (const CComPtr<IDispatch>& sink : CCorrespondenceLogEntryEventsPoint::SinksAs<IDispatch>())
    (void)sink->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}
