/*
 * Gives the four kinds of change-management record their column lists, construction, copying and
 * cursors. Each kind has a record buffer, a key buffer holding just the id, and a cursor on the
 * same table. A record's default constructor binds its columns through the static ColumnTable();
 * the copy and key constructors run it first, and copying then goes through that same table. The
 * tables are built on first use, so they do not depend on the order of static initialisation. The
 * two change order kinds also fill a transmittal item from their columns.
 */
#include "core/records/changerecords.h"

#include "core/records/transmittalrecords.h"
#include "hqm/terminology.h"

// The list is a function-local static, so the returned pointer stays valid until the program ends.
// A new pricing method needs an entry here as well as in the enum.
template <>
const vyChoiceItems* hqmVYEnumItems<QZChangeEventData::EnumCEPricingMethodType>() {
  static const vyChoiceItems items{
      {QZChangeEventData::CE_PRICINGMETHODTYPE_UNKNOWN, QStringLiteral("Unknown")},
      {QZChangeEventData::CE_PRICINGMETHODTYPE_LUMPSUM, QStringLiteral("Lump Sum")},
      {QZChangeEventData::CE_PRICINGMETHODTYPE_TIMEANDMATERIAL, QStringLiteral("Time and Material")}};
  return &items;
}

// The table drives both Bind() and Copy(), so a member left out of it is neither bound nor copied.
// A new column needs its member in the class and its entry here.
const qzColumnTable<QZChangeEventData>& QZChangeEventData::ColumnTable() {
  static const qzColumnTable<QZChangeEventData> table{
      QZ_COLUMN_OF(QZChangeEventData, CEID), QZ_COLUMN_OF(QZChangeEventData, CECOID),
      QZ_COLUMN_OF(QZChangeEventData, CENUM), QZ_COLUMN_OF(QZChangeEventData, CESORTN),
      QZ_COLUMN_OF(QZChangeEventData, CEPRMET)};
  return table;
}

