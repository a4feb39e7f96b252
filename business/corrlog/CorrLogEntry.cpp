/*
 * Implements the correspondence log entry as an object whose values live in named domain
 * properties. A map built once ties each name to a value policy and its accessors, and the
 * macro-made accessors go through PlainGet and PlainPut under the same names, so the two lists
 * must agree. Two flags are worked out from the notes and file links instead of being stored. An
 * entry that is not yet persisted receives its id and its default date, time and entry type once
 * it has been populated.
 */
#include "business/corrlog/CorrLogEntry.h"

#include "business/AlterwiseConstants.h"
#include "business/Alterwise_i.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/shared/DocumentRecordIds.h"
#include "business/shared/OleDates.h"
#include "core/suite/qzrecordids.h"
#include "dataaccess/framework/Registration.h"
#include "win/module.h"

#include <cmath>

namespace {

using namespace changeevents::policies;
using changeevents::PlainGet;
using changeevents::PlainPut;


// Derived from the notes and file links: neither read nor written.
constexpr long kNotStored = 0;

}  // namespace

CCorrLogEntry::CCorrLogEntry() = default;

CCorrLogEntry::~CCorrLogEntry() {
  // Done here rather than left to a base class, because once this destructor ends virtual calls no
  // longer reach this class.
  ReleaseRow();
  qzRecordIds::DeleteKeyFactory();
}

QString CCorrLogEntry::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CorrLogEntry, "CorrLogEntry", "Brackwater Correspondence Log Entry Class",
                                     APPID_Alterwise, LIBID_Alterwise);
}

