// Outlook's object model as the add-ins see it: the application with its
// explorers (folder windows) and inspectors (item windows), mail and other
// items with their user properties, the Inbox of the "MAPI" namespace, the
// COM add-ins, and the events of each.  Tests play the user with CreateItem,
// Items::Add (a mail filed in the Inbox), Inspectors::Add (opening an item),
// Explorers::Add, an explorer's Select and Close, and a mail's Edit, Send,
// Close, Reply and Forward.
#pragma once

#include "office/office.h"

namespace outlook {

// Classes of Outlook items.
enum OlObjectClass : long { olAppointment = 26, olContact = 40, olMail = 43, olTask = 48 };
// Types of a user property.
enum OlUserPropertyType : long { olText = 1, olNumber = 3, olYesNo = 6 };
// How an item is closed.
enum OlInspectorClose : long { olSave = 0, olDiscard = 1, olPromptForSave = 2 };
// Default item types of a folder.
enum OlItemType : long { olMailItem = 0, olAppointmentItem = 1 };
// The default folders kept by the stand-in.
enum OlDefaultFolders : long { olFolderInbox = 6 };

struct _Inspector;

struct UserProperty : IDispatch {
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT get_Value(VARIANT* value) = 0;
  virtual HRESULT put_Value(VARIANT value) = 0;  // converted to the property's type
  virtual HRESULT Delete() = 0;
};

// An item's user properties.
struct UserProperties : IDispatch {
  virtual HRESULT get_Count(long* count) = 0;
  // The property of `name` (without regard to case); S_FALSE and null when none.
  virtual HRESULT Find(BSTR name, UserProperty** property) = 0;
  // E_INVALIDARG for a name already there or an unknown type.
  virtual HRESULT Add(BSTR name, long type, UserProperty** property) = 0;
};

// An Outlook item.  Mail (class 43) is sent; other classes only open and close.
struct _MailItem : IDispatch {
  virtual HRESULT get_Class(long* itemClass) = 0;
  virtual HRESULT get_MessageClass(BSTR* messageClass) = 0;
  virtual HRESULT get_Subject(BSTR* subject) = 0;
  virtual HRESULT get_To(BSTR* recipients) = 0;
  virtual HRESULT get_Saved(VARIANT_BOOL* saved) = 0;  // no unsaved changes
  virtual HRESULT get_Sent(VARIANT_BOOL* sent) = 0;
  virtual HRESULT Save() = 0;
  virtual HRESULT get_UserProperties(UserProperties** properties) = 0;
  // The item in the store: the same object for every view of the item.
  virtual HRESULT get_MAPIOBJECT(IUnknown** object) = 0;
  // The inspector showing the item; null when it is not open.
  virtual HRESULT get_GetInspector(_Inspector** inspector) = 0;
  // The user's acts.  Edit changes the body; Send fires Send, marks the mail
  // sent and closes its inspector; Close fires Close, then saves or discards
  // by `mode` and closes the inspector; Reply and Forward fire their event
  // with the new response, which they return (not yet open).
  virtual HRESULT Edit(BSTR subject, BSTR recipients) = 0;
  virtual HRESULT Send() = 0;
  virtual HRESULT Close(long mode) = 0;
  virtual HRESULT Reply(_MailItem** response) = 0;
  virtual HRESULT ReplyAll(_MailItem** response) = 0;
  virtual HRESULT Forward(_MailItem** response) = 0;
};

struct _Inspector : IDispatch {
  virtual HRESULT get_CurrentItem(IDispatch** item) = 0;
  virtual HRESULT get_CommandBars(office::CommandBars** bars) = 0;
  virtual HRESULT get_IsWordMail(VARIANT_BOOL* wordMail) = 0;
  // Closes the item's window (the item is saved or discarded by `mode`).
  virtual HRESULT Close(long mode) = 0;
  // The user brings the window to the front: Activate fires.
  virtual HRESULT Activate() = 0;
};

struct Inspectors : IDispatch {
  virtual HRESULT get_Count(long* count) = 0;
  virtual HRESULT Item(long index, _Inspector** inspector) = 0;  // from 1
  // Opens `item` in a new inspector: NewInspector fires, then the window
  // comes to the front (Activate).  `wordMail`: Word edits the item.
  virtual HRESULT Add(IDispatch* item, VARIANT_BOOL wordMail, _Inspector** inspector) = 0;
};

// The items of a folder, in the order they came.
struct _Items : IDispatch {
  virtual HRESULT get_Count(long* count) = 0;
  virtual HRESULT Item(long index, IDispatch** item) = 0;  // from 1
  // A new, unsaved item of `itemClass` filed in the folder.
  virtual HRESULT Add(long itemClass, _MailItem** item) = 0;
};

struct MAPIFolder : IDispatch {
  virtual HRESULT get_DefaultItemType(long* type) = 0;
  virtual HRESULT get_Items(_Items** items) = 0;
};

// The store's folders.
struct _NameSpace : IDispatch {
  // E_INVALIDARG for a folder the stand-in does not keep (only the Inbox).
  virtual HRESULT GetDefaultFolder(long folderType, MAPIFolder** folder) = 0;
};

struct Selection : IDispatch {
  virtual HRESULT get_Count(long* count) = 0;
  virtual HRESULT Item(long index, IDispatch** item) = 0;  // from 1
};

struct _Explorer : IDispatch {
  virtual HRESULT get_CurrentFolder(MAPIFolder** folder) = 0;
  virtual HRESULT get_Selection(Selection** selection) = 0;
  // The user's acts: selecting one item (SelectionChange fires) and closing.
  virtual HRESULT Select(IDispatch* item) = 0;
  virtual HRESULT Close() = 0;
};

struct Explorers : IDispatch {
  virtual HRESULT get_Count(long* count) = 0;
  // A new folder window on a folder of `defaultItemType`: NewExplorer fires.
  // A mail folder's window shows the Inbox.
  virtual HRESULT Add(long defaultItemType, _Explorer** explorer) = 0;
};

struct COMAddIn : IDispatch {
  virtual HRESULT get_ProgId(BSTR* progId) = 0;
  virtual HRESULT get_Object(IDispatch** object) = 0;
  virtual HRESULT put_Object(IDispatch* object) = 0;
};

struct COMAddIns : IDispatch {
  virtual HRESULT get_Count(long* count) = 0;
  // By ProgID (a string) or index from 1; E_INVALIDARG when there is none.
  virtual HRESULT Item(VARIANT index, COMAddIn** addIn) = 0;
  // Installs an add-in (what setup does).
  virtual HRESULT Register(BSTR progId) = 0;
};

struct _Application : IDispatch {
  virtual HRESULT get_Version(BSTR* version) = 0;
  virtual HRESULT get_ActiveInspector(_Inspector** inspector) = 0;  // null when none
  virtual HRESULT get_ActiveExplorer(_Explorer** explorer) = 0;    // null when none
  virtual HRESULT get_ActiveWindow(IDispatch** window) = 0;        // inspector or explorer; null when none
  virtual HRESULT get_Inspectors(Inspectors** inspectors) = 0;
  virtual HRESULT get_Explorers(Explorers** explorers) = 0;
  virtual HRESULT get_COMAddIns(COMAddIns** addIns) = 0;
  // A new, unsaved item of `itemClass`; `messageClass` empty gives "IPM.Note".
  virtual HRESULT CreateItem(long itemClass, BSTR messageClass, _MailItem** item) = 0;
  // The store's namespace; "MAPI" is the only one (E_INVALIDARG otherwise).
  virtual HRESULT GetNamespace(BSTR type, _NameSpace** space) = 0;
};

inline constexpr IID DIID_InspectorsEvents = MakeGuid("00063079-0000-0000-C000-000000000046");
inline constexpr IID DIID_ExplorersEvents = MakeGuid("00063078-0000-0000-C000-000000000046");
inline constexpr IID DIID_ExplorerEvents = MakeGuid("0006304F-0000-0000-C000-000000000046");
inline constexpr IID DIID_InspectorEvents = MakeGuid("0006307D-0000-0000-C000-000000000046");
inline constexpr IID DIID_ItemEvents = MakeGuid("0006303A-0000-0000-C000-000000000046");
constexpr DISPID kNewInspector = 0xF001;       // (inspector)
constexpr DISPID kNewExplorer = 0xF001;        // (explorer)
constexpr DISPID kSelectionChange = 0xF007;    // ()
constexpr DISPID kExplorerClose = 0xF008;      // ()
constexpr DISPID kInspectorActivate = 0xF001;  // ()
constexpr DISPID kInspectorClose = 0xF008;     // ()
constexpr DISPID kItemReply = 0xF466;          // (response, cancel)
constexpr DISPID kItemReplyAll = 0xF467;       // (response, cancel)
constexpr DISPID kItemForward = 0xF468;        // (response, cancel)
constexpr DISPID kItemSend = 0xF005;           // (cancel)
constexpr DISPID kItemClose = 0xF004;          // (cancel)

inline constexpr CLSID CLSID_OutlookApplication = MakeGuid("0006F03A-0000-0000-C000-000000000046");

// A running Outlook of `version` ("12.0.4518") with no window open.
HRESULT CreateApplication(const QString& version, _Application** application);

}  // namespace outlook

