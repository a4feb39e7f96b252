// The correspondence-log entry as its callers see it: ICorrLogEntry, the
// container's interface, and the identities of the entry, its container and
// the container's iterator.  An entry is made only through the suite's object
// factory; the window, the entry form and the office add-ins pass entries to
// each other through this interface.
#pragma once

#include "com/dispatch.h"
#include "suite/dataaccess/vyStringCollection.h"

// Where an entry was made (its EntryType).
enum CorrLogEntryType : long {
  kEntryFromLogWindow = 1,
  kEntryFromEmail = 2,
  kEntryFromWordDocument = 3,
  kEntryFromExcelWorkbook = 4,
};

// The codes of the entry's validation failures.
inline constexpr long kCorrLogJobDeleted = 101;
inline constexpr long kCorrLogContactDeleted = 102;

struct ICorrLogEntry : IDispatch {
  virtual HRESULT get_ID(LONG* id) = 0;
  virtual HRESULT get_JobID(LONG* job) = 0;
  virtual HRESULT put_JobID(LONG job) = 0;
  virtual HRESULT get_Date(DATE* date) = 0;
  virtual HRESULT put_Date(DATE date) = 0;
  virtual HRESULT get_Time(DATE* time) = 0;
  virtual HRESULT put_Time(DATE time) = 0;
  virtual HRESULT get_FileName(BSTR* name) = 0;
  virtual HRESULT put_FileName(BSTR name) = 0;
  virtual HRESULT get_From(BSTR* contactsXml) = 0;
  virtual HRESULT put_From(BSTR contactsXml) = 0;
  virtual HRESULT get_To(BSTR* contactsXml) = 0;
  virtual HRESULT put_To(BSTR contactsXml) = 0;
  virtual HRESULT get_Cc(BSTR* contactsXml) = 0;
  virtual HRESULT put_Cc(BSTR contactsXml) = 0;
  virtual HRESULT get_Subject(BSTR* subject) = 0;
  virtual HRESULT put_Subject(BSTR subject) = 0;
  virtual HRESULT get_Status(BSTR* status) = 0;
  virtual HRESULT put_Status(BSTR status) = 0;
  virtual HRESULT get_DueBy(DATE* date) = 0;
  virtual HRESULT put_DueBy(DATE date) = 0;
  virtual HRESULT get_Urgency(BSTR* urgency) = 0;
  virtual HRESULT put_Urgency(BSTR urgency) = 0;
  virtual HRESULT get_CompletedOn(DATE* date) = 0;
  virtual HRESULT put_CompletedOn(DATE date) = 0;
  virtual HRESULT get_Resolution(BSTR* resolution) = 0;
  virtual HRESULT put_Resolution(BSTR resolution) = 0;
  virtual HRESULT get_Type(BSTR* type) = 0;
  virtual HRESULT put_Type(BSTR type) = 0;
  virtual HRESULT get_SentVia(BSTR* via) = 0;
  virtual HRESULT put_SentVia(BSTR via) = 0;
  virtual HRESULT get_Comments(BSTR* comments) = 0;
  virtual HRESULT put_Comments(BSTR comments) = 0;
  virtual HRESULT get_SpecSection(BSTR* section) = 0;
  virtual HRESULT put_SpecSection(BSTR section) = 0;
  virtual HRESULT get_EntryType(LONG* type) = 0;
  virtual HRESULT put_EntryType(LONG type) = 0;
  virtual HRESULT get_Notes(BSTR* notes) = 0;
  virtual HRESULT put_Notes(BSTR notes) = 0;
  virtual HRESULT get_FileLinks(vyComUtils::IStringCollection** links) = 0;
  virtual HRESULT put_FileLinks(vyComUtils::IStringCollection* links) = 0;
  virtual HRESULT get_DocumentPath(BSTR* path) = 0;
  virtual HRESULT put_DocumentPath(BSTR path) = 0;
  // Starts the edit of a saved entry: its row is held for this entry until
  // the entry is saved, the edit is abandoned or the entry goes.
  virtual HRESULT BeginEdit() = 0;
  // Abandons the edit: the row is let go and the stored values come back.
  virtual HRESULT CancelEdit() = 0;
};

// The container's own dual interface: no members beyond IDispatch.
struct ICorrLogEntryContainer : IDispatch {};

template <> inline constexpr IID IIDOf<ICorrLogEntry> = MakeGuid("7199A9B8-D1EB-4B9F-8A77-CD6780F56F8B");
template <> inline constexpr IID IIDOf<ICorrLogEntryContainer> = MakeGuid("4FA1E05A-24E3-49FE-A882-851185C16959");
inline constexpr CLSID CLSID_CorrLogEntry = MakeGuid("71370478-672F-4D7B-A358-4310568BDF52");
inline constexpr CLSID CLSID_CorrLogEntryContainer = MakeGuid("B5F4C31E-1037-4E3A-9344-2269C5B2D4D6");
inline constexpr CLSID CLSID_CorrLogEntryIterator = MakeGuid("4E0CBA0A-5047-4A32-A4B8-A8CA0AA3D3C7");

#define CL_DISP_PROPERTY(Name, id) \
  DispGet<&ICorrLogEntry::get_##Name>(#Name, id), DispPut<&ICorrLogEntry::put_##Name>(#Name, id)
#define CL_DISP_DATE(Name, id)                                         \
  DispGet<&ICorrLogEntry::get_##Name>(#Name, id).ResultAs(VT_DATE), \
      DispPut<&ICorrLogEntry::put_##Name>(#Name, id).ArgumentsAs(VT_DATE)
VY_DISPATCH_TABLE(ICorrLogEntry,
                  DispGet<&ICorrLogEntry::get_ID>("ID", 1), CL_DISP_PROPERTY(JobID, 2), CL_DISP_DATE(Date, 3),
                  CL_DISP_DATE(Time, 4), CL_DISP_PROPERTY(FileName, 5), CL_DISP_PROPERTY(From, 6),
                  CL_DISP_PROPERTY(To, 7), CL_DISP_PROPERTY(Cc, 8), CL_DISP_PROPERTY(Subject, 9),
                  CL_DISP_PROPERTY(Status, 10), CL_DISP_DATE(DueBy, 11), CL_DISP_PROPERTY(Urgency, 12),
                  CL_DISP_DATE(CompletedOn, 13), CL_DISP_PROPERTY(Resolution, 14), CL_DISP_PROPERTY(Type, 15),
                  CL_DISP_PROPERTY(SentVia, 16), CL_DISP_PROPERTY(Comments, 17), CL_DISP_PROPERTY(SpecSection, 18),
                  CL_DISP_PROPERTY(EntryType, 19), CL_DISP_PROPERTY(Notes, 20), CL_DISP_PROPERTY(FileLinks, 21),
                  CL_DISP_PROPERTY(DocumentPath, 22), DispMethod<&ICorrLogEntry::BeginEdit>("BeginEdit", 23),
                  DispMethod<&ICorrLogEntry::CancelEdit>("CancelEdit", 24))
#undef CL_DISP_PROPERTY
#undef CL_DISP_DATE
VY_DISPATCH_TABLE(ICorrLogEntryContainer)
