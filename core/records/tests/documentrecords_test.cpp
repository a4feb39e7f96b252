// The document records: each record class writes and reads back every
// column it binds through its cursor, copies through its column table, and
// builds from and into its key buffers; two narrow views of the change-event
// table leave each other's columns alone.

#include "core/contacts/documentcontact.h"
#include "core/records/changerecords.h"
#include "core/records/datafiledecls.h"
#include "core/records/drawingrecords.h"
#include "core/records/meetingrecords.h"
#include "core/records/requestrecords.h"
#include "core/records/submittalrecords.h"
#include "core/records/transmittalrecords.h"
#include "recordsfixture.h"
#include "vycommon/openfile.h"

#include <gtest/gtest.h>

namespace {

// A value of its own for the n-th column, of the kind its value object holds.
vyioValue ValueFor(const QString& id, const vyData& value, int n) {
  // The kind is taken from the value object itself, so a column that changes its type gets a
  // fitting value without a change here. Choice and Bool columns get the same value whatever n is;
  // the other kinds vary with n or with the column's name.
  const vyioColumnDecl kind = qzColumnDeclOf(id, value);
  switch (kind.type) {
    case vyioFieldType::Number:
      // The third column gets 307 when it is real and 3 when it is an integer.
      return kind.real ? vyioValue::FromReal(n * 100 + 7) : vyioValue::FromInteger(n);
    case vyioFieldType::Choice:
      return vyioValue::FromInteger(2);
    case vyioFieldType::Bool:
      return vyioValue::FromInteger(1);
    case vyioFieldType::Date:
      // The remainder keeps the day within March however many columns a record has: n = 27 gives
      // 20240328, and n = 28 starts again at 20240301.
      return vyioValue::FromInteger(20240301 + n % 28);
    case vyioFieldType::Time:
      // Neighbouring columns lie 6000 apart: n = 1 gives 3606001, n = 2 gives 3612001.
      return vyioValue::FromInteger(1 + (36000 + n * 60) * 100);
    default:
      // The text carries the column's name, such as "v-SNUM", so two text columns that were
      // swapped would show.
      return vyioValue::FromText(QStringLiteral("v-") + id);
  }
}

void FillEveryColumn(ccRecData& record) {
  int n = 0;
  // Counting starts at 1, so no integer column is filled with 0, which an untouched number would
  // also show.
  for (const auto& [id, value] : record.Columns()) value->Load(ValueFor(id, *value, ++n));
}

QStringList Texts(const ccRecData& record) {
  QStringList texts;
  // With the name in front of the value, a failed comparison of two lists shows which column
  // differs.
  for (const auto& [id, value] : record.Columns()) texts << id + u'=' + value->Format();
  return texts;
}

// The key of index 0 of the record's table, as the file's dictionary holds it.
QStringList KeyColumns(const vyioDataFile& file, short table) {
  QStringList ids;
  const vyioTableInfo* info = file.OpenFile()->Dictionary().Table(table);
  // The index holds places in the table's field list, not names; they are followed in the index's
  // own order.
  for (int position : info->Index(0)->positions) ids << info->fields[static_cast<size_t>(position)].name;
  return ids;
}

// A new fixture, and with it a new document folder, is made for each cursor type. Request and
// QZChangeEvent share table 18 and would otherwise meet each other's rows.
template <class Cursor>
class RecordRoundTrip : public ::testing::Test {
 protected:
  DocumentFolder folder_;
};

using DocumentCursors = ::testing::Types<Transmittal, TransmittalItem, RFI, Request, Submittal, SubmittalRevision,
                                         SubmittalByJob, SubmittalBySpec, DocumentContact, MeetingMinutes,
                                         MeetingMinutesItem, MeetingMinutesAttendee, MostRecentMeeting, Drawing,
                                         QZChangeEvent, QZChangeEventDetail, QZChangeOrder, QZCommitmentChangeOrder>;
TYPED_TEST_SUITE(RecordRoundTrip, DocumentCursors);

TYPED_TEST(RecordRoundTrip, EveryBoundColumnIsWrittenAndReadBackByKey) {
  // The base class depends on the template parameter, so its member is found only through "this".
  vyioDataFile& file = this->folder_.File();
  TypeParam writer(file, 0);
  writer.Initialize();
  FillEveryColumn(writer.Data());
  // A column left null would compare equal on both sides and hide that it was never stored, so the
  // filling is checked before the insert.
  for (const auto& [id, value] : writer.Data().Columns()) EXPECT_FALSE(value->IsNull()) << id.toStdString();
  ASSERT_EQ(writer.Insert(nullptr), vyioStatus::Success);

  TypeParam reader(file, 0);
  reader.Initialize();
  // Only the key columns are carried over to the reader. Whatever else matches afterwards must
  // have come from the file.
  for (const QString& id : KeyColumns(file, writer.TableID())) {
    vyioValue key;
    // Going through a vyioValue lets the same loop serve keys of numbers, texts or dates.
    writer.Data().Column(id)->Store(key);
    reader.Data().Column(id)->Load(key);
  }
  ASSERT_EQ(reader.FetchEQ(false), vyioStatus::Success);
  EXPECT_EQ(Texts(reader.Data()), Texts(writer.Data()));

  // The column table copies every column, by copy and by assignment.
  const auto copy(reader.Data());
  EXPECT_EQ(Texts(copy), Texts(writer.Data()));
  // Data() gives a reference; without it the type can be built empty and then assigned to.
  std::remove_reference_t<decltype(reader.Data())> assigned;
  assigned = writer.Data();
  EXPECT_EQ(Texts(assigned), Texts(writer.Data()));
}

// ---- two narrow views of the change-event table

class NarrowViews : public ::testing::Test {
 protected:
  DocumentFolder folder_;
};

// The two views take turns on row 5: the event inserts it, the request updates it, and the event
// updates it again. After each update the other view's columns are read back, so a write that
// blanked columns it does not bind would show in either direction.
TEST_F(NarrowViews, AChangeEventAndARequestEachWriteOnlyTheirOwnColumns) {
  QZChangeEvent events(folder_.File(), 0);
  events.Initialize();
  events.Data().CEID = 5L;
  events.Data().CECOID = 12L;
  events.Data().CENUM = "CE-005";
  events.Data().CESORTN = "!5";
  events.Data().CEPRMET = QZChangeEventData::CE_PRICINGMETHODTYPE_TIMEANDMATERIAL;
  ASSERT_EQ(events.Insert(nullptr), vyioStatus::Success);

  Request requests(folder_.File(), 0);
  requests.Data().CEID = 5L;
  ASSERT_EQ(requests.FetchEQ(true), vyioStatus::Success);
  EXPECT_EQ(requests.Data().CENUM.Format(), "CE-005");  // the one column both views bind
  // The event's insert never bound this column, so the row holds nothing for it.
  EXPECT_TRUE(requests.Data().CEDESC.IsNull());
  requests.Data().CEJOBID = 3L;
  requests.Data().CEDESC = QStringLiteral("Extra footing");
  requests.Data().CEDATE = vyDate(4, 2, 2024);
  ASSERT_EQ(requests.Update(nullptr), vyioStatus::Success);
  ASSERT_EQ(requests.Unlock(), vyioStatus::Success);

  // A new cursor starts with an empty buffer, so the values checked below come from the file and
  // not from what "events" still holds.
  QZChangeEvent reread(folder_.File(), 0);
  reread.Data().CEID = 5L;
  ASSERT_EQ(reread.FetchEQ(true), vyioStatus::Success);
  EXPECT_EQ(reread.Data().CECOID.Value(), 12);
  EXPECT_EQ(reread.Data().CESORTN.Format(), "!5");
  EXPECT_EQ(reread.Data().CEPRMET.Enum(), QZChangeEventData::CE_PRICINGMETHODTYPE_TIMEANDMATERIAL);
  reread.Data().CECOID = 13L;
  ASSERT_EQ(reread.Update(nullptr), vyioStatus::Success);

  Request again(folder_.File(), 0);
  again.Data().CEID = 5L;
  // Fetched without a lock, since this view only reads and "reread" has not called Unlock.
  ASSERT_EQ(again.FetchEQ(false), vyioStatus::Success);
  EXPECT_EQ(again.Data().CEJOBID.Value(), 3);
  EXPECT_EQ(again.Data().CEDESC.Format(), "Extra footing");
  EXPECT_EQ(again.Data().CEDATE.Format(), vyDate(4, 2, 2024).Format());
}

// A view writes back the row it read, so an edit is made under the record's
// lock: the other view, another user here, waits its turn.
TEST_F(NarrowViews, WhileOneViewEditsTheRecordTheOtherCannotTakeIt) {
  QZChangeEvent events(folder_.File(), 0);
  events.Initialize();
  events.Data().CEID = 6L;
  ASSERT_EQ(events.Insert(nullptr), vyioStatus::Success);
  // The insert alone is not relied on for the lock; this fetch takes it.
  ASSERT_EQ(events.FetchEQ(true), vyioStatus::Success);

  vyioDataFile otherUser;
  ASSERT_EQ(otherUser.OpenPrenamed(QZD.Code()), vyioStatus::Success);
  Request requests(otherUser, 0);
  requests.Data().CEID = 6L;
  // The refusal comes back as a status. The key stays in the buffer, and the later fetch uses it
  // without setting CEID again.
  EXPECT_EQ(requests.FetchEQ(true), vyioStatus::RecordLocked);

  events.Data().CECOID = 21L;
  ASSERT_EQ(events.Update(nullptr), vyioStatus::Success);
  ASSERT_EQ(events.Unlock(), vyioStatus::Success);
  // This fetch comes after the other view's update, so the row it reads already has CECOID 21.
  // Writing back a row read earlier would bring the old value back.
  ASSERT_EQ(requests.FetchEQ(true), vyioStatus::Success);
  requests.Data().CEDESC = QStringLiteral("Revised scope");
  ASSERT_EQ(requests.Update(nullptr), vyioStatus::Success);

  ASSERT_EQ(events.FetchEQ(false), vyioStatus::Success);
  EXPECT_EQ(events.Data().CECOID.Value(), 21);
}

TEST_F(NarrowViews, AChangeEventWrittenAsARequestReadsWithTheOtherColumnsEmpty) {
  Request requests(folder_.File(), 0);
  requests.Initialize();
  requests.Data().CEID = 8L;
  requests.Data().CENUM = "CE-008";
  ASSERT_EQ(requests.Insert(nullptr), vyioStatus::Success);
  // Index 46 is searched by CECOID here, not by the record's id. Starting at 0 with "greater or
  // equal" reaches the request's row, which shows that a row whose CECOID was never set still has
  // its place in this index, under 0.
  QZChangeEvent events(folder_.File(), 46);
  events.Data().CECOID = 0L;
  ASSERT_EQ(events.FetchGE(false), vyioStatus::Success);
  EXPECT_EQ(events.Data().CEID.Value(), 8);
  EXPECT_EQ(events.Data().CECOID.Value(), 0);
  EXPECT_TRUE(events.Data().CESORTN.IsNull());
}

// ---- keys

TEST(DocumentKeys, ARecordBuiltFromItsKeyCarriesTheKeyAndDefaultsElsewhere) {
  // The key has two parts, and both must arrive. Columns outside it start at their defaults: 0 for
  // the number MIID, null for the text MISUBJ.
  const MeetingMinutesItemData item{MeetingMinutesItemKeyData(vyNum<long>(7), vyAlpha("003"))};
  EXPECT_EQ(item.MIMID.Value(), 7);
  EXPECT_EQ(item.MISEQ.Format(), "003");
  EXPECT_EQ(item.MIID.Value(), 0);
  EXPECT_TRUE(item.MISUBJ.IsNull());

  const MostRecentMeetingData recent{MostRecentMeetingKeyData(vyNum<long>(4), vyAlpha("OAC"))};
  EXPECT_EQ(recent.MRJOB.Value(), 4);
  EXPECT_EQ(recent.MRTYPE.Format(), "OAC");
  EXPECT_EQ(recent.MRMID.Value(), 0);

  const RequestData request{RequestKeyData(vyNum<long>(9))};
  EXPECT_EQ(request.CEID.Value(), 9);
  EXPECT_TRUE(request.CENUM.IsNull() && request.CEDESC.IsNull() && request.CEDATE.IsNull());
  EXPECT_EQ(request.CEJOBID.Value(), 0);

  const QZCommitmentChangeOrderData order{QZCommitmentChangeOrderKeyData(vyNum<long>(6))};
  EXPECT_EQ(order.CCID.Value(), 6);
  EXPECT_TRUE(order.m_CommitmentType.IsNull());

  // Built without a key, the kind of item is already set to NewItem rather than left empty.
  const TransmittalItemData newItem;
  EXPECT_EQ(newItem.TDOCTPE.Enum(), TransmittalItemData::NewItem);
}

TEST(DocumentKeys, CustomFieldKeysCarryTheOwnersId) {
  MeetingMinutesData meeting;
  meeting.MID = 31L;
  // The key column has a name of its own in the custom-field table, but its value is the owner's
  // id: MID 31 becomes MCID 31.
  EXPECT_EQ(MeetingMinutesCFKeyData(meeting).MCID.Value(), 31);
  // The key answers the custom-field table, not the table of the record it was built from.
  EXPECT_EQ(MeetingMinutesCFKeyData(meeting).TableID(), QZD_MEETING_MINUTES_CUSTOM_FIELDS);
  RFIData rfi;
  rfi.RID = 32L;
  EXPECT_EQ(RFICFKeyData(rfi).RCID.Value(), 32);
  SubmittalData submittal;
  submittal.SID = 33L;
  EXPECT_EQ(SubmittalCFKeyData(submittal).SCSUBID.Value(), 33);
  TransmittalData transmittal;
  transmittal.TID = 34L;
  EXPECT_EQ(TransmittalCFKeyData(transmittal).TCID.Value(), 34);
}

// A copied key is bound to its own value, not to its source's.
TEST(DocumentKeys, ACopiedKeyOwnsItsColumn) {
  QZChangeOrderKeyData source(vyNum<long>(3));
  const QZChangeOrderKeyData copy(source);
  // The source changes after the copy was made; a copy that shared its value would now read 4.
  source.COID = 4L;
  EXPECT_EQ(copy.COID.Value(), 3);
  // The lookup must lead into the copy itself. If the column pointers were copied along with the
  // value, this would still point at the source.
  EXPECT_EQ(copy.Column(QStringLiteral("COID")), &copy.COID);
}

TEST(DocumentKeys, SetIndexChangesOnlyTheIdColumn) {
  QZChangeEventData event;
  event.CECOID = 12L;
  event.CENUM = "CE-1";
  event.SetIndex(vyNum<long>(44));
  EXPECT_EQ(event.CEID.Value(), 44);
  EXPECT_EQ(event.CECOID.Value(), 12);
  QZChangeEventDetailData detail;
  // A detail holds several ids: CDCEID 44 and CDJOBID 2 must stay while its own CDID becomes 45.
  detail.CDCEID = 44L;
  detail.CDJOBID = 2L;
  detail.SetIndex(vyNum<long>(45));
  EXPECT_EQ(detail.CDID.Value(), 45);
  EXPECT_EQ(detail.CDCEID.Value(), 44);
  EXPECT_EQ(detail.CDJOBID.Value(), 2);
}

// GetTableID is static, so no cursor has to be built. QZChangeEvent and Request give the same
// number, 18, because they are two views of one table.
TEST(DocumentKeys, TheCursorsAnswerTheirTablesWithoutAFile) {
  EXPECT_EQ(QZChangeEvent::GetTableID(), 18);
  EXPECT_EQ(QZChangeEventDetail::GetTableID(), 19);
  EXPECT_EQ(QZChangeOrder::GetTableID(), 22);
  EXPECT_EQ(QZCommitmentChangeOrder::GetTableID(), 24);
  EXPECT_EQ(RFI::GetTableID(), 4);
  EXPECT_EQ(Request::GetTableID(), 18);
  EXPECT_EQ(Submittal::GetTableID(), 6);
  EXPECT_EQ(MeetingMinutes::GetTableID(), 12);
  EXPECT_EQ(Drawing::GetTableID(), 17);
}

}  // namespace
