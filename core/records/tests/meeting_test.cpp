// Meeting minutes with their items, attendees and the most recent meeting
// of each job and type, walked through the relations between their tables.

#include "core/records/meetingrecords.h"
#include "core/records/qzrelspecs.h"
#include "recordsfixture.h"

#include <gtest/gtest.h>

namespace {

// Jobs 10 and 20 both have OAC meetings, and job 10 also has a Safety one, so a relation that
// matched on too little would bring in rows of the wrong meeting or job. The tests position a
// cursor with MeetingOf and hand it to Related, which collects one column of the rows found.
class MeetingRelations : public ::testing::Test {
 protected:
  void SetUp() override {
    AddMeeting(1, 10, "OAC", "M-1");
    AddMeeting(2, 10, "OAC", "M-2");
    AddMeeting(3, 10, "Safety", "S-1");
    AddMeeting(4, 20, "OAC", "M-1");
    // Meeting 2 gets item 002 before 001, so reading them back in sequence cannot be a result of
    // the insertion order.
    for (auto [meeting, sequence] : {std::pair{2, "002"}, {2, "001"}, {1, "001"}, {4, "001"}})
      AddItem(meeting, sequence);
    for (auto [meeting, sequence] : {std::pair{2, 2}, {2, 1}, {3, 1}}) AddAttendee(meeting, sequence);
    for (auto [job, type, meeting] : {std::tuple{10, "OAC", 2}, {10, "Safety", 3}, {20, "OAC", 4}})
      AddMostRecent(job, type, meeting);
  }

  // A failed ASSERT leaves only this helper and SetUp carries on, but GoogleTest then skips the
  // test body because a fatal failure was recorded.
  void AddMeeting(long id, long job, const char* type, const char* number) {
    MeetingMinutes meetings(folder_.File(), 0);
    meetings.Initialize();
    meetings.Data().MID = id;
    meetings.Data().MJOB = job;
    meetings.Data().MTYPE = type;
    meetings.Data().MNUM = number;
    ASSERT_EQ(meetings.Insert(nullptr), vyioStatus::Success);
  }
  void AddItem(long meeting, const char* sequence) {
    MeetingMinutesItem items(folder_.File(), 0);
    items.Initialize();
    // The assignment replaces the whole record with one that carries just the key, so other
    // columns must be set after it.
    items.Data() = MeetingMinutesItemData(MeetingMinutesItemKeyData(vyNum<long>(meeting), vyAlpha(sequence)));
    // The id is made from both parts of the key: meeting 2 with "002" gives 2 * 100 + 2 = 202. Ids
    // stay distinct only while sequences are below 100, since meeting 1 with "101" would give 201,
    // the id of meeting 2's first item.
    items.Data().MIID = meeting * 100 + QString::fromLatin1(sequence).toLong();
    ASSERT_EQ(items.Insert(nullptr), vyioStatus::Success);
  }
  void AddAttendee(long meeting, long sequence) {
    MeetingMinutesAttendee attendees(folder_.File(), 0);
    attendees.Initialize();
    attendees.Data() =
        MeetingMinutesAttendeeData(MeetingMinutesAttendeeKeyData(vyNum<long>(meeting), vyNum<long>(sequence)));
    attendees.Data().MAATTD = true;
    ASSERT_EQ(attendees.Insert(nullptr), vyioStatus::Success);
  }
  void AddMostRecent(long job, const char* type, long meeting) {
    MostRecentMeeting recent(folder_.File(), 0);
    recent.Initialize();
    recent.Data() = MostRecentMeetingData(MostRecentMeetingKeyData(vyNum<long>(job), vyAlpha(type)));
    recent.Data().MRMID = meeting;
    ASSERT_EQ(recent.Insert(nullptr), vyioStatus::Success);
  }

  // ASSERT macros need a void function, so a missing id is reported with EXPECT and the cursor is
  // returned regardless.
  MeetingMinutes MeetingOf(long id) {
    MeetingMinutes meeting(folder_.File(), 0);
    meeting.Data().MID = id;
    EXPECT_EQ(meeting.FetchEQ(false), vyioStatus::Success);
    return meeting;
  }

  // The values of one column of every record related to the meeting.
  template <class Cursor>
  QStringList Related(const MeetingMinutes& meeting, const ccRelSpec& relation, const char* column) {
    Cursor related(folder_.File(), 0);
    QStringList values;
    // The meeting must already have been fetched, because its I/O cursor supplies the values the
    // relation starts from. Any status other than Success ends the walk, so a read error shows up
    // as a shorter list rather than as a failure of its own. Format turns each value into text,
    // which lets numeric and text columns be compared alike.
    for (auto status = related.FetchFirstOf(*meeting.CursorPtr(), relation, false); status == vyioStatus::Success;
         status = related.FetchNextOf(*meeting.CursorPtr(), relation, false))
      values << related.Data().Column(QString::fromLatin1(column))->Format();
    return values;
  }

