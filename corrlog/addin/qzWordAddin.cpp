/*
 * Follows Word's documents and windows through application events and hands each document's custom
 * properties and path to the shared logging code of the base classes. Handlers first settle which
 * document is meant, then test whether it is a mail being edited in Word; button clicks and combo
 * changes on such a mail go over COM to the Outlook add-in instead. Toolbar work is done with the
 * add-in's own template as Word's customization context, and that template is then marked saved.
 * The closing of a document is spread over several events, which share flags for the pending bar
 * state, the closed document and the changed default folder. OnConnection has to run first, since
 * it supplies the application object.
 */
#include "qzWordAddin.h"

#include "AddinCall.h"
#include "qzExcelAddin.h"
#include "qzOutlookAddin.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "com/variant.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using office::CommandBar;
using office::CommandBarControl;
using office::CommandBars;
using office::DocumentProperties;
using word::_Document;

namespace {

constexpr UINT kWordCaption = 102;
constexpr char kHideWordToolbar[] = "HideOutlookToolbar";  // one setting with Outlook's bar
constexpr char kMailTemplate[] = "email.dot";
enum WordMailKind { kClick = 0, kComboChange = 1 };

QString FullName(_Document* document) {
  CComBSTR name;
  Check(document->get_FullName(&name));
  return name.ToQString();
}

// Taking the getter as a member pointer lets one helper read the header focus, read-only and saved
// properties alike.
bool Flag(HRESULT (_Document::*get)(VARIANT_BOOL*), _Document* document) {
  VARIANT_BOOL value = VARIANT_FALSE;
  Check((document->*get)(&value));
  return value != VARIANT_FALSE;
}

// The result is null when the returned object does not offer DocumentProperties, so a caller that
// needs the properties must test for it.
CComPtr<DocumentProperties> PropertiesOf(_Document* document) {
  CComPtr<IDispatch> dispatch;
  Check(document->get_CustomDocumentProperties(&dispatch));
  CComQIPtr<DocumentProperties> properties(dispatch);
  return properties;
}

// The leading decimal number of a version text.
double VersionNumber(const QString& text) {
  // Keeps the text up to the second dot: in "12.3.4" the dots are at 2 and 4, so "12.3" is
  // converted. Without any dot the first search gives -1, the second starts at 0 and also gives
  // -1, and the whole text is used.
  const qsizetype end = text.indexOf(u'.', text.indexOf(u'.') + 1);
  return (end < 0 ? text : text.left(end)).toDouble();
}

}  // namespace

qzWordAddin::qzWordAddin() : qzDocApplicationAddin(kWordCaption, kHideWordToolbar, kWordEntryType) {}

QString qzWordAddin::TemplatePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/Microsoft/Word/Startup/qzCorrLog.dot");
}

HRESULT qzWordAddin::OnConnection(IDispatch* application) {
  return GuardedResult("qzWordAddin::OnConnection", [&](HRESULT& last) {
    last = qzApplicationAddin::OnConnection(application);
    // Emptied first so that the query below writes into an empty pointer when the add-in is
    // connected again.
    application_.Release();
    Check(application->QueryInterface(IIDOf<word::_Application>, reinterpret_cast<void**>(&application_)));
    CComBSTR version;
    Check(application_->get_Version(&version));
    version_ = VersionNumber(version.ToQString());
    // The result is kept but not checked here, so one event that cannot be connected does not keep
    // the later ones from being tried.
    const auto connect = [&](DISPID id, DispEventHandler handler) {
      last = AdviseEvent(application_, word::DIID_ApplicationEvents, id, std::move(handler));
    };
    // Gives null when the event carries no document; most handlers then fall back on the active
    // document through DocumentOr.
    const auto document = [](DISPPARAMS& params) { return EventObject<_Document>(params, 0); };
    connect(word::kDocumentChange, [this](DISPID, DISPPARAMS&) { OnDocChanged(); });
    connect(word::kWindowActivate, [this, document](DISPID, DISPPARAMS& p) { OnWindowActivate(document(p)); });
    connect(word::kWindowDeactivate, [this, document](DISPID, DISPPARAMS& p) { OnWindowDeactivate(document(p)); });
    connect(word::kDocumentBeforeSave,
            [this, document](DISPID, DISPPARAMS& p) { OnDocBeforeSave(document(p), EventFlag(p, 1)); });
    connect(word::kDocumentBeforeClose, [this, document](DISPID, DISPPARAMS& p) { OnDocumentClose(document(p)); });
    connect(word::kDocumentOpen, [this, document](DISPID, DISPPARAMS& p) { OnDocumentOpen(document(p)); });
  });
}

