// Letterview's COM identities: its type library and the classes it serves,
// with the interfaces of its own classes.
#pragma once

#include "business/corrlog/ICorrLogEntry.h"
#include "com/dispatch.h"
#include "com/types.h"
#include "suite/vyCorrLogPermissions.h"

inline constexpr GUID LIBID_Letterview = MakeGuid("1B81E430-035B-40C1-8250-54969C7F7C26");

inline constexpr CLSID CLSID_CorrespondenceLogEntry = MakeGuid("8695F1E2-0101-41FB-B8A6-C92C8F8C9B8E");
inline constexpr CLSID CLSID_CorrespondenceLogEntryDetails = MakeGuid("1BED8DBC-A588-49DE-BD74-B4B4BEB9374B");
inline constexpr CLSID CLSID_DisplayAFXMessage = MakeGuid("0FBC7DAF-78B1-4317-BA06-CA8D752D67F0");

// The message service: a message text as a help-enabled message box, and an
// error text followed by the description of an HRESULT.
struct IDisplayAFXMessage : IDispatch {
  // Answers S_OK; `result` receives the button pressed (IDOK, IDYES, ...),
  // -1 when no box could be shown.
  virtual HRESULT ShowMessage(BSTR text, unsigned short type, unsigned short minorHelp, unsigned short majorHelp,
                              short* result) = 0;
  // Answers S_OK.
  virtual HRESULT DisplayHRErrorMessage(BSTR message, HRESULT error) = 0;
};

template <> inline constexpr IID IIDOf<IDisplayAFXMessage> = MakeGuid("51A50B60-CBD4-4C6C-B0FA-6E61AC6A7EA6");

VY_DISPATCH_TABLE(IDisplayAFXMessage, DispMethod<&IDisplayAFXMessage::ShowMessage>("ShowMessage", 1),
                  DispMethod<&IDisplayAFXMessage::DisplayHRErrorMessage>("DisplayHRErrorMessage", 2))

// The entry-details service: shows one correspondence-log entry to the user
// (after a choice between a new entry and the logged one, for an item
// already logged) and hands back the entry the form edited.  It never saves.
struct ICorrespondenceLogEntryDetails : IDispatch {
  // `outEntry` and `isOk` are written only when the form ran (`outEntry`
  // only on OK); `security` answers whether the user may change logged
  // entries (may be null).
  virtual HRESULT DisplayEntryDetailsDlg(ICorrLogEntry* inEntry, ICorrLogEntry** outEntry, VARIANT_BOOL* isOk,
                                         vyCorrLog::ICorrLogPermissions* security) = 0;
};

template <> inline constexpr IID IIDOf<ICorrespondenceLogEntryDetails> = MakeGuid("F43E316F-BD65-49F0-8B20-BBD89A9F9D72");

VY_DISPATCH_TABLE(ICorrespondenceLogEntryDetails,
                  DispMethod<&ICorrespondenceLogEntryDetails::DisplayEntryDetailsDlg>("DisplayEntryDetailsDlg", 1))

// The log window as a control: no members of its own; the host reaches it
// through IQueryUIControl, the services it requires and its events.
struct ICorrespondenceLogEntry : IDispatch {};

template <> inline constexpr IID IIDOf<ICorrespondenceLogEntry> = MakeGuid("3F22B08D-1ACB-418D-B3D9-CC5E6C1C6521");

VY_DISPATCH_TABLE(ICorrespondenceLogEntry)
