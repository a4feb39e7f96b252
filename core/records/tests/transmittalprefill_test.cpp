// Transmittals: a buffer made ready for a new transmittal, the source
// document of an item, copies of items; and the item and enclosure kinds
// that each kind of document gives a transmittal being written.

#include "core/records/changerecords.h"
#include "core/records/drawingrecords.h"
#include "core/records/meetingrecords.h"
#include "core/records/requestrecords.h"
#include "core/records/submittalrecords.h"
#include "core/records/transmittalrecords.h"
#include "hqm/terminology.h"
#include "recordsfixture.h"

#include <gtest/gtest.h>

namespace {

// Terms of the document kinds, so that the expected texts read plainly.
hqmTerminology DocumentTerms() {
  // The expected terms below are built from these words, with capitals added. Ids 652 and 668
  // carry the same words, so a result of "Change Order" does not tell which of the two was used.
  hqmTerminology terms;
  terms.SetTerm(603, QStringLiteral("request for info"), QStringLiteral("requests for info"));
  terms.SetTerm(605, QStringLiteral("submittal"), QStringLiteral("submittals"));
  terms.SetTerm(608, QStringLiteral("meeting minutes"), QStringLiteral("meeting minutes"));
  terms.SetTerm(611, QStringLiteral("drawing"), QStringLiteral("drawings"));
  terms.SetTerm(650, QStringLiteral("change event"), QStringLiteral("change events"));
  terms.SetTerm(652, QStringLiteral("change order"), QStringLiteral("change orders"));
  terms.SetTerm(668, QStringLiteral("change order"), QStringLiteral("change orders"));
  terms.SetTerm(682, QStringLiteral("commitment change order"), QStringLiteral("commitment change orders"));
  return terms;
}

// What a document gives a transmittal, as one line per document kind.
struct Prefill {
  // Expected values are written as brace lists in the order of these fields, so a new field
  // belongs at the end or every list has to change.
  short docType = 0;
  long docId = 0;
  QString itemId;
  QString description;
  QString date;
  short copies = 0;
  bool print = false;
  QString term;
  QString kinds;  // the enclosure kinds that answer true, in a fixed order
  QString otherDescription;
};

// Works for any record class that has the GetTransmittalPrefill methods, since it is a template
// and needs no common base. files may stay null for the documents tested here, which fill the item
// from their own columns.
template <class XData>
Prefill PrefillOf(const XData& document, vydmFileManager* files = nullptr) {
  TransmittalItemData item;
  // Two columns the caller owns get marker values first, to show that the prefill fills in the
  // item without resetting it.
  item.TIID = 77L;
  item.TITMNUM = 3L;
  document.GetTransmittalPrefillItem(files, &item);
  EXPECT_EQ(item.TIID.Value(), 77);  // the caller's columns stay
  EXPECT_EQ(item.TITMNUM.Value(), 3);
  Prefill prefill;
  prefill.docType = static_cast<short>(item.TDOCTPE.Value());
  prefill.docId = item.TIDOCID.Value();
  prefill.itemId = item.TITMID.Format();
  prefill.description = item.TIDESC.Format();
  prefill.date = item.TIDATE.Format();
  prefill.copies = item.TICOPY.Value();
  prefill.print = item.TIPRINT.Value();
  prefill.term = item.TITUDOC.Format();
  // All kinds are asked for and joined in this order. Each name but the last ends in a blank, so a
  // document that answers true only for change orders gives "change order " with the blank, while
  // "other" has none.
  const std::pair<bool, const char*> kinds[] = {{document.GetTransmittalPrefillChangeOrder(), "change order "},
                                                {document.GetTransmittalPrefillDrawings(), "drawings "},
                                                {document.GetTransmittalPrefillPlan(), "plan "},
                                                {document.GetTransmittalPrefillPrints(), "prints "},
                                                {document.GetTransmittalPrefillSample(), "sample "},
                                                {document.GetTransmittalPrefillSpec(), "spec "},
                                                {document.GetTransmittalPrefillOther(), "other"}};
  for (const auto& [answer, name] : kinds)
    if (answer) prefill.kinds += QString::fromLatin1(name);
  prefill.otherDescription = QString(document.GetTransmittalPrefillOtherDescription());
  EXPECT_TRUE(document.GetTransmittalPrefillUrgency().IsNull());
  return prefill;
}

// Compares field by field, so a failure names the field that differs, and kind says which document
// it came from.
void ExpectPrefill(const Prefill& actual, const Prefill& expected, const char* kind) {
  EXPECT_EQ(actual.docType, expected.docType) << kind;
  EXPECT_EQ(actual.docId, expected.docId) << kind;
  EXPECT_EQ(actual.itemId, expected.itemId) << kind;
  EXPECT_EQ(actual.description, expected.description) << kind;
  EXPECT_EQ(actual.date, expected.date) << kind;
  EXPECT_EQ(actual.copies, expected.copies) << kind;
  EXPECT_EQ(actual.print, expected.print) << kind;
  EXPECT_EQ(actual.term, expected.term) << kind;
  EXPECT_EQ(actual.kinds, expected.kinds) << kind;
  EXPECT_EQ(actual.otherDescription, expected.otherDescription) << kind;
}

// The expected dates come from kDate.Format() too, so the tests do not depend on how a date is
// written.
const vyDate kDate(5, 6, 2024);

class DocumentPrefill : public ::testing::Test {
 protected:
  hqmScopedTerminology terms_{DocumentTerms()};
};

TEST_F(DocumentPrefill, EachKindOfDocumentGivesItsItemAndEnclosureKinds) {
  RFIData rfi;
  rfi.RID = 11L;
  rfi.RNUM = "RFI-011";
  rfi.RSUB = QStringLiteral("Slab edge detail");
  rfi.RDATE = kDate;
  // The same words get two forms: the term has only its first letter raised, "Request for info",
  // while the other description also raises the last word, "Request for Info".
  ExpectPrefill(
      PrefillOf(rfi),
      {2, 11, "RFI-011", "Slab edge detail", kDate.Format(), 1, true, "Request for info", "other", "Request for Info"},
      "RFI");

  RequestData request;
  request.CEID = 12L;
  request.CENUM = "CE-012";
  request.CEDESC = QStringLiteral("Added bollards");
  request.CEDATE = kDate;
  ExpectPrefill(PrefillOf(request),
                {10, 12, "CE-012", "Added bollards", kDate.Format(), 1, true, "Change Event", "other", "Change Event"},
                "change-event request");

  MeetingMinutesData meeting;
  meeting.MID = 13L;
  meeting.MNUM = "M-013";
  meeting.MPURPOS = QStringLiteral("Weekly site meeting");
  meeting.MDATE = kDate;
  ExpectPrefill(
      PrefillOf(meeting),
      {7, 13, "M-013", "Weekly site meeting", kDate.Format(), 1, true, "Meeting Minutes", "other", "Meeting Minutes"},
      "meeting minutes");

  DrawingData drawing;
  drawing.DRID = 14L;
  drawing.DRNUM = "A-101";
  drawing.DRREV = "3";
  drawing.DRTITLE = QStringLiteral("Ground floor plan");
  drawing.DRDATE = kDate;
  // Of the kinds in this test only the drawing is not printed. Its item id joins number and
  // revision: "A-101" and "3" give "A-101 3".
  ExpectPrefill(PrefillOf(drawing),
                {8, 14, "A-101 3", "Ground floor plan", kDate.Format(), 1, false, "Drawing", "other", "Drawing"},
                "drawing");

  QZChangeOrderData changeOrder;
  changeOrder.COID = 15L;
  changeOrder.CONUM = "CO-015";
  changeOrder.CODESC = QStringLiteral("Owner changes");
  changeOrder.CODATE = kDate;
  // The only one here that answers to an enclosure kind of its own. As other is then false, its
  // description is empty.
  ExpectPrefill(PrefillOf(changeOrder),
                {9, 15, "CO-015", "Owner changes", kDate.Format(), 1, true, "Change Order", "change order ", ""},
                "change order");

  QZCommitmentChangeOrderData commitmentOrder;
  commitmentOrder.CCID = 16L;
  commitmentOrder.CCNUM = "CCO-016";
  commitmentOrder.CCDESC = QStringLiteral("Rebar supplier change");
  commitmentOrder.CCDATE = kDate;
  // Supplies the other description, while the term still comes from the terminology, so the two
  // texts differ.
  commitmentOrder.m_CommitmentType = "Subcontract Change Order";
  ExpectPrefill(PrefillOf(commitmentOrder),
                {12, 16, "CCO-016", "Rebar supplier change", kDate.Format(), 1, true, "Commitment Change Order",
                 "other", "Subcontract Change Order"},
                "commitment change order");
}

TEST_F(DocumentPrefill, DrawingsAndMeetingsPresetSendingSomethingOther) {
  EXPECT_TRUE(DrawingData().GetTransmittalPrefillSendingOther().Value());
  EXPECT_EQ(DrawingData().GetTransmittalPrefillSendingOtherDescription().Format(), "Drawing");
  EXPECT_TRUE(MeetingMinutesData().GetTransmittalPrefillSendingOther().Value());
  // Only the first word is raised here, unlike the "Meeting Minutes" of the enclosure's other
  // description.
  EXPECT_EQ(MeetingMinutesData().GetTransmittalPrefillSendingOtherDescription().Format(), "Meeting minutes");
}

TEST_F(DocumentPrefill, ADrawingsItemIdJoinsNumberRevisionAndSketchWithSingleBlanks) {
  struct Case {
    const char* revision;
    const char* sketch;
    const char* itemId;
  };
  // The blank belongs to each part that is there, not to a fixed place: with no revision, "A-101"
  // and "SK2" are joined by one blank, not two.
  for (const Case& c : {Case{"", "", "A-101"}, Case{"3", "", "A-101 3"}, Case{"", "SK2", "A-101 SK2"},
                        Case{"3", "SK2", "A-101 3 SK2"}}) {
    DrawingData drawing;
    drawing.DRNUM = "A-101";
    drawing.DRREV = c.revision;
    drawing.DRSKTCH = c.sketch;
    EXPECT_EQ(drawing.ItemId(), c.itemId);
  }
}

TEST_F(DocumentPrefill, AnRfiWithoutSubjectStillGivesOneCopy) {
  RFIData rfi;
  // Only the number is set; an empty subject must not keep the item from counting as one copy.
  rfi.RNUM = "RFI-1";
  const Prefill prefill = PrefillOf(rfi);
  EXPECT_TRUE(prefill.description.isEmpty());
  EXPECT_EQ(prefill.copies, 1);
}

// ---- the transmittal's own operations

TEST(TransmittalRecord, PrefillKeepsJobUrgencyViaAndContactsAndClearsTheRest) {
  TransmittalData transmittal;
  transmittal.TID = 9L;
  transmittal.TJOB = 4L;
  transmittal.TNUM = "T-9";
  transmittal.TTDATE = vyDate(1, 2, 2020);
  transmittal.TURGEN = "Urgent";
  transmittal.TVIA = "Courier";
  transmittal.TTO = QStringLiteral("<Contacts/>");
  transmittal.TCC = QStringLiteral("<Contacts><Contact Id=\"C1\"/></Contacts>");
  transmittal.TOTHER = "Samples";
  transmittal.TOTHRES = "Other";
  transmittal.TREMARK = "Remark";
  transmittal.TBIDDUE = vyDate(3, 4, 2020);
  transmittal.TCOPIES = short(2);
  transmittal.TCDIST = short(3);
  transmittal.TRETPNT = short(4);
  // Goes through the columns by type, so a flag added to the record later is covered without a
  // change here. Each is set to true, so that clearing shows.
  for (const auto& [id, value] : transmittal.Columns())
    if (value->FieldType() == vyioFieldType::Bool) value->Load(vyioValue::FromInteger(1));

  transmittal.Prefill();

  EXPECT_EQ(transmittal.TID.Value(), 0);
  EXPECT_EQ(transmittal.TJOB.Value(), 4);
  EXPECT_TRUE(transmittal.TNUM.IsNull());
  // The date is not cleared but replaced by today's, so the old 2020 date must be gone.
  EXPECT_EQ(transmittal.TTDATE.Format(), vyDate::Today().Format());
  EXPECT_EQ(transmittal.TURGEN.Format(), "Urgent");
  EXPECT_EQ(transmittal.TVIA.Format(), "Courier");
  EXPECT_EQ(transmittal.TTO.Format(), "<Contacts/>");
  EXPECT_FALSE(transmittal.TCC.IsNull());
  EXPECT_TRUE(transmittal.TOTHER.IsNull() && transmittal.TOTHRES.IsNull() && transmittal.TREMARK.IsNull());
  EXPECT_TRUE(transmittal.TBIDDUE.IsNull());
  EXPECT_EQ(transmittal.TCOPIES.Value() + transmittal.TCDIST.Value() + transmittal.TRETPNT.Value(), 0);
  for (const auto& [id, value] : transmittal.Columns()) {
    if (value->FieldType() == vyioFieldType::Bool) {
      // Cleared means null, not merely false.
      EXPECT_TRUE(value->IsNull()) << id.toStdString();
    }
  }
}

TEST(TransmittalRecord, TheSourceDocumentIsTrimmedAndFormattedOnlyWhenSet) {
  TransmittalItemData item;
  EXPECT_EQ(item.FormatSourceDocument(), "");
  // Trimming comes before the check for an empty text, so blanks alone count as no source document
  // and give no "Re: " prefix.
  item.SetSourceDocument(QStringLiteral("   "));
  EXPECT_EQ(item.FormatSourceDocument(), "");
  item.SetSourceDocument(QStringLiteral("  Drawing A-1 \t"));
  EXPECT_EQ(item.FormatSourceDocument(), "Re: Drawing A-1 - ");
}

TEST(TransmittalRecord, ACopiedItemKeepsColumnsAndLinksButNotTheSourceDocument) {
  TransmittalItemData item;
  item.TIID = 5L;
  item.TITMID = "A-101";
  item.FileLinks().push_back({QStringLiteral("/plans/a101.pdf"), QStringLiteral("plan")});
  item.SetSourceDocument(QStringLiteral("Drawing A-1"));

  const TransmittalItemData copy(item);
  EXPECT_EQ(copy.TIID.Value(), 5);
  EXPECT_EQ(copy.TITMID.Format(), "A-101");
  EXPECT_EQ(copy.FileLinks(), item.FileLinks());
  // The source document is the part that a copy does not carry; the column values and file links
  // above do come along.
  EXPECT_EQ(copy.FormatSourceDocument(), "");

  TransmittalItemData target;
  target.SetSourceDocument(QStringLiteral("Own"));
  // Assignment needs its own check: the target already has a source document and must keep it,
  // neither taking over the item's nor losing its own.
  target = item;
  EXPECT_EQ(target.FileLinks(), item.FileLinks());
  EXPECT_EQ(target.FormatSourceDocument(), "Re: Own - ");
  EXPECT_EQ(TransmittalItemData::ATTACHMENT_ID.Value(), 0);
}

}  // namespace
