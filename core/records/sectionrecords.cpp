/*
 * Implements the master file's specification sections, the jobs' own sections and the key factory,
 * each as a full record, a key and a cursor. Constructing a record or key tells qzData the table
 * and its key columns and then binds the members, so an object is ready for use once its
 * constructor returns. Records and keys convert into each other by copying just the key columns. A
 * cursor adds no behaviour here beyond choosing the table; the caller supplies the open file and
 * the index to walk.
 */
#include "core/records/sectionrecords.h"

#include "qzcolumns.h"
#include "qzfilespecs.h"

// ---- specification sections

SpecSectionData::SpecSectionData() : qzData(qzMasterFileCode(), QZM_SPEC_SECTION, qzColumn::SSVALUE) {
  ColumnTable().Bind(*this);
}
// The default constructor runs first so that the copy has bindings to its own members before any
// value is written into them.
SpecSectionData::SpecSectionData(const SpecSectionData& other) : SpecSectionData() { ColumnTable().Copy(*this, other); }
// Carries over the section value alone; SSDESC stays as the default constructor left it until a
// row is read or the caller fills it.
SpecSectionData::SpecSectionData(const SpecSectionKeyData& key) : SpecSectionData() { SSVALUE = key.SSVALUE; }
SpecSectionData::~SpecSectionData() = default;
const qzColumnTable<SpecSectionData>& SpecSectionData::ColumnTable() {
  // Both columns must be listed: the assignment below copies through this table and names no
  // member itself.
  static const qzColumnTable<SpecSectionData> table{QZ_COLUMN_OF(SpecSectionData, SSVALUE),
                                                    QZ_COLUMN_OF(SpecSectionData, SSDESC)};
  return table;
}
SpecSectionData& SpecSectionData::operator=(const SpecSectionData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

// The qualified qzColumn::SSVALUE is the column's name, while the plain SSVALUE is this key's
// member. Dropping the qualifier would hand the base a member that is not yet constructed.
SpecSectionKeyData::SpecSectionKeyData(const vyAlpha& section)
    : qzData(qzMasterFileCode(), QZM_SPEC_SECTION, qzColumn::SSVALUE), SSVALUE(section) {
  ColumnTable().Bind(*this);
}
SpecSectionKeyData::SpecSectionKeyData(const SpecSectionData& section) : SpecSectionKeyData(section.SSVALUE) {}
// Goes through the value constructor so that the new key is bound to its own SSVALUE.
SpecSectionKeyData::SpecSectionKeyData(const SpecSectionKeyData& other) : SpecSectionKeyData(other.SSVALUE) {}
const qzColumnTable<SpecSectionKeyData>& SpecSectionKeyData::ColumnTable() {
  static const qzColumnTable<SpecSectionKeyData> table{QZ_COLUMN_OF(SpecSectionKeyData, SSVALUE)};
  return table;
}
SpecSectionKeyData& SpecSectionKeyData::operator=(const SpecSectionKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

// The index id is passed on unchecked, so it must be one that the section table has.
SpecSection::SpecSection(const vyioDataFile& file, short indexId)
    : qzCursor<SpecSectionData>(file, QZM_SPEC_SECTION, indexId) {}
SpecSection::~SpecSection() = default;

// ---- the jobs' specification sections

JobSpecSectionData::JobSpecSectionData()
    : qzData(qzMasterFileCode(), QZM_JOB_SPEC_SECTION, qzColumn::JSID + u';' + qzColumn::JSVALUE) {
  // The key string given to the base joins two column names with a semicolon, because a section
  // value is unique only together with its job.
  ColumnTable().Bind(*this);
}
JobSpecSectionData::JobSpecSectionData(const JobSpecSectionData& other) : JobSpecSectionData() {
  ColumnTable().Copy(*this, other);
}
// Both parts of the key have to be copied; with JSVALUE alone the record could stand for the same
// section of another job.
JobSpecSectionData::JobSpecSectionData(const JobSpecSectionKeyData& key) : JobSpecSectionData() {
  JSID = key.JSID;
  JSVALUE = key.JSVALUE;
}
JobSpecSectionData::~JobSpecSectionData() = default;
const qzColumnTable<JobSpecSectionData>& JobSpecSectionData::ColumnTable() {
  static const qzColumnTable<JobSpecSectionData> table{QZ_COLUMN_OF(JobSpecSectionData, JSID),
                                                       QZ_COLUMN_OF(JobSpecSectionData, JSVALUE),
                                                       QZ_COLUMN_OF(JobSpecSectionData, JSDESC)};
  return table;
}
JobSpecSectionData& JobSpecSectionData::operator=(const JobSpecSectionData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

// The order of the two names in the key string, job first and then section, is the same as in the
// record's constructor and has to stay so, as both describe one table.
JobSpecSectionKeyData::JobSpecSectionKeyData(const vyNum<long>& jobId, const vyAlpha& section)
    : qzData(qzMasterFileCode(), QZM_JOB_SPEC_SECTION, qzColumn::JSID + u';' + qzColumn::JSVALUE),
      JSID(jobId),
      JSVALUE(section) {
  ColumnTable().Bind(*this);
}
// Drops the description: a record for job 5, section "0330" becomes a key holding 5 and "0330".
JobSpecSectionKeyData::JobSpecSectionKeyData(const JobSpecSectionData& section)
    : JobSpecSectionKeyData(section.JSID, section.JSVALUE) {}
JobSpecSectionKeyData::JobSpecSectionKeyData(const JobSpecSectionKeyData& other)
    : JobSpecSectionKeyData(other.JSID, other.JSVALUE) {}
const qzColumnTable<JobSpecSectionKeyData>& JobSpecSectionKeyData::ColumnTable() {
  // Lists the key columns only, whereas the record's table also has JSDESC.
  static const qzColumnTable<JobSpecSectionKeyData> table{QZ_COLUMN_OF(JobSpecSectionKeyData, JSID),
                                                          QZ_COLUMN_OF(JobSpecSectionKeyData, JSVALUE)};
  return table;
}
JobSpecSectionKeyData& JobSpecSectionKeyData::operator=(const JobSpecSectionKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

JobSpecSection::JobSpecSection(const vyioDataFile& file, short indexId)
    : qzCursor<JobSpecSectionData>(file, QZM_JOB_SPEC_SECTION, indexId) {}
JobSpecSection::~JobSpecSection() = default;

// ---- the key factory

KeyFactoryData::KeyFactoryData() : qzData(qzMasterFileCode(), QZM_KEY_FACTORY, qzColumn::KFNAME) {
  // This table is keyed by name rather than by number, so KFNAME is the column the base is given.
  ColumnTable().Bind(*this);
}
KeyFactoryData::KeyFactoryData(const KeyFactoryData& other) : KeyFactoryData() { ColumnTable().Copy(*this, other); }
// KFID is not part of the key and keeps its default value here.
KeyFactoryData::KeyFactoryData(const KeyFactoryKeyData& key) : KeyFactoryData() { KFNAME = key.KFNAME; }
KeyFactoryData::~KeyFactoryData() = default;
const qzColumnTable<KeyFactoryData>& KeyFactoryData::ColumnTable() {
  static const qzColumnTable<KeyFactoryData> table{QZ_COLUMN_OF(KeyFactoryData, KFNAME),
                                                   QZ_COLUMN_OF(KeyFactoryData, KFID)};
  return table;
}
KeyFactoryData& KeyFactoryData::operator=(const KeyFactoryData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

KeyFactoryKeyData::KeyFactoryKeyData(const vyAlpha& name)
    : qzData(qzMasterFileCode(), QZM_KEY_FACTORY, qzColumn::KFNAME), KFNAME(name) {
  ColumnTable().Bind(*this);
}
// The reverse of the record's constructor from a key: the name survives and the number is left
// behind.
KeyFactoryKeyData::KeyFactoryKeyData(const KeyFactoryData& record) : KeyFactoryKeyData(record.KFNAME) {}
KeyFactoryKeyData::KeyFactoryKeyData(const KeyFactoryKeyData& other) : KeyFactoryKeyData(other.KFNAME) {}
const qzColumnTable<KeyFactoryKeyData>& KeyFactoryKeyData::ColumnTable() {
  static const qzColumnTable<KeyFactoryKeyData> table{QZ_COLUMN_OF(KeyFactoryKeyData, KFNAME)};
  return table;
}
KeyFactoryKeyData& KeyFactoryKeyData::operator=(const KeyFactoryKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

// Needed only to work on the table's rows directly; the static id functions of the class take no
// cursor.
qzKeyFactory::qzKeyFactory(const vyioDataFile& file, short indexId)
    : qzCursor<KeyFactoryData>(file, QZM_KEY_FACTORY, indexId) {}
qzKeyFactory::~qzKeyFactory() = default;