// The default folder and the template are dealt with while application_ is still held, because
// both steps do nothing without it. The caller gets S_OK whatever happens inside.
HRESULT qzWordAddin::OnDisconnection() {
  GuardedResult("qzWordAddin::OnDisconnection", [&](HRESULT&) {
    _RestoreDefaultFilePath();
    _DiscardCustomizationChanges();
    qzApplicationAddin::OnDisconnection();
    application_.Release();
  });
  return S_OK;
}

HRESULT qzWordAddin::_GetCommandBars(CommandBars** bars) {
  if (!application_) return E_FAIL;
  return application_->get_CommandBars(bars);
}

// Searches the templates Word has loaded, by name and without regard to case. A template file that
// merely lies on disk is not found, and null is returned.
CComPtr<word::Template> qzWordAddin::FindTemplate() {
  CComPtr<word::Templates> templates;
  Check(application_->get_Templates(&templates));
  long count = 0;
  Check(templates->get_Count(&count));
  // Office collections count from 1, so the last valid index is the count itself.
  for (long i = 1; i <= count; ++i) {
    CComPtr<word::Template> each;
    Check(templates->Item(i, &each));
    CComBSTR name;
    Check(each->get_Name(&name));
    if (name.ToQString().compare(QLatin1String(kWordTemplateName), Qt::CaseInsensitive) == 0) return each;
  }
  return nullptr;
}

// Directs later toolbar changes into the add-in's own template, creating and loading it if needed.
// It returns true without doing anything during an uninstall, during a nested call or without an
// application; `found` is then left untouched, so true does not promise a template.
bool qzWordAddin::_SetCustomizationContext(word::Template** found) {
  if (uninstalling_ || templateGuard_ || !application_) return true;
  // Creating the template adds, saves and closes a document, and Word's events for that can lead
  // back here. The flag makes such a nested call return at once instead of creating a second
  // template.
  templateGuard_ = true;
  // The destructor clears the flag on every way out, including an exception from a failed call
  // below.
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{templateGuard_};
  CComPtr<word::Template> made = FindTemplate();
  // A template is made from a blank document: it is saved in template format, closed, and loaded
  // as a global add-in. Only the loading puts it among Word's templates, hence the second search
  // for the object.
  if (!made) {
    CComPtr<word::Documents> documents;
    Check(application_->get_Documents(&documents));
    CComPtr<_Document> blank;
    Check(documents->Add(&blank));
    const QString path = TemplatePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    Check(blank->SaveAsFile(CComBSTR(path), word::wdFormatTemplate));
    Check(blank->Close(VARIANT_FALSE, nullptr));
    Check(application_->AddInsAdd(CComBSTR(path), VARIANT_TRUE));
    made = FindTemplate();
  }
  if (!made) {
    ReportEventLog(QStringLiteral("qzWordAddin::_SetCustomizationContext failed to find or create template."));
    return false;
  }
  // Word stores command bar changes in whatever object is the customization context, so without
  // this they could end up in the user's Normal template or document.
  Check(application_->putref_CustomizationContext(made));
  if (found) made.CopyTo(found);
  return true;
}

