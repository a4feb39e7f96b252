// Excel's object model as the add-ins see it: the application with its
// workbooks, command bars and events.  A workbook is kept as a small file at
// its full name (its custom properties and the user's content).  Tests play
// the user with Workbooks::Add, Open, AddEmbedded and a workbook's Edit,
// SaveAs, Close and Activate.
#pragma once

#include "office/office.h"

namespace excel {

struct _Workbook : IDispatch {
  virtual HRESULT get_FullName(long lcid, BSTR* name) = 0;  // the path; "BookN" before the first save
  virtual HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) = 0;
  virtual HRESULT get_IsInplace(VARIANT_BOOL* inPlace) = 0;  // embedded in another document
  virtual HRESULT get_Saved(long lcid, VARIANT_BOOL* saved) = 0;
  virtual HRESULT put_Saved(long lcid, VARIANT_BOOL saved) = 0;
  // Saves to the full name (BeforeSave fires, without the Save As dialog).
  // E_FAIL for a workbook never saved, E_ACCESSDENIED when read-only.
  virtual HRESULT Save() = 0;
  virtual HRESULT get_CustomDocumentProperties(IDispatch** properties) = 0;
  // The user's acts: a change to the content; saving through the Save As
  // dialog to `path`; closing (saving first when `saveChanges` and the
  // workbook has unsaved changes, through the Save As dialog to `path` when
  // it has none yet); bringing the workbook to the front.
  virtual HRESULT Edit(BSTR text) = 0;
  virtual HRESULT SaveAs(BSTR path) = 0;
  virtual HRESULT Close(VARIANT_BOOL saveChanges, BSTR path) = 0;
  virtual HRESULT Activate() = 0;
};

struct Workbooks : IDispatch {
  virtual HRESULT get_Count(long* count) = 0;
  virtual HRESULT Add(_Workbook** workbook) = 0;
  // E_INVALIDARG when the file is missing or not a workbook.
  virtual HRESULT Open(BSTR path, VARIANT_BOOL readOnly, _Workbook** workbook) = 0;
  virtual HRESULT AddEmbedded(_Workbook** workbook) = 0;
};

struct _Application : IDispatch {
  virtual HRESULT get_ActiveWorkbook(_Workbook** workbook) = 0;  // null when none
  virtual HRESULT get_CommandBars(office::CommandBars** bars) = 0;
  virtual HRESULT get_Workbooks(Workbooks** workbooks) = 0;
  virtual HRESULT get_DefaultFilePath(long lcid, BSTR* path) = 0;
  virtual HRESULT put_DefaultFilePath(long lcid, BSTR path) = 0;
};

inline constexpr IID DIID_AppEvents = MakeGuid("00024413-0000-0000-C000-000000000046");
constexpr DISPID kNewWorkbook = 0x61D;
constexpr DISPID kWorkbookOpen = 0x61F;
constexpr DISPID kWorkbookActivate = 0x620;
constexpr DISPID kWorkbookDeactivate = 0x621;
constexpr DISPID kWorkbookBeforeClose = 0x622;  // (workbook, cancel by reference)
constexpr DISPID kWorkbookBeforeSave = 0x623;   // (workbook, saveAsUI, cancel by reference)

inline constexpr CLSID CLSID_ExcelApplication = MakeGuid("00024500-0000-0000-C000-000000000046");

// A running Excel with no workbook, its default file path the user's home.
HRESULT CreateApplication(_Application** application);

}  // namespace excel

template <> inline constexpr IID IIDOf<excel::_Workbook> = MakeGuid("662381D5-76AB-42DA-BC47-9CD9C3E1C9B8");
template <> inline constexpr IID IIDOf<excel::Workbooks> = MakeGuid("237336AD-40BE-4752-AF13-2FF8A1F03CC8");
template <> inline constexpr IID IIDOf<excel::_Application> = MakeGuid("000208D5-0000-0000-C000-000000000046");

VY_DISPATCH_TABLE(excel::_Workbook,
                  DispGet<&excel::_Workbook::get_FullName>("FullName", 1),
                  DispGet<&excel::_Workbook::get_ReadOnly>("ReadOnly", 2).ResultAs(VT_BOOL),
                  DispGet<&excel::_Workbook::get_IsInplace>("IsInplace", 3).ResultAs(VT_BOOL),
                  DispGet<&excel::_Workbook::get_Saved>("Saved", 4).ResultAs(VT_BOOL),
                  DispPut<&excel::_Workbook::put_Saved>("Saved", 4),
                  DispMethod<&excel::_Workbook::Save>("Save", 5),
                  DispGet<&excel::_Workbook::get_CustomDocumentProperties>("CustomDocumentProperties", 6),
                  DispMethod<&excel::_Workbook::Edit>("Edit", 7),
                  DispMethod<&excel::_Workbook::SaveAs>("SaveAs", 8),
                  DispMethod<&excel::_Workbook::Close>("Close", 9),
                  DispMethod<&excel::_Workbook::Activate>("Activate", 10))
VY_DISPATCH_TABLE(excel::Workbooks,
                  DispGet<&excel::Workbooks::get_Count>("Count", 1),
                  DispMethod<&excel::Workbooks::Add>("Add", 2),
                  DispMethod<&excel::Workbooks::Open>("Open", 3),
                  DispMethod<&excel::Workbooks::AddEmbedded>("AddEmbedded", 4))
VY_DISPATCH_TABLE(excel::_Application,
                  DispGet<&excel::_Application::get_ActiveWorkbook>("ActiveWorkbook", 1),
                  DispGet<&excel::_Application::get_CommandBars>("CommandBars", 2),
                  DispGet<&excel::_Application::get_Workbooks>("Workbooks", 3),
                  DispGet<&excel::_Application::get_DefaultFilePath>("DefaultFilePath", 4),
                  DispPut<&excel::_Application::put_DefaultFilePath>("DefaultFilePath", 4))
