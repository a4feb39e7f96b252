/*
 * Connects Excel to the shared document road: it subscribes to application, button, combo and bar
 * events and turns each into a call of the base class with the workbook's properties, full name
 * and state. OnConnection must come first, because it fills application_, on which the command
 * bars and the active workbook depend. Event handlers mostly work on the workbook Excel passes,
 * while bar handlers and the save overrides use the active one. Closing spans two events:
 * OnWorkbookBeforeClose fills closing_ and OnWorkbookDeactivate empties it. The job folder is
 * applied through the process's current directory and put back on deactivation or disconnection.
 */
#include "qzExcelAddin.h"

#include "AddinCall.h"

#include "com/bstr.h"
#include "com/dispevents.h"
#include "com/runtime.h"
#include "com/variant.h"

#include <QDir>
#include <QFileInfo>

using office::CommandBarControl;
using office::CommandBars;
using office::DocumentProperties;

namespace {

constexpr UINT kExcelCaption = 102;
constexpr char kHideExcelToolbar[] = "HideExcelToolbar";

// For a workbook never saved, Excel gives just its name, such as "Book1", with no folder;
// _IsDocPathValid relies on that.
QString FullName(excel::_Workbook* workbook) {
  CComBSTR name;
  Check(workbook->get_FullName(0, &name));
  return name.ToQString();
}

// Reads one boolean property through a member pointer, as in Flag(&excel::_Workbook::get_ReadOnly,
// workbook). Any value other than VARIANT_FALSE counts as true.
bool Flag(HRESULT (excel::_Workbook::*get)(VARIANT_BOOL*), excel::_Workbook* workbook) {
  VARIANT_BOOL value = VARIANT_FALSE;
  Check((workbook->*get)(&value));
  return value != VARIANT_FALSE;
}

// The result is null when the object Excel returns does not offer the DocumentProperties
// interface, so callers can receive a null pointer without a failed call.
CComPtr<DocumentProperties> PropertiesOf(excel::_Workbook* workbook) {
  CComPtr<IDispatch> dispatch;
  Check(workbook->get_CustomDocumentProperties(&dispatch));
  CComQIPtr<DocumentProperties> properties(dispatch);
  return properties;
}

}  // namespace

CqzExcelAddin::CqzExcelAddin() : qzDocApplicationAddin(kExcelCaption, kHideExcelToolbar, kExcelEntryType) {}

// Subscribes to each event even if an earlier one failed, and returns the first failure, or S_OK
// when all succeeded.
HRESULT CqzExcelAddin::ConnectApplicationEvents() {
  // Wraps a member handler that takes just the workbook, which is argument 0 of these events.
  // Before-save is connected separately because it also needs argument 1, the save-as flag.
  const auto workbookEvent = [this](void (CqzExcelAddin::*handler)(excel::_Workbook*)) {
    return [this, handler](DISPID, DISPPARAMS& params) { (this->*handler)(EventObject<excel::_Workbook>(params, 0)); };
  };
  HRESULT hr = S_OK;
  const auto connect = [&](DISPID id, DispEventHandler handler) {
    const HRESULT connected = AdviseEvent(application_, excel::DIID_AppEvents, id, std::move(handler));
    if (FAILED(connected) && SUCCEEDED(hr)) hr = connected;
  };
  connect(excel::kWorkbookActivate, workbookEvent(&CqzExcelAddin::OnWorkbookActivate));
  connect(excel::kWorkbookDeactivate, workbookEvent(&CqzExcelAddin::OnWorkbookDeactivate));
  connect(excel::kNewWorkbook, workbookEvent(&CqzExcelAddin::OnNewWorkbook));
  connect(excel::kWorkbookOpen, workbookEvent(&CqzExcelAddin::OnWorkbookOpen));
  connect(excel::kWorkbookBeforeClose, workbookEvent(&CqzExcelAddin::OnWorkbookBeforeClose));
  connect(excel::kWorkbookBeforeSave, [this](DISPID, DISPPARAMS& params) {
    OnWorkbookBeforeSave(EventObject<excel::_Workbook>(params, 0), EventFlag(params, 1));
  });
  return hr;
}

HRESULT CqzExcelAddin::OnConnection(IDispatch* application) {
  // The base's result is stored in last, while the results of the event and toolbar steps are
  // dropped, so a missing toolbar does not by itself make the connection fail.
  return GuardedResult("qzExcelAddin::OnConnection", [&](HRESULT& last) {
    last = qzApplicationAddin::OnConnection(application);
    // The reference is dropped before QueryInterface writes to the raw pointer; otherwise a second
    // connection would overwrite it without releasing it.
    application_.Release();
    if (application) application->QueryInterface(IIDOf<excel::_Application>, reinterpret_cast<void**>(&application_));
    if (!application_) return;
    (void)ConnectApplicationEvents();
    (void)_AddToolbar();
    _CleanOldBrackwaterBar();
  });
}

