/*
 * Describes the submittal tables of the document file: submittals, the key of their custom fields,
 * their revisions, and two further tables keyed by STNUM and by SSTNUM with SSTSS. Each record
 * class has a key class for the same table, and each has a cursor that reads it. Constructors pass
 * the table and key columns to qzData and bind the members; copies and assignments then move
 * values through the class's column table. Most of the code is this shared pattern, so a change to
 * a column touches its member, its table entry and, for a key column, the key string. The approval
 * test at the end reads whichever revision its cursor holds.
 */
#include "core/records/submittalrecords.h"

const qzColumnTable<SubmittalData>& SubmittalData::ColumnTable() {
  // Shared by all submittal records and built at the first call. The entries name members rather
  // than hold values, so one table serves every object that is passed to Bind or Copy.
  static const qzColumnTable<SubmittalData> table{
      QZ_COLUMN_OF(SubmittalData, SID),     QZ_COLUMN_OF(SubmittalData, SJOB),    QZ_COLUMN_OF(SubmittalData, SSS),
      QZ_COLUMN_OF(SubmittalData, SNUM),    QZ_COLUMN_OF(SubmittalData, SDESC),   QZ_COLUMN_OF(SubmittalData, SCLOSED),
      QZ_COLUMN_OF(SubmittalData, SURGEN),  QZ_COLUMN_OF(SubmittalData, SITEMS),  QZ_COLUMN_OF(SubmittalData, SRQSTRT),
      QZ_COLUMN_OF(SubmittalData, SRQFIN),  QZ_COLUMN_OF(SubmittalData, SRQSITE), QZ_COLUMN_OF(SubmittalData, STASK),
      QZ_COLUMN_OF(SubmittalData, SACSTRT), QZ_COLUMN_OF(SubmittalData, SACFIN),  QZ_COLUMN_OF(SubmittalData, SACSITE),
      QZ_COLUMN_OF(SubmittalData, STYPE),   QZ_COLUMN_OF(SubmittalData, SCPSEND), QZ_COLUMN_OF(SubmittalData, SCPFWD),
      QZ_COLUMN_OF(SubmittalData, SSTATE),  QZ_COLUMN_OF(SubmittalData, SSTDUE),  QZ_COLUMN_OF(SubmittalData, SEARREV),
      QZ_COLUMN_OF(SubmittalData, SEAREVS), QZ_COLUMN_OF(SubmittalData, SCURREV), QZ_COLUMN_OF(SubmittalData, SCURRVS),
      QZ_COLUMN_OF(SubmittalData, SCURRST), QZ_COLUMN_OF(SubmittalData, STRSENT), QZ_COLUMN_OF(SubmittalData, STRFORW)};
  return table;
}

SubmittalData::SubmittalData() : qzData(qzDocumentFileCode(), QZD_SUBMITTAL, QStringLiteral("SID")) {
  ColumnTable().Bind(*this);
}
// Values are copied only after this object has its own bindings; the base part of the other record
// is not taken over.
SubmittalData::SubmittalData(const SubmittalData& other) : SubmittalData() { ColumnTable().Copy(*this, other); }
// Starts from a fully constructed, bound record, and only then hands the key to SetData.
SubmittalData::SubmittalData(const SubmittalKeyData& key) : SubmittalData() { SetData(key); }
SubmittalData& SubmittalData::operator=(const SubmittalData& other) {
  // Goes through the listed columns, so a new member without a table entry would not be carried
  // over by this line.
  ColumnTable().Copy(*this, other);
  return *this;
}
SubmittalData::~SubmittalData() = default;

