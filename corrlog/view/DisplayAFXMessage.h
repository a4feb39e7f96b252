// CDisplayAFXMessage: the message service that Letterview lends to
// components without message boxes of their own.  It keeps nothing between
// calls; each call builds and destroys its own invisible owner window.
#pragma once

#include "com/atlbase.h"
#include "com/dispatch.h"
#include "corrlog/view/Letterview_i.h"

class CDisplayAFXMessage : public CComObjectRootEx<CComSingleThreadModel>,
                           public CComCoClass<CDisplayAFXMessage, &CLSID_DisplayAFXMessage>,
                           public IDispatchImpl<IDisplayAFXMessage, &IIDOf<IDisplayAFXMessage>, &LIBID_Letterview> {
 public:
  static QString GetRegistryScript();

  VY_COM_INTERFACES(CDisplayAFXMessage, VY_COM_ENTRY(IDisplayAFXMessage), VY_COM_ENTRY2(IDispatch, IDisplayAFXMessage))

  // The text in a topmost box of the given style; the result is the button
  // pressed.  A null text shows an empty box.
  HRESULT ShowMessage(BSTR text, unsigned short type, unsigned short minorHelp, unsigned short majorHelp,
                      short* result) override;
  HRESULT DisplayHRErrorMessage(BSTR message, HRESULT error) override;
};
