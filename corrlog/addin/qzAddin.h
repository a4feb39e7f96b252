// The one COM add-in class Word, Excel and Outlook load: it finds out which
// program loaded it and hands the connection to that program's add-in.
#pragma once

#include "Letterhook_i.h"
#include "qzApplicationAddin.h"

#include "com/atlbase.h"

struct IqzAddin : IDispatch {};
template <> inline constexpr IID IIDOf<IqzAddin> = MakeGuid("3BBDFC15-D5B4-4ED3-AAF0-776ACCEA882F");

enum class HostKind { Outlook, Word, Excel };

// Which program `application` belongs to, from the GUID of its type
// information; E_NOTIMPL for any other program.
HRESULT GetHostKind(IDispatch* application, HostKind* kind);

class CqzAddin : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<CqzAddin, &CLSID_qzAddin>,
                 public IqzAddin,
                 public IDispatchImpl<office::_IDTExtensibility2>,
                 public ISupportErrorInfo {
 public:
  static QString GetRegistryScript();
  VY_COM_INTERFACES(CqzAddin, VY_COM_ENTRY(office::_IDTExtensibility2),
                    VY_COM_ENTRY2(IDispatch, office::_IDTExtensibility2), VY_COM_ENTRY(IqzAddin),
                    VY_COM_ENTRY(ISupportErrorInfo))

  void FinalRelease();

  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
    return iid == IIDOf<office::_IDTExtensibility2> ? S_OK : S_FALSE;
  }
  // IqzAddin has no members of its own; its IDispatch is the connection's.
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override;

  HRESULT OnConnection(IDispatch* application, long connectMode, IDispatch* addInInstance, VARIANT* custom) override;
  HRESULT OnDisconnection(long removeMode, VARIANT* custom) override;
  HRESULT OnAddInsUpdate(VARIANT* custom) override;
  HRESULT OnStartupComplete(VARIANT* custom) override;
  HRESULT OnBeginShutdown(VARIANT* custom) override;

  // The host add-in now connected, or null.
  qzApplicationAddin* HostAddin() const { return host_; }

 private:
  void DropHost();

  CComPtr<IUnknown> hostObject_;
  qzApplicationAddin* host_ = nullptr;
};
