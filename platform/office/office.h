// The Office programs' shared object model as the add-ins see it: command
// bars with their buttons and combo boxes, custom document properties, and
// the add-in connection interface.  Tests play the user: they press buttons
// and pick combo items with Execute, close bars, and so on.
#pragma once

#include "com/dispatch.h"

namespace office {

// Control types of a command bar.
enum MsoControlType : long { msoControlButton = 1, msoControlDropdown = 3, msoControlComboBox = 4 };
// Button styles; 3 shows the icon and the caption.
enum MsoButtonStyle : long { msoButtonAutomatic = 0, msoButtonIcon = 1, msoButtonCaption = 2, msoButtonIconAndCaption = 3 };
// Types of a document property.
enum MsoDocProperties : long { msoPropertyTypeNumber = 1, msoPropertyTypeBoolean = 2, msoPropertyTypeDate = 3,
                               msoPropertyTypeString = 4, msoPropertyTypeFloat = 5 };

// One control of a command bar.  Combo members answer E_NOTIMPL on a button.
struct CommandBarControl : IDispatch {
  virtual HRESULT get_Type(long* type) = 0;
  virtual HRESULT get_Tag(BSTR* tag) = 0;
  virtual HRESULT put_Tag(BSTR tag) = 0;
  virtual HRESULT get_Caption(BSTR* caption) = 0;
  virtual HRESULT put_Caption(BSTR caption) = 0;
  virtual HRESULT get_TooltipText(BSTR* text) = 0;
  virtual HRESULT put_TooltipText(BSTR text) = 0;
  virtual HRESULT get_Enabled(VARIANT_BOOL* enabled) = 0;
  virtual HRESULT put_Enabled(VARIANT_BOOL enabled) = 0;
  virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;
  virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
  virtual HRESULT get_BeginGroup(VARIANT_BOOL* begins) = 0;
  virtual HRESULT put_BeginGroup(VARIANT_BOOL begins) = 0;
  virtual HRESULT get_Width(long* width) = 0;
  virtual HRESULT put_Width(long width) = 0;
  virtual HRESULT get_Style(long* style) = 0;
  virtual HRESULT put_Style(long style) = 0;
  // What a user's click does: a button fires Click, a combo fires Change.
  // E_ACCESSDENIED on a disabled or hidden control.
  virtual HRESULT Execute() = 0;
  virtual HRESULT Delete() = 0;
  // Combo boxes.
  virtual HRESULT AddItem(BSTR text) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT get_ListCount(long* count) = 0;
  virtual HRESULT get_List(long index, BSTR* text) = 0;  // from 1
  virtual HRESULT get_ListIndex(long* index) = 0;        // 0: none chosen
  virtual HRESULT put_ListIndex(long index) = 0;         // E_INVALIDARG beyond the items
  virtual HRESULT get_Text(BSTR* text) = 0;
};

struct CommandBar : IDispatch {
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT get_Index(long* index) = 0;
  virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;
  virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
  virtual HRESULT get_Temporary(VARIANT_BOOL* temporary) = 0;
  virtual HRESULT get_ControlCount(long* count) = 0;
  virtual HRESULT get_Control(long index, CommandBarControl** control) = 0;  // from 1
  virtual HRESULT AddControl(long type, VARIANT_BOOL temporary, CommandBarControl** control) = 0;
  // The first control of `type` whose tag is `tag` (an empty tag: any);
  // S_FALSE and null when there is none.
  virtual HRESULT FindControl(long type, BSTR tag, CommandBarControl** control) = 0;
  virtual HRESULT Delete() = 0;
  // The user closes the bar: it is hidden and the bars' OnUpdate fires.
  virtual HRESULT CloseByUser() = 0;
};

struct CommandBars : IDispatch {
  virtual HRESULT get_Count(long* count) = 0;
  virtual HRESULT get_Item(long index, CommandBar** bar) = 0;  // from 1; E_INVALIDARG beyond
  // A new bar at `position` (1: first); a temporary bar goes when the
  // program ends (ForgetTemporary).
  virtual HRESULT Add(BSTR name, long position, VARIANT_BOOL temporary, CommandBar** bar) = 0;
  // The program ends: its temporary bars are gone.
  virtual HRESULT ForgetTemporary() = 0;
};

struct DocumentProperty : IDispatch {
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT get_Type(long* type) = 0;
  virtual HRESULT get_Value(VARIANT* value) = 0;
  virtual HRESULT put_Value(VARIANT value) = 0;  // converted to the property's type
  virtual HRESULT Delete() = 0;
};

// A document's custom properties.
struct DocumentProperties : IDispatch {
  virtual HRESULT get_Count(long* count) = 0;
  // By name (a string, compared without regard to case) or by index from 1;
  // E_INVALIDARG when there is none.
  virtual HRESULT get_Item(VARIANT index, DocumentProperty** property) = 0;
  // E_INVALIDARG for a name already there or a value that is not of `type`.
  virtual HRESULT Add(BSTR name, VARIANT_BOOL linkToContent, long type, VARIANT value, BSTR linkSource,
                      DocumentProperty** property) = 0;
};

// How a host is connected to an add-in.
enum ext_ConnectMode : long { ext_cm_AfterStartup = 0, ext_cm_Startup = 1 };
enum ext_DisconnectMode : long { ext_dm_HostShutdown = 0, ext_dm_UserClosed = 1 };

// The add-in connection interface every Office program calls on its COM add-ins.
struct _IDTExtensibility2 : IDispatch {
  virtual HRESULT OnConnection(IDispatch* application, long connectMode, IDispatch* addInInstance,
                               VARIANT* custom) = 0;
  virtual HRESULT OnDisconnection(long removeMode, VARIANT* custom) = 0;
  virtual HRESULT OnAddInsUpdate(VARIANT* custom) = 0;
  virtual HRESULT OnStartupComplete(VARIANT* custom) = 0;
  virtual HRESULT OnBeginShutdown(VARIANT* custom) = 0;
};

// Event interfaces (dispinterfaces) and their members.
inline constexpr IID DIID_CommandBarButtonEvents = MakeGuid("000C0351-0000-0000-C000-000000000046");
inline constexpr IID DIID_CommandBarComboBoxEvents = MakeGuid("000C0354-0000-0000-C000-000000000046");
inline constexpr IID DIID_CommandBarsEvents = MakeGuid("000C0352-0000-0000-C000-000000000046");
constexpr DISPID kButtonClick = 1;     // (control, cancelDefault by reference)
constexpr DISPID kComboChange = 1;     // (control)
constexpr DISPID kBarsOnUpdate = 1;    // ()

// A new, empty set of command bars; with `sameProgram`, of the program that
// set belongs to: a click on a tagged button then reaches the sinks of every
// button of that tag in the program's sets, as Office's buttons do.
HRESULT CreateCommandBars(CommandBars** bars, CommandBars* sameProgram = nullptr);
// A new, empty set of custom document properties.
HRESULT CreateDocumentProperties(DocumentProperties** properties);

// A document's file: its custom properties and its content.  Writing
// replaces the file whole; reading gives E_INVALIDARG for a file that is
// missing or not a document, and fills `properties` (which should be empty).
HRESULT WriteDocumentFile(const QString& path, DocumentProperties* properties, const QString& content);
HRESULT ReadDocumentFile(const QString& path, DocumentProperties* properties, QString* content);

}  // namespace office

