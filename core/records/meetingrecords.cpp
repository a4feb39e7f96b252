/*
 * Implements the rows for meeting minutes, their items, their attendees and the most recent
 * meeting, each with a key buffer and a cursor, plus a key for the custom fields of the minutes.
 * All follow one pattern: a static column table lists the members, the basic constructor names
 * file, table and id columns and binds the members, and the other constructors delegate to it
 * before they bring in values. Key buffers bind only the id columns of their table. At the end,
 * the prefill methods turn a meeting into an entry of a transmittal.
 */
#include "core/records/meetingrecords.h"

#include "core/records/transmittalrecords.h"
#include "hqm/customdescriptions.h"
#include "hqm/terminology.h"

const qzColumnTable<MeetingMinutesData>& MeetingMinutesData::ColumnTable() {
  // Made once, at the first call, and used by each MeetingMinutesData object. A member left out of
  // this list would be neither bound nor copied, and the compiler would not complain.
  static const qzColumnTable<MeetingMinutesData> table{
      QZ_COLUMN_OF(MeetingMinutesData, MID),    QZ_COLUMN_OF(MeetingMinutesData, MJOB),
      QZ_COLUMN_OF(MeetingMinutesData, MTYPE),  QZ_COLUMN_OF(MeetingMinutesData, MNUM),
      QZ_COLUMN_OF(MeetingMinutesData, MDATE),  QZ_COLUMN_OF(MeetingMinutesData, MPURPOS),
      QZ_COLUMN_OF(MeetingMinutesData, MLOC),   QZ_COLUMN_OF(MeetingMinutesData, MSTTM),
      QZ_COLUMN_OF(MeetingMinutesData, MEDTM),  QZ_COLUMN_OF(MeetingMinutesData, MNXTDT),
      QZ_COLUMN_OF(MeetingMinutesData, MNXTTM), QZ_COLUMN_OF(MeetingMinutesData, MCCFLD),
      QZ_COLUMN_OF(MeetingMinutesData, MSRTNUM)};
  return table;
}