// Called before a toolbar change to set the context, and again afterwards to mark the template
// saved, so that Word does not ask the user about changes to it.
bool qzWordAddin::PrepareTemplateContext() {
  CComPtr<word::Template> context;
  if (!_SetCustomizationContext(&context)) return false;
  // The context is null when _SetCustomizationContext had nothing to do, which still counts as
  // success.
  if (context) Check(context->put_Saved(VARIANT_TRUE));
  return true;
}

// Nothing is reverted here: marking the template saved only lets Word close it without writing or
// asking. The result is ignored, and a missing template is no error.
void qzWordAddin::_DiscardCustomizationChanges() {
  if (!application_) return;
  if (CComPtr<word::Template> ours = FindTemplate()) ours->put_Saved(VARIANT_TRUE);
}

// This and the two methods below put the base class's work between two PrepareTemplateContext
// calls. Without a context the base is not called; afterwards its own result is returned, whatever
// the second call gives.
HRESULT qzWordAddin::_FillJobCombo(CommandBarControl* combo, bool reload) {
  if (!PrepareTemplateContext()) return E_FAIL;
  const HRESULT hr = qzApplicationAddin::_FillJobCombo(combo, reload);
  PrepareTemplateContext();
  return hr;
}

HRESULT qzWordAddin::_SetBarVisibility(CommandBars* bars, const QString& barName, bool hide) {
  if (!PrepareTemplateContext()) return E_FAIL;
  const HRESULT hr = qzApplicationAddin::_SetBarVisibility(bars, barName, hide);
  PrepareTemplateContext();
  return hr;
}

HRESULT qzWordAddin::_UpdateJobCombo(DocumentProperties* properties, CommandBarControl* combo) {
  if (!PrepareTemplateContext()) return E_FAIL;
  const HRESULT hr = qzDocApplicationAddin::_UpdateJobCombo(properties, combo);
  PrepareTemplateContext();
  return hr;
}

// Returns S_FALSE when there is no template to hold the bar, and E_FAIL after reporting any
// exception, so none reaches the caller. Only the button is connected here; the combo is left to
// ReconnectComboAndBars.
HRESULT qzWordAddin::_AddToolbar() {
  try {
    if (!PrepareTemplateContext()) return S_FALSE;
    CComPtr<CommandBars> bars;
    Check(_GetCommandBars(&bars));
    if (!bars) throw AddinCallFailed(E_FAIL);
    CComPtr<CommandBarControl> button, combo;
    bool created = false;
    Check(_CreateToolbar(QString::fromLatin1(kLogBarName), bars, &button, &combo, &created, false));
    // This method runs again whenever a window is activated without a visible bar. The flag keeps
    // a second sink off the button, which would make one click run OnClickButton twice.
    if (!buttonConnected_ && button) {
      Check(AdviseEvent(button, office::DIID_CommandBarButtonEvents, office::kButtonClick,
                        [this](DISPID, DISPPARAMS&) { OnClickButton(); }));
      buttonConnected_ = true;
    }
    return S_OK;
  } catch (...) {
    ReportException("qzWordAddin::_AddToolbar");
    return E_FAIL;
  }
}

// Prefers the document an event supplied, else takes the active one. The result is null when there
// is no application, so callers test it.
CComPtr<_Document> qzWordAddin::DocumentOr(_Document* document) {
  if (document) return CComPtr<_Document>(document);
  CComPtr<_Document> active;
  if (application_) Check(application_->get_ActiveDocument(&active));
  return active;
}

// Three signs are tried in turn, and one is enough: the attached template is the mail template,
// the focus is in the mail header, or the selection lies in a mail. A failure to read the template
// or the selection counts as no sign.
bool qzWordAddin::_WordMailMode(_Document* document) {
  CComBSTR attached;
  if (SUCCEEDED(document->get_AttachedTemplate(&attached)) &&
      attached.ToQString().compare(QLatin1String(kMailTemplate), Qt::CaseInsensitive) == 0)
    return true;
  if (Flag(&_Document::get_EmailHeaderFocus, document)) return true;
  long inMail = 0;
  return SUCCEEDED(document->get_SelectionInformation(word::wdInWordMail, &inMail)) && inMail > 0;
}

