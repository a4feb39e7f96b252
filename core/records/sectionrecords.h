// The master file's specification sections (table 4), the jobs'
// specification sections (table 6) and the key factory (table 5), with
// their cursor classes.
#pragma once

#include "core/records/qzcursor.h"
#include "core/records/qzdata.h"
#include "core/suite/qzrecordids.h"
#include "vycommon/textvalues.h"

class SpecSectionKeyData;

class SpecSectionData : public qzData {
 public:
  SpecSectionData();
  SpecSectionData(const SpecSectionData& other);
  explicit SpecSectionData(const SpecSectionKeyData& key);
  SpecSectionData& operator=(const SpecSectionData&) = default;
  ~SpecSectionData() override;

  vyAlpha SSVALUE;
  vyText SSDESC;

 protected:
  void AddColumns();
};

class SpecSectionKeyData : public qzData {
 public:
  explicit SpecSectionKeyData(const vyAlpha& section);
  explicit SpecSectionKeyData(const SpecSectionData& section);
  SpecSectionKeyData(const SpecSectionKeyData& other);
  SpecSectionKeyData& operator=(const SpecSectionKeyData&) = default;

  vyAlpha SSVALUE;

 protected:
  void AddColumns();
};

class SpecSection : public qzCursor<SpecSectionData> {
 public:
  SpecSection(const vyioDataFile& file, short indexId);
  SpecSection(const SpecSection&) = default;
  SpecSection& operator=(const SpecSection&) = default;
  ~SpecSection() override;
};

class JobSpecSectionKeyData;

class JobSpecSectionData : public qzData {
 public:
  JobSpecSectionData();
  JobSpecSectionData(const JobSpecSectionData& other);
  explicit JobSpecSectionData(const JobSpecSectionKeyData& key);
  JobSpecSectionData& operator=(const JobSpecSectionData&) = default;
  ~JobSpecSectionData() override;

  vyNum<long> JSID;  // the job's "JID"
  vyAlpha JSVALUE;
  vyText JSDESC;

 protected:
  void AddColumns();
};

class JobSpecSectionKeyData : public qzData {
 public:
  JobSpecSectionKeyData(const vyNum<long>& jobId, const vyAlpha& section);
  explicit JobSpecSectionKeyData(const JobSpecSectionData& section);
  JobSpecSectionKeyData(const JobSpecSectionKeyData& other);
  JobSpecSectionKeyData& operator=(const JobSpecSectionKeyData&) = default;

  vyNum<long> JSID;
  vyAlpha JSVALUE;

 protected:
  void AddColumns();
};

class JobSpecSection : public qzCursor<JobSpecSectionData> {
 public:
  JobSpecSection(const vyioDataFile& file, short indexId);
  JobSpecSection(const JobSpecSection&) = default;
  JobSpecSection& operator=(const JobSpecSection&) = default;
  ~JobSpecSection() override;
};

class KeyFactoryKeyData;

class KeyFactoryData : public qzData {
 public:
  KeyFactoryData();
  KeyFactoryData(const KeyFactoryData& other);
  explicit KeyFactoryData(const KeyFactoryKeyData& key);
  KeyFactoryData& operator=(const KeyFactoryData&) = default;
  ~KeyFactoryData() override;

  vyAlpha KFNAME;
  vyNum<long> KFID;

 protected:
  void AddColumns();
};

class KeyFactoryKeyData : public qzData {
 public:
  explicit KeyFactoryKeyData(const vyAlpha& name);
  explicit KeyFactoryKeyData(const KeyFactoryData& record);
  KeyFactoryKeyData(const KeyFactoryKeyData& other);
  KeyFactoryKeyData& operator=(const KeyFactoryKeyData&) = default;

  vyAlpha KFNAME;

 protected:
  void AddColumns();
};

class qzKeyFactory : public qzCursor<KeyFactoryData> {
 public:
  qzKeyFactory(const vyioDataFile& file, short indexId);
  qzKeyFactory(const qzKeyFactory&) = default;
  qzKeyFactory& operator=(const qzKeyFactory&) = default;
  ~qzKeyFactory() override;

  // The process-wide record ids (see qzRecordIds).
  static long CreateKeyFactory() { return qzRecordIds::CreateKeyFactory(); }
  static void DeleteKeyFactory() { qzRecordIds::DeleteKeyFactory(); }
  static long GenerateRecordID(short table, vyNum<long>& id, CString name) {
    return qzRecordIds::GenerateRecordID(table, id, std::move(name));
  }
  static long GenerateRecordIDWithoutUI(vyNum<long>& id, CString name, short table) {
    return qzRecordIds::GenerateRecordIDWithoutUI(id, std::move(name), table);
  }
};
