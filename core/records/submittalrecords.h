// The submittals of the document file "QZD": the submittal (table 6, with
// the key of its custom fields, table 10), its revisions (table 7), and the
// counts by job (table 8) and by job and section (table 9), with their key
// buffers and cursor classes.  A submittal's state ("Awaiting Receipt" to
// "Forwarded", qzSubmittalState) follows the dates of its last revision.
#pragma once

#include "core/contacts/documentcontact.h"
#include "core/records/documentrecordfwd.h"
#include "core/records/qzcolumntable.h"
#include "core/records/qzcursor.h"
#include "core/records/qzdata.h"
#include "mfc/afxstr.h"
#include "qzfilespecs.h"
#include "vycommon/datetime.h"
#include "vycommon/textvalues.h"

#include <vector>

class SubmittalKeyData;
class SubmittalRevisionKeyData;
class SubmittalByJobKeyData;
class SubmittalBySpecKeyData;

class SubmittalData : public qzData {
 public:
  SubmittalData();
  SubmittalData(const SubmittalData& other);
  explicit SubmittalData(const SubmittalKeyData& key);
  SubmittalData& operator=(const SubmittalData& other);
  ~SubmittalData() override;

  static const qzColumnTable<SubmittalData>& ColumnTable();
  void SetIndex(vyNum<long> id) { SID = id; }

  // What a transmittal takes from a submittal (see transmittalrecords.h).
  // The kinds of enclosure are read from the type text "STYPE" (case
  // counts): "Shop drawing", "Plan", "Print", "Sample", "Spec".
  void GetTransmittalPrefillItem(vydmFileManager* files, TransmittalItemData* item) const;
  bool GetTransmittalPrefillDrawings() const;
  bool GetTransmittalPrefillPlan() const;
  bool GetTransmittalPrefillPrints() const;
  bool GetTransmittalPrefillSample() const;
  bool GetTransmittalPrefillSpec() const;
  // Neither drawings nor a sample.
  bool GetTransmittalPrefillOther() const;
  // "Submittal" when it counts as other, else empty.
  CString GetTransmittalPrefillOtherDescription() const;
  bool GetTransmittalPrefillChangeOrder() const { return false; }
  vyAlpha GetTransmittalPrefillUrgency() const { return vyAlpha(); }

  vyNum<long> SID;
  vyNum<long> SJOB;
  vyAlpha SSS;
  vyAlpha SNUM;
  vyText SDESC;
  vyBool SCLOSED;
  vyAlpha SURGEN;
  vyNum<short> SITEMS;
  vyDate SRQSTRT;
  vyDate SRQFIN;
  vyDate SRQSITE;
  vyAlpha STASK;
  vyDate SACSTRT;
  vyDate SACFIN;
  vyDate SACSITE;
  vyAlpha STYPE;
  vyNum<short> SCPSEND;
  vyNum<short> SCPFWD;
  vyAlpha SSTATE;
  vyDate SSTDUE;
  vyAlpha SEARREV;
  vyNum<long> SEAREVS;
  vyAlpha SCURREV;
  vyNum<long> SCURRVS;
  vyAlpha SCURRST;
  vyBool STRSENT;
  vyBool STRFORW;
};

class SubmittalKeyData : public qzData {
 public:
  explicit SubmittalKeyData(const vyNum<long>& sid);
  explicit SubmittalKeyData(const SubmittalData& record);
  SubmittalKeyData(const SubmittalKeyData& other);
  SubmittalKeyData& operator=(const SubmittalKeyData& other);

  static const qzColumnTable<SubmittalKeyData>& ColumnTable();

  vyNum<long> SID;
};

class SubmittalCFKeyData : public qzData {
 public:
  explicit SubmittalCFKeyData(const vyNum<long>& scsubid);
  explicit SubmittalCFKeyData(const SubmittalData& record);
  SubmittalCFKeyData(const SubmittalCFKeyData& other);
  SubmittalCFKeyData& operator=(const SubmittalCFKeyData& other);

  static const qzColumnTable<SubmittalCFKeyData>& ColumnTable();

  vyNum<long> SCSUBID;
};

class Submittal : public qzCursor<SubmittalData> {
 public:
  Submittal(const vyioDataFile& file, short indexId);
  Submittal(const Submittal&) = default;
  Submittal& operator=(const Submittal&) = default;
  ~Submittal() override;
  static constexpr short GetTableID() { return QZD_SUBMITTAL; }
  // Once a transmittal goes to the submittal's first "To" (or "Forward")
  // contact, in its To or Cc list, the submittal's transmittal flag of that
  // contact ("STRSENT", "STRFORW") is cleared and the record written.  True
  // when nothing had to change or the change was written; false when the
  // record could not be locked or written (the buffer then keeps its flags).
  // The record's lock is given up on every path.
  bool ModifyMainRecordBasedOnTransmittal(vydmBufferedFileDataSource* source,
                                          qzDocContactDataSource* transmittalContacts, vydmFileManager* files);

 protected:
  // Whether the submittal's first contact of the type (lowest "DSEQ") is in
  // the transmittal's To or Cc list.
  bool _MatchContactListsForSubmittal(const vyNum<long>& id, const DocumentContactKeyData::ContactUsageEnum& type,
                                      qzDocContactDataSource* transmittalContacts, vydmFileManager* files);
  static bool _FindStringInVector(std::vector<CString> list, const CString& text);
};