// Only a document embedded in another program's container has one to return, so a failed call or a
// null object means an ordinary document.
bool qzWordAddin::_IsEmbeddedDocument(_Document* document) {
  CComPtr<IDispatch> container;
  return SUCCEEDED(document->get_Container(&container)) && container;
}

// A new document's full name is just its title, such as Document1, without a folder, so the test
// on disk tells it from a saved one.
bool qzWordAddin::_IsDocPathValid(_Document* document) {
  const QString name = FullName(document);
  return !name.isEmpty() && QFileInfo::exists(name);
}

// Moves the combo and bar-update connections to the command bars of the given document; it is
// called when a document is opened or its window activated.
void qzWordAddin::ReconnectComboAndBars(_Document* document) {
  CComPtr<CommandBars> bars;
  Check(document->get_CommandBars(&bars));
  CComPtr<CommandBarControl> combo;
  // Leaving here, before anything is undone, keeps the earlier connections when this document
  // offers no combo.
  if (!bars || FAILED(_FindJobCombo(bars, &combo)) || !combo) return;
  // The earlier connections go with a fresh set of both.
  UnadviseWhere([](const IID& iid) {
    // Application and button events use other interfaces and so stay connected. If these two were
    // not removed, every activation would add a sink and one combo change would be handled several
    // times.
    return iid == office::DIID_CommandBarComboBoxEvents || iid == office::DIID_CommandBarsEvents;
  });
  Check(AdviseEvent(combo, office::DIID_CommandBarComboBoxEvents, office::kComboChange,
                    [this](DISPID, DISPPARAMS& params) { OnChangeCombo(EventObject<CommandBarControl>(params, 0)); }));
  Check(AdviseEvent(bars, office::DIID_CommandBarsEvents, office::kBarsOnUpdate,
                    [this](DISPID, DISPPARAMS&) { OnUpdateCommandBar(); }));
}

void qzWordAddin::OnWindowActivate(_Document* given) {
  GuardedResult("qzWordAddin::OnWindowActivate", [&](HRESULT&) {
    CComPtr<_Document> document = DocumentOr(given);
    if (!document) return;
    CComPtr<CommandBars> bars;
    Check(document->get_CommandBars(&bars));
    CComPtr<CommandBar> bar;
    VARIANT_BOOL visible = VARIANT_FALSE;
    // A bar that is already visible only needs the context set; a missing or hidden one goes
    // through _AddToolbar.
    if (FindBrackwaterBar(QString::fromLatin1(kLogBarName), bars, &bar) && SUCCEEDED(bar->get_Visible(&visible)) &&
        visible != VARIANT_FALSE)
      PrepareTemplateContext();
    else
      _AddToolbar();
    const bool wordMail = _WordMailMode(document);
    if (!wordMail) {
      // Activation only ever hides the bar here, for an embedded document; OnDocumentOpen also
      // passes false for an ordinary one.
      if (_IsEmbeddedDocument(document)) _SetBarVisibility(QString::fromLatin1(kLogBarName), true);
      ReconnectComboAndBars(document);
      _OnWindowActivate(PropertiesOf(document));
    } else if (!HandOverAllowed()) {
      _SetBarVisibility(QString::fromLatin1(kLogBarName), true);
    }
  });
}

void qzWordAddin::OnDocumentOpen(_Document* document) {
  GuardedResult("qzWordAddin::_DoDocumentOpened", [&](HRESULT&) {
    // Unlike the other document handlers, this one does not fall back on the active document,
    // since that need not be the one opened.
    if (!document) return;
    if (_WordMailMode(document)) {
      if (!HandOverAllowed()) _SetBarVisibility(QString::fromLatin1(kLogBarName), true);
      return;
    }
    ReconnectComboAndBars(document);
    _SetBarVisibility(QString::fromLatin1(kLogBarName), _IsEmbeddedDocument(document));
    _OnDocumentOpen(PropertiesOf(document), FullName(document));
  });
}

