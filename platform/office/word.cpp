// Word: an application with its documents, templates and events.
#include "office/word.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/dispevents.h"
#include "com/variant.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace word {
namespace {

class CApplication;

// VARIANT_TRUE is -1, so a bool must be mapped, not cast, to be equal to it.
HRESULT Flag(bool value, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// The caller owns the new string and frees it with SysFreeString.
HRESULT Text(const QString& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringFromQString(text);
  return S_OK;
}

class CTemplate : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<Template> {
 public:
  VY_COM_INTERFACES(CTemplate, VY_COM_ENTRY(Template), VY_COM_ENTRY2(IDispatch, Template))
  void Place(const QString& fullName) { fullName_ = fullName; }
  HRESULT get_Name(BSTR* name) override { return Text(QFileInfo(fullName_).fileName(), name); }
  HRESULT get_FullName(BSTR* name) override { return Text(fullName_, name); }
  HRESULT get_Saved(VARIANT_BOOL* saved) override { return Flag(saved_, saved); }
  HRESULT put_Saved(VARIANT_BOOL saved) override {
    saved_ = saved != VARIANT_FALSE;
    return S_OK;
  }

 private:
  QString fullName_;
  bool saved_ = true;
};

// CreateInstance hands over an object with no reference counted yet; storing it in `made` takes
// the first one.
HRESULT MakeTemplate(const QString& fullName, CComPtr<Template>& made) {
  CComObject<CTemplate>* object = nullptr;
  const HRESULT hr = CComObject<CTemplate>::CreateInstance(&object);
  if (FAILED(hr)) return hr;
  object->Place(fullName);
  made = static_cast<Template*>(object);
  return S_OK;
}

class CTemplates : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<Templates> {
 public:
  VY_COM_INTERFACES(CTemplates, VY_COM_ENTRY(Templates), VY_COM_ENTRY2(IDispatch, Templates))
  void Append(Template* item) { templates_.emplace_back(item); }
  HRESULT get_Count(long* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<long>(templates_.size());
    return S_OK;
  }
  HRESULT Item(long index, Template** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (index < 1 || index > static_cast<long>(templates_.size())) return E_INVALIDARG;
    return templates_[index - 1].CopyTo(item);
  }

 private:
  std::vector<CComPtr<Template>> templates_;
};

enum class Kind { Plain, Embedded, Mail };

// A document works through its application until it is closed or the application goes; both clear
// application_. A client may still hold it then: its getters for name and state go on answering,
// while Edit, Save, Activate and the like return E_FAIL.
class CDocument : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<_Document> {
 public:
  VY_COM_INTERFACES(CDocument, VY_COM_ENTRY(_Document), VY_COM_ENTRY2(IDispatch, _Document))

  HRESULT FinalConstruct() { return office::CreateDocumentProperties(&properties_); }
  void Place(CApplication* application, const QString& fullName, bool readOnly, Kind kind) {
    application_ = application;
    fullName_ = fullName;
    readOnly_ = readOnly;
    kind_ = kind;
  }
  void Detach() { application_ = nullptr; }
  office::DocumentProperties* Properties() const { return properties_; }
  void LoadedContent(const QString& content) { content_ = content; }

  HRESULT get_FullName(BSTR* name) override { return Text(fullName_, name); }
  HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) override { return Flag(readOnly_, readOnly); }
  HRESULT get_Saved(VARIANT_BOOL* saved) override { return Flag(saved_, saved); }
  HRESULT put_Saved(VARIANT_BOOL saved) override {
    saved_ = saved != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT Save() override {
    // A new document's name, such as "Document1", is no absolute path, so Save fails until a
    // save-as has given it a file.
    if (!QFileInfo(fullName_).isAbsolute()) return E_FAIL;
    return SaveThrough(false, fullName_);
  }
  // Goes straight to WriteTo, so no before-save event is fired and no sink can cancel. Like
  // SaveAs, it makes the written file the document's own.
  HRESULT SaveAsFile(BSTR path, long) override { return WriteTo(QStringFromBSTR(path)); }
  HRESULT get_CustomDocumentProperties(IDispatch** properties) override {
    if (!properties) return E_POINTER;
    *properties = properties_;
    (*properties)->AddRef();
    return S_OK;
  }
  HRESULT get_AttachedTemplate(BSTR* name) override {
    return Text(kind_ == Kind::Mail ? QStringLiteral("Email.dot") : QStringLiteral("Normal.dot"), name);
  }
  HRESULT get_Container(IDispatch** container) override;
  HRESULT get_CommandBars(office::CommandBars** bars) override;
  HRESULT get_EmailHeaderFocus(VARIANT_BOOL* focus) override { return Flag(false, focus); }
  HRESULT get_SelectionInformation(long type, long* value) override {
    if (!value) return E_POINTER;
    *value = type == wdInWordMail && kind_ == Kind::Mail ? 1 : 0;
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
  HRESULT Deactivate() override;

 private:
  HRESULT SaveThrough(bool saveAsUI, const QString& target);
  HRESULT WriteTo(const QString& target) {
    // Made absolute so that it can be compared with fullName_ and so that a later Save accepts it.
    const QString file = QFileInfo(target).absoluteFilePath();
    // Read-only protects just the document's own file. One opened read-only from /a.doc cannot
    // write /a.doc, but can write /b.doc, and is then the writable document of that file.
    if (readOnly_ && file == fullName_) return E_ACCESSDENIED;
    const HRESULT hr = office::WriteDocumentFile(file, properties_, content_);
    if (FAILED(hr)) return hr;
    // Reached only after a good write: a failed one leaves name, read-only mark and unsaved
    // changes as they were.
    fullName_ = file;
    readOnly_ = false;
    saved_ = true;
    return S_OK;
  }

  // Not counted: the application holds its documents, and a reference back would keep both alive
  // for good. Close or Detach clears it.
  CApplication* application_ = nullptr;
  CComPtr<office::DocumentProperties> properties_;
  QString fullName_;
  QString content_;
  bool readOnly_ = false;
  Kind kind_ = Kind::Plain;
  bool saved_ = true;
};

using AppEventsPoint = IConnectionPointImpl<class CApplication, &DIID_ApplicationEvents>;

// One object is both the application and its Documents collection, sharing one reference count.
// documents_ is ordered by activation, and events go out through the connection point base.
class CApplication : public CComObjectRootEx<CComSingleThreadModel>,
                     public IDispatchImpl<_Application>,
                     public IDispatchImpl<Documents>,
                     public IConnectionPointContainerImpl<CApplication, AppEventsPoint>,
                     public AppEventsPoint {
 public:
  VY_COM_INTERFACES(CApplication, VY_COM_ENTRY(_Application), VY_COM_ENTRY2(IDispatch, _Application),
                    VY_COM_ENTRY(Documents), VY_COM_ENTRY(IConnectionPointContainer))

  HRESULT FinalConstruct() {
    documentsPath_ = QDir::homePath();
    HRESULT hr = office::CreateCommandBars(&bars_);
    if (SUCCEEDED(hr)) hr = MakeTemplate(QStringLiteral("Normal.dot"), normal_);
    CComObject<CTemplates>* templates = nullptr;
    if (SUCCEEDED(hr)) hr = CComObject<CTemplates>::CreateInstance(&templates);
    if (FAILED(hr)) return hr;
    templates_ = templates;
    templates_->Append(normal_);
    return S_OK;
  }
  // Documents held by clients can outlive the application; once detached they return E_FAIL
  // instead of calling a destroyed object.
  void FinalRelease() {
    for (auto& document : documents_) AsDocument(document)->Detach();
  }
  void Place(const QString& version) { version_ = version; }

  HRESULT get_Version(BSTR* version) override { return Text(version_, version); }
  HRESULT get_ActiveDocument(_Document** document) override {
    if (!document) return E_POINTER;
    *document = nullptr;
    return documents_.empty() ? S_OK : documents_.back().CopyTo(document);
  }
  HRESULT get_Documents(Documents** documents) override {
    if (!documents) return E_POINTER;
    *documents = this;
    // Both interfaces derive from IDispatch, so AddRef must be reached through one named base;
    // either way it is the same count.
    static_cast<_Application*>(this)->AddRef();
    return S_OK;
  }
  HRESULT get_Templates(Templates** templates) override {
    if (!templates) return E_POINTER;
    *templates = templates_;
    (*templates)->AddRef();
    return S_OK;
  }
  HRESULT putref_CustomizationContext(Template* context) override {
    context_ = context;
    return S_OK;
  }
  HRESULT get_CustomizationContext(Template** context) override {
    if (!context) return E_POINTER;
    *context = nullptr;
    return context_ ? context_.CopyTo(context) : S_OK;
  }
  HRESULT AddInsAdd(BSTR path, VARIANT_BOOL) override {
    const QString file = QStringFromBSTR(path);
    // The file must exist but is not read; the template keeps just its name. Adding the same path
    // twice lists it twice.
    if (!QFileInfo::exists(file)) return E_INVALIDARG;
    CComPtr<Template> added;
    const HRESULT hr = MakeTemplate(file, added);
    if (SUCCEEDED(hr)) templates_->Append(added);
    return hr;
  }
  HRESULT get_DefaultFilePath(long kind, BSTR* path) override {
    if (kind != wdDocumentsPath) return E_INVALIDARG;
    return Text(documentsPath_, path);
  }
  HRESULT put_DefaultFilePath(long kind, BSTR path) override {
    if (kind != wdDocumentsPath) return E_INVALIDARG;
    documentsPath_ = QStringFromBSTR(path);
    return S_OK;
  }
  HRESULT get_NormalTemplate(Template** normal) override { return normal_.CopyTo(normal); }
  HRESULT get_CommandBars(office::CommandBars** bars) override { return bars_.CopyTo(bars); }

  HRESULT get_Count(long* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<long>(documents_.size());
    return S_OK;
  }
  // The position is that in activation order, not creation order, and changes when a document is
  // activated: with A, B and C, activating A makes it item 3 and B item 1.
  HRESULT Item(long index, _Document** document) override {
    if (!document) return E_POINTER;
    *document = nullptr;
    if (index < 1 || index > static_cast<long>(documents_.size())) return E_INVALIDARG;
    return documents_[index - 1].CopyTo(document);
  }
  // The three kinds share one counter, so a document and then a message are "Document1" and
  // "Message2".
  HRESULT Add(_Document** document) override {
    return AddNew(QStringLiteral("Document%1").arg(++made_), Kind::Plain, document);
  }
  HRESULT AddEmbedded(_Document** document) override {
    return AddNew(QStringLiteral("Document in Document%1").arg(++made_), Kind::Embedded, document);
  }
  HRESULT AddMail(_Document** document) override {
    return AddNew(QStringLiteral("Message%1").arg(++made_), Kind::Mail, document);
  }
  HRESULT Open(BSTR path, VARIANT_BOOL readOnly, _Document** document) override {
    if (!document) return E_POINTER;
    *document = nullptr;
    const QString file = QFileInfo(QStringFromBSTR(path)).absoluteFilePath();
    CComPtr<_Document> made;
    // A file that cannot be written opens read-only whatever the caller asked.
    HRESULT hr = Make(file, readOnly != VARIANT_FALSE || !QFileInfo(file).isWritable(), Kind::Plain, made);
    if (FAILED(hr)) return hr;
    QString content;
    // Nothing is listed or fired yet, so on failure `made` just releases the document.
    if (FAILED(hr = office::ReadDocumentFile(file, AsDocument(made)->Properties(), &content))) return hr;
    AsDocument(made)->LoadedContent(content);
    // Fired before Bring, so during this event the new document is not yet in the collection and
    // ActiveDocument still gives the previous one.
    Fire(kDocumentOpen, made);
    Bring(made);
    return made.CopyTo(document);
  }

  // Arguments are listed first to last. The document's pointer is passed without a reference of
  // its own, so the caller must keep it alive during the call. A null document means an event
  // without arguments, as kDocumentChange is fired.
  void Fire(DISPID id, _Document* document) {
    std::vector<VARIANT> arguments;
    if (document) {
      VARIANT argument;
      argument.vt = VT_DISPATCH;
      argument.pdispVal = document;
      arguments.push_back(argument);
      if (id == kWindowActivate || id == kWindowDeactivate) {
        VARIANT window;
        window.vt = VT_DISPATCH;
        window.pdispVal = nullptr;
        arguments.push_back(window);
      }
    }
    FireDispEvent(*AppEventsPoint::Point(), id, arguments);
  }
  // The arguments are the document, the save-as flag if given, and the cancel flag last. Both
  // flags point at locals that sinks can write during the call, but only cancel is read back; a
  // change to the save-as flag is dropped.
  bool FireCancellable(DISPID id, _Document* document, const VARIANT_BOOL* saveAsUI) {
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT_BOOL dialog = saveAsUI ? *saveAsUI : VARIANT_FALSE;
    std::vector<VARIANT> arguments(saveAsUI ? 3 : 2);
    arguments.front().vt = VT_DISPATCH;
    arguments.front().pdispVal = document;
    if (saveAsUI) {
      arguments[1].vt = VT_BOOL | VT_BYREF;
      arguments[1].pboolVal = &dialog;
    }
    arguments.back().vt = VT_BOOL | VT_BYREF;
    arguments.back().pboolVal = &cancel;
    FireDispEvent(*AppEventsPoint::Point(), id, arguments);
    return cancel != VARIANT_FALSE;
  }
  // Makes a document the last in the list and so the active one. The old one is told first, while
  // it is still active; by kDocumentChange and kWindowActivate the new order is in place. Bringing
  // the active document again fires nothing.
  void Bring(_Document* document) {
    if (!documents_.empty() && documents_.back().p == document) return;
    if (!documents_.empty()) Fire(kWindowDeactivate, CComPtr<_Document>(documents_.back()));
    // Erasing may drop the last counted reference, so this one carries the document over until it
    // is pushed back.
    CComPtr<_Document> held(document);
    std::erase_if(documents_, [document](const auto& each) { return each.p == document; });
    documents_.push_back(held);
    Fire(kDocumentChange, nullptr);
    Fire(kWindowActivate, document);
  }
  // Only tells the sinks: the list is not reordered, so the document stays the one ActiveDocument
  // returns.
  void SendBack(_Document* document) {
    if (documents_.empty() || documents_.back().p != document) return;
    Fire(kWindowDeactivate, document);
  }
  void Remove(_Document* document) {
    CComPtr<_Document> held(document);
    // Must be read before the erase. Removing the active C of A, B, C fires deactivate for C, then
    // the change, then activate for B; removing A fires the change alone.
    const bool wasActive = !documents_.empty() && documents_.back().p == document;
    std::erase_if(documents_, [document](const auto& each) { return each.p == document; });
    if (wasActive) Fire(kWindowDeactivate, document);
    Fire(kDocumentChange, nullptr);
    if (wasActive && !documents_.empty()) Fire(kWindowActivate, CComPtr<_Document>(documents_.back()));
  }
  bool IsEmbedded(const _Document* document) const { return embedded_.contains(document); }
  office::CommandBars* Bars() const { return bars_; }

 private:
  static CDocument* AsDocument(_Document* document) { return static_cast<CDocument*>(document); }

  HRESULT Make(const QString& fullName, bool readOnly, Kind kind, CComPtr<_Document>& made) {
    CComObject<CDocument>* document = nullptr;
    const HRESULT hr = CComObject<CDocument>::CreateInstance(&document);
    if (FAILED(hr)) return hr;
    document->Place(this, fullName, readOnly, kind);
    made = static_cast<_Document*>(document);
    if (kind == Kind::Embedded) embedded_.insert(made.p);
    return S_OK;
  }
  HRESULT AddNew(const QString& name, Kind kind, _Document** document) {
    if (!document) return E_POINTER;
    *document = nullptr;
    CComPtr<_Document> made;
    const HRESULT hr = Make(name, false, kind, made);
    if (FAILED(hr)) return hr;
    Bring(made);
    return made.CopyTo(document);
  }

  QString version_;
  CComPtr<office::CommandBars> bars_;
  CComPtr<Template> normal_;
  CComPtr<Template> context_;
  CComPtr<CComObject<CTemplates>> templates_;
  std::vector<CComPtr<_Document>> documents_;  // the active one last
  QSet<const _Document*> embedded_;
  QString documentsPath_;
  int made_ = 0;
};

HRESULT CDocument::get_Container(IDispatch** container) {
  if (!container) return E_POINTER;
  *container = nullptr;
  if (kind_ != Kind::Embedded || !application_) return S_OK;
  *container = static_cast<_Application*>(application_);
  (*container)->AddRef();
  return S_OK;
}

HRESULT CDocument::get_CommandBars(office::CommandBars** bars) {
  if (!bars) return E_POINTER;
  *bars = nullptr;
  if (!application_) return E_FAIL;
  *bars = application_->Bars();
  (*bars)->AddRef();
  return S_OK;
}

HRESULT CDocument::SaveThrough(bool saveAsUI, const QString& target) {
  if (!application_) return E_FAIL;
  // A sink may release the last outside reference during the event; `self` keeps the object alive
  // until the write is done.
  CComPtr<_Document> self(this);
  const VARIANT_BOOL dialog = saveAsUI ? VARIANT_TRUE : VARIANT_FALSE;
  if (application_->FireCancellable(kDocumentBeforeSave, this, &dialog)) return S_FALSE;
  return WriteTo(target);
}

// S_FALSE means that a sink cancelled, here or in the save, and that the document is still open.
HRESULT CDocument::Close(VARIANT_BOOL saveChanges, BSTR path) {
  if (!application_) return E_FAIL;
  CComPtr<_Document> self(this);
  if (application_->FireCancellable(kDocumentBeforeClose, this, nullptr)) return S_FALSE;
  if (saveChanges != VARIANT_FALSE && !saved_) {
    // A document with a file is saved there and `path` is ignored; a new one goes through SaveAs,
    // where an empty path is E_INVALIDARG and stops the close.
    const HRESULT hr = QFileInfo(fullName_).isAbsolute() ? Save() : SaveAs(path);
    // Tested against S_OK because a cancelled save returns S_FALSE, which FAILED does not catch.
    if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;
  }
  CApplication* application = application_;
  // Cleared before Remove fires its events, so a sink that calls Close again gets E_FAIL and not a
  // second removal. The local copy is needed for that last call.
  application_ = nullptr;
  application->Remove(this);
  return S_OK;
}

HRESULT CDocument::Activate() {
  if (!application_) return E_FAIL;
  application_->Bring(this);
  return S_OK;
}

HRESULT CDocument::Deactivate() {
  if (!application_) return E_FAIL;
  application_->SendBack(this);
  return S_OK;
}

}  // namespace

HRESULT CreateApplication(const QString& version, _Application** application) {
  if (!application) return E_POINTER;
  *application = nullptr;
  CComObject<CApplication>* made = nullptr;
  const HRESULT hr = CComObject<CApplication>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  made->Place(version);
  // The count starts at zero; this reference is the caller's to release.
  made->AddRef();
  *application = made;
  return S_OK;
}

}  // namespace word
