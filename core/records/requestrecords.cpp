/*
 * Gives RFIs and change events their record, key and cursor classes, and fills transmittal items
 * from the records. A record or key names its table and key column to qzData, then binds its
 * members through a static column table, which its assignment reuses to copy values. A key is
 * built from an id and can start a record, while a cursor ties the record type to its table in an
 * open data file. The transmittal methods read the record's members as they stand, so the wanted
 * row must be in the record before they are called.
 */
#include "core/records/requestrecords.h"

#include "core/records/transmittalrecords.h"
#include "hqm/customdescriptions.h"
#include "hqm/terminology.h"

const qzColumnTable<RFIData>& RFIData::ColumnTable() {
  // A local static is built once, on the first call, so even a record constructed during program
  // start-up finds its table ready. A column added to the class needs an entry here as well, since
  // binding and copying both go through this table.
  static const qzColumnTable<RFIData> table{
      QZ_COLUMN_OF(RFIData, RID),     QZ_COLUMN_OF(RFIData, RJOB),   QZ_COLUMN_OF(RFIData, RNUM),
      QZ_COLUMN_OF(RFIData, RDATE),   QZ_COLUMN_OF(RFIData, RCLOSE), QZ_COLUMN_OF(RFIData, RSUB),
      QZ_COLUMN_OF(RFIData, RURGEN),  QZ_COLUMN_OF(RFIData, RDRAW),  QZ_COLUMN_OF(RFIData, RSS),
      QZ_COLUMN_OF(RFIData, RQUEST),  QZ_COLUMN_OF(RFIData, RREQDT), QZ_COLUMN_OF(RFIData, RRECNUM),
      QZ_COLUMN_OF(RFIData, RSCHIMP), QZ_COLUMN_OF(RFIData, RTIME),  QZ_COLUMN_OF(RFIData, RCOST),
      QZ_COLUMN_OF(RFIData, RAMT),    QZ_COLUMN_OF(RFIData, RANS),   QZ_COLUMN_OF(RFIData, RSTAT),
      QZ_COLUMN_OF(RFIData, RANSDT),  QZ_COLUMN_OF(RFIData, RRETDT), QZ_COLUMN_OF(RFIData, RFWDDT),
      QZ_COLUMN_OF(RFIData, RCC),     QZ_COLUMN_OF(RFIData, RFRWD),  QZ_COLUMN_OF(RFIData, RSRTNUM)};
  return table;
}

