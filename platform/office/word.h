// Word's object model as the add-ins see it: the application with its
// documents, templates, add-ins, options, command bars and events.  A
// document is kept as a small file at its full name, as a workbook is.
// Tests play the user with Documents::Add, Open, AddEmbedded, AddMail and a
// document's Edit, SaveAs, Close, Activate and Deactivate.
#pragma once

#include "office/office.h"

namespace word {

enum WdSaveFormat : long { wdFormatDocument = 0, wdFormatTemplate = 1 };
enum WdDefaultFilePath : long { wdDocumentsPath = 0 };
constexpr long wdInWordMail = 37;  // selection information: >0 in a mail

struct Template : IDispatch {
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT get_FullName(BSTR* name) = 0;
  virtual HRESULT get_Saved(VARIANT_BOOL* saved) = 0;
  virtual HRESULT put_Saved(VARIANT_BOOL saved) = 0;
};

struct Templates : IDispatch {
  virtual HRESULT get_Count(long* count) = 0;
  virtual HRESULT Item(long index, Template** item) = 0;  // from 1
};

struct _Document : IDispatch {
  virtual HRESULT get_FullName(BSTR* name) = 0;  // "DocumentN" before the first save
  virtual HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) = 0;
  virtual HRESULT get_Saved(VARIANT_BOOL* saved) = 0;
  virtual HRESULT put_Saved(VARIANT_BOOL saved) = 0;
  // Saves to the full name (DocumentBeforeSave fires); E_FAIL when never saved.
  virtual HRESULT Save() = 0;
  // Saves as `path` in `format` without the dialog (no event).
  virtual HRESULT SaveAsFile(BSTR path, long format) = 0;
  virtual HRESULT get_CustomDocumentProperties(IDispatch** properties) = 0;
  virtual HRESULT get_AttachedTemplate(BSTR* name) = 0;
  // The document holding this one when it is embedded; null otherwise.
  virtual HRESULT get_Container(IDispatch** container) = 0;
  virtual HRESULT get_CommandBars(office::CommandBars** bars) = 0;
  virtual HRESULT get_EmailHeaderFocus(VARIANT_BOOL* focus) = 0;
  virtual HRESULT get_SelectionInformation(long type, long* value) = 0;
  // The user's acts: a change; saving through the Save As dialog to `path`;
  // closing (DocumentBeforeClose, then the save prompt's save to `path` when
  // `saveChanges` and there are unsaved changes, then the window goes:
  // WindowDeactivate and DocumentChange); the window to the front or away.
  virtual HRESULT Edit(BSTR text) = 0;
  virtual HRESULT SaveAs(BSTR path) = 0;
  virtual HRESULT Close(VARIANT_BOOL saveChanges, BSTR path) = 0;
  virtual HRESULT Activate() = 0;
  virtual HRESULT Deactivate() = 0;
};

struct Documents : IDispatch {
  virtual HRESULT get_Count(long* count) = 0;
  virtual HRESULT Item(long index, _Document** document) = 0;  // from 1
  virtual HRESULT Add(_Document** document) = 0;
  // E_INVALIDARG when the file is missing or not a document.
  virtual HRESULT Open(BSTR path, VARIANT_BOOL readOnly, _Document** document) = 0;
  virtual HRESULT AddEmbedded(_Document** document) = 0;
  // A mail being written with Word as Outlook's editor ("email.dot").
  virtual HRESULT AddMail(_Document** document) = 0;
};

struct _Application : IDispatch {
  virtual HRESULT get_Version(BSTR* version) = 0;
  virtual HRESULT get_ActiveDocument(_Document** document) = 0;  // null when none
  virtual HRESULT get_Documents(Documents** documents) = 0;
  virtual HRESULT get_Templates(Templates** templates) = 0;
  virtual HRESULT putref_CustomizationContext(Template* context) = 0;
  virtual HRESULT get_CustomizationContext(Template** context) = 0;
  // Installs the template file at `path` as a global add-in: it joins the templates.
  virtual HRESULT AddInsAdd(BSTR path, VARIANT_BOOL install) = 0;
  virtual HRESULT get_DefaultFilePath(long kind, BSTR* path) = 0;
  virtual HRESULT put_DefaultFilePath(long kind, BSTR path) = 0;
  virtual HRESULT get_NormalTemplate(Template** normal) = 0;
  virtual HRESULT get_CommandBars(office::CommandBars** bars) = 0;
};

inline constexpr IID DIID_ApplicationEvents = MakeGuid("000209FE-0000-0000-C000-000000000046");
constexpr DISPID kDocumentChange = 3;       // ()
constexpr DISPID kDocumentOpen = 4;         // (document)
constexpr DISPID kDocumentBeforeClose = 6;  // (document, cancel by reference)
constexpr DISPID kDocumentBeforeSave = 8;   // (document, saveAsUI by reference, cancel by reference)
constexpr DISPID kWindowActivate = 10;      // (document, window)
constexpr DISPID kWindowDeactivate = 11;    // (document, window)