MeetingMinutesData::MeetingMinutesData() : qzData(qzDocumentFileCode(), QZD_MEETING_MINUTES, QStringLiteral("MID")) {
  ColumnTable().Bind(*this);
}
// The base class is not copied. The default constructor sets it up anew and binds this object's
// own members; after that only the column values are taken from the other record.
MeetingMinutesData::MeetingMinutesData(const MeetingMinutesData& other) : MeetingMinutesData() {
  ColumnTable().Copy(*this, other);
}
// Delegating first means that SetData works on a record whose columns are already bound.
MeetingMinutesData::MeetingMinutesData(const MeetingMinutesKeyData& key) : MeetingMinutesData() { SetData(key); }
// The members stay bound as they were when the object was made, so an assignment needs to move
// values only and does not call Bind again.
MeetingMinutesData& MeetingMinutesData::operator=(const MeetingMinutesData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
MeetingMinutesData::~MeetingMinutesData() = default;

const qzColumnTable<MeetingMinutesKeyData>& MeetingMinutesKeyData::ColumnTable() {
  static const qzColumnTable<MeetingMinutesKeyData> table{QZ_COLUMN_OF(MeetingMinutesKeyData, MID)};
  return table;
}
// The member is initialised from the argument before the body binds it, so the buffer is complete
// as soon as it exists.
MeetingMinutesKeyData::MeetingMinutesKeyData(const vyNum<long>& mid)
    : qzData(qzDocumentFileCode(), QZD_MEETING_MINUTES, QStringLiteral("MID")), MID(mid) {
  ColumnTable().Bind(*this);
}
// The key holds its own MID. Changing the record afterwards does not change a key already taken
// from it.
MeetingMinutesKeyData::MeetingMinutesKeyData(const MeetingMinutesData& record) : MeetingMinutesKeyData(record.MID) {}
MeetingMinutesKeyData::MeetingMinutesKeyData(const MeetingMinutesKeyData& other) : MeetingMinutesKeyData(other.MID) {}
MeetingMinutesKeyData& MeetingMinutesKeyData::operator=(const MeetingMinutesKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

const qzColumnTable<MeetingMinutesCFKeyData>& MeetingMinutesCFKeyData::ColumnTable() {
  static const qzColumnTable<MeetingMinutesCFKeyData> table{QZ_COLUMN_OF(MeetingMinutesCFKeyData, MCID)};
  return table;
}
// Names a different table and id column from MeetingMinutesKeyData. Both keys are built from one
// long, so choosing the class is what chooses the table.
MeetingMinutesCFKeyData::MeetingMinutesCFKeyData(const vyNum<long>& mcid)
    : qzData(qzDocumentFileCode(), QZD_MEETING_MINUTES_CUSTOM_FIELDS, QStringLiteral("MCID")), MCID(mcid) {
  ColumnTable().Bind(*this);
}
// The custom fields of a meeting are found under the meeting's own id: minutes with MID 12 lead to
// MCID 12.
MeetingMinutesCFKeyData::MeetingMinutesCFKeyData(const MeetingMinutesData& record)
    : MeetingMinutesCFKeyData(record.MID) {}
MeetingMinutesCFKeyData::MeetingMinutesCFKeyData(const MeetingMinutesCFKeyData& other)
    : MeetingMinutesCFKeyData(other.MCID) {}
MeetingMinutesCFKeyData& MeetingMinutesCFKeyData::operator=(const MeetingMinutesCFKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

MeetingMinutes::MeetingMinutes(const vyioDataFile& file, short indexId)
    : qzCursor<MeetingMinutesData>(file, QZD_MEETING_MINUTES, indexId) {}
MeetingMinutes::~MeetingMinutes() = default;

const qzColumnTable<MeetingMinutesItemData>& MeetingMinutesItemData::ColumnTable() {
  // MIID is an ordinary column here. The row is identified by MIMID and MISEQ, as the constructor
  // below states, so MIID alone does not make a key.
  static const qzColumnTable<MeetingMinutesItemData> table{
      QZ_COLUMN_OF(MeetingMinutesItemData, MIID),    QZ_COLUMN_OF(MeetingMinutesItemData, MIMID),
      QZ_COLUMN_OF(MeetingMinutesItemData, MIJOB),   QZ_COLUMN_OF(MeetingMinutesItemData, MISEQ),
      QZ_COLUMN_OF(MeetingMinutesItemData, MINUM),   QZ_COLUMN_OF(MeetingMinutesItemData, MITOPIC),
      QZ_COLUMN_OF(MeetingMinutesItemData, MISPEC),  QZ_COLUMN_OF(MeetingMinutesItemData, MISUBJ),
      QZ_COLUMN_OF(MeetingMinutesItemData, MIDESC),  QZ_COLUMN_OF(MeetingMinutesItemData, MIURG),
      QZ_COLUMN_OF(MeetingMinutesItemData, MIMISC),  QZ_COLUMN_OF(MeetingMinutesItemData, MIOPNDT),
      QZ_COLUMN_OF(MeetingMinutesItemData, MIDUEDT), QZ_COLUMN_OF(MeetingMinutesItemData, MICLOSD),
      QZ_COLUMN_OF(MeetingMinutesItemData, MICLSDT), QZ_COLUMN_OF(MeetingMinutesItemData, MIOPSTP),
      QZ_COLUMN_OF(MeetingMinutesItemData, MIDTSTP), QZ_COLUMN_OF(MeetingMinutesItemData, MITMSTP),
      QZ_COLUMN_OF(MeetingMinutesItemData, MINEW)};
  return table;
}

// The id columns are given as one text separated by semicolons. The names must be those bound in
// the column table, and MeetingMinutesItemKeyData has to use the same ones, or key and record
// would no longer speak of the same row.
MeetingMinutesItemData::MeetingMinutesItemData()
    : qzData(qzDocumentFileCode(), QZD_MEETING_MINUTES_ITEM, QStringLiteral("MIMID;MISEQ")) {
  ColumnTable().Bind(*this);
}
MeetingMinutesItemData::MeetingMinutesItemData(const MeetingMinutesItemData& other) : MeetingMinutesItemData() {
  ColumnTable().Copy(*this, other);
}
// The key brings MIMID and MISEQ only; fields such as the subject or the due date are not known
// until the row has been read.
MeetingMinutesItemData::MeetingMinutesItemData(const MeetingMinutesItemKeyData& key) : MeetingMinutesItemData() {
  SetData(key);
}
MeetingMinutesItemData& MeetingMinutesItemData::operator=(const MeetingMinutesItemData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
MeetingMinutesItemData::~MeetingMinutesItemData() = default;

const qzColumnTable<MeetingMinutesItemKeyData>& MeetingMinutesItemKeyData::ColumnTable() {
  static const qzColumnTable<MeetingMinutesItemKeyData> table{QZ_COLUMN_OF(MeetingMinutesItemKeyData, MIMID),
                                                              QZ_COLUMN_OF(MeetingMinutesItemKeyData, MISEQ)};
  return table;
}
// MISEQ is text (vyAlpha) and not a number, unlike MASEQ in the attendee key, so the sequence has
// to be passed as the text that stands in the item row.
MeetingMinutesItemKeyData::MeetingMinutesItemKeyData(const vyNum<long>& mimid, const vyAlpha& miseq)
    : qzData(qzDocumentFileCode(), QZD_MEETING_MINUTES_ITEM, QStringLiteral("MIMID;MISEQ")),
      MIMID(mimid),
      MISEQ(miseq) {
  ColumnTable().Bind(*this);
}
// Takes the two id values out of a full record, for example to find the same item again through
// another buffer.
MeetingMinutesItemKeyData::MeetingMinutesItemKeyData(const MeetingMinutesItemData& record)
    : MeetingMinutesItemKeyData(record.MIMID, record.MISEQ) {}
MeetingMinutesItemKeyData::MeetingMinutesItemKeyData(const MeetingMinutesItemKeyData& other)
    : MeetingMinutesItemKeyData(other.MIMID, other.MISEQ) {}
MeetingMinutesItemKeyData& MeetingMinutesItemKeyData::operator=(const MeetingMinutesItemKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

MeetingMinutesItem::MeetingMinutesItem(const vyioDataFile& file, short indexId)
    : qzCursor<MeetingMinutesItemData>(file, QZD_MEETING_MINUTES_ITEM, indexId) {}
MeetingMinutesItem::~MeetingMinutesItem() = default;

const qzColumnTable<MeetingMinutesAttendeeData>& MeetingMinutesAttendeeData::ColumnTable() {
  // MAID and MASEQ, the first two entries, form the id of the row; the entries after them are its
  // content.
  static const qzColumnTable<MeetingMinutesAttendeeData> table{
      QZ_COLUMN_OF(MeetingMinutesAttendeeData, MAID),   QZ_COLUMN_OF(MeetingMinutesAttendeeData, MASEQ),
      QZ_COLUMN_OF(MeetingMinutesAttendeeData, MAJOB),  QZ_COLUMN_OF(MeetingMinutesAttendeeData, MARGATT),
      QZ_COLUMN_OF(MeetingMinutesAttendeeData, MAATTD), QZ_COLUMN_OF(MeetingMinutesAttendeeData, MACMMNT)};
  return table;
}

// Neither column is enough alone: several attendee rows can share one MAID as long as their MASEQ
// differs.
MeetingMinutesAttendeeData::MeetingMinutesAttendeeData()
    : qzData(qzDocumentFileCode(), QZD_MEETING_MINUTES_ATTENDEE, QStringLiteral("MAID;MASEQ")) {
  ColumnTable().Bind(*this);
}
// Copying the bound columns is enough to copy the row; file, table and id columns are the same for
// each object of this class and come from the default constructor.
MeetingMinutesAttendeeData::MeetingMinutesAttendeeData(const MeetingMinutesAttendeeData& other)
    : MeetingMinutesAttendeeData() {
  ColumnTable().Copy(*this, other);
}
MeetingMinutesAttendeeData::MeetingMinutesAttendeeData(const MeetingMinutesAttendeeKeyData& key)
    : MeetingMinutesAttendeeData() {
  SetData(key);
}
MeetingMinutesAttendeeData& MeetingMinutesAttendeeData::operator=(const MeetingMinutesAttendeeData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
MeetingMinutesAttendeeData::~MeetingMinutesAttendeeData() = default;

const qzColumnTable<MeetingMinutesAttendeeKeyData>& MeetingMinutesAttendeeKeyData::ColumnTable() {
  static const qzColumnTable<MeetingMinutesAttendeeKeyData> table{QZ_COLUMN_OF(MeetingMinutesAttendeeKeyData, MAID),
                                                                  QZ_COLUMN_OF(MeetingMinutesAttendeeKeyData, MASEQ)};
  return table;
}
// Two numbers of the same type, so a swapped call compiles and asks for the wrong row: MAID comes
// first, then MASEQ.
MeetingMinutesAttendeeKeyData::MeetingMinutesAttendeeKeyData(const vyNum<long>& maid, const vyNum<long>& maseq)
    : qzData(qzDocumentFileCode(), QZD_MEETING_MINUTES_ATTENDEE, QStringLiteral("MAID;MASEQ")),
      MAID(maid),
      MASEQ(maseq) {
  ColumnTable().Bind(*this);
}
MeetingMinutesAttendeeKeyData::MeetingMinutesAttendeeKeyData(const MeetingMinutesAttendeeData& record)
    : MeetingMinutesAttendeeKeyData(record.MAID, record.MASEQ) {}
// Hands the two values to the main constructor instead of copying the whole object, so the copy is
// bound to its own MAID and MASEQ.
MeetingMinutesAttendeeKeyData::MeetingMinutesAttendeeKeyData(const MeetingMinutesAttendeeKeyData& other)
    : MeetingMinutesAttendeeKeyData(other.MAID, other.MASEQ) {}
MeetingMinutesAttendeeKeyData& MeetingMinutesAttendeeKeyData::operator=(const MeetingMinutesAttendeeKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

MeetingMinutesAttendee::MeetingMinutesAttendee(const vyioDataFile& file, short indexId)
    : qzCursor<MeetingMinutesAttendeeData>(file, QZD_MEETING_MINUTES_ATTENDEE, indexId) {}
MeetingMinutesAttendee::~MeetingMinutesAttendee() = default;

const qzColumnTable<MostRecentMeetingData>& MostRecentMeetingData::ColumnTable() {
  // MRMID is listed first but does not belong to the id. It is the content of the row: the meeting
  // that job and type lead to.
  static const qzColumnTable<MostRecentMeetingData> table{QZ_COLUMN_OF(MostRecentMeetingData, MRMID),
                                                          QZ_COLUMN_OF(MostRecentMeetingData, MRJOB),
                                                          QZ_COLUMN_OF(MostRecentMeetingData, MRTYPE)};
  return table;
}

// Job and meeting type identify the row, so the entry can be pointed at a newer meeting by
// changing MRMID while its id stays the same.
MostRecentMeetingData::MostRecentMeetingData()
    : qzData(qzDocumentFileCode(), QZD_MOST_RECENT_MEETING, QStringLiteral("MRJOB;MRTYPE")) {
  ColumnTable().Bind(*this);
}
MostRecentMeetingData::MostRecentMeetingData(const MostRecentMeetingData& other) : MostRecentMeetingData() {
  ColumnTable().Copy(*this, other);
}
// Job and type are enough to look the entry up. MRMID is not part of the key and has no meaning
// until the row has been read.
MostRecentMeetingData::MostRecentMeetingData(const MostRecentMeetingKeyData& key) : MostRecentMeetingData() {
  SetData(key);
}
MostRecentMeetingData& MostRecentMeetingData::operator=(const MostRecentMeetingData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
MostRecentMeetingData::~MostRecentMeetingData() = default;

const qzColumnTable<MostRecentMeetingKeyData>& MostRecentMeetingKeyData::ColumnTable() {
  static const qzColumnTable<MostRecentMeetingKeyData> table{QZ_COLUMN_OF(MostRecentMeetingKeyData, MRJOB),
                                                             QZ_COLUMN_OF(MostRecentMeetingKeyData, MRTYPE)};
  return table;
}
// The type is text and the job a number, so here the compiler can help to keep the order of the
// two arguments.
MostRecentMeetingKeyData::MostRecentMeetingKeyData(const vyNum<long>& mrjob, const vyAlpha& mrtype)
    : qzData(qzDocumentFileCode(), QZD_MOST_RECENT_MEETING, QStringLiteral("MRJOB;MRTYPE")),
      MRJOB(mrjob),
      MRTYPE(mrtype) {
  ColumnTable().Bind(*this);
}
// Drops MRMID: a key made from a record tells which entry is meant, not which meeting it held.
MostRecentMeetingKeyData::MostRecentMeetingKeyData(const MostRecentMeetingData& record)
    : MostRecentMeetingKeyData(record.MRJOB, record.MRTYPE) {}
MostRecentMeetingKeyData::MostRecentMeetingKeyData(const MostRecentMeetingKeyData& other)
    : MostRecentMeetingKeyData(other.MRJOB, other.MRTYPE) {}
MostRecentMeetingKeyData& MostRecentMeetingKeyData::operator=(const MostRecentMeetingKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

MostRecentMeeting::MostRecentMeeting(const vyioDataFile& file, short indexId)
    : qzCursor<MostRecentMeetingData>(file, QZD_MOST_RECENT_MEETING, indexId) {}
MostRecentMeeting::~MostRecentMeeting() = default;

// ---- transmittal prefill

void MeetingMinutesData::GetTransmittalPrefillItem(vydmFileManager*, TransmittalItemData* item) const {
  // Item must point to an existing item; the file manager is not used. The description is the
  // purpose of the meeting, the item number is its MNUM, and TIDOCID keeps the MID so that the
  // entry can be traced back to the minutes. Unlike a drawing, minutes are marked for printing.
  item->TICOPY = short(1);
  item->TIDESC = MPURPOS.Format();
  item->TDOCTPE = TransmittalItemData::MeetingMinutesDoc;
  item->TITMID = MNUM;
  item->TIDOCID = MID;
  item->TIDATE = MDATE;
  item->TIPRINT = true;
  item->TITUDOC = hqmRepTermCode(QStringLiteral("<608I>"));
}

// Uses the same code as TITUDOC above, but resolves it through the custom descriptions instead of
// hqmRepTermCode.
CString MeetingMinutesData::GetTransmittalPrefillOtherDescription() const {
  return vyString::ReplaceCustomDescriptions(QStringLiteral("<608I>"));
}

// Takes a different code from the method above, so the two texts are not interchangeable.
vyAlpha MeetingMinutesData::GetTransmittalPrefillSendingOtherDescription() const {
  return vyString::ReplaceCustomDescriptions(QStringLiteral("<608F>"));
}