template <> inline constexpr IID IIDOf<outlook::UserProperty> = MakeGuid("00063042-0000-0000-C000-000000000046");
template <> inline constexpr IID IIDOf<outlook::UserProperties> = MakeGuid("0006303D-0000-0000-C000-000000000046");
template <> inline constexpr IID IIDOf<outlook::_MailItem> = MakeGuid("00063034-0000-0000-C000-000000000046");
template <> inline constexpr IID IIDOf<outlook::_Inspector> = MakeGuid("00063005-0000-0000-C000-000000000046");
template <> inline constexpr IID IIDOf<outlook::Inspectors> = MakeGuid("00063008-0000-0000-C000-000000000046");
template <> inline constexpr IID IIDOf<outlook::_Items> = MakeGuid("00063041-0000-0000-C000-000000000046");
template <> inline constexpr IID IIDOf<outlook::_NameSpace> = MakeGuid("00063002-0000-0000-C000-000000000046");
template <> inline constexpr IID IIDOf<outlook::MAPIFolder> = MakeGuid("00063006-0000-0000-C000-000000000046");
template <> inline constexpr IID IIDOf<outlook::Selection> = MakeGuid("00063087-0000-0000-C000-000000000046");
template <> inline constexpr IID IIDOf<outlook::_Explorer> = MakeGuid("00063003-0000-0000-C000-000000000046");
template <> inline constexpr IID IIDOf<outlook::Explorers> = MakeGuid("0006300A-0000-0000-C000-000000000046");
template <> inline constexpr IID IIDOf<outlook::COMAddIn> = MakeGuid("000C033A-0000-0000-C000-000000000046");
template <> inline constexpr IID IIDOf<outlook::COMAddIns> = MakeGuid("000C0339-0000-0000-C000-000000000046");
template <> inline constexpr IID IIDOf<outlook::_Application> = MakeGuid("00063001-0000-0000-C000-000000000046");

