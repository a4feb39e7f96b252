// Table 26 of the document file: the correspondence log, one row per letter,
// e-mail, drawing or workbook logged on a job.  The contacts of an entry are
// kept as the contacts XML its callers give ("CLFROM", "CLTO", "CLCC"), its
// notes and file links beside the row as the other documents keep them.
// Status, urgency, type and "sent via" take their texts from the data
// folder's lookup lists 646, 600, 647 and 648.  Index 1 is the log window's
// order (job, date, id); index 2 a job's entries by id; indexes 3 to 17 the
// log window's column sorts (job, column, id).  The columns a person
// searches by carry the log window's headings as their descriptions (the
// condition dialog lists them so); the program's own (ids, the entry's kind
// and path, the stamps) carry none.

#include "core/records/qzddictionary.h"
#include "core/records/qzdtablebuild.h"
#include "qzfilespecs.h"

namespace {

using namespace qzdBuild;

// The lookup lists of the log's custom lists.
constexpr short kStatusList = 646;
constexpr short kUrgencyList = 600;
constexpr short kTypeList = 647;
constexpr short kSentViaList = 648;
// A document path or file name as long as the office programs allow.
constexpr short kPathLength = 260;

vyioColumnDecl Listed(const char* id, short lookupId) {
  vyioColumnDecl column = Alpha(id, kPhraseLength);
  column.lookupId = lookupId;
  return column;
}

}  // namespace

vyioTableDecl qzdDictionary::CorrespondenceLogTable() {
  return Table(QZD_CORRESPONDENCE_LOG, "CORRLOG",
               {Long("CLID"),
                Long("CLJOBID"),
                Date("CLDATE").Describe(QStringLiteral("Date")),
                Time("CLTIME").Describe(QStringLiteral("Time")),
                Alpha("CLFILE", kPathLength).Describe(QStringLiteral("File Name")),
                Text("CLFROM").Describe(QStringLiteral("From")),
                Text("CLTO").Describe(QStringLiteral("To")),
                Text("CLCC").Describe(QStringLiteral("Cc")),
                Text("CLSUBJ").Describe(QStringLiteral("Subject")),
                Listed("CLSTAT", kStatusList).Describe(QStringLiteral("<646I>")),
                Date("CLDUEDT").Describe(QStringLiteral("Due By")),
                Listed("CLURGEN", kUrgencyList).Describe(QStringLiteral("<600I>")),
                Date("CLCMPDT").Describe(QStringLiteral("Completed On")),
                Text("CLRESOL").Describe(QStringLiteral("Resolution")),
                Listed("CLTYPE", kTypeList).Describe(QStringLiteral("<647I>")),
                Listed("CLVIA", kSentViaList).Describe(QStringLiteral("<648I>")),
                Text("CLCOMM").Describe(QStringLiteral("Comments")),
                Alpha("CLSPEC").Describe(QStringLiteral("<602I>")),
                Long("CLETYPE"),
                Alpha("CLPATH", kPathLength),
                Date("CLDTSTP"),
                Time("CLTMSTP"),
                Alpha("CLOPSTP", kPhraseLength)},
               {Key({"CLID"}), Index(1, {"CLJOBID", "CLDATE", "CLID"}, true), Index(2, {"CLJOBID", "CLID"}, true),
                Index(3, {"CLJOBID", "CLTIME", "CLID"}, true), Index(4, {"CLJOBID", "CLFILE", "CLID"}, true),
                Index(5, {"CLJOBID", "CLFROM", "CLID"}, true), Index(6, {"CLJOBID", "CLTO", "CLID"}, true),
                Index(7, {"CLJOBID", "CLCC", "CLID"}, true), Index(8, {"CLJOBID", "CLSUBJ", "CLID"}, true),
                Index(9, {"CLJOBID", "CLSTAT", "CLID"}, true), Index(10, {"CLJOBID", "CLDUEDT", "CLID"}, true),
                Index(11, {"CLJOBID", "CLURGEN", "CLID"}, true), Index(12, {"CLJOBID", "CLCMPDT", "CLID"}, true),
                Index(13, {"CLJOBID", "CLRESOL", "CLID"}, true), Index(14, {"CLJOBID", "CLTYPE", "CLID"}, true),
                Index(15, {"CLJOBID", "CLVIA", "CLID"}, true), Index(16, {"CLJOBID", "CLCOMM", "CLID"}, true),
                Index(17, {"CLJOBID", "CLSPEC", "CLID"}, true)});
}
