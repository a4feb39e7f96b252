// The string loader: hands out the texts of the library's string table.
#pragma once

#include "Phrasebank_i.h"
#include "com/atlbase.h"
#include "com/dispatch.h"
#include "suite/vyComUtils.h"

// GetString of the suite's string-source interface, over this library's own
// string table.
class ILoadStringImpl
    : public IDispatchImpl<vyComUtils::ILoadString, &IIDOf<vyComUtils::ILoadString>, &vyComUtils::LIBID_vyComUtils,
                           1, 0> {
 public:
  // S_OK with a new string that the caller frees; E_POINTER for a null
  // `text`; E_FAIL, leaving `text` as it was, when the table holds no text
  // under `id` or the string cannot be made.
  HRESULT GetString(long id, BSTR* text) override;
};

class CPhrasebankLoader : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CPhrasebankLoader, &CLSID_PhrasebankLoader>,
                         public ILoadStringImpl,
                         public IPhrasebankLoader {
 public:
  static QString GetRegistryScript();

  VY_COM_INTERFACES(CPhrasebankLoader,
                    VY_COM_ENTRY(IPhrasebankLoader),
                    VY_COM_ENTRY(vyComUtils::ILoadString))
};
