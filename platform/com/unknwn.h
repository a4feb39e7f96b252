// The core COM interfaces.  Interfaces are abstract classes whose virtual
// functions, in declaration order, are the interface's slots.
#pragma once

#include "com/types.h"

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;  // objects go away through Release only
};
template <> inline constexpr IID IIDOf<IUnknown> = MakeGuid("00000000-0000-0000-C000-000000000046");

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};
template <> inline constexpr IID IIDOf<IClassFactory> = MakeGuid("00000001-0000-0000-C000-000000000046");

using BSTR = OLECHAR*;

struct IErrorInfo : IUnknown {
  virtual HRESULT GetGUID(GUID* guid) = 0;
  virtual HRESULT GetSource(BSTR* source) = 0;
  virtual HRESULT GetDescription(BSTR* description) = 0;
  virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
  virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;
};
template <> inline constexpr IID IIDOf<IErrorInfo> = MakeGuid("1CF2B120-547D-101B-8E65-08002B2BD119");

struct ICreateErrorInfo : IUnknown {
  virtual HRESULT SetGUID(REFGUID guid) = 0;
  virtual HRESULT SetSource(const OLECHAR* source) = 0;
  virtual HRESULT SetDescription(const OLECHAR* description) = 0;
  virtual HRESULT SetHelpFile(const OLECHAR* helpFile) = 0;
  virtual HRESULT SetHelpContext(DWORD helpContext) = 0;
};
template <> inline constexpr IID IIDOf<ICreateErrorInfo> = MakeGuid("22F03340-547D-101B-8E65-08002B2BD119");

struct ISupportErrorInfo : IUnknown {
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;
};
template <> inline constexpr IID IIDOf<ISupportErrorInfo> = MakeGuid("DF0B3D60-548F-101B-8E65-08002B2BD119");