VY_DISPATCH_TABLE(office::CommandBarControl,
                  DispGet<&office::CommandBarControl::get_Type>("Type", 1),
                  DispGet<&office::CommandBarControl::get_Tag>("Tag", 2),
                  DispPut<&office::CommandBarControl::put_Tag>("Tag", 2),
                  DispGet<&office::CommandBarControl::get_Caption>("Caption", 3),
                  DispPut<&office::CommandBarControl::put_Caption>("Caption", 3),
                  DispGet<&office::CommandBarControl::get_TooltipText>("TooltipText", 4),
                  DispPut<&office::CommandBarControl::put_TooltipText>("TooltipText", 4),
                  DispGet<&office::CommandBarControl::get_Enabled>("Enabled", 5).ResultAs(VT_BOOL),
                  DispPut<&office::CommandBarControl::put_Enabled>("Enabled", 5),
                  DispGet<&office::CommandBarControl::get_Visible>("Visible", 6).ResultAs(VT_BOOL),
                  DispPut<&office::CommandBarControl::put_Visible>("Visible", 6),
                  DispGet<&office::CommandBarControl::get_BeginGroup>("BeginGroup", 7).ResultAs(VT_BOOL),
                  DispPut<&office::CommandBarControl::put_BeginGroup>("BeginGroup", 7),
                  DispGet<&office::CommandBarControl::get_Width>("Width", 8),
                  DispPut<&office::CommandBarControl::put_Width>("Width", 8),
                  DispGet<&office::CommandBarControl::get_Style>("Style", 9),
                  DispPut<&office::CommandBarControl::put_Style>("Style", 9),
                  DispMethod<&office::CommandBarControl::Execute>("Execute", 10),
                  DispMethod<&office::CommandBarControl::Delete>("Delete", 11),
                  DispMethod<&office::CommandBarControl::AddItem>("AddItem", 12),
                  DispMethod<&office::CommandBarControl::Clear>("Clear", 13),
                  DispGet<&office::CommandBarControl::get_ListCount>("ListCount", 14),
                  DispGet<&office::CommandBarControl::get_List>("List", 15),
                  DispGet<&office::CommandBarControl::get_ListIndex>("ListIndex", 16),
                  DispPut<&office::CommandBarControl::put_ListIndex>("ListIndex", 16),
                  DispGet<&office::CommandBarControl::get_Text>("Text", 17))