// Compares Word's document count with the last one seen. Going from 0 to 1 loads the bar state and
// treats document 1 as opened. Going from 2 to 1 after a close saves the pending bar state and
// stores 1; once the count is back at 0, the next document counts as the first again.
void qzWordAddin::OnDocChanged() {
  GuardedResult("qzWordAddin::OnDocChanged", [&](HRESULT&) {
    CComPtr<word::Documents> documents;
    Check(application_->get_Documents(&documents));
    long count = 0;
    Check(documents->get_Count(&count));
    if (documentCount_ == 0 && count > documentCount_) {
      CComPtr<_Document> first;
      Check(documents->Item(1, &first));
      _LoadBarState();
      // Stored before the open is handled, because that work may create the template and raise
      // this event again; with the count still 0, the nested call would also take its document for
      // the first.
      documentCount_ = count;
      OnDocumentOpen(first);
      return;
    }
    // OnDocumentClose sets the flag, so the bar state is saved once per close, at the document
    // change that follows it.
    if (barStatePending_) {
      _SaveBarState();
      barStatePending_ = false;
    }
    documentCount_ = count;
  });
}

void qzWordAddin::OnDocBeforeSave(_Document* given, bool saveAsUI) {
  GuardedResult("qzWordAddin::OnDocBeforeSave", [&](HRESULT&) {
    CComPtr<_Document> document = DocumentOr(given);
    if (!document) {
      ReportEventLog(QStringLiteral("qzWordAddin::OnDocBeforeSave Failed to get Word document object."));
      return;
    }
    if (_WordMailMode(document)) return;
    // The last argument tells the base class whether the document already has a file, which is
    // false on a first save.
    _OnDocumentSave(PropertiesOf(document), FullName(document), saveAsUI, _IsDocPathValid(document));
    // Comes last so that template changes made during the save work are marked saved as well.
    _DiscardCustomizationChanges();
  });
}

void qzWordAddin::HideBarOnLastDocument() {
  CComPtr<CommandBars> bars;
  Check(_GetCommandBars(&bars));
  CComPtr<CommandBar> bar;
  VARIANT_BOOL visible = VARIANT_FALSE;
  // The count dates from the last document change, so while the last document is closing it is
  // still 1. With 2 documents open the bar stays for the other one.
  if (documentCount_ == 1 && FindBrackwaterBar(QString::fromLatin1(kLogBarName), bars, &bar) &&
      SUCCEEDED(bar->get_Visible(&visible)) && visible != VARIANT_FALSE)
    _SetBarVisibility(QString::fromLatin1(kLogBarName), true);
}

// Runs before Word closes the document, and before it asks about unsaved changes. A document with
// a file gets its closing work at once; for one without a file, only the folder for the coming
// save is prepared.
void qzWordAddin::OnDocumentClose(_Document* given) {
  GuardedResult("qzWordAddin::OnDocumentClose", [&](HRESULT&) {
    _CleanOldBrackwaterBar();
    // Set before the document is looked up, so the bar state is saved later even if none is found.
    barStatePending_ = true;
    CComPtr<_Document> document = DocumentOr(given);
    if (!document) return;
    if (!_WordMailMode(document)) {
      HideBarOnLastDocument();
      CComPtr<DocumentProperties> properties = PropertiesOf(document);
      if (!_IsDocPathValid(document)) {
        // Starts as the invalid id, so a property that is missing or cannot be read leaves the
        // document without an entry.
        CComVariant id(static_cast<long>(lid_Invalid));
        (void)_ReadDocumentProperty(properties, kLogIDProperty, &id);
        CComVariant logID;
        // For a new document that already has a log entry, the default folder becomes the entry's
        // job folder, where Word's save dialog then starts.
        if (SUCCEEDED(VariantChangeType(&logID, &id, 0, VT_I4)) && logID.lVal != lid_Invalid && loggedIn_)
          _SetDefaultFilePath(logID.lVal);
      } else {
        _OnDocumentClose(properties, FullName(document));
      }
    }
    UnadviseSource(document);
    // Lets the next OnWindowDeactivate know that a close came before it.
    documentClosed_ = true;
  });
}

