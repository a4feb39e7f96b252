// The job-cost application's objects: its global initializer, the company's
// job-cost controls and the commitment.  Each works in the data folder of its
// data connection (the process's data folder without one).
#pragma once

#include "com/atlbase.h"
#include "suite/Costrail.h"
#include "suite/companysettings.h"
#include "suite/lookup/rowobject.h"
#include "suite/jobcostfile.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"
#include "suite/vyFactoryManager.h"

#include <optional>

// Reports job costing as ready once its data file has been found in the data folder. The state
// belongs to the object and goes one way: Initialize sets it and nothing clears it, so a file
// removed later goes unnoticed here.
class CJCGlobalInitializer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CJCGlobalInitializer, &Costrail::CLSID_JCGlobalInitializer>,
      public IDispatchImpl<Costrail::IJCGlobalInitializer, &IIDOf<Costrail::IJCGlobalInitializer>,
                           &Costrail::LIBID_Costrail>,
      public IObjectInitializer,
      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCGlobalInitializer, Costrail::kJCGlobalInitializerProgId,
                              "Job Cost Global Initializer")
  VY_COM_INTERFACES(CJCGlobalInitializer,
                    VY_COM_ENTRY(Costrail::IJCGlobalInitializer),
                    VY_COM_ENTRY2(IDispatch, Costrail::IJCGlobalInitializer),
                    VY_COM_ENTRY(IObjectInitializer),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT Initialize() override;
  // Gives the remembered state without looking at the disk; E_POINTER for a null pointer.
  HRESULT get_IsInitialized(VARIANT_BOOL* initialized) override;
  // Job-cost objects need nothing more than their data connection.
  HRESULT InitObject(IUnknown* object) override { return object ? S_OK : E_INVALIDARG; }

 private:
  bool initialized_ = false;
};

// Holds a snapshot of the folder's job-cost settings. The getters answer from it, so a change to
// the stored settings shows only after the next successful Setup. Requests for IJCControls and
// IDispatch are answered through the IJCControls2 base.
class CJCControls
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CJCControls, &Costrail::CLSID_JCControls>,
      public IDispatchImpl<Costrail::IJCControls2, &IIDOf<Costrail::IJCControls2>, &Costrail::LIBID_Costrail>,
      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCControls, Costrail::kJCControlsProgId, "Job Cost Controls")
  VY_COM_INTERFACES(CJCControls,
                    VY_COM_ENTRY(Costrail::IJCControls2),
                    VY_COM_ENTRY2(Costrail::IJCControls, Costrail::IJCControls2),
                    VY_COM_ENTRY2(IDispatch, Costrail::IJCControls2),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT Setup(VARIANT mode) override;
  // The stored value is cast to the interface's own type, which the other getters do not need.
  HRESULT get_CategoryUsage(Costrail::CategoryUsage* usage) override;
  // Passed on as the stored long, not reduced to a yes or no.
  HRESULT get_ExtrasTracking(long* tracking) override;
  // This getter and the other flags below report E_POINTER for a null pointer and E_UNEXPECTED
  // before Setup; in both cases nothing is written.
  HRESULT get_TrackLaborUnits(VARIANT_BOOL* tracked) override;
  HRESULT get_TrackMaterialUnits(VARIANT_BOOL* tracked) override;
  HRESULT get_TrackSubcontractUnits(VARIANT_BOOL* tracked) override;
  HRESULT get_TrackEquipmentUnits(VARIANT_BOOL* tracked) override;
  HRESULT get_TrackOverheadUnits(VARIANT_BOOL* tracked) override;
  HRESULT get_TrackOtherUnits(VARIANT_BOOL* tracked) override;
  HRESULT get_ProhibitClosedJobs(VARIANT_BOOL* prohibited) override;

 private:
  // Answers one setting of the loaded settings.
  template <class Out, class Value>
  HRESULT Answer(Out* out, Value vysuite::JobCostSettings::*setting) const;

  // Empty until Setup succeeds, which is how the getters know that they have nothing to answer.
  std::optional<vysuite::JobCostSettings> settings_;
};

// One row of the commitments table. The row lives in the binding: LoadFromPairs fills it, and the
// getters read its columns by name, so they hold no copies of their own.
class CJCCommitment
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CJCCommitment, &Costrail::CLSID_JCCommitment>,
      public IDispatchImpl<Costrail::IJCCommitment, &IIDOf<Costrail::IJCCommitment>, &Costrail::LIBID_Costrail>,
      public vysuite::lookup::PersistentRowImpl<CJCCommitment>,
      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCCommitment, Costrail::kJCCommitmentProgId, "Job Cost Commitment")
  VY_COM_INTERFACES(CJCCommitment,
                    VY_COM_ENTRY(Costrail::IJCCommitment),
                    VY_COM_ENTRY2(IDispatch, Costrail::IJCCommitment),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  static const vysuite::lookup::RowClass& Rows();
  // Returns the member by reference, so a load made through it shows in the getters.
  vysuite::lookup::RowBinding& Binding() { return binding_; }

  // Looks the commitment up by the value under the key "CommitmentID"; E_INVALIDARG when the
  // collection gives none.
  HRESULT LoadFromPairs(VARIANT pairs) override;
  // The getters return the binding's result unchanged. The quoted text is a column name and must
  // stay in step with the table.
  HRESULT get_CommitmentID(BSTR* id) override { return binding_.GetText(id, "CommitmentID"); }
  HRESULT get_Type(long* type) override { return binding_.GetLong(type, "Type"); }
  // CJCListWindow::CommitmentList filters on this column too, with 0 for an open commitment.
  HRESULT get_Closed(VARIANT_BOOL* closed) override { return binding_.GetFlag(closed, "Closed"); }
  // The column's name differs from the property's: it is "Units".
  HRESULT get_CommitmentUnits(VARIANT_BOOL* units) override { return binding_.GetFlag(units, "Units"); }
  HRESULT get_VendorID(BSTR* vendor) override { return binding_.GetText(vendor, "VendorID"); }
  HRESULT get_Number(long* number) override { return binding_.GetLong(number, "Number"); }
  HRESULT get_JobID(BSTR* job) override { return binding_.GetText(job, "JobID"); }
  HRESULT get_Description(BSTR* description) override { return binding_.GetText(description, "Description"); }
  // The same column narrows the commitment list, with 1 for committed.
  HRESULT get_CommittedToJC(VARIANT_BOOL* committed) override { return binding_.GetFlag(committed, "CommittedToJC"); }

 private:
  // Rows is static, so it can be called here while the object is still being built.
  vysuite::lookup::RowBinding binding_{Rows()};
};
