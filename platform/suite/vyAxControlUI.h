// The contract between a modal host dialog and the outside control it
// shows (the address book's pickers and set-up forms): what the host asks
// of the control, and the events the control fires to the host.
#pragma once

#include "com/dispatch.h"
#include "mfc/afxmsg.h"

// What the host asks of its control.  The window is the control's own
// window (a widget here, where the original carries a 32-bit handle).
struct IQueryUIControl : IUnknown {
  virtual HRESULT get_MayClose(VARIANT_BOOL* mayClose) = 0;
  virtual HRESULT get_Resizable(VARIANT_BOOL* resizable) = 0;
  virtual HRESULT get_PlacementName(BSTR* name, VARIANT_BOOL* use) = 0;
  virtual HRESULT get_PreferredSize(long* unit, long* width, long* height, VARIANT_BOOL* valid) = 0;
  virtual HRESULT get_Caption(BSTR* caption) = 0;
  virtual HRESULT get_Window(HWND* window) = 0;
  virtual HRESULT get_MayCancel(VARIANT_BOOL* mayCancel) = 0;
};
template <> inline constexpr IID IIDOf<IQueryUIControl> = MakeGuid("74A2B902-0E57-4D20-AE78-05ACD9EEEC36");

// The control's events, fired through IDispatch::Invoke on the host's sink.
inline constexpr IID DIID__IAxControlUIEvents = MakeGuid("99CF53B1-F517-4593-BD9D-D4A989FFD2E7");
enum AxControlUIEvent : DISPID {
  kAxEventResult = 1,      // long result: close with it
  kAxEventResize = 2,      // long width, long height: fit the dialog to the control
  kAxEventCaption = 3,     // read the caption again
  kAxEventErrorObject = 4  // IUnknown*: close with IDCANCEL when it is an error object
};
