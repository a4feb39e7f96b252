// The meeting tables of the document file "QZD": meeting minutes (table 12,
// with the key of their custom fields, table 15), their items (table 13)
// and attendees (table 14), each keyed by the meeting and a sequence, and
// the most recent meeting of each job and meeting type (table 16).  The
// contacts of meetings, items and attendees live in the document-contact
// table (document types 4, 5 and 6).
#pragma once

#include "core/records/documentrecordfwd.h"
#include "core/records/qzcolumntable.h"
#include "core/records/qzcursor.h"
#include "core/records/qzdata.h"
#include "core/records/transmittalprefill.h"
#include "mfc/afxstr.h"
#include "qzfilespecs.h"
#include "vycommon/datetime.h"
#include "vycommon/textvalues.h"

// Declares a record buffer, a key buffer and a cursor for each of four meeting tables; the
// custom-field key stands alone, with no cursor here. A cursor holds its record by value: a caller
// sets the key members in Data(), fetches, and finds the row in those same members. Record and key
// classes are constructed from each other, hence these forward declarations. Members reach the
// record layer through ColumnTable(), where the member's name is the column id, so renaming a
// member renames its column, and a member left out of the list is neither bound nor copied by it.
class MeetingMinutesKeyData;
class MeetingMinutesItemKeyData;
class MeetingMinutesAttendeeKeyData;
class MostRecentMeetingKeyData;

// Columns are bound by address (Bind passes &member to AddColumn), so a copied record has to refer
// to its own members and not to those of its source. Keep this in mind when changing the copy
// constructor or the assignment.
class MeetingMinutesData : public qzData, public qzOtherEnclosurePrefill {
 public:
  MeetingMinutesData();
  MeetingMinutesData(const MeetingMinutesData& other);
  explicit MeetingMinutesData(const MeetingMinutesKeyData& key);
  MeetingMinutesData& operator=(const MeetingMinutesData& other);
  ~MeetingMinutesData() override;

  static const qzColumnTable<MeetingMinutesData>& ColumnTable();
  // Writes MID alone and reads nothing: on a filled record the other members still hold the
  // previous meeting until a fetch replaces them.
  void SetIndex(vyNum<long> id) { MID = id; }

  // What a transmittal takes from meeting minutes (see transmittalrecords.h).
  void GetTransmittalPrefillItem(vydmFileManager* files, TransmittalItemData* item) const;
  CString GetTransmittalPrefillOtherDescription() const;
  // Consults no member, so the answer is true for an empty record as well.
  vyBool GetTransmittalPrefillSendingOther() const { return vyBool(true); }
  vyAlpha GetTransmittalPrefillSendingOtherDescription() const;

  vyNum<long> MID;
  vyNum<long> MJOB;
  vyAlpha MTYPE;
  vyAlpha MNUM;
  vyDate MDATE;
  vyText MPURPOS;
  vyText MLOC;
  vyTime MSTTM;
  vyTime MEDTM;
  vyDate MNXTDT;
  vyTime MNXTTM;
  vyText MCCFLD;
  vyAlpha MSRTNUM;
};

class MeetingMinutesKeyData : public qzData {
 public:
  // Explicit, because the custom-field key below is also made from one vyNum<long>: without it a
  // bare number could turn into either key unnoticed.
  explicit MeetingMinutesKeyData(const vyNum<long>& mid);
  explicit MeetingMinutesKeyData(const MeetingMinutesData& record);
  MeetingMinutesKeyData(const MeetingMinutesKeyData& other);
  MeetingMinutesKeyData& operator=(const MeetingMinutesKeyData& other);

  static const qzColumnTable<MeetingMinutesKeyData>& ColumnTable();

  vyNum<long> MID;
};

// Made from the same record as the meeting key, but it binds MCID where that one binds MID, so the
// two are not interchangeable even when they hold the same number.
class MeetingMinutesCFKeyData : public qzData {
 public:
  explicit MeetingMinutesCFKeyData(const vyNum<long>& mcid);
  explicit MeetingMinutesCFKeyData(const MeetingMinutesData& record);
  MeetingMinutesCFKeyData(const MeetingMinutesCFKeyData& other);
  MeetingMinutesCFKeyData& operator=(const MeetingMinutesCFKeyData& other);

  static const qzColumnTable<MeetingMinutesCFKeyData>& ColumnTable();

  vyNum<long> MCID;
};

class MeetingMinutes : public qzCursor<MeetingMinutesData>, public qzUnchangedByTransmittal {
 public:
  MeetingMinutes(const vyioDataFile& file, short indexId);
  // The defaulted copies go through qzCursor, so a copy moves the position of its source. Two
  // independent positions in the table need two cursors, each constructed from the file.
  MeetingMinutes(const MeetingMinutes&) = default;
  MeetingMinutes& operator=(const MeetingMinutes&) = default;
  ~MeetingMinutes() override;
  // Gives the table id without a cursor object and at compile time; the inherited TableID() needs
  // a cursor, as it asks the record buffer.
  static constexpr short GetTableID() { return QZD_MEETING_MINUTES; }
};

class MeetingMinutesItemData : public qzData {
 public:
  MeetingMinutesItemData();
  MeetingMinutesItemData(const MeetingMinutesItemData& other);
  explicit MeetingMinutesItemData(const MeetingMinutesItemKeyData& key);
  MeetingMinutesItemData& operator=(const MeetingMinutesItemData& other);
  ~MeetingMinutesItemData() override;