const qzColumnTable<SubmittalKeyData>& SubmittalKeyData::ColumnTable() {
  // A key binds the identifying column alone, even though it names the same table as the full
  // record.
  static const qzColumnTable<SubmittalKeyData> table{QZ_COLUMN_OF(SubmittalKeyData, SID)};
  return table;
}
SubmittalKeyData::SubmittalKeyData(const vyNum<long>& sid)
    : qzData(qzDocumentFileCode(), QZD_SUBMITTAL, QStringLiteral("SID")), SID(sid) {
  ColumnTable().Bind(*this);
}
// Reduces a record to its id, so that code holding a submittal can address its row without passing
// all its columns.
SubmittalKeyData::SubmittalKeyData(const SubmittalData& record) : SubmittalKeyData(record.SID) {}
SubmittalKeyData::SubmittalKeyData(const SubmittalKeyData& other) : SubmittalKeyData(other.SID) {}
SubmittalKeyData& SubmittalKeyData::operator=(const SubmittalKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

const qzColumnTable<SubmittalCFKeyData>& SubmittalCFKeyData::ColumnTable() {
  static const qzColumnTable<SubmittalCFKeyData> table{QZ_COLUMN_OF(SubmittalCFKeyData, SCSUBID)};
  return table;
}
// Names the custom-fields table, not the submittal table, although the number it holds is a
// submittal's id.
SubmittalCFKeyData::SubmittalCFKeyData(const vyNum<long>& scsubid)
    : qzData(qzDocumentFileCode(), QZD_SUBMITTAL_CUSTOM_FIELDS, QStringLiteral("SCSUBID")), SCSUBID(scsubid) {
  ColumnTable().Bind(*this);
}
// The two tables share their numbering: the submittal with SID 40 has its custom fields under
// SCSUBID 40.
SubmittalCFKeyData::SubmittalCFKeyData(const SubmittalData& record) : SubmittalCFKeyData(record.SID) {}
SubmittalCFKeyData::SubmittalCFKeyData(const SubmittalCFKeyData& other) : SubmittalCFKeyData(other.SCSUBID) {}
SubmittalCFKeyData& SubmittalCFKeyData::operator=(const SubmittalCFKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

// Fixes the table, so callers choose only the file and the index. The file must be a document
// file, as the table number has its meaning there.
Submittal::Submittal(const vyioDataFile& file, short indexId) : qzCursor<SubmittalData>(file, QZD_SUBMITTAL, indexId) {}
Submittal::~Submittal() = default;

const qzColumnTable<SubmittalRevisionData>& SubmittalRevisionData::ColumnTable() {
  // Covers both key columns and the dates, copies and status of one revision. The prefill code
  // depends on SRFWDDA, SRRETDA, SRSENT and SRRECDA from here to work out a submittal's state.
  static const qzColumnTable<SubmittalRevisionData> table{
      QZ_COLUMN_OF(SubmittalRevisionData, SRSUBID), QZ_COLUMN_OF(SubmittalRevisionData, SRSEQ),
      QZ_COLUMN_OF(SubmittalRevisionData, SRREV),   QZ_COLUMN_OF(SubmittalRevisionData, SRRECDU),
      QZ_COLUMN_OF(SubmittalRevisionData, SRRECDA), QZ_COLUMN_OF(SubmittalRevisionData, SRCPREC),
      QZ_COLUMN_OF(SubmittalRevisionData, SRSENT),  QZ_COLUMN_OF(SubmittalRevisionData, SRCPSNT),
      QZ_COLUMN_OF(SubmittalRevisionData, SRRETDU), QZ_COLUMN_OF(SubmittalRevisionData, SRRETDA),
      QZ_COLUMN_OF(SubmittalRevisionData, SRCPRET), QZ_COLUMN_OF(SubmittalRevisionData, SRSTAT),
      QZ_COLUMN_OF(SubmittalRevisionData, SRFWDDA), QZ_COLUMN_OF(SubmittalRevisionData, SRCPFWD),
      QZ_COLUMN_OF(SubmittalRevisionData, SRREM),   QZ_COLUMN_OF(SubmittalRevisionData, SRSTART),
      QZ_COLUMN_OF(SubmittalRevisionData, SREND)};
  return table;
}

// A submittal can have several revisions, so its id needs SRSEQ beside it to single out a row: 40
// with 1 and 40 with 2 are different revisions.
SubmittalRevisionData::SubmittalRevisionData()
    : qzData(qzDocumentFileCode(), QZD_SUBMITTAL_REVISION, QStringLiteral("SRSUBID;SRSEQ")) {
  ColumnTable().Bind(*this);
}
SubmittalRevisionData::SubmittalRevisionData(const SubmittalRevisionData& other) : SubmittalRevisionData() {
  ColumnTable().Copy(*this, other);
}
// The key brings both the submittal id and the sequence, which together name one revision.
SubmittalRevisionData::SubmittalRevisionData(const SubmittalRevisionKeyData& key) : SubmittalRevisionData() {
  SetData(key);
}
SubmittalRevisionData& SubmittalRevisionData::operator=(const SubmittalRevisionData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
SubmittalRevisionData::~SubmittalRevisionData() = default;

const qzColumnTable<SubmittalRevisionKeyData>& SubmittalRevisionKeyData::ColumnTable() {
  static const qzColumnTable<SubmittalRevisionKeyData> table{QZ_COLUMN_OF(SubmittalRevisionKeyData, SRSUBID),
                                                             QZ_COLUMN_OF(SubmittalRevisionKeyData, SRSEQ)};
  return table;
}
// The sequence is a short while the submittal id is a long; both types match the members of the
// revision record.
SubmittalRevisionKeyData::SubmittalRevisionKeyData(const vyNum<long>& srsubid, const vyNum<short>& srseq)
    : qzData(qzDocumentFileCode(), QZD_SUBMITTAL_REVISION, QStringLiteral("SRSUBID;SRSEQ")),
      SRSUBID(srsubid),
      SRSEQ(srseq) {
  ColumnTable().Bind(*this);
}
// Takes SRSEQ, not SRREV: the revision's label is no part of the key.
SubmittalRevisionKeyData::SubmittalRevisionKeyData(const SubmittalRevisionData& record)
    : SubmittalRevisionKeyData(record.SRSUBID, record.SRSEQ) {}
SubmittalRevisionKeyData::SubmittalRevisionKeyData(const SubmittalRevisionKeyData& other)
    : SubmittalRevisionKeyData(other.SRSUBID, other.SRSEQ) {}
SubmittalRevisionKeyData& SubmittalRevisionKeyData::operator=(const SubmittalRevisionKeyData& other) {
  // Overwrites both halves of the key together, so it never mixes one submittal's id with
  // another's sequence.
  ColumnTable().Copy(*this, other);
  return *this;
}

// Takes the index from the caller. The search for the last revision relies on index 0.
SubmittalRevision::SubmittalRevision(const vyioDataFile& file, short indexId)
    : qzCursor<SubmittalRevisionData>(file, QZD_SUBMITTAL_REVISION, indexId) {}
SubmittalRevision::~SubmittalRevision() = default;

const qzColumnTable<SubmittalByJobData>& SubmittalByJobData::ColumnTable() {
  // STNUM is the key; the three columns after it are values that have to be read from the row.
  static const qzColumnTable<SubmittalByJobData> table{
      QZ_COLUMN_OF(SubmittalByJobData, STNUM), QZ_COLUMN_OF(SubmittalByJobData, STNSUB),
      QZ_COLUMN_OF(SubmittalByJobData, STSUB), QZ_COLUMN_OF(SubmittalByJobData, STAPPRV)};
  return table;
}

// One column is enough here, so there is at most one row for each STNUM, unlike the table by
// specification below.
SubmittalByJobData::SubmittalByJobData() : qzData(qzDocumentFileCode(), QZD_SUBMITTAL_BY_JOB, QStringLiteral("STNUM")) {
  ColumnTable().Bind(*this);
}
SubmittalByJobData::SubmittalByJobData(const SubmittalByJobData& other) : SubmittalByJobData() {
  ColumnTable().Copy(*this, other);
}
// Gives the record its STNUM before a row is read; the key has no other column to offer.
SubmittalByJobData::SubmittalByJobData(const SubmittalByJobKeyData& key) : SubmittalByJobData() { SetData(key); }
SubmittalByJobData& SubmittalByJobData::operator=(const SubmittalByJobData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
SubmittalByJobData::~SubmittalByJobData() = default;

const qzColumnTable<SubmittalByJobKeyData>& SubmittalByJobKeyData::ColumnTable() {
  static const qzColumnTable<SubmittalByJobKeyData> table{QZ_COLUMN_OF(SubmittalByJobKeyData, STNUM)};
  return table;
}
SubmittalByJobKeyData::SubmittalByJobKeyData(const vyNum<long>& stnum)
    : qzData(qzDocumentFileCode(), QZD_SUBMITTAL_BY_JOB, QStringLiteral("STNUM")), STNUM(stnum) {
  ColumnTable().Bind(*this);
}
// Keeps STNUM and lets the other three columns go.
SubmittalByJobKeyData::SubmittalByJobKeyData(const SubmittalByJobData& record) : SubmittalByJobKeyData(record.STNUM) {}
SubmittalByJobKeyData::SubmittalByJobKeyData(const SubmittalByJobKeyData& other) : SubmittalByJobKeyData(other.STNUM) {}
SubmittalByJobKeyData& SubmittalByJobKeyData::operator=(const SubmittalByJobKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

SubmittalByJob::SubmittalByJob(const vyioDataFile& file, short indexId)
    : qzCursor<SubmittalByJobData>(file, QZD_SUBMITTAL_BY_JOB, indexId) {}
SubmittalByJob::~SubmittalByJob() = default;

const qzColumnTable<SubmittalBySpecData>& SubmittalBySpecData::ColumnTable() {
  // The first two entries are the key columns; the key class below lists the same two.
  static const qzColumnTable<SubmittalBySpecData> table{
      QZ_COLUMN_OF(SubmittalBySpecData, SSTNUM), QZ_COLUMN_OF(SubmittalBySpecData, SSTSS),
      QZ_COLUMN_OF(SubmittalBySpecData, SSTNOCL), QZ_COLUMN_OF(SubmittalBySpecData, SSTCMPL)};
  return table;
}

// Keyed by number and section together, so one SSTNUM can have a row for each SSTSS.
SubmittalBySpecData::SubmittalBySpecData()
    : qzData(qzDocumentFileCode(), QZD_SUBMITTAL_BY_SPEC, QStringLiteral("SSTNUM;SSTSS")) {
  ColumnTable().Bind(*this);
}
SubmittalBySpecData::SubmittalBySpecData(const SubmittalBySpecData& other) : SubmittalBySpecData() {
  ColumnTable().Copy(*this, other);
}
SubmittalBySpecData::SubmittalBySpecData(const SubmittalBySpecKeyData& key) : SubmittalBySpecData() { SetData(key); }
SubmittalBySpecData& SubmittalBySpecData::operator=(const SubmittalBySpecData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
SubmittalBySpecData::~SubmittalBySpecData() = default;

const qzColumnTable<SubmittalBySpecKeyData>& SubmittalBySpecKeyData::ColumnTable() {
  static const qzColumnTable<SubmittalBySpecKeyData> table{QZ_COLUMN_OF(SubmittalBySpecKeyData, SSTNUM),
                                                           QZ_COLUMN_OF(SubmittalBySpecKeyData, SSTSS)};
  return table;
}
// The names in the key string stand in the same order as the parameters, number first. The
// record's constructor uses the identical string, and the two must be changed together.
SubmittalBySpecKeyData::SubmittalBySpecKeyData(const vyNum<long>& sstnum, const vyAlpha& sstss)
    : qzData(qzDocumentFileCode(), QZD_SUBMITTAL_BY_SPEC, QStringLiteral("SSTNUM;SSTSS")),
      SSTNUM(sstnum),
      SSTSS(sstss) {
  ColumnTable().Bind(*this);
}
// Needs both values from the record; the number alone would fit several rows.
SubmittalBySpecKeyData::SubmittalBySpecKeyData(const SubmittalBySpecData& record)
    : SubmittalBySpecKeyData(record.SSTNUM, record.SSTSS) {}
// Builds a new key from the two values instead of copying the base, as the other key classes do.
SubmittalBySpecKeyData::SubmittalBySpecKeyData(const SubmittalBySpecKeyData& other)
    : SubmittalBySpecKeyData(other.SSTNUM, other.SSTSS) {}
SubmittalBySpecKeyData& SubmittalBySpecKeyData::operator=(const SubmittalBySpecKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

// Callers that want the rows of one number together must choose an index that starts with SSTNUM.
SubmittalBySpec::SubmittalBySpec(const vyioDataFile& file, short indexId)
    : qzCursor<SubmittalBySpecData>(file, QZD_SUBMITTAL_BY_SPEC, indexId) {}
SubmittalBySpec::~SubmittalBySpec() = default;

// ---- revisions

bool SubmittalRevision::IsUnapproved() const {
  const QString status = Data().SRSTAT.Format();
  // The whole text has to match, in upper or lower case: "Approved As Noted" makes the result
  // false, while "Approved with changes" and "Rejected" make it true.
  return status.compare(QStringLiteral("approved"), Qt::CaseInsensitive) != 0 &&
         status.compare(QStringLiteral("approved as noted"), Qt::CaseInsensitive) != 0;
}