VY_DISPATCH_TABLE(outlook::UserProperty,
                  DispGet<&outlook::UserProperty::get_Name>("Name", 1),
                  DispGet<&outlook::UserProperty::get_Value>("Value", 0),
                  DispPut<&outlook::UserProperty::put_Value>("Value", 0),
                  DispMethod<&outlook::UserProperty::Delete>("Delete", 2))
VY_DISPATCH_TABLE(outlook::UserProperties,
                  DispGet<&outlook::UserProperties::get_Count>("Count", 1),
                  DispMethod<&outlook::UserProperties::Find>("Find", 2),
                  DispMethod<&outlook::UserProperties::Add>("Add", 3))
VY_DISPATCH_TABLE(outlook::_MailItem,
                  DispGet<&outlook::_MailItem::get_Class>("Class", 1),
                  DispGet<&outlook::_MailItem::get_MessageClass>("MessageClass", 2),
                  DispGet<&outlook::_MailItem::get_Subject>("Subject", 3),
                  DispGet<&outlook::_MailItem::get_To>("To", 4),
                  DispGet<&outlook::_MailItem::get_Saved>("Saved", 5).ResultAs(VT_BOOL),
                  DispGet<&outlook::_MailItem::get_Sent>("Sent", 6).ResultAs(VT_BOOL),
                  DispMethod<&outlook::_MailItem::Save>("Save", 7),
                  DispGet<&outlook::_MailItem::get_UserProperties>("UserProperties", 8),
                  DispGet<&outlook::_MailItem::get_MAPIOBJECT>("MAPIOBJECT", 9),
                  DispGet<&outlook::_MailItem::get_GetInspector>("GetInspector", 10),
                  DispMethod<&outlook::_MailItem::Edit>("Edit", 11),
                  DispMethod<&outlook::_MailItem::Send>("Send", 12),
                  DispMethod<&outlook::_MailItem::Close>("Close", 13),
                  DispMethod<&outlook::_MailItem::Reply>("Reply", 14),
                  DispMethod<&outlook::_MailItem::ReplyAll>("ReplyAll", 15),
                  DispMethod<&outlook::_MailItem::Forward>("Forward", 16))