// Completes a close: a document that had no file in OnDocumentClose may have been saved at Word's
// prompt since, and now passes the path test. The default folder is put back and the flag cleared
// on every deactivation, close or not.
void qzWordAddin::OnWindowDeactivate(_Document* given) {
  GuardedResult("qzWordAddin::OnWindowDeactivate", [&](HRESULT&) {
    CComPtr<_Document> document = DocumentOr(given);
    if (document && !_WordMailMode(document) && documentClosed_) {
      HideBarOnLastDocument();
      if (_IsDocPathValid(document)) _OnDocumentClose(PropertiesOf(document), FullName(document));
    }
    _RestoreDefaultFilePath();
    documentClosed_ = false;
  });
}

void qzWordAddin::OnUpdateCommandBar() {
  GuardedResult("qzWordAddin::OnUpdateCommandBar", [&](HRESULT&) { _SyncBarState(); });
}

// Checks run from mail to path length, read-only and embedded; the first that applies shows its
// own message and ends the click, so the base class sees only documents that passed them all.
void qzWordAddin::OnClickButton() {
  GuardedResult("qzWordAddin::OnClickButton", [&](HRESULT&) {
    CComPtr<_Document> document = DocumentOr(nullptr);
    if (!document) return;
    if (_WordMailMode(document)) {
      if (HandOverAllowed())
        _DoWordMailClick(kClick);
      else
        _DisplayErrorMessage(qzError_WORDMAIL, false);
      return;
    }
    const QString path = FullName(document);
    // A path of exactly the maximum length is still accepted.
    if (path.size() > kMaxDocumentPathLength) {
      _DisplayErrorMessage(qzError_PATH_TOO_LONG, false);
      return;
    }
    if (Flag(&_Document::get_ReadOnly, document)) {
      _DisplayErrorMessage(qzError_READ_ONLY, false);
      return;
    }
    if (_IsEmbeddedDocument(document)) {
      _DisplayErrorMessage(qzError_DOC_INPLACE, false);
      return;
    }
    CComPtr<DocumentProperties> properties = PropertiesOf(document);
    if (!properties) return;
    CComPtr<CommandBars> bars;
    CComPtr<CommandBarControl> button;
    Check(_GetCommandBars(&bars));
    CComPtr<CommandBar> bar;
    // The button stays null when the bar or the control is not found, and is passed on like that.
    if (FindBrackwaterBar(QString::fromLatin1(kLogBarName), bars, &bar))
      bar->FindControl(office::msoControlButton, CComBSTR(QString::fromLatin1(kLogButtonTag)), &button);
    _OnClickButton(button, properties, path, kWordEntryType);
  });
}

void qzWordAddin::OnChangeCombo(CommandBarControl* combo) {
  GuardedResult("qzWordAddin::OnChangeCombo", [&](HRESULT&) {
    CComPtr<_Document> document = DocumentOr(nullptr);
    if (!document) return;
    if (_WordMailMode(document)) {
      if (HandOverAllowed())
        _DoWordMailClick(kComboChange);
      else
        _DisplayErrorMessage(qzError_WORDMAIL, false);
      return;
    }
    if (_IsEmbeddedDocument(document)) {
      _DisplayErrorMessage(qzError_DOC_INPLACE, false);
      return;
    }
    // A read-only document is not refused here as it is for a click; the state goes to the base
    // class along with the change.
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    Check(document->get_ReadOnly(&readOnly));
    _OnChangeCombo(combo, PropertiesOf(document), FullName(document), readOnly, kWordEntryType);
  });
}