RFIData::RFIData() : qzData(qzDocumentFileCode(), QZD_RFI, QStringLiteral("RID")) { ColumnTable().Bind(*this); }
// Delegating first gives the new record its own base and ties the columns to its own members; a
// defaulted copy constructor would copy the base part of the other record instead.
RFIData::RFIData(const RFIData& other) : RFIData() { ColumnTable().Copy(*this, other); }
// The delegated constructor has finished when SetData runs, so the key arrives at a record whose
// columns are already bound.
RFIData::RFIData(const RFIKeyData& key) : RFIData() { SetData(key); }
RFIData& RFIData::operator=(const RFIData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
RFIData::~RFIData() = default;

const qzColumnTable<RFIKeyData>& RFIKeyData::ColumnTable() {
  static const qzColumnTable<RFIKeyData> table{QZ_COLUMN_OF(RFIKeyData, RID)};
  return table;
}
RFIKeyData::RFIKeyData(const vyNum<long>& rid)
    : qzData(qzDocumentFileCode(), QZD_RFI, QStringLiteral("RID")), RID(rid) {
  // Bind belongs in the body: the base and RID must both be constructed before the column can be
  // tied to the member.
  ColumnTable().Bind(*this);
}
RFIKeyData::RFIKeyData(const RFIData& record) : RFIKeyData(record.RID) {}
RFIKeyData::RFIKeyData(const RFIKeyData& other) : RFIKeyData(other.RID) {}
RFIKeyData& RFIKeyData::operator=(const RFIKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

const qzColumnTable<RFICFKeyData>& RFICFKeyData::ColumnTable() {
  static const qzColumnTable<RFICFKeyData> table{QZ_COLUMN_OF(RFICFKeyData, RCID)};
  return table;
}
RFICFKeyData::RFICFKeyData(const vyNum<long>& rcid)
    : qzData(qzDocumentFileCode(), QZD_RFI_CUSTOM_FIELDS, QStringLiteral("RCID")), RCID(rcid) {
  ColumnTable().Bind(*this);
}
// Custom fields are found by the id of the RFI they belong to: an RFI with RID 12 gives the key
// RCID 12 in the custom-fields table.
RFICFKeyData::RFICFKeyData(const RFIData& record) : RFICFKeyData(record.RID) {}
RFICFKeyData::RFICFKeyData(const RFICFKeyData& other) : RFICFKeyData(other.RCID) {}
RFICFKeyData& RFICFKeyData::operator=(const RFICFKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

RFI::RFI(const vyioDataFile& file, short indexId) : qzCursor<RFIData>(file, QZD_RFI, indexId) {}
RFI::~RFI() = default;

const qzColumnTable<RequestData>& RequestData::ColumnTable() {
  static const qzColumnTable<RequestData> table{QZ_COLUMN_OF(RequestData, CEID), QZ_COLUMN_OF(RequestData, CEJOBID),
                                                QZ_COLUMN_OF(RequestData, CENUM), QZ_COLUMN_OF(RequestData, CEDESC),
                                                QZ_COLUMN_OF(RequestData, CEDATE)};
  return table;
}

RequestData::RequestData() : qzData(qzDocumentFileCode(), QZD_CHANGE_EVENT, QStringLiteral("CEID")) {
  ColumnTable().Bind(*this);
}
RequestData::RequestData(const RequestData& other) : RequestData() { ColumnTable().Copy(*this, other); }
RequestData::RequestData(const RequestKeyData& key) : RequestData() { SetData(key); }
RequestData& RequestData::operator=(const RequestData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
RequestData::~RequestData() = default;

const qzColumnTable<RequestKeyData>& RequestKeyData::ColumnTable() {
  static const qzColumnTable<RequestKeyData> table{QZ_COLUMN_OF(RequestKeyData, CEID)};
  return table;
}
RequestKeyData::RequestKeyData(const vyNum<long>& ceid)
    : qzData(qzDocumentFileCode(), QZD_CHANGE_EVENT, QStringLiteral("CEID")), CEID(ceid) {
  ColumnTable().Bind(*this);
}
// Only the id is taken from the other key; the base and the binding are made afresh for this
// object.
RequestKeyData::RequestKeyData(const RequestKeyData& other) : RequestKeyData(other.CEID) {}
RequestKeyData& RequestKeyData::operator=(const RequestKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

Request::Request(const vyioDataFile& file, short indexId) : qzCursor<RequestData>(file, QZD_CHANGE_EVENT, indexId) {}
Request::~Request() = default;

// ---- transmittal prefill

void RFIData::GetTransmittalPrefillItem(vydmFileManager*, TransmittalItemData* item) const {
  // The item is written through without a null test, so the caller must supply one. Fields not set
  // below keep what they held, and the file manager stays unnamed because everything needed is in
  // this record.
  item->TICOPY = short(1);
  item->TIDESC = RSUB.Format();
  // Type and id belong together: ids are handed out per table, so RFI 12 and change event 12 are
  // told apart by TDOCTPE alone.
  item->TDOCTPE = TransmittalItemData::RFIDoc;
  item->TITMID = RNUM;
  item->TIDOCID = RID;
  item->TIDATE = RDATE;
  item->TIPRINT = true;
  item->TITUDOC = hqmRepTermCode(QStringLiteral("<603F>"));
}

CString RFIData::GetTransmittalPrefillOtherDescription() const {
  // Uses another code than the item's TITUDOC, and resolves it through the custom descriptions
  // instead of the terminology.
  return vyString::ReplaceCustomDescriptions(QStringLiteral("<603I>"));
}

void RequestData::GetTransmittalPrefillItem(vydmFileManager*, TransmittalItemData* item) const {
  item->TICOPY = short(1);
  item->TIDESC = CEDESC.Format();
  // Must differ from the type an RFI sets, because TIDOCID below carries a bare CEID that may
  // equal some RFI's id.
  item->TDOCTPE = TransmittalItemData::ChangeEventRequestDoc;
  item->TITMID = CENUM;
  item->TIDOCID = CEID;
  item->TIDATE = CEDATE;
  item->TIPRINT = true;
  // The enclosure description below starts from this same code but resolves it through the custom
  // descriptions, so the two texts need not agree.
  item->TITUDOC = hqmRepTermCode(QStringLiteral("<650I>"));
}

CString RequestData::GetTransmittalPrefillOtherDescription() const {
  return vyString::ReplaceCustomDescriptions(QStringLiteral("<650I>"));
}
