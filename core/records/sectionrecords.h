// The master file's specification sections (table 4), the jobs'
// specification sections (table 6) and the key factory (table 5), with
// their cursor classes.
#pragma once

#include "core/records/qzcolumntable.h"
#include "core/records/qzcursor.h"
#include "core/records/qzdata.h"
#include "core/suite/qzrecordids.h"
#include "vycommon/textvalues.h"

class SpecSectionKeyData;

// One section of the master list. Copying is written by hand because each object has to be bound
// to its own members.
class SpecSectionData : public qzData {
 public:
  SpecSectionData();
  SpecSectionData(const SpecSectionData& other);
  // Explicit, so that a key is not turned silently into a record that lacks its description.
  explicit SpecSectionData(const SpecSectionKeyData& key);
  SpecSectionData& operator=(const SpecSectionData& other);
  static const qzColumnTable<SpecSectionData>& ColumnTable();
  ~SpecSectionData() override;

  vyAlpha SSVALUE;
  vyText SSDESC;
};

// The key part of a section record. It has no default constructor, so a key cannot exist without a
// section value being given.
class SpecSectionKeyData : public qzData {
 public:
  explicit SpecSectionKeyData(const vyAlpha& section);
  explicit SpecSectionKeyData(const SpecSectionData& section);
  SpecSectionKeyData(const SpecSectionKeyData& other);
  SpecSectionKeyData& operator=(const SpecSectionKeyData& other);
  static const qzColumnTable<SpecSectionKeyData>& ColumnTable();

  // Bears the same name as the record's member because both stand for the same column.
  vyAlpha SSVALUE;
};

class SpecSection : public qzCursor<SpecSectionData> {
 public:
  SpecSection(const vyioDataFile& file, short indexId);
  // Cursors can be defaulted, unlike the records: the class adds no members, so copying is left to
  // qzCursor.
  SpecSection(const SpecSection&) = default;
  SpecSection& operator=(const SpecSection&) = default;
  ~SpecSection() override;
};

class JobSpecSectionKeyData;

// A section as one job has it, identified by job and section value together; two jobs may each
// have a row for section "0330".
class JobSpecSectionData : public qzData {
 public:
  JobSpecSectionData();
  JobSpecSectionData(const JobSpecSectionData& other);
  explicit JobSpecSectionData(const JobSpecSectionKeyData& key);
  JobSpecSectionData& operator=(const JobSpecSectionData& other);
  static const qzColumnTable<JobSpecSectionData>& ColumnTable();
  ~JobSpecSectionData() override;

  vyNum<long> JSID;  // the job's "JID"
  vyAlpha JSVALUE;
  // The job keeps its own description, separate from SSDESC in the master list.
  vyText JSDESC;
};

class JobSpecSectionKeyData : public qzData {
 public:
  // Takes both halves of the key, since neither identifies a row by itself.
  JobSpecSectionKeyData(const vyNum<long>& jobId, const vyAlpha& section);
  explicit JobSpecSectionKeyData(const JobSpecSectionData& section);
  JobSpecSectionKeyData(const JobSpecSectionKeyData& other);
  JobSpecSectionKeyData& operator=(const JobSpecSectionKeyData& other);
  static const qzColumnTable<JobSpecSectionKeyData>& ColumnTable();

  // Declared before JSVALUE, which is also the order in which the constructor initialises them.
  vyNum<long> JSID;
  vyAlpha JSVALUE;
};

// Walks the rows of the job table; the index id chosen at construction decides their order.
class JobSpecSection : public qzCursor<JobSpecSectionData> {
 public:
  JobSpecSection(const vyioDataFile& file, short indexId);
  JobSpecSection(const JobSpecSection&) = default;
  JobSpecSection& operator=(const JobSpecSection&) = default;
  ~JobSpecSection() override;
};

class KeyFactoryKeyData;

// Pairs a name with a number, the name being the key.
class KeyFactoryData : public qzData {
 public:
  KeyFactoryData();
  KeyFactoryData(const KeyFactoryData& other);
  explicit KeyFactoryData(const KeyFactoryKeyData& key);
  KeyFactoryData& operator=(const KeyFactoryData& other);
  static const qzColumnTable<KeyFactoryData>& ColumnTable();
  ~KeyFactoryData() override;

  vyAlpha KFNAME;
  // Not in the key, so a record made from a key has yet to receive it.
  vyNum<long> KFID;
};

class KeyFactoryKeyData : public qzData {
 public:
  explicit KeyFactoryKeyData(const vyAlpha& name);
  explicit KeyFactoryKeyData(const KeyFactoryData& record);
  KeyFactoryKeyData(const KeyFactoryKeyData& other);
  KeyFactoryKeyData& operator=(const KeyFactoryKeyData& other);
  static const qzColumnTable<KeyFactoryKeyData>& ColumnTable();

  vyAlpha KFNAME;
};

// Combines a cursor on the table with static functions that forward to qzRecordIds. The static
// ones use no cursor object and can be called without opening one.
class qzKeyFactory : public qzCursor<KeyFactoryData> {
 public:
  qzKeyFactory(const vyioDataFile& file, short indexId);
  qzKeyFactory(const qzKeyFactory&) = default;
  qzKeyFactory& operator=(const qzKeyFactory&) = default;
  ~qzKeyFactory() override;

  // The process-wide record ids (see qzRecordIds).
  static long CreateKeyFactory() { return qzRecordIds::CreateKeyFactory(); }
  // Acts on the shared ids, not on a cursor, so it affects every user of them in the process.
  static void DeleteKeyFactory() { qzRecordIds::DeleteKeyFactory(); }
  // The id is a non-const reference, so the caller needs a variable of its own to pass. The name
  // is taken by value and moved on, which spares a second copy.
  static long GenerateRecordID(short table, vyNum<long>& id, CString name) {
    return qzRecordIds::GenerateRecordID(table, id, std::move(name));
  }
  // Takes the table last, whereas GenerateRecordID takes it first; check the order when switching
  // a call from one to the other.
  static long GenerateRecordIDWithoutUI(vyNum<long>& id, CString name, short table) {
    return qzRecordIds::GenerateRecordIDWithoutUI(id, std::move(name), table);
  }
};