// Reaches the Outlook add-in in steps: Outlook itself, its list of COM add-ins, the entry with our
// ProgID, the object that entry exposes, and finally its interface. Each step logs its own text on
// failure. On success the caller owns a reference; on failure `addin` is not written.
HRESULT qzWordAddin::_GetOutlookAddin(IqzOutlookAddin** addin) {
  return GuardedResult("qzWordAddin::_GetOutlookAddin", [&](HRESULT& last) {
    // Always leaves by exception, so the lines after each test can rely on the pointer just
    // obtained.
    const auto fail = [&](const char* text) {
      ReportEventLog(QString::fromLatin1(text));
      last = E_FAIL;
      throw AddinCallFailed(E_FAIL);
    };
    CComPtr<outlook::_Application> outlookApp;
    if (FAILED(CoCreateInstance(outlook::CLSID_OutlookApplication, nullptr, CLSCTX_ALL, &outlookApp)) || !outlookApp)
      fail("qzWordAddin::_GetOutlookAddin failed to find Outlook instance");
    CComPtr<outlook::COMAddIns> addIns;
    if (FAILED(outlookApp->get_COMAddIns(&addIns)) || !addIns)
      fail("qzWordAddin::_GetOutlookAddin failed to find addins collection");
    CComPtr<outlook::COMAddIn> ours;
    if (FAILED(addIns->Item(CComVariant(QString::fromLatin1(kAddinProgId)), &ours)) || !ours)
      fail("qzWordAddin::_GetOutlookAddin failed to find QZ Outlook addin VB object");
    CComPtr<IDispatch> object;
    if (FAILED(ours->get_Object(&object)) || !object)
      fail("qzWordAddin::_GetOutlookAddin failed to find QZ Outlook addin IDispatch");
    CComQIPtr<IqzOutlookAddin> found(object);
    if (!found) fail("qzWordAddin::_GetOutlookAddin failed to QI for QZ Outlook addin");
    found.CopyTo(addin);
  });
}

// Passes a click or combo change made in a mail on to the Outlook add-in. Callers check
// _WordMailMode and HandOverAllowed first; neither is checked here.
HRESULT qzWordAddin::_DoWordMailClick(int kind) {
  return GuardedResult("qzWordAddin::_DoWordMailClick", [&](HRESULT& last) {
    CComPtr<IqzOutlookAddin> outlookAddin;
    last = _GetOutlookAddin(&outlookAddin);
    if (!outlookAddin) {
      ReportEventLog(QStringLiteral("qzWordAddin::_DoWordMailClick failed to get Outlook Addin"));
      throw AddinCallFailed(E_FAIL);
    }
    last = kind == kClick ? outlookAddin->DoClickButton() : outlookAddin->DoChangeCombo();
    if (FAILED(last)) {
      ReportEventLog(QStringLiteral("qzWordAddin::_DoWordMailClick failed to QI for QZ Outlook addin"));
      throw AddinCallFailed(last);
    }
  });
}

// Both tests are needed: the saved flag alone can be set on a document that has no file yet.
bool qzWordAddin::_IsDocSaved() {
  CComPtr<_Document> document = DocumentOr(nullptr);
  return document && _IsDocPathValid(document) && Flag(&_Document::get_Saved, document);
}

// With `save` false the document is only marked changed, so Word will offer to save it later. With
// true it is written now and ends up marked saved.
void qzWordAddin::_SilentSave(bool save) {
  CComPtr<_Document> document = DocumentOr(nullptr);
  if (!document) return;
  // Word skips the write for a document it regards as unchanged, and changed custom properties
  // alone need not mark it as changed.
  Check(document->put_Saved(VARIANT_FALSE));
  if (!save) return;
  silentSave_ = true;
  const HRESULT hr = document->Save();
  // Cleared before the result is checked, so a failed save cannot leave the flag set.
  silentSave_ = false;
  Check(hr);
  Check(document->put_Saved(VARIANT_TRUE));
}

