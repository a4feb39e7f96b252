// Outlook: an application with its windows, items and events.
#include "office/outlook.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/dispevents.h"
#include "com/variant.h"

#include <algorithm>
#include <vector>

namespace outlook {
namespace {

// Builds an in-memory Outlook whose application makes the items and windows and holds strong
// references to them, while they point back to it with raw pointers. Those back pointers are
// cleared by Detach when the application is released, or by a window as it closes; after that,
// acts such as Activate or Add return E_FAIL. User acts like Send, Select or Close change the
// state and fire dispatch events to connected handlers. A handler may release or close objects in
// the middle of a call, so the methods that fire first take a reference to their own object.
class CApplication;

// Borrows `object`: no AddRef is made, so the caller must hold a reference until the event has
// fired, and must not clear the VARIANT.
VARIANT DispatchArgument(IDispatch* object) {
  VARIANT argument;
  argument.vt = VT_DISPATCH;
  argument.pdispVal = object;
  return argument;
}

// Passes the flag by reference so that a handler can write its answer into the caller's variable,
// which must outlive the event call.
VARIANT CancelArgument(VARIANT_BOOL* cancel) {
  VARIANT argument;
  argument.vt = VT_BOOL | VT_BYREF;
  argument.pboolVal = cancel;
  return argument;
}

// VARIANT_TRUE is -1 rather than 1, so a C++ bool is mapped explicitly instead of being assigned.
HRESULT Flag(bool value, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Returns an interface by the COM out-parameter rule: the caller gets its own reference and must
// release it. The explicit Interface argument picks the base to cast to, which matters for classes
// that implement several dispatch interfaces.
template <class Interface, class Object>
HRESULT Hand(Object* object, Interface** out) {
  if (!out) return E_POINTER;
  *out = static_cast<Interface*>(object);
  // A null object is a valid answer: the caller then gets S_OK with a null pointer, as for an item
  // that has no inspector.
  if (*out) (*out)->AddRef();
  return S_OK;
}

// ---- user properties ------------------------------------------------------

class CUserProperties;

// One named, typed value. The collection owns it, but a client may keep it longer, so it can
// outlive its place there; it then still answers for its name and value, with no owner to notify.
class CUserProperty : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<UserProperty> {
 public:
  VY_COM_INTERFACES(CUserProperty, VY_COM_ENTRY(UserProperty), VY_COM_ENTRY2(IDispatch, UserProperty))

  void Place(CUserProperties* owner, const QString& name, long type) {
    owner_ = owner;
    name_ = name;
    type_ = type;
    // The first value already has the type that Kind() demands: an empty string for olText, false
    // for olYesNo, and 0 for olNumber.
    value_ = type == olText ? CComVariant(QString()) : type == olYesNo ? CComVariant(false) : CComVariant(0L);
  }
  void Detach() { owner_ = nullptr; }
  const QString& Name() const { return name_; }

  HRESULT get_Name(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocStringFromQString(name_);
    return S_OK;
  }
  HRESULT get_Value(VARIANT* value) override {
    if (!value) return E_POINTER;
    // VariantCopy clears its destination first, so the caller must pass an initialised VARIANT.
    return VariantCopy(value, &value_);
  }
  HRESULT put_Value(VARIANT value) override;
  HRESULT Delete() override;

 private:
  // The variant type that put_Value converts to; it must agree with the starting values set in
  // Place.
  VARTYPE Kind() const { return type_ == olText ? VT_BSTR : type_ == olYesNo ? VT_BOOL : VT_I4; }

  // Raw, since the owner holds this object and a counted pointer back would form a cycle. Null
  // once deleted or once the collection is gone.
  CUserProperties* owner_ = nullptr;
  QString name_;
  long type_ = olText;
  CComVariant value_;
};

// The properties of one item. It knows nothing of CItem and reports changes through a callback,
// which the item installs and removes.
class CUserProperties : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<UserProperties> {
 public:
  VY_COM_INTERFACES(CUserProperties, VY_COM_ENTRY(UserProperties), VY_COM_ENTRY2(IDispatch, UserProperties))

  void FinalRelease() {
    // Clients may still hold properties after the collection goes; without this their owner_ would
    // dangle.
    for (auto& property : properties_) property->Detach();
  }
  // Every change marks the item unsaved.
  void OnChange(std::function<void()> changed) { changed_ = std::move(changed); }
  void Changed() {
    // The item empties the callback when it is released, and calling an empty std::function
    // throws.
    if (changed_) changed_();
  }
  void Remove(CUserProperty* property) {
    // Matches by object identity, not by name. Erasing drops the collection's reference, so the
    // caller must hold one of its own if it goes on using the property.
    std::erase_if(properties_, [property](const auto& each) { return each.p == property; });
    Changed();
  }

  HRESULT get_Count(long* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<long>(properties_.size());
    return S_OK;
  }
  HRESULT Find(BSTR name, UserProperty** property) override {
    if (!property) return E_POINTER;
    *property = nullptr;
    CUserProperty* found = Named(QStringFromBSTR(name));
    // S_FALSE passes a SUCCEEDED test, so callers must check the pointer or compare with S_OK.
    if (!found) return S_FALSE;
    return Hand<UserProperty>(found, property);
  }
  // Validates before creating anything, so a refused call leaves the collection and the saved
  // state as they were. Names clash without regard to case: after "Project", adding "project"
  // gives E_INVALIDARG.
  HRESULT Add(BSTR name, long type, UserProperty** property) override {
    const QString text = QStringFromBSTR(name);
    if (text.isEmpty() || Named(text) || (type != olText && type != olNumber && type != olYesNo)) return E_INVALIDARG;
    CComObject<CUserProperty>* made = nullptr;
    const HRESULT hr = CComObject<CUserProperty>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    made->Place(this, text, type);
    // CreateInstance returns an object with a reference count of zero; the CComPtr built here
    // takes the first reference.
    properties_.emplace_back(made);
    Changed();
    // The out pointer is optional here, so a caller can add a property without taking a reference
    // to it.
    return property ? Hand<UserProperty>(made, property) : S_OK;
  }

 private:
  // Linear search shared by Find and Add, so both follow the same rule for equal names. The result
  // carries no reference of its own.
  CUserProperty* Named(const QString& name) const {
    for (const auto& property : properties_)
      if (property->Name().compare(name, Qt::CaseInsensitive) == 0) return property;
    return nullptr;
  }

  std::vector<CComPtr<CComObject<CUserProperty>>> properties_;
  std::function<void()> changed_;
};

// Converts into a temporary first, so a failed conversion leaves the old value in place and does
// not mark the item unsaved. For an olNumber property the string "12" is stored as the number 12,
// while "abc" gives DISP_E_TYPEMISMATCH.
HRESULT CUserProperty::put_Value(VARIANT value) {
  CComVariant converted;
  if (FAILED(VariantChangeType(&converted, &value, 0, Kind()))) return DISP_E_TYPEMISMATCH;
  value_ = converted;
  if (owner_) owner_->Changed();
  return S_OK;
}

HRESULT CUserProperty::Delete() {
  if (!owner_) return E_FAIL;
  // Remove erases the collection's reference, which may be the last one; this keeps the object
  // alive until the method returns.
  CComPtr<UserProperty> self(this);
  CUserProperties* owner = owner_;
  // Cleared before the removal, so a second Delete finds no owner and returns E_FAIL.
  owner_ = nullptr;
  owner->Remove(this);
  return S_OK;
}

// ---- items ----------------------------------------------------------------

class CInspector;
using ItemEventsPoint = IConnectionPointImpl<class CItem, &DIID_ItemEvents>;

// A mail or other item, told apart by class_. Its saved_ flag drops on Edit and on changes to user
// properties, and its sent_ flag, once set by Send, bars further edits. It can be used with or
// without a window.
class CItem : public CComObjectRootEx<CComSingleThreadModel>,
              public IDispatchImpl<_MailItem>,
              public IConnectionPointContainerImpl<CItem, ItemEventsPoint>,
              public ItemEventsPoint {
 public:
  VY_COM_INTERFACES(CItem, VY_COM_ENTRY(_MailItem), VY_COM_ENTRY2(IDispatch, _MailItem),
                    VY_COM_ENTRY(IConnectionPointContainer))

  HRESULT FinalConstruct() {
    CComObject<CUserProperties>* made = nullptr;
    const HRESULT hr = CComObject<CUserProperties>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    // Takes the first reference to the new collection, whose count is still zero.
    properties_ = made;
    // The callback captures a raw `this`, which is valid just as long as the item lives;
    // FinalRelease therefore has to take it back.
    made->OnChange([this] { saved_ = false; });
    return S_OK;
  }
  // A client may keep the UserProperties object longer than the item. Emptying the callback stops
  // later changes from writing to a destroyed item.
  void FinalRelease() { properties_->OnChange({}); }
  void Place(CApplication* application, long itemClass, const QString& messageClass, const QString& subject) {
    application_ = application;
    class_ = itemClass;
    messageClass_ = messageClass;
    subject_ = subject;
  }
  void Detach() { application_ = nullptr; }
  // Called by the inspector when it opens and, with null, when it closes, so the two sides stay in
  // step.
  void ShownIn(CInspector* inspector) { inspector_ = inspector; }
  CInspector* Inspector() const { return inspector_; }

  HRESULT get_Class(long* itemClass) override {
    if (!itemClass) return E_POINTER;
    *itemClass = class_;
    return S_OK;
  }
  HRESULT get_MessageClass(BSTR* messageClass) override { return Text(messageClass_, messageClass); }
  HRESULT get_Subject(BSTR* subject) override { return Text(subject_, subject); }
  HRESULT get_To(BSTR* recipients) override { return Text(to_, recipients); }
  HRESULT get_Saved(VARIANT_BOOL* saved) override { return Flag(saved_, saved); }
  HRESULT get_Sent(VARIANT_BOOL* sent) override { return Flag(sent_, sent); }
  HRESULT Save() override {
    if (sent_ && class_ != olMail) return E_FAIL;
    saved_ = true;
    ++saves_;
    return S_OK;
  }
  HRESULT get_UserProperties(UserProperties** properties) override {
    return Hand<UserProperties>(properties_.p, properties);
  }
  // COM gives an object a single IUnknown identity, so callers can compare these pointers to learn
  // whether two references mean the same item.
  HRESULT get_MAPIOBJECT(IUnknown** object) override { return Hand<IUnknown>(GetUnknown(), object); }
  HRESULT get_GetInspector(_Inspector** inspector) override;
  // Replaces both fields, so a caller that changes just one must pass the current value of the
  // other. A sent mail is left untouched.
  HRESULT Edit(BSTR subject, BSTR recipients) override {
    if (sent_) return E_ACCESSDENIED;
    subject_ = QStringFromBSTR(subject);
    to_ = QStringFromBSTR(recipients);
    saved_ = false;
    return S_OK;
  }
  HRESULT Send() override;
  HRESULT Close(long mode) override;
  HRESULT Reply(_MailItem** response) override { return Respond(kItemReply, QStringLiteral("RE: "), response); }
  HRESULT ReplyAll(_MailItem** response) override {
    return Respond(kItemReplyAll, QStringLiteral("RE: "), response);
  }
  HRESULT Forward(_MailItem** response) override { return Respond(kItemForward, QStringLiteral("FW: "), response); }

 private:
  static HRESULT Text(const QString& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocStringFromQString(text);
    return S_OK;
  }
  // Fires `id` with the cancel flag last; true when a handler cancelled.
  bool FireCancellable(DISPID id, IDispatch* response) {
    // Starts as false, so with no handler connected, or none that writes the flag, the act goes
    // ahead.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    std::vector<VARIANT> arguments;
    // The response comes first when there is one: Reply passes two arguments, (response, cancel),
    // while Send and Close pass the cancel flag alone.
    if (response) arguments.push_back(DispatchArgument(response));
    arguments.push_back(CancelArgument(&cancel));
    // A handler may release the last outside reference to the item while the event is running.
    CComPtr<_MailItem> self(this);
    FireDispEvent(*ItemEventsPoint::Point(), id, arguments);
    // Compares with VARIANT_FALSE rather than VARIANT_TRUE, so a handler that writes 1 instead of
    // -1 also cancels.
    return cancel != VARIANT_FALSE;
  }
  HRESULT Respond(DISPID id, const QString& prefix, _MailItem** response);

  CApplication* application_ = nullptr;
  // Raw, because the inspector holds a strong reference to the item; a counted pointer here would
  // keep both alive for good.
  CInspector* inspector_ = nullptr;
  CComPtr<CComObject<CUserProperties>> properties_;
  long class_ = olMail;
  QString messageClass_;
  QString subject_;
  QString to_;
  bool saved_ = false;
  bool sent_ = false;
  int saves_ = 0;
};

// ---- inspectors -----------------------------------------------------------

using InspectorEventsPoint = IConnectionPointImpl<class CInspector, &DIID_InspectorEvents>;

// A window showing one item. It lives in the application's list from OpenInspector until
// CloseWindow, and clients that still hold it afterwards can read its item and bars but can no
// longer close or activate it.
class CInspector : public CComObjectRootEx<CComSingleThreadModel>,
                   public IDispatchImpl<_Inspector>,
                   public IConnectionPointContainerImpl<CInspector, InspectorEventsPoint>,
                   public InspectorEventsPoint {
 public:
  VY_COM_INTERFACES(CInspector, VY_COM_ENTRY(_Inspector), VY_COM_ENTRY2(IDispatch, _Inspector),
                    VY_COM_ENTRY(IConnectionPointContainer))

  // The window's bars belong to Outlook with those of its other windows.
  HRESULT Place(CApplication* application, CItem* item, bool wordMail, office::CommandBars* programBars) {
    application_ = application;
    item_ = item;
    itemObject_ = item;
    wordMail_ = wordMail;
    item->ShownIn(this);
    // Passing the application's own bars ties this window's bars to the shared set.
    return office::CreateCommandBars(&bars_, programBars);
  }
  void Detach() { application_ = nullptr; }
  // Fires an event that has no arguments, keeping the window alive in case a handler closes it.
  void Fire(DISPID id) {
    CComPtr<_Inspector> self(this);
    FireDispEvent(*InspectorEventsPoint::Point(), id, {});
  }
  // The window goes: Close fires and the application forgets it.
  void CloseWindow();

  HRESULT get_CurrentItem(IDispatch** item) override {
    return Hand<IDispatch>(static_cast<_MailItem*>(item_.p), item);
  }
  HRESULT get_CommandBars(office::CommandBars** bars) override { return bars_.CopyTo(bars); }
  HRESULT get_IsWordMail(VARIANT_BOOL* wordMail) override { return Flag(wordMail_, wordMail); }
  HRESULT Close(long mode) override {
    if (!application_) return E_FAIL;
    // Closing goes through the item, so its Close event fires and can cancel, and `mode` is
    // applied there. The item then calls CloseWindow on this inspector.
    return item_->Close(mode);
  }
  HRESULT Activate() override;

 private:
  CApplication* application_ = nullptr;
  CComPtr<_MailItem> item_;
  // The same object as item_, kept under its concrete class because ShownIn is not part of
  // _MailItem. Its lifetime rests on the reference in item_.
  CItem* itemObject_ = nullptr;
  CComPtr<office::CommandBars> bars_;
  bool wordMail_ = false;
};

// ---- folders --------------------------------------------------------------

class CFolder : public CComObjectRootEx<CComSingleThreadModel>,
                public IDispatchImpl<MAPIFolder>,
                public IDispatchImpl<_Items> {
 public:
  VY_COM_INTERFACES(CFolder, VY_COM_ENTRY(MAPIFolder), VY_COM_ENTRY2(IDispatch, MAPIFolder), VY_COM_ENTRY(_Items))

  void Place(CApplication* application, long defaultItemType) {
    application_ = application;
    defaultItemType_ = defaultItemType;
  }
  // After this the folder still lists its items, but Add returns E_FAIL because new items come
  // from the application.
  void Detach() { application_ = nullptr; }

  HRESULT get_DefaultItemType(long* type) override {
    if (!type) return E_POINTER;
    *type = defaultItemType_;
    return S_OK;
  }
  // The folder is its own item collection, so the result is a live view that shows items added
  // later.
  HRESULT get_Items(_Items** items) override { return Hand<_Items>(this, items); }
  // _Items
  HRESULT get_Count(long* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<long>(items_.size());
    return S_OK;
  }
  HRESULT Item(long index, IDispatch** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    // Indexes start at 1 as in Office collections: with three items 1 to 3 are valid, and index 3
    // reads items_[2].
    if (index < 1 || index > static_cast<long>(items_.size())) return E_INVALIDARG;
    return Hand<IDispatch>(static_cast<_MailItem*>(items_[index - 1].p), item);
  }
  HRESULT Add(long itemClass, _MailItem** item) override;

 private:
  CApplication* application_ = nullptr;
  long defaultItemType_ = olMailItem;
  std::vector<CComPtr<_MailItem>> items_;
};

// ---- explorers ------------------------------------------------------------

using ExplorerEventsPoint = IConnectionPointImpl<class CExplorer, &DIID_ExplorerEvents>;

// A folder window that is also its own Selection. Both interfaces derive from IDispatch, so the
// object map has to name which one answers for IDispatch; it names _Explorer.
class CExplorer : public CComObjectRootEx<CComSingleThreadModel>,
                  public IDispatchImpl<_Explorer>,
                  public IDispatchImpl<Selection>,
                  public IConnectionPointContainerImpl<CExplorer, ExplorerEventsPoint>,
                  public ExplorerEventsPoint {
 public:
  VY_COM_INTERFACES(CExplorer, VY_COM_ENTRY(_Explorer), VY_COM_ENTRY2(IDispatch, _Explorer), VY_COM_ENTRY(Selection),
                    VY_COM_ENTRY(IConnectionPointContainer))

  void Place(CApplication* application, CComObject<CFolder>* folder) {
    application_ = application;
    folder_ = folder;
  }
  void Detach() {
    application_ = nullptr;
    // The application reaches a folder made for a non-mail explorer through that explorer alone,
    // so the detach is passed on. For the Inbox this just clears the pointer again.
    folder_->Detach();
  }

  HRESULT get_CurrentFolder(MAPIFolder** folder) override { return Hand<MAPIFolder>(folder_.p, folder); }
  // A live view rather than a snapshot: a Selection fetched earlier reports whatever a later
  // Select chooses.
  HRESULT get_Selection(Selection** selection) override { return Hand<Selection>(this, selection); }
  HRESULT Select(IDispatch* item) override {
    if (!application_) return E_FAIL;
    // Stored before the event, which carries no arguments; handlers have to read the new selection
    // back. A null `item` empties the selection, and the event still fires.
    selected_ = item;
    CComPtr<_Explorer> self(this);
    FireDispEvent(*ExplorerEventsPoint::Point(), kSelectionChange, {});
    return S_OK;
  }
  HRESULT Close() override;
  // Selection
  HRESULT get_Count(long* count) override {
    if (!count) return E_POINTER;
    *count = selected_ ? 1 : 0;
    return S_OK;
  }
  HRESULT Item(long index, IDispatch** item) override {
    // At most one item can be selected, so 1 is the sole valid index.
    if (index != 1 || !selected_) return E_INVALIDARG;
    return selected_.CopyTo(item);
  }

 private:
  CApplication* application_ = nullptr;
  CComPtr<CComObject<CFolder>> folder_;
  CComPtr<IDispatch> selected_;
};

// ---- COM add-ins ----------------------------------------------------------

class CCOMAddIn : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<COMAddIn> {
 public:
  VY_COM_INTERFACES(CCOMAddIn, VY_COM_ENTRY(COMAddIn), VY_COM_ENTRY2(IDispatch, COMAddIn))
  void Place(const QString& progId) { progId_ = progId; }
  const QString& ProgId() const { return progId_; }
  HRESULT get_ProgId(BSTR* progId) override {
    if (!progId) return E_POINTER;
    *progId = SysAllocStringFromQString(progId_);
    return S_OK;
  }
  // Gives S_OK and null until an add-in has stored its object.
  HRESULT get_Object(IDispatch** object) override { return Hand<IDispatch>(object_.p, object); }
  HRESULT put_Object(IDispatch* object) override {
    // The smart pointer releases the previous object and holds the new one; storing null clears
    // it.
    object_ = object;
    return S_OK;
  }

 private:
  QString progId_;
  CComPtr<IDispatch> object_;
};

// The registered add-ins, in order of registration.
class CCOMAddIns : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<COMAddIns> {
 public:
  VY_COM_INTERFACES(CCOMAddIns, VY_COM_ENTRY(COMAddIns), VY_COM_ENTRY2(IDispatch, COMAddIns))
  HRESULT get_Count(long* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<long>(addIns_.size());
    return S_OK;
  }
  HRESULT Item(VARIANT index, COMAddIn** addIn) override {
    if (!addIn) return E_POINTER;
    *addIn = nullptr;
    // Strings are tested first and taken as ProgIDs, so "1" looks for an add-in of that name and
    // not for the first entry. A name that occurs twice yields the earlier entry.
    if (index.vt == VT_BSTR) {
      const QString progId = QStringFromBSTR(index.bstrVal);
      for (const auto& each : addIns_)
        if (each->ProgId().compare(progId, Qt::CaseInsensitive) == 0) return Hand<COMAddIn>(each.p, addIn);
      return E_INVALIDARG;
    }
    CComVariant number;
    // Script callers may pass other numeric types, such as a 16-bit integer or a double;
    // converting to VT_I4 accepts them, so 2.0 means the second add-in.
    if (FAILED(VariantChangeType(&number, &index, 0, VT_I4))) return E_INVALIDARG;
    if (number.lVal < 1 || number.lVal > static_cast<long>(addIns_.size())) return E_INVALIDARG;
    return Hand<COMAddIn>(addIns_[number.lVal - 1].p, addIn);
  }
  HRESULT Register(BSTR progId) override {
    CComObject<CCOMAddIn>* made = nullptr;
    const HRESULT hr = CComObject<CCOMAddIn>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    made->Place(QStringFromBSTR(progId));
    // The list takes the first reference. The new entry has no object until put_Object is called.
    addIns_.emplace_back(made);
    return S_OK;
  }

 private:
  std::vector<CComPtr<CComObject<CCOMAddIn>>> addIns_;
};

// ---- the application ------------------------------------------------------

using InspectorsEventsPoint = IConnectionPointImpl<class CInspectorsCollection, &DIID_InspectorsEvents>;
using ExplorersEventsPoint = IConnectionPointImpl<class CExplorersCollection, &DIID_ExplorersEvents>;

// Keeps no list itself: it reads the application's open inspectors, and serves as the event source
// for NewInspector. Its methods are defined further down because they need the full CApplication
// class.
class CInspectorsCollection : public CComObjectRootEx<CComSingleThreadModel>,
                              public IDispatchImpl<Inspectors>,
                              public IConnectionPointContainerImpl<CInspectorsCollection, InspectorsEventsPoint>,
                              public InspectorsEventsPoint {
 public:
  VY_COM_INTERFACES(CInspectorsCollection, VY_COM_ENTRY(Inspectors), VY_COM_ENTRY2(IDispatch, Inspectors),
                    VY_COM_ENTRY(IConnectionPointContainer))
  void Place(CApplication* application) { application_ = application; }
  void Detach() { application_ = nullptr; }
  HRESULT get_Count(long* count) override;
  HRESULT Item(long index, _Inspector** inspector) override;
  HRESULT Add(IDispatch* item, VARIANT_BOOL wordMail, _Inspector** inspector) override;

 private:
  CApplication* application_ = nullptr;
};

// The counterpart for folder windows: counting and opening go to the application, and NewExplorer
// fires from this object's connection point.
class CExplorersCollection : public CComObjectRootEx<CComSingleThreadModel>,
                             public IDispatchImpl<Explorers>,
                             public IConnectionPointContainerImpl<CExplorersCollection, ExplorersEventsPoint>,
                             public ExplorersEventsPoint {
 public:
  VY_COM_INTERFACES(CExplorersCollection, VY_COM_ENTRY(Explorers), VY_COM_ENTRY2(IDispatch, Explorers),
                    VY_COM_ENTRY(IConnectionPointContainer))
  void Place(CApplication* application) { application_ = application; }
  void Detach() { application_ = nullptr; }
  HRESULT get_Count(long* count) override;
  HRESULT Add(long defaultItemType, _Explorer** explorer) override;

 private:
  CApplication* application_ = nullptr;
};

// Wraps CreateInstance so that the zero-count object goes straight into a smart pointer. On
// failure `made` keeps what it held.
template <class T>
HRESULT MakeObject(CComPtr<CComObject<T>>& made) {
  CComObject<T>* object = nullptr;
  const HRESULT hr = CComObject<T>::CreateInstance(&object);
  if (SUCCEEDED(hr)) made = static_cast<CComObject<T>*>(object);
  return hr;
}

// The root of the model and also its own namespace object. Two kinds of list matter:
// openInspectors_ and openExplorers_ say which windows exist, in opening order, while windows_
// holds both kinds in activation order.
class CApplication : public CComObjectRootEx<CComSingleThreadModel>,
                     public IDispatchImpl<_Application>,
                     public IDispatchImpl<_NameSpace> {
 public:
  VY_COM_INTERFACES(CApplication, VY_COM_ENTRY(_Application), VY_COM_ENTRY2(IDispatch, _Application),
                    VY_COM_ENTRY(_NameSpace))

  HRESULT FinalConstruct() {
    HRESULT hr = office::CreateCommandBars(&programBars_);
    if (SUCCEEDED(hr)) hr = MakeObject(inspectors_);
    if (SUCCEEDED(hr)) hr = MakeObject(explorers_);
    if (SUCCEEDED(hr)) hr = MakeObject(addIns_);
    if (SUCCEEDED(hr)) hr = MakeObject(inbox_);
    if (FAILED(hr)) return hr;
    // The back pointers are set after all the parts exist. They are not counted, so the
    // application's lifetime depends on its outside references and not on its own parts.
    inspectors_->Place(this);
    explorers_->Place(this);
    inbox_->Place(this, olMailItem);
    return S_OK;
  }
  void FinalRelease() {
    // Clients may hold collections, windows or items longer than the application, so the back
    // pointers to it are cleared here.
    inspectors_->Detach();
    explorers_->Detach();
    inbox_->Detach();
    for (auto& inspector : openInspectors_) inspector->Detach();
    for (auto& explorer : openExplorers_) explorer->Detach();
    for (auto& item : items_) item->Detach();
  }
  void Place(const QString& version) { version_ = version; }

  HRESULT get_Version(BSTR* version) override {
    if (!version) return E_POINTER;
    *version = SysAllocStringFromQString(version_);
    return S_OK;
  }
  HRESULT get_ActiveInspector(_Inspector** inspector) override {
    if (!inspector) return E_POINTER;
    *inspector = nullptr;
    // windows_ mixes both kinds with the active one last, so the walk goes backwards and
    // QueryInterface picks out the inspectors. With an inspector opened first and an explorer in
    // front of it, the inspector is still returned.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
      if (SUCCEEDED((*it)->QueryInterface(IIDOf<_Inspector>, reinterpret_cast<void**>(inspector)))) break;
    return S_OK;
  }
  HRESULT get_ActiveExplorer(_Explorer** explorer) override {
    if (!explorer) return E_POINTER;
    *explorer = nullptr;
    // The same backward walk, stopping at the explorer most recently brought to the front.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
      if (SUCCEEDED((*it)->QueryInterface(IIDOf<_Explorer>, reinterpret_cast<void**>(explorer)))) break;
    return S_OK;
  }
  HRESULT get_ActiveWindow(IDispatch** window) override {
    if (!window) return E_POINTER;
    *window = nullptr;
    // The stored pointer is already an IDispatch, so no query is needed and either kind of window
    // can be returned.
    return windows_.empty() ? S_OK : windows_.back().CopyTo(window);
  }
  HRESULT get_Inspectors(Inspectors** inspectors) override { return Hand<Inspectors>(inspectors_.p, inspectors); }
  HRESULT get_Explorers(Explorers** explorers) override { return Hand<Explorers>(explorers_.p, explorers); }
  HRESULT get_COMAddIns(COMAddIns** addIns) override { return Hand<COMAddIns>(addIns_.p, addIns); }
  HRESULT CreateItem(long itemClass, BSTR messageClass, _MailItem** item) override {
    QString kind = QStringFromBSTR(messageClass);
    if (kind.isEmpty()) kind = QStringLiteral("IPM.Note");
    return NewItem(itemClass, kind, QString(), item);
  }
  HRESULT GetNamespace(BSTR type, _NameSpace** space) override {
    if (!space) return E_POINTER;
    *space = nullptr;
    if (QStringFromBSTR(type).compare(QStringLiteral("MAPI"), Qt::CaseInsensitive) != 0) return E_INVALIDARG;
    // The application implements _NameSpace itself, so what is handed out is another interface on
    // this same object.
    return Hand<_NameSpace>(this, space);
  }
  // _NameSpace
  HRESULT GetDefaultFolder(long folderType, MAPIFolder** folder) override {
    if (!folder) return E_POINTER;
    *folder = nullptr;
    if (folderType != olFolderInbox) return E_INVALIDARG;
    return Hand<MAPIFolder>(inbox_.p, folder);
  }

  // The single place where items are made, for CreateItem, folders and responses alike, so that
  // each one is recorded for the detach in FinalRelease.
  HRESULT NewItem(long itemClass, const QString& messageClass, const QString& subject, _MailItem** item) {
    if (!item) return E_POINTER;
    CComPtr<CComObject<CItem>> made;
    const HRESULT hr = MakeObject(made);
    if (FAILED(hr)) return hr;
    made->Place(this, itemClass, messageClass, subject);
    items_.push_back(made);
    return Hand<_MailItem>(made.p, item);
  }

  // The inspectors, oldest first.
  const std::vector<CComPtr<CComObject<CInspector>>>& OpenInspectors() const { return openInspectors_; }
  size_t ExplorerCount() const { return openExplorers_.size(); }

  HRESULT OpenInspector(CItem* item, bool wordMail, _Inspector** inspector) {
    // An item has room for one inspector pointer, so an item that is already open is refused
    // instead of getting a second window.
    if (item->Inspector()) return E_INVALIDARG;
    CComPtr<CComObject<CInspector>> made;
    HRESULT hr = MakeObject(made);
    if (SUCCEEDED(hr)) hr = made->Place(this, item, wordMail, programBars_);
    if (FAILED(hr)) return hr;
    // Listed before NewInspector fires, so handlers find the window in the collection. It joins
    // windows_ later, in Activate, so during the event ActiveInspector does not return it yet.
    openInspectors_.push_back(made);
    VARIANT argument = DispatchArgument(static_cast<_Inspector*>(made.p));
    FireDispEvent(*inspectors_->Point(), kNewInspector, {&argument, 1});
    // Comes after NewInspector so that a handler can connect to the new window in time for its
    // first Activate. If a handler has closed the window already, this returns E_FAIL and the
    // result is ignored.
    made->Activate();
    return inspector ? Hand<_Inspector>(made.p, inspector) : S_OK;
  }
  HRESULT OpenExplorer(long defaultItemType, _Explorer** explorer) {
    // Starts from the Inbox, which mail explorers share; for another item type MakeObject replaces
    // it with a fresh, empty folder.
    CComPtr<CComObject<CFolder>> folder = inbox_;
    HRESULT hr = defaultItemType == olMailItem ? S_OK : MakeObject(folder);
    if (FAILED(hr)) return hr;
    // The Inbox was placed in FinalConstruct, so just a newly made folder needs its back pointer
    // and item type.
    if (folder != inbox_) folder->Place(this, defaultItemType);
    CComPtr<CComObject<CExplorer>> made;
    hr = MakeObject(made);
    if (FAILED(hr)) return hr;
    made->Place(this, folder);
    openExplorers_.push_back(made);
    VARIANT argument = DispatchArgument(static_cast<_Explorer*>(made.p));
    FireDispEvent(*explorers_->Point(), kNewExplorer, {&argument, 1});
    Bring(static_cast<_Explorer*>(made.p));
    return explorer ? Hand<_Explorer>(made.p, explorer) : S_OK;
  }
  // Moves a window to the end of the activation order, or appends one not yet listed: {A, B, C}
  // becomes {B, C, A} when A is brought forward.
  void Bring(IDispatch* window) {
    // Taken before Forget, whose erase may drop the last reference to the window.
    CComPtr<IDispatch> held(window);
    Forget(window);
    windows_.push_back(held);
  }
  void Forget(IDispatch* window) {
    // Compares raw IDispatch pointers, so callers must cast as they did for Bring. CExplorer has
    // two IDispatch bases with different addresses; going through _Explorer in both places makes
    // them match.
    std::erase_if(windows_, [window](const auto& each) { return each.p == window; });
  }
  // Drops the application's references from both lists. The caller must hold its own, as
  // CloseWindow does, or the window could be destroyed during the call.
  void RemoveInspector(CInspector* inspector) {
    Forget(static_cast<_Inspector*>(inspector));
    std::erase_if(openInspectors_, [inspector](const auto& each) { return each.p == inspector; });
  }
  void RemoveExplorer(CExplorer* explorer) {
    Forget(static_cast<_Explorer*>(explorer));
    std::erase_if(openExplorers_, [explorer](const auto& each) { return each.p == explorer; });
  }

 private:
  QString version_;
  CComPtr<office::CommandBars> programBars_;  // no window's: ties the windows' bars together
  CComPtr<CComObject<CInspectorsCollection>> inspectors_;
  CComPtr<CComObject<CExplorersCollection>> explorers_;
  CComPtr<CComObject<CCOMAddIns>> addIns_;
  CComPtr<CComObject<CFolder>> inbox_;
  std::vector<CComPtr<CComObject<CInspector>>> openInspectors_;
  std::vector<CComPtr<CComObject<CExplorer>>> openExplorers_;
  // Items stay here until the application is released, even after they are closed or their
  // response was cancelled.
  std::vector<CComPtr<CComObject<CItem>>> items_;
  std::vector<CComPtr<IDispatch>> windows_;  // the active one last
};

// Reports 0 once the application is gone, whereas Item and Add then return E_FAIL.
HRESULT CInspectorsCollection::get_Count(long* count) {
  if (!count) return E_POINTER;
  *count = application_ ? static_cast<long>(application_->OpenInspectors().size()) : 0;
  return S_OK;
}

HRESULT CInspectorsCollection::Item(long index, _Inspector** inspector) {
  if (!inspector) return E_POINTER;
  *inspector = nullptr;
  if (!application_) return E_FAIL;
  const auto& open = application_->OpenInspectors();
  if (index < 1 || index > static_cast<long>(open.size())) return E_INVALIDARG;
  return Hand<_Inspector>(open[index - 1].p, inspector);
}

HRESULT CInspectorsCollection::Add(IDispatch* item, VARIANT_BOOL wordMail, _Inspector** inspector) {
  if (!application_) return E_FAIL;
  CComQIPtr<_MailItem> mail(item);
  // The query leaves null for an object without _MailItem, and for a null argument. The downcast
  // below relies on CItem being the class behind that interface.
  if (!mail) return E_INVALIDARG;
  return application_->OpenInspector(static_cast<CItem*>(mail.p), wordMail != VARIANT_FALSE, inspector);
}

HRESULT CExplorersCollection::get_Count(long* count) {
  if (!count) return E_POINTER;
  *count = application_ ? static_cast<long>(application_->ExplorerCount()) : 0;
  return S_OK;
}

HRESULT CExplorersCollection::Add(long defaultItemType, _Explorer** explorer) {
  if (!application_) return E_FAIL;
  return application_->OpenExplorer(defaultItemType, explorer);
}

HRESULT CFolder::Add(long itemClass, _MailItem** item) {
  if (!item) return E_POINTER;
  *item = nullptr;
  if (!application_) return E_FAIL;
  CComPtr<_MailItem> made;
  const HRESULT hr = application_->NewItem(itemClass, QStringLiteral("IPM.Note"), QString(), &made);
  if (FAILED(hr)) return hr;
  // The folder takes its own reference beside the application's, and the new item gets the highest
  // index.
  items_.push_back(made);
  return made.CopyTo(item);
}

// Null with S_OK when the item is not open, since closing the window resets inspector_.
HRESULT CItem::get_GetInspector(_Inspector** inspector) { return Hand<_Inspector>(inspector_, inspector); }

// Sends a mail once; other classes and mails already sent get E_FAIL. A cancelled send returns
// S_FALSE and leaves both the flags and the window as they were.
HRESULT CItem::Send() {
  if (!application_ || class_ != olMail || sent_) return E_FAIL;
  CComPtr<_MailItem> self(this);
  if (FireCancellable(kItemSend, nullptr)) return S_FALSE;
  // Set before the window closes, so a handler of the inspector's Close event already sees the
  // mail as sent and saved.
  sent_ = true;
  saved_ = true;
  // Closes the window directly rather than through Close, so the item's own Close event does not
  // fire on sending.
  if (inspector_) inspector_->CloseWindow();
  return S_OK;
}

HRESULT CItem::Close(long mode) {
  if (!application_) return E_FAIL;
  CComPtr<_MailItem> self(this);
  if (FireCancellable(kItemClose, nullptr)) return S_FALSE;
  // No question is asked: olPromptForSave saves when there are unsaved changes. With olDiscard
  // nothing is saved and saved_ keeps its value. The flag is read after the event, so edits made
  // by a handler count.
  if (mode == olSave || (mode == olPromptForSave && !saved_)) Save();
  if (inspector_) inspector_->CloseWindow();
  return S_OK;
}

HRESULT CItem::Respond(DISPID id, const QString& prefix, _MailItem** response) {
  if (!response) return E_POINTER;
  *response = nullptr;
  if (!application_ || class_ != olMail) return E_FAIL;
  CComPtr<_MailItem> made;
  // The response must exist before the event, which passes it to handlers. It takes a prefixed
  // subject, "Report" becoming "RE: Report", and has no recipients.
  HRESULT hr = application_->NewItem(olMail, QStringLiteral("IPM.Note"), prefix + subject_, &made);
  if (FAILED(hr)) return hr;
  // On cancel the caller gets S_FALSE and a null response.
  if (FireCancellable(id, made)) return S_FALSE;
  return made.CopyTo(response);
}

// The common end of closing, reached from the item's Send and Close. A window that is already
// closed, or whose application is gone, returns at once, so Close fires at most once.
void CInspector::CloseWindow() {
  if (!application_) return;
  CComPtr<_Inspector> self(this);
  CApplication* application = application_;
  // Cleared before anything else happens, so a handler that closes the window again finds it
  // already closed.
  application_ = nullptr;
  itemObject_->ShownIn(nullptr);
  application->RemoveInspector(this);
  // Fired last: handlers see the window gone from the collection and the item free to be opened
  // again, while CurrentItem still returns the item.
  FireDispEvent(*InspectorEventsPoint::Point(), kInspectorClose, {});
}

HRESULT CInspector::Activate() {
  if (!application_) return E_FAIL;
  // Reordered before the event, so a handler that asks for ActiveWindow gets this window.
  application_->Bring(static_cast<_Inspector*>(this));
  Fire(kInspectorActivate);
  return S_OK;
}

// Follows the same order as CloseWindow: hold a reference, clear the back pointer, leave the
// lists, then fire. A second Close returns E_FAIL, and the folder and selection stay readable.
HRESULT CExplorer::Close() {
  if (!application_) return E_FAIL;
  CComPtr<_Explorer> self(this);
  CApplication* application = application_;
  application_ = nullptr;
  application->RemoveExplorer(this);
  FireDispEvent(*ExplorerEventsPoint::Point(), kExplorerClose, {});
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
  // The new object has a count of zero; this reference belongs to the caller, and releasing the
  // last one runs FinalRelease, which detaches the parts.
  made->AddRef();
  *application = made;
  return S_OK;
}

}  // namespace outlook