HRESULT CqzExcelAddin::_AddToolbar() {
  try {
    CComPtr<CommandBars> bars;
    HRESULT hr = _GetCommandBars(&bars);
    if (FAILED(hr)) return hr;
    CComPtr<CommandBarControl> button, combo;
    bool created = false;
    hr = _CreateToolbar(QString::fromLatin1(kLogBarName), bars, &button, &combo, &created, false);
    if (FAILED(hr)) return hr;
    // The toolbar step can run again, but the handlers are subscribed once; a second subscription
    // would run them twice for one click.
    if (buttonConnected_) return hr;
    HRESULT connected = AdviseEvent(button, office::DIID_CommandBarButtonEvents, office::kButtonClick,
                                [this](DISPID, DISPPARAMS& params) {
                                  OnClickButton(EventObject<CommandBarControl>(params, 0));
                                });
    if (SUCCEEDED(connected))
      connected = AdviseEvent(combo, office::DIID_CommandBarComboBoxEvents, office::kComboChange,
                          [this](DISPID, DISPPARAMS& params) {
                            OnChangeCombo(EventObject<CommandBarControl>(params, 0));
                          });
    if (SUCCEEDED(connected))
      connected = AdviseEvent(bars, office::DIID_CommandBarsEvents, office::kBarsOnUpdate,
                          [this](DISPID, DISPPARAMS&) { OnUpdateCommandBar(); });
    if (FAILED(connected)) return connected;
    // Set only after button, combo and bars are all connected, so a partial failure is not
    // recorded as done.
    buttonConnected_ = true;
    return hr;
  } catch (...) {
    return E_FAIL;
  }
}

void CqzExcelAddin::_CleanOldBrackwaterBar() {
  try {
    CComPtr<CommandBars> bars;
    Check(_GetCommandBars(&bars));
    _RemoveOldBrackwaterBars(bars);
  } catch (...) {
    ReportException("qzExcelAddin::_CleanOldBrackwaterBar");
  }
}

HRESULT CqzExcelAddin::OnDisconnection() {
  GuardedResult("qzExcelAddin::OnDisconnection", [&](HRESULT&) {
    qzApplicationAddin::OnDisconnection();
    _RestoreDefaultFilePath();
    // A bar that is hidden now is shown again before the add-in leaves, unless the recorded state
    // says the user closed it.
    if (BarState() != kBarClosedByUser && application_) {
      CComPtr<CommandBars> bars;
      CComPtr<office::CommandBar> bar;
      if (SUCCEEDED(_GetCommandBars(&bars)) && FindBrackwaterBar(QString::fromLatin1(kLogBarName), bars, &bar)) {
        VARIANT_BOOL visible = VARIANT_TRUE;
        Check(bar->get_Visible(&visible));
        if (visible == VARIANT_FALSE) Check(bar->put_Visible(VARIANT_TRUE));
      }
    }
  });
  // Done outside the guarded block, so the references to Excel and its workbooks are released even
  // if a step above fails.
  application_.Release();
  closing_.clear();
  return S_OK;
}

// Gives E_POINTER for a null argument and E_FAIL while no application is connected; in the latter
// case *bars is already null. The caller owns the reference returned.
HRESULT CqzExcelAddin::_GetCommandBars(CommandBars** bars) {
  if (!bars) return E_POINTER;
  *bars = nullptr;
  if (!application_) return E_FAIL;
  return application_->get_CommandBars(bars);
}

// Null when not connected or when no workbook is active; a failure of the call is not reported, so
// callers test the pointer.
CComPtr<excel::_Workbook> CqzExcelAddin::ActiveWorkbook() {
  CComPtr<excel::_Workbook> workbook;
  if (application_) (void)application_->get_ActiveWorkbook(&workbook);
  return workbook;
}

// ---------------------------------------------------------------------------
// Workbook events.

void CqzExcelAddin::OnNewWorkbook(excel::_Workbook* workbook) {
  GuardedResult("qzExcelAddin::OnNewWorkbook", [&](HRESULT&) {
    _LoadBarState();
    _SetBarVisibility(QString::fromLatin1(kLogBarName), Flag(&excel::_Workbook::get_IsInplace, workbook));
  });
}

void CqzExcelAddin::OnWorkbookOpen(excel::_Workbook* workbook) {
  GuardedResult("qzExcelAddin::OnWorkbookOpen", [&](HRESULT&) {
    _LoadBarState();
    _SetBarVisibility(QString::fromLatin1(kLogBarName), Flag(&excel::_Workbook::get_IsInplace, workbook));
    _OnDocumentOpen(PropertiesOf(workbook), FullName(workbook));
  });
}