const CDomainPropertySpecMapInfo& CCorrLogEntry::GetDomainPropertySpecMap() {
  // Built on the first call and shared by all entries afterwards, so nothing that belongs to a
  // single entry may go into it.
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    CDomainPropertySpecMap& map = made.specs;
// The property name is the accessor's suffix turned into text: JobID gives "JobID" with get_JobID
// and put_JobID. Renaming an accessor therefore renames its property too.
#define CL_PROPERTY(Name, Policy) AddDomainPropertySpec<CCorrLogEntry, Policy>(map, #Name, &CCorrLogEntry::get_##Name, &CCorrLogEntry::put_##Name)
// Contact properties carry an XML suffix that their accessors lack: From is registered as
// "FromXML" but uses get_From and put_From.
#define CL_CONTACTS(Name, Policy) AddDomainPropertySpec<CCorrLogEntry, Policy>(map, #Name "XML", &CCorrLogEntry::get_##Name, &CCorrLogEntry::put_##Name)
    // The id has no setter here; SetNextID writes it through the domain property instead.
    AddDomainPropertySpec<CCorrLogEntry, Long>(map, "ID", &CCorrLogEntry::get_ID, nullptr)
        .SetFlags(vyPropertyPass::kBuilderDefault | vyPropertyPass::kFirstPass);
    CL_PROPERTY(JobID, Long);
    CL_PROPERTY(Date, Date);
    CL_PROPERTY(Time, Date);
    CL_PROPERTY(FileName, Text);
    CL_CONTACTS(From, Text);
    CL_CONTACTS(To, Text);
    CL_CONTACTS(Cc, Text);
    CL_PROPERTY(Subject, Text);
    CL_PROPERTY(Status, Text);
    CL_PROPERTY(DueBy, Date);
    CL_PROPERTY(Urgency, Text);
    CL_PROPERTY(CompletedOn, Date);
    CL_PROPERTY(Resolution, Text);
    CL_PROPERTY(Type, Text);
    CL_PROPERTY(SentVia, Text);
    CL_PROPERTY(Comments, Text);
    CL_PROPERTY(SpecSection, Text);
    CL_PROPERTY(EntryType, Long);
    CL_PROPERTY(Notes, Text);
    CL_PROPERTY(FileLinks, Links);
    CL_PROPERTY(DocumentPath, Text);
#undef CL_CONTACTS
#undef CL_PROPERTY
    AddDomainPropertySpec<CCorrLogEntry, Flag>(map, "AttachmentsExist", &CCorrLogEntry::get_AttachmentsExist, nullptr).SetFlags(kNotStored);
    AddDomainPropertySpec<CCorrLogEntry, Flag>(map, "FileLinksExist", &CCorrLogEntry::get_FileLinksExist, nullptr).SetFlags(kNotStored);
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

// ---------------------------------------------------------------------------
// The accessors: the framework's read and write checks, then the value.

#define CL_GET(Name, Property, Policy, V) \
  HRESULT CCorrLogEntry::get_##Name(V* v) { return PlainGet<Policy>(*this, Property, v); }
#define CL_PUT(Name, Property, Policy, V) \
  HRESULT CCorrLogEntry::put_##Name(V v) { return PlainPut<Policy>(*this, Property, v); }
// Serves properties whose name equals the accessor's suffix. From, To and Cc spell out both macros
// below because their property names end in XML.
#define CL_PLAIN(Name, Policy, V)   \
  CL_GET(Name, #Name, Policy, V)    \
  CL_PUT(Name, #Name, Policy, V)

CL_GET(ID, "ID", Long, LONG)
CL_PLAIN(JobID, Long, LONG)
CL_PLAIN(Date, Date, DATE)
CL_PLAIN(Time, Date, DATE)
CL_PLAIN(FileName, Text, BSTR)
CL_GET(From, "FromXML", Text, BSTR)
CL_PUT(From, "FromXML", Text, BSTR)
CL_GET(To, "ToXML", Text, BSTR)
CL_PUT(To, "ToXML", Text, BSTR)
CL_GET(Cc, "CcXML", Text, BSTR)
CL_PUT(Cc, "CcXML", Text, BSTR)
CL_PLAIN(Subject, Text, BSTR)
CL_PLAIN(Status, Text, BSTR)
CL_PLAIN(DueBy, Date, DATE)
CL_PLAIN(Urgency, Text, BSTR)
CL_PLAIN(CompletedOn, Date, DATE)
CL_PLAIN(Resolution, Text, BSTR)
CL_PLAIN(Type, Text, BSTR)
CL_PLAIN(SentVia, Text, BSTR)
CL_PLAIN(Comments, Text, BSTR)
CL_PLAIN(SpecSection, Text, BSTR)
CL_PLAIN(EntryType, Long, LONG)
CL_PLAIN(Notes, Text, BSTR)
CL_PLAIN(FileLinks, Links, vyComUtils::IStringCollection*)
CL_PLAIN(DocumentPath, Text, BSTR)

#undef CL_PLAIN
#undef CL_PUT
#undef CL_GET

HRESULT CCorrLogEntry::get_AttachmentsExist(VARIANT_BOOL* exist) {
  if (!exist) return E_POINTER;
  CComBSTR notes;
  // Despite its name, the flag tells whether the notes hold any text; a single space is enough. A
  // failed read is returned as it is, and the caller's flag is left untouched.
  const HRESULT hr = PlainGet<Text>(*this, "Notes", &notes);
  if (FAILED(hr)) return hr;
  *exist = notes.Length() > 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CCorrLogEntry::get_FileLinksExist(VARIANT_BOOL* exist) {
  if (!exist) return E_POINTER;
  CComPtr<vyComUtils::IStringCollection> links;
  HRESULT hr = PlainGet<Links>(*this, "FileLinks", &links);
  if (FAILED(hr)) return hr;
  long count = 0;
  // A missing collection counts as zero links and gives false, while a failed count is passed back
  // as an error.
  if (links && FAILED(hr = links->get_Count(&count))) return hr;
  *exist = count > 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Names the stored property behind each derived flag, and returns an empty list for any other
// name. Keep it in step with the two getters above: a flag that starts to read another property
// needs that name here.
QStringList CCorrLogEntry::DerivedFrom(QStringView name) {
  if (name == u"AttachmentsExist") return {QStringLiteral("Notes")};
  if (name == u"FileLinksExist") return {QStringLiteral("FileLinks")};
  return {};
}

// ---------------------------------------------------------------------------
// A new entry: its log id, logged now, entered in the log window unless its
// caller says otherwise.

HRESULT CCorrLogEntry::AfterObjectPopulated() {
  static constexpr char kMethod[] = "CCorrLogEntry::AfterObjectPopulated()";
  return RunReported<CCorrLogEntry, ICorrLogEntry>(kMethod, [&] {
    // An entry that is already stored keeps its id, date, time and type; without this check each
    // load would overwrite them.
    if (GetPersisted()) return S_OK;
    // A failure here leaves the lambda as an exception, so no defaults are set on an entry that
    // has no id.
    ThrowIfFailed(SetNextID());
    // The clock is read once for both values. Two readings around midnight could pair one day's
    // date with the next day's time.
    const DATE now = oledate::Now();
    // An OLE date counts days, with the time of day as the fraction: 45000.75 splits into day
    // 45000 and time 0.75, which is 18:00.
    const DATE day = std::floor(now);
    GetDomainProperty(CComBSTR(u"Date"))->PutValue(CComVariant(day, VT_DATE), true);
    GetDomainProperty(CComBSTR(u"Time"))->PutValue(CComVariant(now - day, VT_DATE), true);
    GetDomainProperty(CComBSTR(u"EntryType"))->PutValue(CComVariant(static_cast<LONG>(kEntryFromLogWindow)), true);
    return S_OK;
  });
}

HRESULT CCorrLogEntry::SetNextID() {
  static constexpr char kMethod[] = "CCorrLogEntry::SetNextID()";
  long made = 0;
  const HRESULT hr = NewDocumentRecordId(DataConnection(), &made);
  // The error keeps the original result and its cause, and the ID property is written only after a
  // key has been made.
  if (FAILED(hr)) return ReportModuleErrorWithCause<ICorrLogEntry>(hr, kFailedToCreateKey, kMethod);
  GetDomainProperty(CComBSTR(u"ID"))
      ->PutValue(CComVariant(static_cast<LONG>(made)), true);
  return S_OK;
}
