// Excel: an application with its workbooks, command bars and events.
#include "office/excel.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/dispevents.h"
#include "com/variant.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace excel {
namespace {

class CApplication;

// A workbook keeps its content and properties in memory until SaveThrough writes them to disk.
// Closing it, or the end of the application, clears application_; from then on editing, saving,
// closing and activating fail while the getters still answer.
class CWorkbook : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<_Workbook> {
 public:
  VY_COM_INTERFACES(CWorkbook, VY_COM_ENTRY(_Workbook), VY_COM_ENTRY2(IDispatch, _Workbook))

  HRESULT FinalConstruct() { return office::CreateDocumentProperties(&properties_); }
  void Place(CApplication* application, const QString& fullName, bool readOnly, bool inPlace) {
    application_ = application;
    fullName_ = fullName;
    readOnly_ = readOnly;
    inPlace_ = inPlace;
  }
  void Detach() { application_ = nullptr; }
  office::DocumentProperties* Properties() const { return properties_; }
  void LoadedContent(const QString& content) { content_ = content; }

  HRESULT get_FullName(long, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocStringFromQString(fullName_);
    return S_OK;
  }
  HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) override { return Flag(readOnly_, readOnly); }
  HRESULT get_IsInplace(VARIANT_BOOL* inPlace) override { return Flag(inPlace_, inPlace); }
  HRESULT get_Saved(long, VARIANT_BOOL* saved) override { return Flag(saved_, saved); }
  HRESULT put_Saved(long, VARIANT_BOOL saved) override {
    // Changes the mark alone: nothing is written, and a workbook marked saved is closed without
    // saving.
    saved_ = saved != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT Save() override {
    if (!HasPath()) return E_FAIL;
    return SaveThrough(false, fullName_);
  }
  HRESULT get_CustomDocumentProperties(IDispatch** properties) override {
    if (!properties) return E_POINTER;
    *properties = properties_;
    (*properties)->AddRef();
    return S_OK;
  }
  HRESULT Edit(BSTR text) override {
    if (!application_) return E_FAIL;
    content_ += QStringFromBSTR(text);
    saved_ = false;
    return S_OK;
  }
  HRESULT SaveAs(BSTR path) override {
    const QString target = QStringFromBSTR(path);
    if (target.isEmpty()) return E_INVALIDARG;
    return SaveThrough(true, target);
  }
  HRESULT Close(VARIANT_BOOL saveChanges, BSTR path) override;
  HRESULT Activate() override;

 private:
  static HRESULT Flag(bool value, VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    *out = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // Tells a workbook with a file from a new one: "Book1" is a relative path, so Save refuses it
  // and Close goes through SaveAs.
  bool HasPath() const { return QFileInfo(fullName_).isAbsolute(); }
  // Fires BeforeSave; unless a handler cancels, writes the file at `target`,
  // which becomes the full name.
  HRESULT SaveThrough(bool saveAsUI, const QString& target);

  // Not a counted reference, since the application holds its workbooks and a reference back would
  // form a cycle.
  CApplication* application_ = nullptr;
  CComPtr<office::DocumentProperties> properties_;
  QString fullName_;
  QString content_;
  bool readOnly_ = false;
  bool inPlace_ = false;
  // Edit clears it, a save sets it and put_Saved does either; a change to the custom properties
  // leaves it as it is.
  bool saved_ = true;
};

using AppEventsPoint = IConnectionPointImpl<class CApplication, &DIID_AppEvents>;

// The application is its own Workbooks collection and event source, all under one reference count.
// workbooks_ is ordered by activation, the latest last, so when the active workbook closes, the
// one used before it becomes active.
class CApplication : public CComObjectRootEx<CComSingleThreadModel>,
                     public IDispatchImpl<_Application>,
                     public IDispatchImpl<Workbooks>,
                     public IConnectionPointContainerImpl<CApplication, AppEventsPoint>,
                     public AppEventsPoint {
 public:
  VY_COM_INTERFACES(CApplication, VY_COM_ENTRY(_Application), VY_COM_ENTRY2(IDispatch, _Application),
                    VY_COM_ENTRY(Workbooks), VY_COM_ENTRY(IConnectionPointContainer))

  HRESULT FinalConstruct() {
    defaultFilePath_ = QDir::homePath();
    return office::CreateCommandBars(&bars_);
  }
  void FinalRelease() {
    for (auto& workbook : workbooks_) AsWorkbook(workbook)->Detach();
  }

  // _Application
  HRESULT get_ActiveWorkbook(_Workbook** workbook) override {
    if (!workbook) return E_POINTER;
    *workbook = nullptr;
    return workbooks_.empty() ? S_OK : workbooks_.back().CopyTo(workbook);
  }
  HRESULT get_CommandBars(office::CommandBars** bars) override { return bars_.CopyTo(bars); }
  HRESULT get_Workbooks(Workbooks** workbooks) override {
    if (!workbooks) return E_POINTER;
    *workbooks = this;
    // Holding the collection keeps the application alive, as they are one object. The cast picks
    // one of the several bases that offer AddRef.
    static_cast<_Application*>(this)->AddRef();
    return S_OK;
  }
  HRESULT get_DefaultFilePath(long, BSTR* path) override {
    if (!path) return E_POINTER;
    *path = SysAllocStringFromQString(defaultFilePath_);
    return S_OK;
  }
  HRESULT put_DefaultFilePath(long, BSTR path) override {
    defaultFilePath_ = QStringFromBSTR(path);
    return S_OK;
  }

  // Workbooks
  HRESULT get_Count(long* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<long>(workbooks_.size());
    return S_OK;
  }
  HRESULT Add(_Workbook** workbook) override { return AddNew(false, workbook); }
  HRESULT AddEmbedded(_Workbook** workbook) override { return AddNew(true, workbook); }
  HRESULT Open(BSTR path, VARIANT_BOOL readOnly, _Workbook** workbook) override {
    if (!workbook) return E_POINTER;
    *workbook = nullptr;
    // Made absolute so that HasPath holds and SaveThrough can compare full names.
    const QString file = QFileInfo(QStringFromBSTR(path)).absoluteFilePath();
    CComPtr<_Workbook> made;
    HRESULT hr = Make(file, readOnly != VARIANT_FALSE || !QFileInfo(file).isWritable(), false, made);
    if (FAILED(hr)) return hr;
    QString content;
    // On failure the workbook is released before it joins the list or fires an event.
    if (FAILED(hr = office::ReadDocumentFile(file, AsWorkbook(made)->Properties(), &content))) return hr;
    AsWorkbook(made)->LoadedContent(content);
    // Handlers run before the workbook is listed, so get_ActiveWorkbook still gives the previous
    // one at this point.
    Fire(kWorkbookOpen, made);
    Bring(made);
    return made.CopyTo(workbook);
  }

  // From the workbooks.
  void Fire(DISPID id, _Workbook* workbook) {
    // The variant borrows the workbook without a reference and is not cleared, so callers must
    // hold the workbook while handlers run.
    VARIANT argument;
    argument.vt = VT_DISPATCH;
    argument.pdispVal = workbook;
    FireDispEvent(*AppEventsPoint::Point(), id, {&argument, 1});
  }
  bool FireCancellable(DISPID id, _Workbook* workbook, const VARIANT_BOOL* saveAsUI) {
    VARIANT_BOOL cancel = VARIANT_FALSE;
    std::vector<VARIANT> arguments(saveAsUI ? 3 : 2);
    arguments.front().vt = VT_DISPATCH;
    arguments.front().pdispVal = workbook;
    if (saveAsUI) {
      arguments[1].vt = VT_BOOL;
      arguments[1].boolVal = *saveAsUI;
    }
    arguments.back().vt = VT_BOOL | VT_BYREF;
    // Handlers write through this pointer into the local `cancel`; left alone, it stays
    // VARIANT_FALSE and the operation goes on.
    arguments.back().pboolVal = &cancel;
    FireDispEvent(*AppEventsPoint::Point(), id, arguments);
    return cancel != VARIANT_FALSE;
  }
  // Brings `workbook` to the front: the one there before is deactivated.
  void Bring(_Workbook* workbook) {
    if (!workbooks_.empty() && workbooks_.back().p == workbook) return;
    // The temporary pointer keeps the outgoing workbook alive even if a handler closes it.
    if (!workbooks_.empty()) Fire(kWorkbookDeactivate, CComPtr<_Workbook>(workbooks_.back()));
    // Held because the erase may drop the last reference; for a new workbook it finds nothing to
    // erase. With Book1, Book2 and Book3 listed, bringing Book1 fires Deactivate for Book3,
    // reorders the list to Book2, Book3, Book1 and then fires Activate for Book1.
    CComPtr<_Workbook> held(workbook);
    std::erase_if(workbooks_, [workbook](const auto& each) { return each.p == workbook; });
    workbooks_.push_back(held);
    Fire(kWorkbookActivate, workbook);
  }
  // Takes `workbook` away: it is deactivated and the next one activated.
  void Remove(_Workbook* workbook) {
    CComPtr<_Workbook> held(workbook);
    // Has to be read before the erase. Removing a workbook that is not active fires nothing. With
    // Book1 and Book2 listed, closing Book2 takes it out, fires Deactivate for it and then
    // Activate for Book1.
    const bool wasActive = !workbooks_.empty() && workbooks_.back().p == workbook;
    std::erase_if(workbooks_, [workbook](const auto& each) { return each.p == workbook; });
    if (!wasActive) return;
    Fire(kWorkbookDeactivate, workbook);
    if (!workbooks_.empty()) Fire(kWorkbookActivate, CComPtr<_Workbook>(workbooks_.back()));
  }

 private:
  static CWorkbook* AsWorkbook(_Workbook* workbook) { return static_cast<CWorkbook*>(workbook); }

  HRESULT Make(const QString& fullName, bool readOnly, bool inPlace, CComPtr<_Workbook>& made) {
    CComObject<CWorkbook>* workbook = nullptr;
    const HRESULT hr = CComObject<CWorkbook>::CreateInstance(&workbook);
    if (FAILED(hr)) return hr;
    workbook->Place(this, fullName, readOnly, inPlace);
    made = workbook;
    return S_OK;
  }
  HRESULT AddNew(bool inPlace, _Workbook** workbook) {
    if (!workbook) return E_POINTER;
    *workbook = nullptr;
    CComPtr<_Workbook> made;
    // Counted up before use, so the first name is Book1. Closing a workbook does not free its
    // number, and embedded workbooks draw on the same count.
    const HRESULT hr = Make(QStringLiteral("Book%1").arg(++booksMade_), false, inPlace, made);
    if (FAILED(hr)) return hr;
    Fire(kNewWorkbook, made);
    Bring(made);
    return made.CopyTo(workbook);
  }

  CComPtr<office::CommandBars> bars_;
  std::vector<CComPtr<_Workbook>> workbooks_;  // the active one last
  QString defaultFilePath_;
  int booksMade_ = 0;
};

HRESULT CWorkbook::SaveThrough(bool saveAsUI, const QString& target) {
  if (!application_) return E_FAIL;
  // A BeforeSave handler may release the last other reference, so the workbook holds itself until
  // the save is over.
  CComPtr<_Workbook> self(this);
  const VARIANT_BOOL dialog = saveAsUI ? VARIANT_TRUE : VARIANT_FALSE;
  // S_FALSE tells a cancelled save from a finished one; Close relies on that.
  if (application_->FireCancellable(kWorkbookBeforeSave, this, &dialog)) return S_FALSE;
  const QString file = QFileInfo(target).absoluteFilePath();
  // A read-only workbook can be saved under another name, though not over its own file.
  if (readOnly_ && file == fullName_) return E_ACCESSDENIED;
  const HRESULT hr = office::WriteDocumentFile(file, properties_, content_);
  if (FAILED(hr)) return hr;
  // Changed only after a successful write, so a failed save leaves the name and flags alone. From
  // here on the workbook belongs to the new file and is writable.
  fullName_ = file;
  readOnly_ = false;
  saved_ = true;
  return S_OK;
}

HRESULT CWorkbook::Close(VARIANT_BOOL saveChanges, BSTR path) {
  if (!application_) return E_FAIL;
  CComPtr<_Workbook> self(this);
  if (application_->FireCancellable(kWorkbookBeforeClose, this, nullptr)) return S_FALSE;
  if (saveChanges != VARIANT_FALSE && !saved_) {
    // Both ways fire BeforeSave, so a handler can stop the close here as well. Any result but S_OK
    // leaves the workbook open, as does an empty `path` when there is no file yet.
    const HRESULT hr = HasPath() ? Save() : SaveAs(path);
    if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;
  }
  // application_ is cleared before Remove, so handlers of the events it fires can no longer edit,
  // save or close this workbook.
  CApplication* application = application_;
  application_ = nullptr;
  application->Remove(this);
  return S_OK;
}

HRESULT CWorkbook::Activate() {
  if (!application_) return E_FAIL;
  application_->Bring(this);
  return S_OK;
}

}  // namespace

HRESULT CreateApplication(_Application** application) {
  if (!application) return E_POINTER;
  *application = nullptr;
  CComObject<CApplication>* made = nullptr;
  const HRESULT hr = CComObject<CApplication>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  made->AddRef();
  *application = made;
  return S_OK;
}

}  // namespace excel