void CqzExcelAddin::OnWorkbookActivate(excel::_Workbook* given) {
  GuardedResult("qzExcelAddin::OnWorkbookActivate", [&](HRESULT&) {
    // Falls back to the active workbook when the event carried none.
    CComPtr<excel::_Workbook> workbook = given ? CComPtr<excel::_Workbook>(given) : ActiveWorkbook();
    if (!workbook) return;
    _OnWindowActivate(PropertiesOf(workbook));
    // Unlike opening or creating, activation touches the bar only for a workbook edited in place;
    // for an ordinary one it is left as it is.
    if (Flag(&excel::_Workbook::get_IsInplace, workbook)) _SetBarVisibility(QString::fromLatin1(kLogBarName), true);
  });
}

void CqzExcelAddin::OnWorkbookBeforeSave(excel::_Workbook* workbook, bool saveAsUI) {
  GuardedResult("qzExcelAddin::OnWorkbookBeforeSave", [&](HRESULT&) {
    _SaveBarState();
    // The last argument tells the shared road whether the workbook already has a folder: false for
    // "Book1", true for "C:\Jobs\a.xls".
    _OnDocumentSave(PropertiesOf(workbook), FullName(workbook), saveAsUI, _IsDocPathValid(workbook));
  });
}

// Excel raises this before asking about unsaved changes, so the final path may not exist yet. A
// logged workbook is therefore remembered for OnWorkbookDeactivate. If it has a path, the close is
// also handled here; if not, the job's folder is made current before any save prompt.
void CqzExcelAddin::OnWorkbookBeforeClose(excel::_Workbook* workbook) {
  GuardedResult("qzExcelAddin::OnWorkbookBeforeClose", [&](HRESULT&) {
    _SaveBarState();
    CComPtr<DocumentProperties> properties = PropertiesOf(workbook);
    CComVariant id(static_cast<long>(lid_Invalid));
    (void)_ReadDocumentProperty(properties, kLogIDProperty, &id);
    CComVariant logID;
    // The property may be stored as another type: the text "57" converts to 57, while text that is
    // no number fails and counts as lid_Invalid, that is, not logged.
    const long carried =
        SUCCEEDED(VariantChangeType(&logID, &id, 0, VT_I4)) ? static_cast<long>(logID.lVal) : lid_Invalid;
    const bool logged = loggedIn_ && carried != lid_Invalid;
    if (logged) closing_.emplace_back(workbook);
    if (_IsDocPathValid(workbook)) {
      _OnDocumentClose(properties, FullName(workbook));
    } else if (logged) {
      _SetDefaultFilePath(carried);
    }
  });
}

void CqzExcelAddin::OnWorkbookDeactivate(excel::_Workbook*) {
  std::vector<CComPtr<excel::_Workbook>> closing;
  // The list is moved into a local first, so an event raised during the loop finds closing_ empty
  // and cannot handle the same entries again.
  closing.swap(closing_);
  for (const CComPtr<excel::_Workbook>& workbook : closing) {
    GuardedResult("qzExcelAddin::OnWorkbookDeactivate", [&](HRESULT&) {
      // A workbook first saved during closing has a folder by now and is handled here; one closed
      // without ever being saved still has none and is skipped.
      if (_IsDocPathValid(workbook)) _OnDocumentClose(PropertiesOf(workbook), FullName(workbook));
    });
  }
  _RestoreDefaultFilePath();
}

void CqzExcelAddin::OnUpdateCommandBar() {
  GuardedResult("qzExcelAddin::OnUpdateCommandBar", [&](HRESULT&) { _SyncBarState(); });
}

// ---------------------------------------------------------------------------
// Bar events.

void CqzExcelAddin::OnClickButton(CommandBarControl* control) {
  GuardedResult("qzExcelAddin::OnClickButton", [&](HRESULT&) {
    CComPtr<excel::_Workbook> workbook = ActiveWorkbook();
    if (!workbook) return;
    const QString path = FullName(workbook);
    // Refusals come before any property is read. A path of 254 characters passes and one of 255 is
    // refused.
    if (path.size() > kMaxDocumentPathLength) {
      DisplayErrorMessage(qzError_PATH_TOO_LONG, {});
      return;
    }
    if (Flag(&excel::_Workbook::get_ReadOnly, workbook)) {
      DisplayErrorMessage(qzError_READ_ONLY, {});
      return;
    }
    if (Flag(&excel::_Workbook::get_IsInplace, workbook)) {
      DisplayErrorMessage(qzError_DOC_INPLACE, {});
      return;
    }
    CComPtr<DocumentProperties> properties = PropertiesOf(workbook);
    if (!properties) return;
    _OnClickButton(control, properties, path, kExcelEntryType);
  });
}