  static const qzColumnTable<MeetingMinutesItemData>& ColumnTable();

  vyNum<long> MIID;
  vyNum<long> MIMID;
  vyNum<long> MIJOB;
  vyAlpha MISEQ;
  vyAlpha MINUM;
  vyAlpha MITOPIC;
  vyAlpha MISPEC;
  vyText MISUBJ;
  vyText MIDESC;
  vyAlpha MIURG;
  vyText MIMISC;
  vyDate MIOPNDT;
  vyDate MIDUEDT;
  vyBool MICLOSD;
  vyDate MICLSDT;
  vyAlpha MIOPSTP;
  vyDate MIDTSTP;
  vyTime MITMSTP;
  vyBool MINEW;
};

// An item is addressed by its meeting and sequence; MIID is a column of the record but no part of
// this key. MISEQ is alpha, unlike the numeric MASEQ of the attendees, so the two sequences cannot
// share code that assumes a number.
class MeetingMinutesItemKeyData : public qzData {
 public:
  MeetingMinutesItemKeyData(const vyNum<long>& mimid, const vyAlpha& miseq);
  explicit MeetingMinutesItemKeyData(const MeetingMinutesItemData& record);
  MeetingMinutesItemKeyData(const MeetingMinutesItemKeyData& other);
  MeetingMinutesItemKeyData& operator=(const MeetingMinutesItemKeyData& other);

  static const qzColumnTable<MeetingMinutesItemKeyData>& ColumnTable();

  vyNum<long> MIMID;
  vyAlpha MISEQ;
};

class MeetingMinutesItem : public qzCursor<MeetingMinutesItemData> {
 public:
  MeetingMinutesItem(const vyioDataFile& file, short indexId);
  MeetingMinutesItem(const MeetingMinutesItem&) = default;
  MeetingMinutesItem& operator=(const MeetingMinutesItem&) = default;
  ~MeetingMinutesItem() override;
};

class MeetingMinutesAttendeeData : public qzData {
 public:
  MeetingMinutesAttendeeData();
  MeetingMinutesAttendeeData(const MeetingMinutesAttendeeData& other);
  explicit MeetingMinutesAttendeeData(const MeetingMinutesAttendeeKeyData& key);
  MeetingMinutesAttendeeData& operator=(const MeetingMinutesAttendeeData& other);
  ~MeetingMinutesAttendeeData() override;

  static const qzColumnTable<MeetingMinutesAttendeeData>& ColumnTable();

  vyNum<long> MAID;
  vyNum<long> MASEQ;
  vyNum<long> MAJOB;
  vyBool MARGATT;
  vyBool MAATTD;
  vyText MACMMNT;
};

// The attendee record has no id besides these two columns, so changing MASEQ in a record changes
// which row it names.
class MeetingMinutesAttendeeKeyData : public qzData {
 public:
  MeetingMinutesAttendeeKeyData(const vyNum<long>& maid, const vyNum<long>& maseq);
  explicit MeetingMinutesAttendeeKeyData(const MeetingMinutesAttendeeData& record);
  MeetingMinutesAttendeeKeyData(const MeetingMinutesAttendeeKeyData& other);
  MeetingMinutesAttendeeKeyData& operator=(const MeetingMinutesAttendeeKeyData& other);

  static const qzColumnTable<MeetingMinutesAttendeeKeyData>& ColumnTable();

  vyNum<long> MAID;
  vyNum<long> MASEQ;
};

class MeetingMinutesAttendee : public qzCursor<MeetingMinutesAttendeeData> {
 public:
  MeetingMinutesAttendee(const vyioDataFile& file, short indexId);
  MeetingMinutesAttendee(const MeetingMinutesAttendee&) = default;
  MeetingMinutesAttendee& operator=(const MeetingMinutesAttendee&) = default;
  ~MeetingMinutesAttendee() override;
};

class MostRecentMeetingData : public qzData {
 public:
  MostRecentMeetingData();
  MostRecentMeetingData(const MostRecentMeetingData& other);
  explicit MostRecentMeetingData(const MostRecentMeetingKeyData& key);
  MostRecentMeetingData& operator=(const MostRecentMeetingData& other);
  ~MostRecentMeetingData() override;

  static const qzColumnTable<MostRecentMeetingData>& ColumnTable();

  vyNum<long> MRJOB;
  vyAlpha MRTYPE;
  // Not part of the key: when a newer meeting takes over, the row for the same MRJOB and MRTYPE
  // can keep its key and change only this value.
  vyNum<long> MRMID;
};

class MostRecentMeetingKeyData : public qzData {
 public:
  MostRecentMeetingKeyData(const vyNum<long>& mrjob, const vyAlpha& mrtype);
  explicit MostRecentMeetingKeyData(const MostRecentMeetingData& record);
  MostRecentMeetingKeyData(const MostRecentMeetingKeyData& other);
  MostRecentMeetingKeyData& operator=(const MostRecentMeetingKeyData& other);

  static const qzColumnTable<MostRecentMeetingKeyData>& ColumnTable();

  vyNum<long> MRJOB;
  vyAlpha MRTYPE;
};

class MostRecentMeeting : public qzCursor<MostRecentMeetingData> {
 public:
  MostRecentMeeting(const vyioDataFile& file, short indexId);
  MostRecentMeeting(const MostRecentMeeting&) = default;
  MostRecentMeeting& operator=(const MostRecentMeeting&) = default;
  ~MostRecentMeeting() override;
};
