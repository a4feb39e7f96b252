#include "core/records/sectionrecords.h"

#include "qzcolumns.h"
#include "qzfilespecs.h"

namespace {

// Not a namespace-scope constant: records may be made while the library loads.
QString MasterFile() { return QStringLiteral("QZM"); }

}  // namespace

// ---- specification sections

SpecSectionData::SpecSectionData() : qzData(MasterFile(), QZM_SPEC_SECTION, qzColumn::SSVALUE) { AddColumns(); }
SpecSectionData::SpecSectionData(const SpecSectionData& other)
    : qzData(other.FileCode(), other.TableID(), other.IdColumns()), SSVALUE(other.SSVALUE), SSDESC(other.SSDESC) {
  AddColumns();
}
SpecSectionData::SpecSectionData(const SpecSectionKeyData& key) : SpecSectionData() { SSVALUE = key.SSVALUE; }
SpecSectionData::~SpecSectionData() = default;
void SpecSectionData::AddColumns() {
  AddColumn(qzColumn::SSVALUE, &SSVALUE);
  AddColumn(qzColumn::SSDESC, &SSDESC);
}

SpecSectionKeyData::SpecSectionKeyData(const vyAlpha& section)
    : qzData(MasterFile(), QZM_SPEC_SECTION, qzColumn::SSVALUE), SSVALUE(section) {
  AddColumns();
}
SpecSectionKeyData::SpecSectionKeyData(const SpecSectionData& section) : SpecSectionKeyData(section.SSVALUE) {}
SpecSectionKeyData::SpecSectionKeyData(const SpecSectionKeyData& other) : SpecSectionKeyData(other.SSVALUE) {}
void SpecSectionKeyData::AddColumns() { AddColumn(qzColumn::SSVALUE, &SSVALUE); }

SpecSection::SpecSection(const vyioDataFile& file, short indexId)
    : qzCursor<SpecSectionData>(file, QZM_SPEC_SECTION, indexId) {}
SpecSection::~SpecSection() = default;

// ---- the jobs' specification sections

JobSpecSectionData::JobSpecSectionData()
    : qzData(MasterFile(), QZM_JOB_SPEC_SECTION, qzColumn::JSID + u';' + qzColumn::JSVALUE) {
  AddColumns();
}
JobSpecSectionData::JobSpecSectionData(const JobSpecSectionData& other)
    : qzData(other.FileCode(), other.TableID(), other.IdColumns()),
      JSID(other.JSID),
      JSVALUE(other.JSVALUE),
      JSDESC(other.JSDESC) {
  AddColumns();
}
JobSpecSectionData::JobSpecSectionData(const JobSpecSectionKeyData& key) : JobSpecSectionData() {
  JSID = key.JSID;
  JSVALUE = key.JSVALUE;
}
JobSpecSectionData::~JobSpecSectionData() = default;
void JobSpecSectionData::AddColumns() {
  AddColumn(qzColumn::JSID, &JSID);
  AddColumn(qzColumn::JSVALUE, &JSVALUE);
  AddColumn(qzColumn::JSDESC, &JSDESC);
}

JobSpecSectionKeyData::JobSpecSectionKeyData(const vyNum<long>& jobId, const vyAlpha& section)
    : qzData(MasterFile(), QZM_JOB_SPEC_SECTION, qzColumn::JSID + u';' + qzColumn::JSVALUE),
      JSID(jobId),
      JSVALUE(section) {
  AddColumns();
}
JobSpecSectionKeyData::JobSpecSectionKeyData(const JobSpecSectionData& section)
    : JobSpecSectionKeyData(section.JSID, section.JSVALUE) {}
JobSpecSectionKeyData::JobSpecSectionKeyData(const JobSpecSectionKeyData& other)
    : JobSpecSectionKeyData(other.JSID, other.JSVALUE) {}
void JobSpecSectionKeyData::AddColumns() {
  AddColumn(qzColumn::JSID, &JSID);
  AddColumn(qzColumn::JSVALUE, &JSVALUE);
}

JobSpecSection::JobSpecSection(const vyioDataFile& file, short indexId)
    : qzCursor<JobSpecSectionData>(file, QZM_JOB_SPEC_SECTION, indexId) {}
JobSpecSection::~JobSpecSection() = default;

// ---- the key factory

KeyFactoryData::KeyFactoryData() : qzData(MasterFile(), QZM_KEY_FACTORY, qzColumn::KFNAME) { AddColumns(); }
KeyFactoryData::KeyFactoryData(const KeyFactoryData& other)
    : qzData(other.FileCode(), other.TableID(), other.IdColumns()), KFNAME(other.KFNAME), KFID(other.KFID) {
  AddColumns();
}
KeyFactoryData::KeyFactoryData(const KeyFactoryKeyData& key) : KeyFactoryData() { KFNAME = key.KFNAME; }
KeyFactoryData::~KeyFactoryData() = default;
void KeyFactoryData::AddColumns() {
  AddColumn(qzColumn::KFNAME, &KFNAME);
  AddColumn(qzColumn::KFID, &KFID);
}

KeyFactoryKeyData::KeyFactoryKeyData(const vyAlpha& name)
    : qzData(MasterFile(), QZM_KEY_FACTORY, qzColumn::KFNAME), KFNAME(name) {
  AddColumns();
}
KeyFactoryKeyData::KeyFactoryKeyData(const KeyFactoryData& record) : KeyFactoryKeyData(record.KFNAME) {}
KeyFactoryKeyData::KeyFactoryKeyData(const KeyFactoryKeyData& other) : KeyFactoryKeyData(other.KFNAME) {}
void KeyFactoryKeyData::AddColumns() { AddColumn(qzColumn::KFNAME, &KFNAME); }

qzKeyFactory::qzKeyFactory(const vyioDataFile& file, short indexId)
    : qzCursor<KeyFactoryData>(file, QZM_KEY_FACTORY, indexId) {}
qzKeyFactory::~qzKeyFactory() = default;
