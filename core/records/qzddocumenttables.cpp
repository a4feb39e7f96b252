// Tables 1 to 17 of the document file.  The record classes' columns give
// the types; no part gives lengths, so text columns take the lengths of
// qzdtablebuild.h (each comment below says which).  Custom-field tables hold
// the owner's id; the suite's user-defined-record window adds their fields.

#include "core/contacts/doccontacttable.h"
#include "core/records/qzddictionary.h"
#include "core/records/qzdtablebuild.h"
#include "qzfilespecs.h"

namespace {

using namespace qzdBuild;

// Transmittal, items and custom fields.  Numbers and codes kCodeLength;
// urgency, via, other descriptions and the remark kPhraseLength; an item's
// document number kItemIdLength (section, "-", number, " Rev ", revision).
std::vector<vyioTableDecl> TransmittalTables() {
  return {
      Table(QZD_TRANSMITTAL, "TRANSMITTAL",
            {Long("TID"),
             Long("TJOB"),
             Alpha("TNUM"),
             Date("TTDATE"),
             Alpha("TURGEN", kPhraseLength),
             Text("TSUB"),
             Bool("TATTACH"),
             Bool("TCOVER"),
             Alpha("TVIA", kPhraseLength),
             Bool("TSHOP"),
             Bool("TPRINT"),
             Bool("TPLANS"),
             Bool("TSAMPLE"),
             Bool("TSPEC"),
             Bool("TLETTER"),
             Bool("TCO"),
             Bool("TOTHR"),
             Alpha("TOTHER", kPhraseLength),
             Bool("TFORAPP"),
             Bool("TAPPAS"),
             Bool("TRESUB"),
             Short("TCOPIES"),
             Bool("TFORUSE"),
             Bool("TAPPNOT"),
             Bool("TASREQ"),
             Bool("TRET"),
             Bool("TSUBMIT"),
             Short("TCDIST"),
             Bool("TREVCOM"),
             Bool("TPRRET"),
             Bool("TRETN"),
             Short("TRETPNT"),
             Bool("TFBIDS"),
             Date("TBIDDUE"),
             Bool("TOTHRD"),
             Alpha("TOTHRES", kPhraseLength),
             Alpha("TREMARK", kPhraseLength),
             Text("TTO"),
             Text("TCC")},
            {Key({"TID"})}),
      Table(QZD_TRANSMITTAL_ITEM, "TRANSMITTALITEM",
            {Long("TIID"), Long("TITMNUM"), Short("TDOCTPE"), Alpha("TITMID", kItemIdLength), Short("TICOPY"),
             Date("TIDATE"), Bool("TIPRINT"), Text("TIDESC"), Long("TIDOCID"), Alpha("TITUDOC", kPhraseLength)},
            {Key({"TIID", "TITMNUM"})}),
      Table(QZD_TRANSMITTAL_CUSTOM_FIELDS, "TRANSMITTALCUSTOM", {Long("TCID")}, {Key({"TCID"})}),
  };
}

// Requests for information and their custom fields.  "RCEID" is the change
// event an RFI was turned into (the change-event cursor clears it).  Codes
// kCodeLength; drawing references, urgency, contacts' texts kPhraseLength;
// the number's sort form kSortKeyLength.
std::vector<vyioTableDecl> RequestTables() {
  return {
      Table(QZD_RFI, "RFI",
            {Long("RID"),
             Long("RJOB"),
             Alpha("RNUM"),
             Date("RDATE"),
             Bool("RCLOSE"),
             Text("RSUB"),
             Alpha("RURGEN", kPhraseLength),
             Alpha("RDRAW", kPhraseLength),
             Alpha("RSS"),
             Text("RQUEST"),
             Date("RREQDT"),
             Alpha("RRECNUM"),
             Bool("RSCHIMP"),
             Alpha("RTIME"),
             Bool("RCOST"),
             Alpha("RAMT"),
             Text("RANS"),
             Alpha("RSTAT"),
             Date("RANSDT"),
             Date("RRETDT"),
             Date("RFWDDT"),
             Alpha("RCC", kPhraseLength),
             Alpha("RFRWD", kPhraseLength),
             Alpha("RSRTNUM", kSortKeyLength),
             Long("RCEID")},
            {Key({"RID"})}),
      Table(QZD_RFI_CUSTOM_FIELDS, "RFICUSTOM", {Long("RCID")}, {Key({"RCID"})}),
  };
}

// Submittals, their revisions, the counts by job and by section, and their
// custom fields.  Codes kCodeLength; type, task, urgency, remarks and review
// statuses kPhraseLength.
std::vector<vyioTableDecl> SubmittalTables() {
  return {
      Table(QZD_SUBMITTAL, "SUBMITTAL",
            {Long("SID"),
             Long("SJOB"),
             Alpha("SSS"),
             Alpha("SNUM"),
             Text("SDESC"),
             Bool("SCLOSED"),
             Alpha("SURGEN", kPhraseLength),
             Short("SITEMS"),
             Date("SRQSTRT"),
             Date("SRQFIN"),
             Date("SRQSITE"),
             Alpha("STASK", kPhraseLength),
             Date("SACSTRT"),
             Date("SACFIN"),
             Date("SACSITE"),
             Alpha("STYPE", kPhraseLength),
             Short("SCPSEND"),
             Short("SCPFWD"),
             Alpha("SSTATE", kPhraseLength),
             Date("SSTDUE"),
             Alpha("SEARREV"),
             Long("SEAREVS"),
             Alpha("SCURREV"),
             Long("SCURRVS"),
             Alpha("SCURRST", kPhraseLength),
             Bool("STRSENT"),
             Bool("STRFORW")},
            {Key({"SID"})}),
      Table(QZD_SUBMITTAL_REVISION, "SUBMITTALREV",
            {Long("SRSUBID"), Short("SRSEQ"), Alpha("SRREV"), Date("SRRECDU"), Date("SRRECDA"), Short("SRCPREC"),
             Date("SRSENT"), Short("SRCPSNT"), Date("SRRETDU"), Date("SRRETDA"), Short("SRCPRET"),
             Alpha("SRSTAT", kPhraseLength), Date("SRFWDDA"), Short("SRCPFWD"), Alpha("SRREM", kPhraseLength),
             Date("SRSTART"), Date("SREND")},
            {Key({"SRSUBID", "SRSEQ"})}),
      Table(QZD_SUBMITTAL_BY_JOB, "SUBMITTALBYJOB", {Long("STNUM"), Short("STNSUB"), Short("STSUB"), Short("STAPPRV")},
            {Key({"STNUM"})}),
      Table(QZD_SUBMITTAL_BY_SPEC, "SUBMITTALBYSPEC",
            {Long("SSTNUM"), Alpha("SSTSS"), Long("SSTNOCL"), Bool("SSTCMPL")}, {Key({"SSTNUM", "SSTSS"})}),
      Table(QZD_SUBMITTAL_CUSTOM_FIELDS, "SUBMITTALCUSTOM", {Long("SCSUBID")}, {Key({"SCSUBID"})}),
  };
}

// Meeting minutes, items, attendees, custom fields and the most recent
// meeting of each job and type.  An item is keyed by its meeting and its
// sequence, an attendee likewise (a meeting has many of each).  Codes
// kCodeLength; topics, urgency and stamps kPhraseLength.
std::vector<vyioTableDecl> MeetingTables() {
  return {
      Table(QZD_MEETING_MINUTES, "MEETING",
            {Long("MID"), Long("MJOB"), Alpha("MTYPE"), Alpha("MNUM"), Date("MDATE"), Text("MPURPOS"), Text("MLOC"),
             Time("MSTTM"), Time("MEDTM"), Date("MNXTDT"), Time("MNXTTM"), Text("MCCFLD"),
             Alpha("MSRTNUM", kSortKeyLength)},
            {Key({"MID"})}),
      Table(QZD_MEETING_MINUTES_ITEM, "MEETINGITEM",
            {Long("MIID"), Long("MIMID"), Long("MIJOB"), Alpha("MISEQ"), Alpha("MINUM"),
             Alpha("MITOPIC", kPhraseLength), Alpha("MISPEC"), Text("MISUBJ"), Text("MIDESC"),
             Alpha("MIURG", kPhraseLength), Text("MIMISC"), Date("MIOPNDT"), Date("MIDUEDT"), Bool("MICLOSD"),
             Date("MICLSDT"), Alpha("MIOPSTP", kPhraseLength), Date("MIDTSTP"), Time("MITMSTP"), Bool("MINEW")},
            {Key({"MIMID", "MISEQ"})}),
      Table(QZD_MEETING_MINUTES_ATTENDEE, "MEETINGATTENDEE",
            {Long("MAID"), Long("MASEQ"), Long("MAJOB"), Bool("MARGATT"), Bool("MAATTD"), Text("MACMMNT")},
            {Key({"MAID", "MASEQ"})}),
      Table(QZD_MEETING_MINUTES_CUSTOM_FIELDS, "MEETINGCUSTOM", {Long("MCID")}, {Key({"MCID"})}),
      Table(QZD_MOST_RECENT_MEETING, "MOSTRECENTMEETING", {Long("MRMID"), Long("MRJOB"), Alpha("MRTYPE")},
            {Key({"MRJOB", "MRTYPE"})}),
  };
}

// Drawings.  Codes kCodeLength; sort forms kSortKeyLength; the other short
// texts kPhraseLength.
vyioTableDecl DrawingTable() {
  return Table(QZD_DRAWING, "DRAWING",
               {Long("DRID"),
                Long("DRJOB"),
                Alpha("DRDISC", kPhraseLength),
                Alpha("DRNUM"),
                Alpha("DRSORTN", kSortKeyLength),
                Alpha("DRREV"),
                Alpha("DRSORTR", kSortKeyLength),
                Alpha("DRSKTCH"),
                Alpha("DRSORTS", kSortKeyLength),
                Date("DRDATE"),
                Text("DRTITLE"),
                Bool("DRCUR"),
                Text("DRCMNTS"),
                Bool("DRCOST"),
                Alpha("DRAMT"),
                Bool("DRSCHED"),
                Alpha("DRTIME"),
                Alpha("DRSRC", kPhraseLength),
                Alpha("DRSRCN"),
                Date("DRSRCDT"),
                Date("DRRECDT"),
                Short("DRPCT"),
                Alpha("DRSTAT"),
                Date("DRSTDT"),
                Bool("DRAPRVD"),
                Date("DRAPDT"),
                Alpha("DRSIZE"),
                Alpha("DRSCALE"),
                Alpha("DRAREA", kPhraseLength),
                Alpha("DRMISC1", kPhraseLength),
                Alpha("DRMISC2", kPhraseLength)},
               {Key({"DRID"})});
}

template <class List>
void Append(std::vector<vyioTableDecl>& tables, List more) {
  for (auto& table : more) tables.push_back(std::move(table));
}

}  // namespace

std::vector<vyioTableDecl> qzdDictionary::DocumentTables() {
  std::vector<vyioTableDecl> tables;
  Append(tables, TransmittalTables());
  Append(tables, RequestTables());
  Append(tables, SubmittalTables());
  tables.push_back(qzDocContact::TableDecl());
  Append(tables, MeetingTables());
  tables.push_back(DrawingTable());
  return tables;
}