VY_DISPATCH_TABLE(office::CommandBar,
                  DispGet<&office::CommandBar::get_Name>("Name", 1),
                  DispGet<&office::CommandBar::get_Index>("Index", 2),
                  DispGet<&office::CommandBar::get_Visible>("Visible", 3).ResultAs(VT_BOOL),
                  DispPut<&office::CommandBar::put_Visible>("Visible", 3),
                  DispGet<&office::CommandBar::get_Temporary>("Temporary", 4).ResultAs(VT_BOOL),
                  DispGet<&office::CommandBar::get_ControlCount>("ControlCount", 5),
                  DispGet<&office::CommandBar::get_Control>("Control", 6),
                  DispMethod<&office::CommandBar::AddControl>("AddControl", 7),
                  DispMethod<&office::CommandBar::FindControl>("FindControl", 8),
                  DispMethod<&office::CommandBar::Delete>("Delete", 9),
                  DispMethod<&office::CommandBar::CloseByUser>("CloseByUser", 10))
VY_DISPATCH_TABLE(office::CommandBars,
                  DispGet<&office::CommandBars::get_Count>("Count", 1),
                  DispGet<&office::CommandBars::get_Item>("Item", 0),
                  DispMethod<&office::CommandBars::Add>("Add", 2),
                  DispMethod<&office::CommandBars::ForgetTemporary>("ForgetTemporary", 3))
VY_DISPATCH_TABLE(office::DocumentProperty,
                  DispGet<&office::DocumentProperty::get_Name>("Name", 1),
                  DispGet<&office::DocumentProperty::get_Type>("Type", 2),
                  DispGet<&office::DocumentProperty::get_Value>("Value", 0),
                  DispPut<&office::DocumentProperty::put_Value>("Value", 0),
                  DispMethod<&office::DocumentProperty::Delete>("Delete", 3))
VY_DISPATCH_TABLE(office::DocumentProperties,
                  DispGet<&office::DocumentProperties::get_Count>("Count", 1),
                  DispGet<&office::DocumentProperties::get_Item>("Item", 0),
                  DispMethod<&office::DocumentProperties::Add>("Add", 2))
VY_DISPATCH_TABLE(office::_IDTExtensibility2,
                  DispMethodOut<&office::_IDTExtensibility2::OnConnection>("OnConnection", 1),
                  DispMethodOut<&office::_IDTExtensibility2::OnDisconnection>("OnDisconnection", 2),
                  DispMethodOut<&office::_IDTExtensibility2::OnAddInsUpdate>("OnAddInsUpdate", 3),
                  DispMethodOut<&office::_IDTExtensibility2::OnStartupComplete>("OnStartupComplete", 4),
                  DispMethodOut<&office::_IDTExtensibility2::OnBeginShutdown>("OnBeginShutdown", 5))

template <> inline constexpr IID IIDOf<office::CommandBarControl> = MakeGuid("9F8C0297-B4F9-4185-8DE6-3B1B1A9C8AB2");
template <> inline constexpr IID IIDOf<office::CommandBar> = MakeGuid("08708C68-CEAD-45D8-B811-1262C7E365FE");
template <> inline constexpr IID IIDOf<office::CommandBars> = MakeGuid("971238FD-724E-49FF-93A3-3D63B31D8ADB");
template <> inline constexpr IID IIDOf<office::DocumentProperty> = MakeGuid("0302902A-EB9A-4422-88E6-0A929539F925");
template <> inline constexpr IID IIDOf<office::DocumentProperties> = MakeGuid("199D8FEF-48CA-4BE2-B180-ADAC4C67CD9D");
template <> inline constexpr IID IIDOf<office::_IDTExtensibility2> = MakeGuid("2DD35CA0-66F3-4032-9AF8-2B56C852B52E");
