// The job-cost and payables settings that the module follows, read from the
// suite's business objects and handed on as plain answers.  The job-cost
// controls object is kept for the process and made again when the data
// connection changes; the payables answer is kept per data connection.
#pragma once

#include "com/bstr.h"
#include "com/ptr.h"
#include "suite/Costrail.h"

class qzJCControls {
 public:
  virtual ~qzJCControls();

  // Each answers the default first and then the setting; the HRESULT of the
  // first failing step (answer left at its default).  E_POINTER for a null
  // answer.
  static long GetCategoryUsage(Costrail::CategoryUsage* usage);  // default 2
  static long UsingCategories(bool* used);                       // category usage 1
  static long TrackingExtras(bool* tracked);                     // extras tracking 2
  static long TrackingLaborUnits(bool* tracked);
  static long TrackingMaterialUnits(bool* tracked);
  static long TrackingSubcontractUnits(bool* tracked);
  static long TrackingEquipmentUnits(bool* tracked);
  static long TrackingOverheadUnits(bool* tracked);
  static long TrackingOtherUnits(bool* tracked);
  // Read afresh on every call (the controls object is made again).
  static long ProhibitClosedJobs(bool* prohibited);
  // Whether the commitment `commitmentId` is kept in units; E_INVALIDARG for
  // a null answer.
  static long UsingCommitmentUnits(wchar_t* commitmentId, bool* units);

  // Lets the controls object go.
  static void DeleteInstance();

  static CComPtr<Costrail::IJCControls2>& m_spJCControls;  // kept until the suite ends (qzsuitekept.h)
  static CComBSTR m_bstrDataConnectionString;

 private:
  static long CreateJCControls();
  static long Initialize();
  template <class Value>
  static long Read(HRESULT (Costrail::IJCControls::*getter)(Value*), Value* value);
  static long TrackingUnits(HRESULT (Costrail::IJCControls::*getter)(VARIANT_BOOL*), bool* tracked);
};

class qzAPControls {
 public:
  virtual ~qzAPControls();

  // Whether payables track taxes (tax tracking 2 and above); false where the
  // data folder has no accounts payable.  E_INVALIDARG for a null answer.
  static long APTrackingTaxes(bool* tracking);

  static bool m_bTrackingTaxes;
  static bool m_bTrackingTaxesSet;
  // The data connection the cached answer belongs to.
  static CComBSTR m_bstrDataConnectionString;
};