class SubmittalRevisionData : public qzData {
 public:
  SubmittalRevisionData();
  SubmittalRevisionData(const SubmittalRevisionData& other);
  explicit SubmittalRevisionData(const SubmittalRevisionKeyData& key);
  SubmittalRevisionData& operator=(const SubmittalRevisionData& other);
  ~SubmittalRevisionData() override;

  static const qzColumnTable<SubmittalRevisionData>& ColumnTable();

  vyNum<long> SRSUBID;
  vyNum<short> SRSEQ;
  vyAlpha SRREV;
  vyDate SRRECDU;
  vyDate SRRECDA;
  vyNum<short> SRCPREC;
  vyDate SRSENT;
  vyNum<short> SRCPSNT;
  vyDate SRRETDU;
  vyDate SRRETDA;
  vyNum<short> SRCPRET;
  vyAlpha SRSTAT;
  vyDate SRFWDDA;
  vyNum<short> SRCPFWD;
  vyAlpha SRREM;
  vyDate SRSTART;
  vyDate SREND;
};

class SubmittalRevisionKeyData : public qzData {
 public:
  SubmittalRevisionKeyData(const vyNum<long>& srsubid, const vyNum<short>& srseq);
  explicit SubmittalRevisionKeyData(const SubmittalRevisionData& record);
  SubmittalRevisionKeyData(const SubmittalRevisionKeyData& other);
  SubmittalRevisionKeyData& operator=(const SubmittalRevisionKeyData& other);

  static const qzColumnTable<SubmittalRevisionKeyData>& ColumnTable();

  vyNum<long> SRSUBID;
  vyNum<short> SRSEQ;
};

class SubmittalRevision : public qzCursor<SubmittalRevisionData> {
 public:
  SubmittalRevision(const vyioDataFile& file, short indexId);
  SubmittalRevision(const SubmittalRevision&) = default;
  SubmittalRevision& operator=(const SubmittalRevision&) = default;
  ~SubmittalRevision() override;
  // True unless the review status reads "approved" or "approved as noted"
  // (whole, any case); an empty status is unapproved.
  bool IsUnapproved() const;
};

class SubmittalByJobData : public qzData {
 public:
  SubmittalByJobData();
  SubmittalByJobData(const SubmittalByJobData& other);
  explicit SubmittalByJobData(const SubmittalByJobKeyData& key);
  SubmittalByJobData& operator=(const SubmittalByJobData& other);
  ~SubmittalByJobData() override;

  static const qzColumnTable<SubmittalByJobData>& ColumnTable();

  vyNum<long> STNUM;
  vyNum<short> STNSUB;
  vyNum<short> STSUB;
  vyNum<short> STAPPRV;
};

class SubmittalByJobKeyData : public qzData {
 public:
  explicit SubmittalByJobKeyData(const vyNum<long>& stnum);
  explicit SubmittalByJobKeyData(const SubmittalByJobData& record);
  SubmittalByJobKeyData(const SubmittalByJobKeyData& other);
  SubmittalByJobKeyData& operator=(const SubmittalByJobKeyData& other);

  static const qzColumnTable<SubmittalByJobKeyData>& ColumnTable();

  vyNum<long> STNUM;
};

class SubmittalByJob : public qzCursor<SubmittalByJobData> {
 public:
  SubmittalByJob(const vyioDataFile& file, short indexId);
  SubmittalByJob(const SubmittalByJob&) = default;
  SubmittalByJob& operator=(const SubmittalByJob&) = default;
  ~SubmittalByJob() override;
};

class SubmittalBySpecData : public qzData {
 public:
  SubmittalBySpecData();
  SubmittalBySpecData(const SubmittalBySpecData& other);
  explicit SubmittalBySpecData(const SubmittalBySpecKeyData& key);
  SubmittalBySpecData& operator=(const SubmittalBySpecData& other);
  ~SubmittalBySpecData() override;

  static const qzColumnTable<SubmittalBySpecData>& ColumnTable();

  vyNum<long> SSTNUM;
  vyAlpha SSTSS;
  vyNum<long> SSTNOCL;
  vyBool SSTCMPL;
};

class SubmittalBySpecKeyData : public qzData {
 public:
  SubmittalBySpecKeyData(const vyNum<long>& sstnum, const vyAlpha& sstss);
  explicit SubmittalBySpecKeyData(const SubmittalBySpecData& record);
  SubmittalBySpecKeyData(const SubmittalBySpecKeyData& other);
  SubmittalBySpecKeyData& operator=(const SubmittalBySpecKeyData& other);

  static const qzColumnTable<SubmittalBySpecKeyData>& ColumnTable();

  vyNum<long> SSTNUM;
  vyAlpha SSTSS;
};

class SubmittalBySpec : public qzCursor<SubmittalBySpecData> {
 public:
  SubmittalBySpec(const vyioDataFile& file, short indexId);
  SubmittalBySpec(const SubmittalBySpec&) = default;
  SubmittalBySpec& operator=(const SubmittalBySpec&) = default;
  ~SubmittalBySpec() override;
};