VY_DISPATCH_TABLE(outlook::_Inspector,
                  DispGet<&outlook::_Inspector::get_CurrentItem>("CurrentItem", 1),
                  DispGet<&outlook::_Inspector::get_CommandBars>("CommandBars", 2),
                  DispGet<&outlook::_Inspector::get_IsWordMail>("IsWordMail", 3).ResultAs(VT_BOOL),
                  DispMethod<&outlook::_Inspector::Close>("Close", 4),
                  DispMethod<&outlook::_Inspector::Activate>("Activate", 5))
VY_DISPATCH_TABLE(outlook::Inspectors,
                  DispGet<&outlook::Inspectors::get_Count>("Count", 1),
                  DispMethod<&outlook::Inspectors::Item>("Item", 0),
                  DispMethod<&outlook::Inspectors::Add>("Add", 2))
VY_DISPATCH_TABLE(outlook::_Items,
                  DispGet<&outlook::_Items::get_Count>("Count", 1),
                  DispMethod<&outlook::_Items::Item>("Item", 0),
                  DispMethod<&outlook::_Items::Add>("Add", 2))
VY_DISPATCH_TABLE(outlook::MAPIFolder,
                  DispGet<&outlook::MAPIFolder::get_DefaultItemType>("DefaultItemType", 1),
                  DispGet<&outlook::MAPIFolder::get_Items>("Items", 2))
VY_DISPATCH_TABLE(outlook::_NameSpace, DispMethod<&outlook::_NameSpace::GetDefaultFolder>("GetDefaultFolder", 1))
VY_DISPATCH_TABLE(outlook::Selection,
                  DispGet<&outlook::Selection::get_Count>("Count", 1),
                  DispMethod<&outlook::Selection::Item>("Item", 0))
VY_DISPATCH_TABLE(outlook::_Explorer,
                  DispGet<&outlook::_Explorer::get_CurrentFolder>("CurrentFolder", 1),
                  DispGet<&outlook::_Explorer::get_Selection>("Selection", 2),
                  DispMethod<&outlook::_Explorer::Select>("Select", 3),
                  DispMethod<&outlook::_Explorer::Close>("Close", 4))
VY_DISPATCH_TABLE(outlook::Explorers,
                  DispGet<&outlook::Explorers::get_Count>("Count", 1),
                  DispMethod<&outlook::Explorers::Add>("Add", 2))
VY_DISPATCH_TABLE(outlook::COMAddIn,
                  DispGet<&outlook::COMAddIn::get_ProgId>("ProgId", 1),
                  DispGet<&outlook::COMAddIn::get_Object>("Object", 2),
                  DispPut<&outlook::COMAddIn::put_Object>("Object", 2))
VY_DISPATCH_TABLE(outlook::COMAddIns,
                  DispGet<&outlook::COMAddIns::get_Count>("Count", 1),
                  DispMethod<&outlook::COMAddIns::Item>("Item", 0),
                  DispMethod<&outlook::COMAddIns::Register>("Register", 2))
VY_DISPATCH_TABLE(outlook::_Application,
                  DispGet<&outlook::_Application::get_Version>("Version", 1),
                  DispGet<&outlook::_Application::get_ActiveInspector>("ActiveInspector", 2),
                  DispGet<&outlook::_Application::get_ActiveExplorer>("ActiveExplorer", 3),
                  DispGet<&outlook::_Application::get_ActiveWindow>("ActiveWindow", 4),
                  DispGet<&outlook::_Application::get_Inspectors>("Inspectors", 5),
                  DispGet<&outlook::_Application::get_Explorers>("Explorers", 6),
                  DispGet<&outlook::_Application::get_COMAddIns>("COMAddIns", 7),
                  DispMethod<&outlook::_Application::CreateItem>("CreateItem", 8),
                  DispMethod<&outlook::_Application::GetNamespace>("GetNamespace", 9))