  DocumentFolder folder_;
};

TEST_F(MeetingRelations, AMeetingsItemsAndAttendeesFollowInSequenceOrder) {
  EXPECT_EQ(Related<MeetingMinutesItem>(MeetingOf(2), MeetingToMeetingItemRel, "MISEQ"), (QStringList{"001", "002"}));
  // The ids show whose items these are, as a sequence alone also occurs under meetings 1 and 4.
  EXPECT_EQ(Related<MeetingMinutesItem>(MeetingOf(2), MeetingToMeetingItemRel, "MIID"), (QStringList{"201", "202"}));
  EXPECT_EQ(Related<MeetingMinutesAttendee>(MeetingOf(2), MeetingToMeetingAttendeeRel, "MASEQ"),
            (QStringList{"1", "2"}));
  // Meeting 3 has an attendee but no items, and meeting 1 has an item but no attendees, so both
  // empty lists come from tables that do hold rows.
  EXPECT_TRUE(Related<MeetingMinutesItem>(MeetingOf(3), MeetingToMeetingItemRel, "MISEQ").isEmpty());
  EXPECT_TRUE(Related<MeetingMinutesAttendee>(MeetingOf(1), MeetingToMeetingAttendeeRel, "MASEQ").isEmpty());
}

TEST_F(MeetingRelations, TheMostRecentMeetingsOfAMeetingsJobAreThoseOfEachType) {
  // The relation goes by the meeting's job, not its own id: meeting 1 is not the latest of its
  // type, yet it leads to both rows of job 10, which name meetings 2 and 3.
  EXPECT_EQ(Related<MostRecentMeeting>(MeetingOf(1), MeetingToMostRecentMeetingRel, "MRTYPE"),
            (QStringList{"OAC", "Safety"}));
  EXPECT_EQ(Related<MostRecentMeeting>(MeetingOf(1), MeetingToMostRecentMeetingRel, "MRMID"), (QStringList{"2", "3"}));
  EXPECT_EQ(Related<MostRecentMeeting>(MeetingOf(4), MeetingToMostRecentMeetingRel, "MRMID"), QStringList{"4"});
}

TEST_F(MeetingRelations, AnItemLeadsBackToItsMeetingAndTheMostRecentRowIsFoundByJobAndType) {
  MeetingMinutesItem item(folder_.File(), 0);
  item.Data() = MeetingMinutesItemData(MeetingMinutesItemKeyData(vyNum<long>(4), vyAlpha("001")));
  ASSERT_EQ(item.FetchEQ(false), vyioStatus::Success);
  MeetingMinutes meeting(folder_.File(), 0);
  // The item's fetch above has to succeed first, as the relation takes the meeting's id from that
  // cursor.
  ASSERT_EQ(meeting.FetchFirstOf(*item.CursorPtr(), MeetingItemToMeetingRel, false), vyioStatus::Success);
  EXPECT_EQ(meeting.Data().MID.Value(), 4);
  EXPECT_EQ(meeting.Data().MJOB.Value(), 20);

  MostRecentMeeting recent(folder_.File(), 0);
  recent.Data() = MostRecentMeetingData(MostRecentMeetingKeyData(vyNum<long>(10), vyAlpha("Safety")));
  ASSERT_EQ(recent.FetchEQ(false), vyioStatus::Success);
  EXPECT_EQ(recent.Data().MRMID.Value(), 3);
  recent.Data() = MostRecentMeetingData(MostRecentMeetingKeyData(vyNum<long>(20), vyAlpha("Safety")));
  // Job 20 has a most recent row for OAC only, so the type must take part in the match; by job
  // alone this would have found meeting 4.
  EXPECT_NE(recent.FetchEQ(false), vyioStatus::Success);
}

TEST_F(MeetingRelations, AMeetingHoldsOneItemPerSequenceAndOneMostRecentRowPerJobAndType) {
  MeetingMinutesItem items(folder_.File(), 0);
  items.Initialize();
  items.Data() = MeetingMinutesItemData(MeetingMinutesItemKeyData(vyNum<long>(2), vyAlpha("001")));
  // SetUp already stored the key 2 with "001", and the insert is refused although no item id was
  // given.
  EXPECT_EQ(items.Insert(nullptr), vyioStatus::DuplicateKey);
  MostRecentMeeting recent(folder_.File(), 0);
  recent.Initialize();
  recent.Data() = MostRecentMeetingData(MostRecentMeetingKeyData(vyNum<long>(10), vyAlpha("OAC")));
  recent.Data().MRMID = 1L;
  // The row names a different meeting from the stored one, but the key of job and type decides: a
  // second insert cannot move job 10's OAC row from meeting 2 to meeting 1.
  EXPECT_EQ(recent.Insert(nullptr), vyioStatus::DuplicateKey);
}

}  // namespace