void CqzExcelAddin::OnChangeCombo(CommandBarControl* control) {
  GuardedResult("qzExcelAddin::OnChangeCombo", [&](HRESULT&) {
    CComPtr<excel::_Workbook> workbook = ActiveWorkbook();
    if (!workbook) return;
    if (Flag(&excel::_Workbook::get_IsInplace, workbook)) {
      DisplayErrorMessage(qzError_DOC_INPLACE, {});
      return;
    }
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    Check(workbook->get_ReadOnly(&readOnly));
    // Read-only is not refused here as it is for the button; the flag is handed on for the shared
    // road to decide.
    _OnChangeCombo(control, PropertiesOf(workbook), FullName(workbook), readOnly, kExcelEntryType);
  });
}

// ---------------------------------------------------------------------------
// Document operations.

bool CqzExcelAddin::_IsDocPathValid(excel::_Workbook* workbook) {
  // A path counts as valid if it contains a slash of either kind, which also accepts web
  // addresses. The file's existence is not checked, and a failure counts as no path.
  try {
    const QString path = FullName(workbook);
    return !path.isEmpty() && (path.contains(u'/') || path.contains(u'\\'));
  } catch (...) {
    ReportException("qzExcelAddin::_IsDocPathValid");
    return false;
  }
}

// Also false when there is no active workbook, when it has no folder, or when Excel fails to
// answer.
bool CqzExcelAddin::_IsDocSaved() {
  CComPtr<excel::_Workbook> workbook = ActiveWorkbook();
  if (!workbook || !_IsDocPathValid(workbook)) return false;
  VARIANT_BOOL saved = VARIANT_FALSE;
  return SUCCEEDED(workbook->get_Saved(0, &saved)) && saved == VARIANT_TRUE;
}

void CqzExcelAddin::_SilentSave(bool save) {
  GuardedResult("qzExcelAddin::_SilentSave", [&](HRESULT&) {
    CComPtr<excel::_Workbook> workbook = ActiveWorkbook();
    if (!save || !workbook) return;
    // Excel raises its before-save event from within Save(), so the flag marks that save as the
    // add-in's own. It is cleared before the result is checked, so a failed save cannot leave it
    // set.
    silentSave_ = true;
    const HRESULT hr = workbook->Save();
    silentSave_ = false;
    Check(hr);
  });
}

// Setting true makes Excel treat the workbook as unchanged, so it closes without asking to save;
// nothing is written to disk.
void CqzExcelAddin::_SetDocSaved(bool saved) {
  if (CComPtr<excel::_Workbook> workbook = ActiveWorkbook())
    (void)workbook->put_Saved(0, saved ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CqzExcelAddin::_SetDefaultFilePath(long logID) {
  return GuardedResult("qzExcelAddin::_SetDefaultFilePath", [&](HRESULT& last) {
    QString folder;
    if (!JobFolderOfEntry(logID, &folder, &last)) return;
    // Excel's default path is read once and kept for the object's life, so later job folders
    // cannot replace the value to return to.
    if (!haveDefaultFolder_) {
      CComBSTR defaultPath;
      Check(application_->get_DefaultFilePath(0, &defaultPath));
      savedDefaultFolder_ = defaultPath.ToQString();
      haveDefaultFolder_ = true;
    }
    const QString jobFolder = folder.left(kFolderMaxLength);
    if (jobFolder == savedDefaultFolder_) return;
    if (!QFileInfo(jobFolder).isDir()) QDir().mkpath(jobFolder);
    // Only the process's current directory changes; Excel's own DefaultFilePath setting is never
    // written. The flag is set only on success, so restoring has nothing to do after a failure.
    if (QFileInfo(jobFolder).isDir() && QDir::setCurrent(jobFolder)) folderChanged_ = true;
  });
}

HRESULT CqzExcelAddin::_RestoreDefaultFilePath() {
  return GuardedResult("qzExcelAddin::_RestoreDefaultFilePath", [&](HRESULT&) {
    // Makes repeated calls harmless: deactivation and disconnection both call this, and only the
    // first after a change acts.
    if (!folderChanged_) return;
    QDir::setCurrent(savedDefaultFolder_);
    folderChanged_ = false;
  });
}

// Obtains its own Excel object instead of using application_, since unregistering can happen
// without OnConnection having run.
void CqzExcelAddin::Uninstall() {
  GuardedResult("qzExcelAddin::Uninstall", [&](HRESULT&) {
    CComPtr<excel::_Application> excelApp;
    Check(CoCreateInstance(excel::CLSID_ExcelApplication, nullptr, CLSCTX_ALL, &excelApp));
    CComPtr<CommandBars> bars;
    Check(excelApp->get_CommandBars(&bars));
    _RemoveBrackwaterBar(bars);
    _RemoveOldBrackwaterBars(bars);
  });
}