inline constexpr CLSID CLSID_WordApplication = MakeGuid("000209FF-0000-0000-C000-000000000046");

// A running Word of `version` with no document; its documents path the user's home.
HRESULT CreateApplication(const QString& version, _Application** application);

}  // namespace word

template <> inline constexpr IID IIDOf<word::Template> = MakeGuid("1E4A4D19-2C1D-4B46-9B7F-73DCE1F6A2B1");
template <> inline constexpr IID IIDOf<word::Templates> = MakeGuid("6B2E3B55-7D0E-4E0B-8C44-7F0C2A4E1D21");
template <> inline constexpr IID IIDOf<word::_Document> = MakeGuid("8F4D3C72-54A1-4B7E-9E0F-1A6C3B2D9E41");
template <> inline constexpr IID IIDOf<word::Documents> = MakeGuid("3C9A1E64-0B2F-4D5A-A7C3-5E8F1D2B4C61");
template <> inline constexpr IID IIDOf<word::_Application> = MakeGuid("00020970-0000-0000-C000-000000000046");

VY_DISPATCH_TABLE(word::Template,
                  DispGet<&word::Template::get_Name>("Name", 1),
                  DispGet<&word::Template::get_FullName>("FullName", 2),
                  DispGet<&word::Template::get_Saved>("Saved", 3).ResultAs(VT_BOOL),
                  DispPut<&word::Template::put_Saved>("Saved", 3))
VY_DISPATCH_TABLE(word::Templates,
                  DispGet<&word::Templates::get_Count>("Count", 1),
                  DispMethod<&word::Templates::Item>("Item", 0))
VY_DISPATCH_TABLE(word::_Document,
                  DispGet<&word::_Document::get_FullName>("FullName", 1),
                  DispGet<&word::_Document::get_ReadOnly>("ReadOnly", 2).ResultAs(VT_BOOL),
                  DispGet<&word::_Document::get_Saved>("Saved", 3).ResultAs(VT_BOOL),
                  DispPut<&word::_Document::put_Saved>("Saved", 3),
                  DispMethod<&word::_Document::Save>("Save", 4),
                  DispMethod<&word::_Document::SaveAsFile>("SaveAsFile", 5),
                  DispGet<&word::_Document::get_CustomDocumentProperties>("CustomDocumentProperties", 6),
                  DispGet<&word::_Document::get_AttachedTemplate>("AttachedTemplate", 7),
                  DispGet<&word::_Document::get_Container>("Container", 8),
                  DispGet<&word::_Document::get_CommandBars>("CommandBars", 9),
                  DispGet<&word::_Document::get_EmailHeaderFocus>("EmailHeaderFocus", 10).ResultAs(VT_BOOL),
                  DispGet<&word::_Document::get_SelectionInformation>("SelectionInformation", 11),
                  DispMethod<&word::_Document::Edit>("Edit", 12),
                  DispMethod<&word::_Document::SaveAs>("SaveAs", 13),
                  DispMethod<&word::_Document::Close>("Close", 14),
                  DispMethod<&word::_Document::Activate>("Activate", 15),
                  DispMethod<&word::_Document::Deactivate>("Deactivate", 16))
VY_DISPATCH_TABLE(word::Documents,
                  DispGet<&word::Documents::get_Count>("Count", 1),
                  DispMethod<&word::Documents::Item>("Item", 0),
                  DispMethod<&word::Documents::Add>("Add", 2),
                  DispMethod<&word::Documents::Open>("Open", 3),
                  DispMethod<&word::Documents::AddEmbedded>("AddEmbedded", 4),
                  DispMethod<&word::Documents::AddMail>("AddMail", 5))
VY_DISPATCH_TABLE(word::_Application,
                  DispGet<&word::_Application::get_Version>("Version", 1),
                  DispGet<&word::_Application::get_ActiveDocument>("ActiveDocument", 2),
                  DispGet<&word::_Application::get_Documents>("Documents", 3),
                  DispGet<&word::_Application::get_Templates>("Templates", 4),
                  DispMethod<&word::_Application::putref_CustomizationContext>("SetCustomizationContext", 10),
                  DispGet<&word::_Application::get_CustomizationContext>("CustomizationContext", 5),
                  DispMethod<&word::_Application::AddInsAdd>("AddInsAdd", 6),
                  DispGet<&word::_Application::get_DefaultFilePath>("DefaultFilePath", 7),
                  DispPut<&word::_Application::put_DefaultFilePath>("DefaultFilePath", 7),
                  DispGet<&word::_Application::get_NormalTemplate>("NormalTemplate", 8),
                  DispGet<&word::_Application::get_CommandBars>("CommandBars", 9))
