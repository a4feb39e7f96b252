// The job-cost application's business objects that the module uses: the
// global initializer, the company's job-cost controls (settings) and the
// commitment.  The look-up objects are in CostrailLookups.h.
#pragma once

#include "com/dispatch.h"

namespace Costrail {

// How the company uses cost categories.
enum CategoryUsage : long {
  CategoriesUsed = 1,
  CategoriesNotUsed = 2,
};

// Whether the company tracks extras.
enum ExtrasTracking : long {
  ExtrasNotTracked = 1,
  ExtrasTracked = 2,
};

// Sets up what the job-cost objects of a process share.
struct IJCGlobalInitializer : IDispatch {
  // Reads the company's job-cost data; S_OK when it is initialised already.
  // 0x80440332 when the job-cost data file is missing.
  virtual HRESULT Initialize() = 0;
  virtual HRESULT get_IsInitialized(VARIANT_BOOL* initialized) = 0;
};

// The company's job-cost settings, read by Setup.  The getters answer
// E_UNEXPECTED before Setup.
struct IJCControls : IDispatch {
  // Reads the settings of the object's data connection (the process's data
  // folder without one).  `mode` must hold the number 0 (E_INVALIDARG
  // otherwise).
  virtual HRESULT Setup(VARIANT mode) = 0;
  virtual HRESULT get_CategoryUsage(CategoryUsage* usage) = 0;
  virtual HRESULT get_ExtrasTracking(long* tracking) = 0;
  virtual HRESULT get_TrackLaborUnits(VARIANT_BOOL* tracked) = 0;
  virtual HRESULT get_TrackMaterialUnits(VARIANT_BOOL* tracked) = 0;
  virtual HRESULT get_TrackSubcontractUnits(VARIANT_BOOL* tracked) = 0;
  virtual HRESULT get_TrackEquipmentUnits(VARIANT_BOOL* tracked) = 0;
  virtual HRESULT get_TrackOverheadUnits(VARIANT_BOOL* tracked) = 0;
  virtual HRESULT get_TrackOtherUnits(VARIANT_BOOL* tracked) = 0;
};

struct IJCControls2 : IJCControls {
  // VARIANT_TRUE when closed jobs may not be used.
  virtual HRESULT get_ProhibitClosedJobs(VARIANT_BOOL* prohibited) = 0;
};

// One commitment (a subcontract or a purchase order) of the job-cost data.
struct IJCCommitment : IDispatch {
  // Loads the commitment named by a pair collection (VT_DISPATCH) holding
  // the key "CommitmentID".  E_INVALIDARG without such a key; 0x8044033C
  // when no commitment has that id.
  virtual HRESULT LoadFromPairs(VARIANT pairs) = 0;
  virtual HRESULT get_CommitmentID(BSTR* id) = 0;
  // 1 subcontract, 2 purchase order.
  virtual HRESULT get_Type(long* type) = 0;
  virtual HRESULT get_Closed(VARIANT_BOOL* closed) = 0;
  virtual HRESULT get_CommitmentUnits(VARIANT_BOOL* units) = 0;
  // The payables vendor, the commitment's number and its job-cost job.
  virtual HRESULT get_VendorID(BSTR* vendor) = 0;
  virtual HRESULT get_Number(long* number) = 0;
  virtual HRESULT get_JobID(BSTR* job) = 0;
  virtual HRESULT get_Description(BSTR* description) = 0;
  // Whether the commitment's costs go to job costing.
  virtual HRESULT get_CommittedToJC(VARIANT_BOOL* committed) = 0;
};

enum CommitmentType : long {
  CommitmentSubcontract = 1,
  CommitmentPurchaseOrder = 2,
};

}  // namespace Costrail

template <> inline constexpr IID IIDOf<Costrail::IJCGlobalInitializer> = MakeGuid("D8209780-92B9-473F-89D9-A1DCA4EC00C5");
template <> inline constexpr IID IIDOf<Costrail::IJCControls> = MakeGuid("A2AD686C-8B5A-4CFB-8A4B-E6F3523ABA99");
template <> inline constexpr IID IIDOf<Costrail::IJCControls2> = MakeGuid("31CCD2EF-CEEE-4ADB-99E2-313E93456C04");
template <> inline constexpr IID IIDOf<Costrail::IJCCommitment> = MakeGuid("9FB648AC-0835-4E57-A69D-010FDF281A66");

