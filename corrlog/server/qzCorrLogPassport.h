// The login holder's one object: one correspondence-log login kept in memory
// for every client of the user, until the holder ends.
#pragma once

#include "Letterkeep_i.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/exemodule.h"

#include <mutex>

class qzCorrLogPassport : public CComObjectRootEx<CComMultiThreadModel>,
                          public CComCoClass<qzCorrLogPassport, &CLSID_qzCorrLogPassport>,
                          public ISupportErrorInfo,
                          public IDispatchImpl<IqzCorrLogPassport, &IIDOf<IqzCorrLogPassport>, &LIBID_LetterkeepLib> {
 public:
  VY_DECLARE_NOT_AGGREGATABLE
  VY_DECLARE_CLASSFACTORY_SINGLETON(qzCorrLogPassport)
  static QString GetRegistryScript();
  VY_COM_INTERFACES(qzCorrLogPassport, VY_COM_ENTRY(IqzCorrLogPassport),
                    VY_COM_ENTRY2(IDispatch, IqzCorrLogPassport), VY_COM_ENTRY(ISupportErrorInfo))

  qzCorrLogPassport() = default;
  ~qzCorrLogPassport();
  qzCorrLogPassport(const qzCorrLogPassport&) = delete;
  qzCorrLogPassport& operator=(const qzCorrLogPassport&) = delete;

  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

  HRESULT get_LoggedIn(VARIANT_BOOL* loggedIn) override;
  HRESULT Login(VARIANT_BOOL useSecurity, BSTR userName, BSTR password, BSTR dataFolder) override;
  HRESULT GetLoginInfo(VARIANT_BOOL* useSecurity, BSTR* userName, BSTR* password, BSTR* dataFolder) override;

 private:
  std::mutex lock_;
  VARIANT_BOOL loggedIn_ = VARIANT_FALSE;
  VARIANT_BOOL useSecurity_ = VARIANT_FALSE;
  CComBSTR userName_;
  CComBSTR password_;  // wiped whenever it is replaced or the object goes
  CComBSTR dataFolder_;
};