void qzWordAddin::_SetDocSaved(bool saved) {
  if (CComPtr<_Document> document = DocumentOr(nullptr)) Check(document->put_Saved(saved ? VARIANT_TRUE : VARIANT_FALSE));
}

HRESULT qzWordAddin::_SetDefaultFilePath(long logID) {
  return GuardedResult("qzWordAddin::_SetDefaultFilePath", [&](HRESULT& last) {
    QString folder;
    if (!JobFolderOfEntry(logID, &folder, &last)) return;
    // Only the first change records the user's folder. If A is the user's and jobs B and C follow
    // without a restore, A is still the one remembered, and _RestoreDefaultFilePath returns to it.
    if (!pathChanged_) {
      CComBSTR current;
      Check(application_->get_DefaultFilePath(word::wdDocumentsPath, &current));
      savedDocumentsPath_ = current.ToQString();
    }
    const QString jobFolder = folder.left(kFolderMaxLength);
    if (!QFileInfo(jobFolder).isDir()) QDir().mkpath(jobFolder);
    // If the folder could not be created, Word's setting is left as it was and no change is
    // recorded.
    if (!QFileInfo(jobFolder).isDir()) return;
    Check(application_->put_DefaultFilePath(word::wdDocumentsPath, CComBSTR(jobFolder)));
    QDir::setCurrent(jobFolder);
    pathChanged_ = true;
  });
}

HRESULT qzWordAddin::_RestoreDefaultFilePath() {
  return GuardedResult("qzWordAddin::_RestoreDefaultFilePath", [&](HRESULT&) {
    if (!pathChanged_ || !application_) return;
    Check(application_->put_DefaultFilePath(word::wdDocumentsPath, CComBSTR(savedDocumentsPath_)));
    // Cleared only once Word has accepted the old folder, so a failed restore is tried again at
    // the next deactivation or at disconnection.
    pathChanged_ = false;
  });
}

void qzWordAddin::_CleanOldBrackwaterBar() {
  GuardedResult("qzWordAddin::_CleanOldBrackwaterBar", [&](HRESULT&) {
    if (!application_) return;
    CComPtr<CommandBars> bars;
    Check(application_->get_CommandBars(&bars));
    _RemoveOldBrackwaterBars(bars);
    CComPtr<word::Template> normal;
    Check(application_->get_NormalTemplate(&normal));
    // Marked as changed so that Word has a reason to write the Normal template without the old
    // bars.
    Check(normal->put_Saved(VARIANT_FALSE));
  });
}

void qzWordAddin::Uninstall() {
  // While set, _SetCustomizationContext returns at once, so removing the bars cannot create or
  // load the add-in's template again.
  uninstalling_ = true;
  GuardedResult("qzWordAddin::Uninstall", [&](HRESULT&) {
    CComPtr<word::_Application> wordApp;
    // Word is obtained here rather than through application_, which is empty unless the add-in has
    // been connected.
    if (FAILED(CoCreateInstance(word::CLSID_WordApplication, nullptr, CLSCTX_ALL, &wordApp)) || !wordApp) {
      ReportEventLog(QStringLiteral("qzWordAddin::Uninstall Unable to launch Word"));
      throw AddinCallFailed(E_FAIL);
    }
    CComPtr<CommandBars> bars;
    if (FAILED(wordApp->get_CommandBars(&bars)) || !bars) {
      ReportEventLog(QStringLiteral("qzWordAddin::Uninstall Unable to find command bars"));
      throw AddinCallFailed(E_FAIL);
    }
    _RemoveBrackwaterBar(bars);
    _RemoveOldBrackwaterBars(bars);
    CComPtr<word::Template> normal;
    Check(wordApp->get_NormalTemplate(&normal));
    Check(normal->put_Saved(VARIANT_FALSE));
  });
  uninstalling_ = false;
}