namespace Costrail {
inline constexpr GUID LIBID_Costrail = MakeGuid("5969CC7F-B8C4-4DDD-97CA-2135A7E2695F");
inline constexpr CLSID CLSID_JCGlobalInitializer = MakeGuid("DBDC8B99-EF71-46C9-BA04-9C5FC8E877D8");
inline constexpr CLSID CLSID_JCControls = MakeGuid("E22F5372-4C9C-4AB7-84DB-094A75A6A5BA");
inline constexpr CLSID CLSID_JCCommitment = MakeGuid("479AE20F-9DD5-45E9-82DF-DC8E89D968D4");
inline constexpr char kJCGlobalInitializerProgId[] = "Costvane.JCGlobalInitializer";
inline constexpr char kJCControlsProgId[] = "Costrail.JCControls";
inline constexpr char kJCCommitmentProgId[] = "Costrail.JCCommitment";
// The job-cost application's data file, by code.
inline constexpr char kJobCostFileCode[] = "jcm";
}  // namespace Costrail

VY_DISPATCH_TABLE(Costrail::IJCGlobalInitializer,
                  DispMethod<&Costrail::IJCGlobalInitializer::Initialize>("Initialize", 1),
                  DispGet<&Costrail::IJCGlobalInitializer::get_IsInitialized>("IsInitialized", 2).ResultAs(VT_BOOL))

// The members of the controls' table, for the interface I and its successors.
#define COSTRAIL_JC_CONTROLS_MEMBERS(I)                                           \
  DispMethod<&I::Setup>("Setup", 1), DispGet<&I::get_ExtrasTracking>("ExtrasTracking", 3), \
      DispGet<&I::get_TrackLaborUnits>("TrackLaborUnits", 4).ResultAs(VT_BOOL),            \
      DispGet<&I::get_TrackMaterialUnits>("TrackMaterialUnits", 5).ResultAs(VT_BOOL),      \
      DispGet<&I::get_TrackSubcontractUnits>("TrackSubcontractUnits", 6).ResultAs(VT_BOOL), \
      DispGet<&I::get_TrackEquipmentUnits>("TrackEquipmentUnits", 7).ResultAs(VT_BOOL),    \
      DispGet<&I::get_TrackOverheadUnits>("TrackOverheadUnits", 8).ResultAs(VT_BOOL),      \
      DispGet<&I::get_TrackOtherUnits>("TrackOtherUnits", 9).ResultAs(VT_BOOL)

VY_DISPATCH_TABLE(Costrail::IJCControls, COSTRAIL_JC_CONTROLS_MEMBERS(Costrail::IJCControls))
VY_DISPATCH_TABLE(Costrail::IJCControls2, COSTRAIL_JC_CONTROLS_MEMBERS(Costrail::IJCControls2),
                  DispGet<&Costrail::IJCControls2::get_ProhibitClosedJobs>("ProhibitClosedJobs", 10).ResultAs(VT_BOOL))
#undef COSTRAIL_JC_CONTROLS_MEMBERS

VY_DISPATCH_TABLE(Costrail::IJCCommitment,
                  DispMethod<&Costrail::IJCCommitment::LoadFromPairs>("LoadFromPairs", 1),
                  DispGet<&Costrail::IJCCommitment::get_CommitmentID>("CommitmentID", 2),
                  DispGet<&Costrail::IJCCommitment::get_Type>("Type", 3),
                  DispGet<&Costrail::IJCCommitment::get_Closed>("Closed", 4).ResultAs(VT_BOOL),
                  DispGet<&Costrail::IJCCommitment::get_CommitmentUnits>("CommitmentUnits", 5).ResultAs(VT_BOOL),
                  DispGet<&Costrail::IJCCommitment::get_VendorID>("VendorID", 6),
                  DispGet<&Costrail::IJCCommitment::get_Number>("Number", 7),
                  DispGet<&Costrail::IJCCommitment::get_JobID>("JobID", 8),
                  DispGet<&Costrail::IJCCommitment::get_Description>("Description", 9),
                  DispGet<&Costrail::IJCCommitment::get_CommittedToJC>("CommittedToJC", 10).ResultAs(VT_BOOL),
                  DispGet<&Costrail::IJCCommitment::get_JobID>("Job", 11),
                  DispGet<&Costrail::IJCCommitment::get_VendorID>("Vendor", 12))
