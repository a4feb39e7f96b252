// The numbers of one family of change events (those edited with one change
// order): the numbers its members reserved and released, the baseline --
// the highest number of the job outside the family -- and the next number to
// offer, so that new change events edited together never take one number.
// Numbers are kept as wide text: a number with a character outside the
// user's code page keeps its own sort key.
#pragma once

#include "CMultiDispatch.h"
#include "business/IChangeManagementFamilySharedObject.h"
#include "com/atlbase.h"

#include <QString>
#include <map>
#include <set>

// One reserved number and the change event that holds it.
class CCENumberReserveInfo {
 public:
  CCENumberReserveInfo(QString number, long changeEventId) : number_(std::move(number)), id_(changeEventId) {}
  virtual ~CCENumberReserveInfo() = default;
  const QString& Number() const { return number_; }
  long ChangeEventID() const { return id_; }

 private:
  QString number_;
  long id_;
};

class CChangeManagementFamilySharedObject
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CChangeManagementFamilySharedObject, &CLSID_ChangeManagementFamilySharedObject>,
      public ISupportErrorInfo,
      public IDispatchImpl<IChangeManagementFamilySharedObject> {
 public:
  VY_COM_INTERFACES(CChangeManagementFamilySharedObject, VY_COM_ENTRY(IChangeManagementFamilySharedObject),
                    VY_COM_ENTRY2(IDispatch, IChangeManagementFamilySharedObject), VY_COM_ENTRY(ISupportErrorInfo))
  VY_SUPPORTS_ERROR_INFO_FOR(IChangeManagementFamilySharedObject)

  static QString GetRegistryScript();

  HRESULT IsCENumberPrefillInitialized(VARIANT_BOOL* initialized) override;
  HRESULT InitializeCENumberMaxLength(LONG maxLength) override;
  HRESULT GetNextCENumberPrefill(BSTR* next) override;
  HRESULT ReserveCENumber(BSTR number, LONG id) override;
  HRESULT ReleaseCENumber(BSTR number, LONG id) override;
  HRESULT IsCENumberReserved(BSTR number, LONG id, QZCEReservedStatus* status) override;
  HRESULT RemoveCENumber(BSTR number, LONG id) override;
  HRESULT SetBaselineCENumber(BSTR number, LONG changeEventId) override;
  HRESULT IsThisCENumberTheBaseline(BSTR number, LONG changeEventId, VARIANT_BOOL* baseline) override;

 private:
  bool MaxLengthSet() const { return maxLength_ > 0; }
  bool BaselineSet() const;
  bool PrefillInitialized() const { return MaxLengthSet() && BaselineSet(); }
  bool IsBaseline(const QString& number, long id) const;
  QString SortKeyOf(const QString& number) const;

  long maxLength_ = 0;
  QString baselineNumber_ = QStringLiteral("Uninitialized");
  long baselineId_ = 0;
  std::map<QString, CCENumberReserveInfo> reservations_;
  std::set<QString> released_;
};