// A new change event starts as lump sum, not as the zero value "Unknown". The same holds for one
// built from a key, until something sets the column.
QZChangeEventData::QZChangeEventData()
    : qzData(qzDocumentFileCode(), QZD_CHANGE_EVENT, QStringLiteral("CEID")), CEPRMET(CE_PRICINGMETHODTYPE_LUMPSUM) {
  ColumnTable().Bind(*this);
}
// Delegating to the default constructor makes the new object bind its own members. A defaulted
// copy constructor would skip Bind(). The lump-sum start is then overwritten, since CEPRMET is in
// the table.
QZChangeEventData::QZChangeEventData(const QZChangeEventData& other) : QZChangeEventData() {
  ColumnTable().Copy(*this, other);
}
// The columns are bound before SetData() receives the key.
QZChangeEventData::QZChangeEventData(const QZChangeEventKeyData& key) : QZChangeEventData() { SetData(key); }
// Only the listed columns are assigned; the target keeps its own binding, and the base class
// assignment is not called.
QZChangeEventData& QZChangeEventData::operator=(const QZChangeEventData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
QZChangeEventData::~QZChangeEventData() = default;

const qzColumnTable<QZChangeEventKeyData>& QZChangeEventKeyData::ColumnTable() {
  static const qzColumnTable<QZChangeEventKeyData> table{QZ_COLUMN_OF(QZChangeEventKeyData, CEID)};
  return table;
}
// The key names the same file, table and id column as the full record, and the two must stay in
// step.
QZChangeEventKeyData::QZChangeEventKeyData(const vyNum<long>& ceid)
    : qzData(qzDocumentFileCode(), QZD_CHANGE_EVENT, QStringLiteral("CEID")), CEID(ceid) {
  ColumnTable().Bind(*this);
}
// Passing the id through the ordinary constructor gives the copy its own binding; the id is the
// key's one column, so nothing else needs copying.
QZChangeEventKeyData::QZChangeEventKeyData(const QZChangeEventKeyData& other) : QZChangeEventKeyData(other.CEID) {}
QZChangeEventKeyData& QZChangeEventKeyData::operator=(const QZChangeEventKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

// The caller chooses the index but not the table, which must be the one QZChangeEventData names.
QZChangeEvent::QZChangeEvent(const vyioDataFile& file, short indexId)
    : qzCursor<QZChangeEventData>(file, QZD_CHANGE_EVENT, indexId) {}
QZChangeEvent::~QZChangeEvent() = default;

// CDCEID sits beside the detail's own id, CDID; the key buffer below carries CDID alone.
const qzColumnTable<QZChangeEventDetailData>& QZChangeEventDetailData::ColumnTable() {
  static const qzColumnTable<QZChangeEventDetailData> table{
      QZ_COLUMN_OF(QZChangeEventDetailData, CDID),    QZ_COLUMN_OF(QZChangeEventDetailData, CDCEID),
      QZ_COLUMN_OF(QZChangeEventDetailData, CDSEQ),   QZ_COLUMN_OF(QZChangeEventDetailData, CDJOBID),
      QZ_COLUMN_OF(QZChangeEventDetailData, CDJOB),   QZ_COLUMN_OF(QZChangeEventDetailData, CDDESC),
      QZ_COLUMN_OF(QZChangeEventDetailData, CDCMNUM), QZ_COLUMN_OF(QZChangeEventDetailData, CDEXTRA),
      QZ_COLUMN_OF(QZChangeEventDetailData, CDCTCD),  QZ_COLUMN_OF(QZChangeEventDetailData, CDCAT),
      QZ_COLUMN_OF(QZChangeEventDetailData, CDMCAT),  QZ_COLUMN_OF(QZChangeEventDetailData, CDMCAMT),
      QZ_COLUMN_OF(QZChangeEventDetailData, CDMPAMT), QZ_COLUMN_OF(QZChangeEventDetailData, CDSCAT),
      QZ_COLUMN_OF(QZChangeEventDetailData, CDSCAMT), QZ_COLUMN_OF(QZChangeEventDetailData, CDSPAMT),
      QZ_COLUMN_OF(QZChangeEventDetailData, CDVEND),  QZ_COLUMN_OF(QZChangeEventDetailData, CDAMT),
      QZ_COLUMN_OF(QZChangeEventDetailData, CDCSTAM), QZ_COLUMN_OF(QZChangeEventDetailData, CDQAMT),
      QZ_COLUMN_OF(QZChangeEventDetailData, CDCCOID), QZ_COLUMN_OF(QZChangeEventDetailData, CDCCODI)};
  return table;
}

// CDSEQ gets an explicit 0.0, while the other columns start as their types' default constructors
// leave them.
QZChangeEventDetailData::QZChangeEventDetailData()
    : qzData(qzDocumentFileCode(), QZD_CHANGE_EVENT_DETAIL, QStringLiteral("CDID")), CDSEQ(0.0, 0) {
  ColumnTable().Bind(*this);
}
QZChangeEventDetailData::QZChangeEventDetailData(const QZChangeEventDetailData& other) : QZChangeEventDetailData() {
  ColumnTable().Copy(*this, other);
}
// Apart from what SetData() takes from the key, the columns keep their starting values, so this
// does not load a detail.
QZChangeEventDetailData::QZChangeEventDetailData(const QZChangeEventDetailKeyData& key) : QZChangeEventDetailData() {
  SetData(key);
}
QZChangeEventDetailData& QZChangeEventDetailData::operator=(const QZChangeEventDetailData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
QZChangeEventDetailData::~QZChangeEventDetailData() = default;

const qzColumnTable<QZChangeEventDetailKeyData>& QZChangeEventDetailKeyData::ColumnTable() {
  static const qzColumnTable<QZChangeEventDetailKeyData> table{QZ_COLUMN_OF(QZChangeEventDetailKeyData, CDID)};
  return table;
}
QZChangeEventDetailKeyData::QZChangeEventDetailKeyData(const vyNum<long>& cdid)
    : qzData(qzDocumentFileCode(), QZD_CHANGE_EVENT_DETAIL, QStringLiteral("CDID")), CDID(cdid) {
  ColumnTable().Bind(*this);
}
QZChangeEventDetailKeyData::QZChangeEventDetailKeyData(const QZChangeEventDetailKeyData& other)
    : QZChangeEventDetailKeyData(other.CDID) {}
QZChangeEventDetailKeyData& QZChangeEventDetailKeyData::operator=(const QZChangeEventDetailKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

// The index id goes to the cursor base unchanged; the table is fixed to the one GetTableID()
// answers.
QZChangeEventDetail::QZChangeEventDetail(const vyioDataFile& file, short indexId)
    : qzCursor<QZChangeEventDetailData>(file, QZD_CHANGE_EVENT_DETAIL, indexId) {}
QZChangeEventDetail::~QZChangeEventDetail() = default;

const qzColumnTable<QZChangeOrderData>& QZChangeOrderData::ColumnTable() {
  static const qzColumnTable<QZChangeOrderData> table{
      QZ_COLUMN_OF(QZChangeOrderData, COID),   QZ_COLUMN_OF(QZChangeOrderData, COJOBID),
      QZ_COLUMN_OF(QZChangeOrderData, CONUM),  QZ_COLUMN_OF(QZChangeOrderData, COSORTN),
      QZ_COLUMN_OF(QZChangeOrderData, CODESC), QZ_COLUMN_OF(QZChangeOrderData, CODATE)};
  return table;
}

// No column gets a starting value of its own here, unlike in change events and their details.
QZChangeOrderData::QZChangeOrderData() : qzData(qzDocumentFileCode(), QZD_CHANGE_ORDER, QStringLiteral("COID")) {
  ColumnTable().Bind(*this);
}
QZChangeOrderData::QZChangeOrderData(const QZChangeOrderData& other) : QZChangeOrderData() {
  ColumnTable().Copy(*this, other);
}
QZChangeOrderData::QZChangeOrderData(const QZChangeOrderKeyData& key) : QZChangeOrderData() { SetData(key); }
QZChangeOrderData& QZChangeOrderData::operator=(const QZChangeOrderData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
QZChangeOrderData::~QZChangeOrderData() = default;

const qzColumnTable<QZChangeOrderKeyData>& QZChangeOrderKeyData::ColumnTable() {
  static const qzColumnTable<QZChangeOrderKeyData> table{QZ_COLUMN_OF(QZChangeOrderKeyData, COID)};
  return table;
}
// The id is stored before Bind() runs, so the key is complete once constructed.
QZChangeOrderKeyData::QZChangeOrderKeyData(const vyNum<long>& coid)
    : qzData(qzDocumentFileCode(), QZD_CHANGE_ORDER, QStringLiteral("COID")), COID(coid) {
  ColumnTable().Bind(*this);
}
QZChangeOrderKeyData::QZChangeOrderKeyData(const QZChangeOrderKeyData& other) : QZChangeOrderKeyData(other.COID) {}
QZChangeOrderKeyData& QZChangeOrderKeyData::operator=(const QZChangeOrderKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

QZChangeOrder::QZChangeOrder(const vyioDataFile& file, short indexId)
    : qzCursor<QZChangeOrderData>(file, QZD_CHANGE_ORDER, indexId) {}
QZChangeOrder::~QZChangeOrder() = default;

// m_CommitmentType is left out because it is worked out by the cursor's FetchEQ() and not stored
// as a column.
const qzColumnTable<QZCommitmentChangeOrderData>& QZCommitmentChangeOrderData::ColumnTable() {
  static const qzColumnTable<QZCommitmentChangeOrderData> table{
      QZ_COLUMN_OF(QZCommitmentChangeOrderData, CCID),   QZ_COLUMN_OF(QZCommitmentChangeOrderData, CCJOB),
      QZ_COLUMN_OF(QZCommitmentChangeOrderData, CCNUM),  QZ_COLUMN_OF(QZCommitmentChangeOrderData, CCDESC),
      QZ_COLUMN_OF(QZCommitmentChangeOrderData, CCDATE), QZ_COLUMN_OF(QZCommitmentChangeOrderData, CCCVEND),
      QZ_COLUMN_OF(QZCommitmentChangeOrderData, CCC)};
  return table;
}

QZCommitmentChangeOrderData::QZCommitmentChangeOrderData()
    : qzData(qzDocumentFileCode(), QZD_COMMITMENT_CHANGE_ORDER, QStringLiteral("CCID")) {
  ColumnTable().Bind(*this);
}
// The new object's m_CommitmentType is never touched by Copy(), so a copy of a fetched record does
// not carry the commitment-type text along.
QZCommitmentChangeOrderData::QZCommitmentChangeOrderData(const QZCommitmentChangeOrderData& other)
    : QZCommitmentChangeOrderData() {
  ColumnTable().Copy(*this, other);
}
QZCommitmentChangeOrderData::QZCommitmentChangeOrderData(const QZCommitmentChangeOrderKeyData& key)
    : QZCommitmentChangeOrderData() {
  SetData(key);
}
// The text in m_CommitmentType stays as it was in the target, so after an assignment it need not
// describe the commitment now held in CCC.
QZCommitmentChangeOrderData& QZCommitmentChangeOrderData::operator=(const QZCommitmentChangeOrderData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
QZCommitmentChangeOrderData::~QZCommitmentChangeOrderData() = default;

const qzColumnTable<QZCommitmentChangeOrderKeyData>& QZCommitmentChangeOrderKeyData::ColumnTable() {
  static const qzColumnTable<QZCommitmentChangeOrderKeyData> table{QZ_COLUMN_OF(QZCommitmentChangeOrderKeyData, CCID)};
  return table;
}
QZCommitmentChangeOrderKeyData::QZCommitmentChangeOrderKeyData(const vyNum<long>& ccid)
    : qzData(qzDocumentFileCode(), QZD_COMMITMENT_CHANGE_ORDER, QStringLiteral("CCID")), CCID(ccid) {
  ColumnTable().Bind(*this);
}
QZCommitmentChangeOrderKeyData::QZCommitmentChangeOrderKeyData(const QZCommitmentChangeOrderKeyData& other)
    : QZCommitmentChangeOrderKeyData(other.CCID) {}
QZCommitmentChangeOrderKeyData& QZCommitmentChangeOrderKeyData::operator=(const QZCommitmentChangeOrderKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

QZCommitmentChangeOrder::QZCommitmentChangeOrder(const vyioDataFile& file, short indexId)
    : qzCursor<QZCommitmentChangeOrderData>(file, QZD_COMMITMENT_CHANGE_ORDER, indexId) {}
QZCommitmentChangeOrder::~QZCommitmentChangeOrder() = default;

// ---- transmittal prefill

void QZChangeOrderData::GetTransmittalPrefillItem(vydmFileManager*, TransmittalItemData* item) const {
  // The item is written through without a check, so it must not be null. The file manager is not
  // used.
  item->TICOPY = short(1);
  item->TIDESC = CODESC.Format();
  // TIDOCID receives a COID here and a CCID for commitment change orders, so the document type is
  // what tells whose id it is.
  item->TDOCTPE = TransmittalItemData::ChangeOrderDoc;
  item->TITMID = CONUM;
  item->TIDOCID = COID;
  item->TIDATE = CODATE;
  item->TIPRINT = true;
  // The term code is resolved now, so the item receives the resulting wording and not the code.
  item->TITUDOC = hqmRepTermCode(QStringLiteral("<652I>"));
}

// Fills the same fields as the change order version, from the commitment change order's columns.
// The commitment-type text is not among them; it is answered by
// GetTransmittalPrefillOtherDescription().
void QZCommitmentChangeOrderData::GetTransmittalPrefillItem(vydmFileManager*, TransmittalItemData* item) const {
  item->TICOPY = short(1);
  item->TIDESC = CCDESC.Format();
  // Must differ from the change order's type, as ids of the two tables share TIDOCID.
  item->TDOCTPE = TransmittalItemData::CommitmentChangeOrderDoc;
  item->TITMID = CCNUM;
  item->TIDOCID = CCID;
  item->TIDATE = CCDATE;
  item->TIPRINT = true;
  item->TITUDOC = hqmRepTermCode(QStringLiteral("<682I>"));
}
