// The commitment change order's interfaces of Alterwise's type library:
// ICommitmentCO (dual), its status enumeration and the classes' identities.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "business/commitments/CommitmentCOHeldDetails.h"
#include "business/shared/ICCOTransactionHandler.h"
#include "com/dispatch.h"

// Declared by name only, because the interface below uses it just as a pointer; a caller that uses
// the set needs its full definition.
struct ILightCEDetailMemoryContainer;
namespace vyComUtils {
struct IStringCollection;
}

// The underlying type is fixed to long, so the value has the same width as the LONG members. The
// numbers are written out because callers pass and receive them as plain integers through
// IDispatch; renumbering would change the meaning of values they hold.
enum QZCommitmentCOStatusEnum : long {
  qzccosUNKNOWN = 0,
  qzccosNOT_ISSUED = 1,
  qzccosPENDING = 2,
  qzccosAPPROVED = 3,
  qzccosDENIED = 4,
  qzccosVOIDED = 5,
};

// Callers bound at compile time reach members by vtable slot, and slots follow the order of
// declaration. Inserting, removing or reordering a member therefore breaks those already built
// against this IID. Answers come back through the pointer arguments, and the HRESULT tells only
// whether the call worked.
struct ICommitmentCO : IDispatch {
  virtual HRESULT get_ID(LONG* v) = 0;
  virtual HRESULT put_ID(LONG v) = 0;
  virtual HRESULT get_QZJobID(LONG* v) = 0;
  virtual HRESULT put_QZJobID(LONG v) = 0;
  // Read-only, as are APVendorID and JCJobID: of the two ways to name the commitment, only the
  // string Commitment has a setter.
  virtual HRESULT get_CommitmentID(LONG* v) = 0;
  virtual HRESULT get_Commitment(BSTR* v) = 0;
  virtual HRESULT put_Commitment(BSTR v) = 0;
  virtual HRESULT get_APVendorID(BSTR* v) = 0;
  virtual HRESULT get_Description(BSTR* v) = 0;
  virtual HRESULT put_Description(BSTR v) = 0;
  virtual HRESULT get_Number(BSTR* v) = 0;
  virtual HRESULT put_Number(BSTR v) = 0;
  virtual HRESULT get_NumberSortAs(BSTR* v) = 0;
  virtual HRESULT put_NumberSortAs(BSTR v) = 0;
  // A DATE is a double that counts days from 30 December 1899, with the time of day as the
  // fraction: 2.5 is noon on 1 January 1900.
  virtual HRESULT get_Date(DATE* v) = 0;
  virtual HRESULT put_Date(DATE v) = 0;
  virtual HRESULT get_ScheduleImpact(BSTR* v) = 0;
  virtual HRESULT put_ScheduleImpact(BSTR v) = 0;
  virtual HRESULT get_RevisedCompletionDate(DATE* v) = 0;
  virtual HRESULT put_RevisedCompletionDate(DATE v) = 0;
  virtual HRESULT get_Scope(BSTR* v) = 0;
  virtual HRESULT put_Scope(BSTR v) = 0;
  virtual HRESULT get_SignedDate(DATE* v) = 0;
  virtual HRESULT put_SignedDate(DATE v) = 0;
  virtual HRESULT get_MiscText(BSTR* v) = 0;
  virtual HRESULT put_MiscText(BSTR v) = 0;
  virtual HRESULT get_Status(QZCommitmentCOStatusEnum* v) = 0;
  virtual HRESULT put_Status(QZCommitmentCOStatusEnum v) = 0;
  // VARIANT_TRUE is -1, not 1, so test these flags against VARIANT_FALSE rather than comparing
  // them with 1.
  virtual HRESULT get_ReleaseToAccounting(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_ReleaseToAccounting(VARIANT_BOOL v) = 0;
  virtual HRESULT get_ReviseCommitment(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_ReviseCommitment(VARIANT_BOOL v) = 0;
  virtual HRESULT get_Total(double* v) = 0;
  virtual HRESULT put_Total(double v) = 0;
  virtual HRESULT get_ReviseCommitmentDate(DATE* v) = 0;
  virtual HRESULT put_ReviseCommitmentDate(DATE v) = 0;
  virtual HRESULT get_ReviseCommitmentTime(DATE* v) = 0;
  virtual HRESULT put_ReviseCommitmentTime(DATE v) = 0;
  virtual HRESULT get_NotIssuedAmount(double* v) = 0;
  virtual HRESULT put_NotIssuedAmount(double v) = 0;
  virtual HRESULT get_PendingAmount(double* v) = 0;
  virtual HRESULT put_PendingAmount(double v) = 0;
  virtual HRESULT get_ApprovedAmount(double* v) = 0;
  virtual HRESULT put_ApprovedAmount(double v) = 0;
  // This and ActualStatus use the transaction handler's enumeration, not that of Status. Nothing
  // here ties the two numberings together, so convert between them by case, not by cast.
  virtual HRESULT get_PreApprovedStatus(EnumCCOTransactionStatusType* v) = 0;
  virtual HRESULT put_PreApprovedStatus(EnumCCOTransactionStatusType v) = 0;
  virtual HRESULT get_ActualStatus(EnumCCOTransactionStatusType* v) = 0;
  virtual HRESULT put_ActualStatus(EnumCCOTransactionStatusType v) = 0;
  virtual HRESULT get_ToContact(BSTR* v) = 0;
  virtual HRESULT put_ToContact(BSTR v) = 0;
  virtual HRESULT get_FromContact(BSTR* v) = 0;
  virtual HRESULT put_FromContact(BSTR v) = 0;
  // The job as a string, while QZJobID holds it as a LONG; the two identifiers are not
  // interchangeable.
  virtual HRESULT get_JCJobID(BSTR* v) = 0;
  virtual HRESULT GetCCODSet(ICommitmentCODetailMemoryContainer** set) = 0;
  // The lock flag is an input and status an output, so a caller has to look at both the HRESULT
  // and status. It has no row in the dispatch table, so it is called through the vtable.
  virtual HRESULT EnableObjectForWrites(VARIANT_BOOL lock, IUnknown* transactionManager,
                                        QZChangeManagementObjectReadOnlyStatusEnum* status) = 0;
  virtual HRESULT RefreshProperties() = 0;
  virtual HRESULT CanEditReviseCommitment(VARIANT_BOOL* editable) = 0;
  virtual HRESULT GetCEDetailSet(ILightCEDetailMemoryContainer** set) = 0;
  virtual HRESULT PrefillNumber() = 0;
  virtual HRESULT ValidateNumber(VARIANT_BOOL* unique) = 0;
  virtual HRESULT ProposedTransactionDate(DATE date) = 0;
  // The output comes first here, not last as is usual in COM. The two strings after it have the
  // same type, so swapping number and commitment still compiles.
  virtual HRESULT IsNumberUnique(VARIANT_BOOL* unique, BSTR number, BSTR commitment) = 0;
  virtual HRESULT LockDownCommitment() = 0;
  virtual HRESULT UpdateTotal(double newRowAmount) = 0;
  // The property is chosen by name at run time, so a misspelt name is not caught by the compiler.
  virtual HRESULT PrefillProperty(BSTR name, VARIANT value) = 0;
  virtual HRESULT HasTransactionDataChanged(VARIANT_BOOL* changed) = 0;
  virtual HRESULT AnyCCODsMatchCIs(VARIANT_BOOL* match) = 0;
  virtual HRESULT get_Notes(BSTR* v) = 0;
  virtual HRESULT put_Notes(BSTR v) = 0;
  // Both FileLinks accessors carry an interface pointer and have no row in the dispatch table, so
  // scripts that bind by name cannot rely on it for them.
  virtual HRESULT get_FileLinks(vyComUtils::IStringCollection** v) = 0;
  virtual HRESULT put_FileLinks(vyComUtils::IStringCollection* v) = 0;
  virtual HRESULT GetEmptyCCODSet(ICommitmentCODetailMemoryContainer** set) = 0;
  // jobCode is passed by pointer although it names the job to look up, so the caller needs a BSTR
  // variable, not a literal.
  virtual HRESULT GetQZJobFromJCJob(BSTR* jobCode, LONG* job) = 0;
  // Typed as plain IUnknown, so the caller must query for the interface it needs, and release the
  // reference it was given.
  virtual HRESULT GetCommitmentPO(IUnknown** commitment) = 0;
  virtual HRESULT AreDetailsLocked(VARIANT_BOOL* locked) = 0;
};

// The container and iterator of commitment change orders add nothing of
// their own to the framework's sets.
struct ICommitmentCOContainer : IDispatch {};

// Ties the interface type to its identifier, so templates can find the IID from the type alone.
// Built clients hold the same value, so it must stay as it is.
template <> inline constexpr IID IIDOf<ICommitmentCO> = MakeGuid("FBD73D91-CB51-4EF6-964E-43531CB54874");
template <> inline constexpr IID IIDOf<ICommitmentCOContainer> = MakeGuid("0F220E0D-E544-4B94-A769-FD3D8489C4E0");
// A CLSID names a class to create and an IID an interface to ask for; the change order, its
// container and its iterator each have their own.
inline constexpr CLSID CLSID_CommitmentCO = MakeGuid("A77ECAC3-5B39-4578-AE34-79820D250361");
inline constexpr CLSID CLSID_CommitmentCOContainer = MakeGuid("0EE43453-4151-45E6-A2A6-8F472959E41D");
inline constexpr CLSID CLSID_CommitmentCOIterator = MakeGuid("9BABEFCD-BB22-46B0-9E9D-9B1206FBA5A4");

namespace vycom::dispatch {
// Gives the dispatch layer a conversion for the status enumeration. It has to stand before the
// table below, because a template specialization must be declared before its first use.
template <> struct DispType<QZCommitmentCOStatusEnum> : EnumDispType<QZCommitmentCOStatusEnum> {};
}  // namespace vycom::dispatch

// Makes the get and put rows of one property under a shared name and dispid.
// CCO_DISP_PROPERTY(Total, 18) yields get_Total and put_Total, both as "Total" with 18. It fits
// only members that have both accessors, so read-only ones are written out as a single DispGet.
#define CCO_DISP_PROPERTY(Name, id) DispGet<&ICommitmentCO::get_##Name>(#Name, id), DispPut<&ICommitmentCO::put_##Name>(#Name, id)
// Dispids follow the declaration order of the interface, with a get and put pair counted once:
// GetCCODSet is 29, EnableObjectForWrites would be 30 but has no row, and RefreshProperties is 31.
// Keep such gaps, since callers may have stored the numbers. Date rows are spelled out because
// DATE is a typedef of double: without ResultAs(VT_DATE) the type alone cannot tell a date from an
// amount such as Total.
VY_DISPATCH_TABLE(ICommitmentCO,
                  CCO_DISP_PROPERTY(ID, 1), CCO_DISP_PROPERTY(QZJobID, 2),
                  DispGet<&ICommitmentCO::get_CommitmentID>("CommitmentID", 3), CCO_DISP_PROPERTY(Commitment, 4),
                  DispGet<&ICommitmentCO::get_APVendorID>("APVendorID", 5), CCO_DISP_PROPERTY(Description, 6),
                  CCO_DISP_PROPERTY(Number, 7), CCO_DISP_PROPERTY(NumberSortAs, 8),
                  DispGet<&ICommitmentCO::get_Date>("Date", 9).ResultAs(VT_DATE), DispPut<&ICommitmentCO::put_Date>("Date", 9),
                  CCO_DISP_PROPERTY(ScheduleImpact, 10),
                  DispGet<&ICommitmentCO::get_RevisedCompletionDate>("RevisedCompletionDate", 11).ResultAs(VT_DATE),
                  DispPut<&ICommitmentCO::put_RevisedCompletionDate>("RevisedCompletionDate", 11),
                  CCO_DISP_PROPERTY(Scope, 12),
                  DispGet<&ICommitmentCO::get_SignedDate>("SignedDate", 13).ResultAs(VT_DATE),
                  DispPut<&ICommitmentCO::put_SignedDate>("SignedDate", 13), CCO_DISP_PROPERTY(MiscText, 14),
                  CCO_DISP_PROPERTY(Status, 15), CCO_DISP_PROPERTY(ReleaseToAccounting, 16),
                  CCO_DISP_PROPERTY(ReviseCommitment, 17), CCO_DISP_PROPERTY(Total, 18),
                  DispGet<&ICommitmentCO::get_ReviseCommitmentDate>("ReviseCommitmentDate", 19).ResultAs(VT_DATE),
                  DispPut<&ICommitmentCO::put_ReviseCommitmentDate>("ReviseCommitmentDate", 19),
                  DispGet<&ICommitmentCO::get_ReviseCommitmentTime>("ReviseCommitmentTime", 20).ResultAs(VT_DATE),
                  DispPut<&ICommitmentCO::put_ReviseCommitmentTime>("ReviseCommitmentTime", 20),
                  CCO_DISP_PROPERTY(NotIssuedAmount, 21), CCO_DISP_PROPERTY(PendingAmount, 22),
                  CCO_DISP_PROPERTY(ApprovedAmount, 23), CCO_DISP_PROPERTY(PreApprovedStatus, 24),
                  CCO_DISP_PROPERTY(ActualStatus, 25), CCO_DISP_PROPERTY(ToContact, 26),
                  CCO_DISP_PROPERTY(FromContact, 27), DispGet<&ICommitmentCO::get_JCJobID>("JCJobID", 28),
                  DispMethod<&ICommitmentCO::GetCCODSet>("GetCCODSet", 29),
                  DispMethod<&ICommitmentCO::RefreshProperties>("RefreshProperties", 31),
                  DispMethod<&ICommitmentCO::PrefillNumber>("PrefillNumber", 34),
                  DispMethod<&ICommitmentCO::ProposedTransactionDate>("ProposedTransactionDate", 36),
                  DispMethod<&ICommitmentCO::LockDownCommitment>("LockDownCommitment", 38),
                  DispMethod<&ICommitmentCO::UpdateTotal>("UpdateTotal", 39),
                  DispMethod<&ICommitmentCO::PrefillProperty>("PrefillProperty", 40),
                  CCO_DISP_PROPERTY(Notes, 43))
#undef CCO_DISP_PROPERTY
VY_DISPATCH_TABLE(ICommitmentCOContainer)
