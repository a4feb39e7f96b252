/*
 * Defines the record buffers, key buffers and cursors for transmittals, their items and the key of
 * their custom fields. Each buffer class has one static column table: construction binds the
 * object's own members through it, and assignment transfers the values through it. Copy
 * constructors therefore delegate to a constructor that binds before they take over any value. The
 * transmittal and item keys name the same file, table and key columns as the full records, so a
 * key can be made from a record and a record buffer started from a key.
 */
#include "core/records/transmittalrecords.h"

// Pairs each stored document type with its display text. The list is a function-local static, so
// the returned pointer stays valid for later callers. The enum values have gaps (3 is followed by
// 7), so a text belongs to its value and not to its position in the list.
template <>
const vyChoiceItems* hqmVYEnumItems<TransmittalItemData::DocTypeEnum>() {
  static const vyChoiceItems items{
      {TransmittalItemData::NewItem, QStringLiteral("New")},
      {TransmittalItemData::RFIDoc, QStringLiteral("RFI")},
      {TransmittalItemData::SubmittalDoc, QStringLiteral("Submittal")},
      {TransmittalItemData::MeetingMinutesDoc, QStringLiteral("Meeting Minutes")},
      {TransmittalItemData::DrawingDoc, QStringLiteral("Drawing")},
      {TransmittalItemData::ChangeOrderDoc, QStringLiteral("Change Order")},
      {TransmittalItemData::ChangeEventRequestDoc, QStringLiteral("Change Event")},
      {TransmittalItemData::CommitmentChangeOrderDoc, QStringLiteral("Commitment Change Order")}};
  return &items;
}

const vyNum<long> TransmittalItemData::ATTACHMENT_ID(0);

// Built once, on the first call, and shared by all objects of the class. Construction, copying and
// assignment all work from this list, so a column member added to the class must be added here
// too, or it is neither bound nor copied.
const qzColumnTable<TransmittalData>& TransmittalData::ColumnTable() {
  static const qzColumnTable<TransmittalData> table{
      QZ_COLUMN_OF(TransmittalData, TID),     QZ_COLUMN_OF(TransmittalData, TJOB),
      QZ_COLUMN_OF(TransmittalData, TNUM),    QZ_COLUMN_OF(TransmittalData, TTDATE),
      QZ_COLUMN_OF(TransmittalData, TURGEN),  QZ_COLUMN_OF(TransmittalData, TSUB),
      QZ_COLUMN_OF(TransmittalData, TATTACH), QZ_COLUMN_OF(TransmittalData, TCOVER),
      QZ_COLUMN_OF(TransmittalData, TVIA),    QZ_COLUMN_OF(TransmittalData, TSHOP),
      QZ_COLUMN_OF(TransmittalData, TPRINT),  QZ_COLUMN_OF(TransmittalData, TPLANS),
      QZ_COLUMN_OF(TransmittalData, TSAMPLE), QZ_COLUMN_OF(TransmittalData, TSPEC),
      QZ_COLUMN_OF(TransmittalData, TLETTER), QZ_COLUMN_OF(TransmittalData, TCO),
      QZ_COLUMN_OF(TransmittalData, TOTHR),   QZ_COLUMN_OF(TransmittalData, TOTHER),
      QZ_COLUMN_OF(TransmittalData, TFORAPP), QZ_COLUMN_OF(TransmittalData, TAPPAS),
      QZ_COLUMN_OF(TransmittalData, TRESUB),  QZ_COLUMN_OF(TransmittalData, TCOPIES),
      QZ_COLUMN_OF(TransmittalData, TFORUSE), QZ_COLUMN_OF(TransmittalData, TAPPNOT),
      QZ_COLUMN_OF(TransmittalData, TASREQ),  QZ_COLUMN_OF(TransmittalData, TRET),
      QZ_COLUMN_OF(TransmittalData, TSUBMIT), QZ_COLUMN_OF(TransmittalData, TCDIST),
      QZ_COLUMN_OF(TransmittalData, TREVCOM), QZ_COLUMN_OF(TransmittalData, TPRRET),
      QZ_COLUMN_OF(TransmittalData, TRETN),   QZ_COLUMN_OF(TransmittalData, TRETPNT),
      QZ_COLUMN_OF(TransmittalData, TFBIDS),  QZ_COLUMN_OF(TransmittalData, TBIDDUE),
      QZ_COLUMN_OF(TransmittalData, TOTHRD),  QZ_COLUMN_OF(TransmittalData, TOTHRES),
      QZ_COLUMN_OF(TransmittalData, TREMARK), QZ_COLUMN_OF(TransmittalData, TTO),
      QZ_COLUMN_OF(TransmittalData, TCC)};
  return table;
}

// Binding happens per object, because the table is shared while the columns are members of this
// one buffer.
TransmittalData::TransmittalData() : qzData(qzDocumentFileCode(), QZD_TRANSMITTAL, QStringLiteral("TID")) {
  ColumnTable().Bind(*this);
}
// Delegating first binds the new object's own columns; only then are the other record's values
// copied into them.
TransmittalData::TransmittalData(const TransmittalData& other) : TransmittalData() { ColumnTable().Copy(*this, other); }
// The key carries only TID, so it supplies no other column of the new buffer.
TransmittalData::TransmittalData(const TransmittalKeyData& key) : TransmittalData() { SetData(key); }
TransmittalData& TransmittalData::operator=(const TransmittalData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
TransmittalData::~TransmittalData() = default;

const qzColumnTable<TransmittalKeyData>& TransmittalKeyData::ColumnTable() {
  static const qzColumnTable<TransmittalKeyData> table{QZ_COLUMN_OF(TransmittalKeyData, TID)};
  return table;
}
// Uses the same table and key column as TransmittalData, so the key addresses the same record as
// the full buffer.
TransmittalKeyData::TransmittalKeyData(const vyNum<long>& tid)
    : qzData(qzDocumentFileCode(), QZD_TRANSMITTAL, QStringLiteral("TID")), TID(tid) {
  ColumnTable().Bind(*this);
}
TransmittalKeyData::TransmittalKeyData(const TransmittalData& record) : TransmittalKeyData(record.TID) {}
// Goes through the id constructor so that the copy binds its own TID instead of sharing the
// binding of the other key.
TransmittalKeyData::TransmittalKeyData(const TransmittalKeyData& other) : TransmittalKeyData(other.TID) {}
TransmittalKeyData& TransmittalKeyData::operator=(const TransmittalKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

const qzColumnTable<TransmittalCFKeyData>& TransmittalCFKeyData::ColumnTable() {
  static const qzColumnTable<TransmittalCFKeyData> table{QZ_COLUMN_OF(TransmittalCFKeyData, TCID)};
  return table;
}
TransmittalCFKeyData::TransmittalCFKeyData(const vyNum<long>& tcid)
    : qzData(qzDocumentFileCode(), QZD_TRANSMITTAL_CUSTOM_FIELDS, QStringLiteral("TCID")), TCID(tcid) {
  ColumnTable().Bind(*this);
}
// The custom fields are keyed by the transmittal's own id: a transmittal with TID 42 gives the key
// TCID 42 in the custom fields table.
TransmittalCFKeyData::TransmittalCFKeyData(const TransmittalData& record) : TransmittalCFKeyData(record.TID) {}
TransmittalCFKeyData::TransmittalCFKeyData(const TransmittalCFKeyData& other) : TransmittalCFKeyData(other.TCID) {}
TransmittalCFKeyData& TransmittalCFKeyData::operator=(const TransmittalCFKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

// The table is fixed here; the caller chooses only the file and the index by which the cursor
// reads.
Transmittal::Transmittal(const vyioDataFile& file, short indexId)
    : qzCursor<TransmittalData>(file, QZD_TRANSMITTAL, indexId) {}
Transmittal::~Transmittal() = default;

const qzColumnTable<TransmittalItemData>& TransmittalItemData::ColumnTable() {
  static const qzColumnTable<TransmittalItemData> table{
      QZ_COLUMN_OF(TransmittalItemData, TIID),    QZ_COLUMN_OF(TransmittalItemData, TITMNUM),
      QZ_COLUMN_OF(TransmittalItemData, TDOCTPE), QZ_COLUMN_OF(TransmittalItemData, TITMID),
      QZ_COLUMN_OF(TransmittalItemData, TICOPY),  QZ_COLUMN_OF(TransmittalItemData, TIDATE),
      QZ_COLUMN_OF(TransmittalItemData, TIPRINT), QZ_COLUMN_OF(TransmittalItemData, TIDESC),
      QZ_COLUMN_OF(TransmittalItemData, TIDOCID), QZ_COLUMN_OF(TransmittalItemData, TITUDOC)};
  return table;
}

// The type starts as NewItem because the enum has no member for 0. The key has two parts, the
// transmittal's id and the item's number within it.
TransmittalItemData::TransmittalItemData()
    : qzData(qzDocumentFileCode(), QZD_TRANSMITTAL_ITEM, QStringLiteral("TIID;TITMNUM")), TDOCTPE(NewItem) {
  ColumnTable().Bind(*this);
}
TransmittalItemData::TransmittalItemData(const TransmittalItemData& other) : TransmittalItemData() {
  ColumnTable().Copy(*this, other);
  // The file links are not in the column table, so Copy() does not reach them and they need this
  // line, here and in the assignment.
  m_FileLinks = other.m_FileLinks;
}
TransmittalItemData::TransmittalItemData(const TransmittalItemKeyData& key) : TransmittalItemData() { SetData(key); }
TransmittalItemData& TransmittalItemData::operator=(const TransmittalItemData& other) {
  ColumnTable().Copy(*this, other);
  m_FileLinks = other.m_FileLinks;
  return *this;
}
TransmittalItemData::~TransmittalItemData() = default;

const qzColumnTable<TransmittalItemKeyData>& TransmittalItemKeyData::ColumnTable() {
  static const qzColumnTable<TransmittalItemKeyData> table{QZ_COLUMN_OF(TransmittalItemKeyData, TIID),
                                                           QZ_COLUMN_OF(TransmittalItemKeyData, TITMNUM)};
  return table;
}
// The arguments come in the order of the key string, TIID before TITMNUM; both are plain long
// numbers, so the compiler would not notice a swap.
TransmittalItemKeyData::TransmittalItemKeyData(const vyNum<long>& tiid, const vyNum<long>& titmnum)
    : qzData(qzDocumentFileCode(), QZD_TRANSMITTAL_ITEM, QStringLiteral("TIID;TITMNUM")), TIID(tiid), TITMNUM(titmnum) {
  ColumnTable().Bind(*this);
}
TransmittalItemKeyData::TransmittalItemKeyData(const TransmittalItemData& record)
    : TransmittalItemKeyData(record.TIID, record.TITMNUM) {}
TransmittalItemKeyData::TransmittalItemKeyData(const TransmittalItemKeyData& other)
    : TransmittalItemKeyData(other.TIID, other.TITMNUM) {}
TransmittalItemKeyData& TransmittalItemKeyData::operator=(const TransmittalItemKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

TransmittalItem::TransmittalItem(const vyioDataFile& file, short indexId)
    : qzCursor<TransmittalItemData>(file, QZD_TRANSMITTAL_ITEM, indexId) {}
TransmittalItem::~TransmittalItem() = default;

// ---- own operations

void TransmittalData::Prefill() {
  // The resets follow the order of ColumnTable(). A column not named in this function keeps what
  // the buffer held, so a new column that must not carry over to the next transmittal needs a
  // reset here as well.
  TID = 0L;
  TNUM = vyAlpha();
  TTDATE.SetToday();
  TSUB = vyText();
  // The list holds addresses so that the loop resets the members themselves; a list of values
  // would only change copies.
  for (vyBool* flag : {&TATTACH, &TCOVER, &TSHOP, &TPRINT, &TPLANS, &TSAMPLE, &TSPEC, &TLETTER, &TCO, &TOTHR})
    *flag = false;
  TOTHER = vyAlpha();
  for (vyBool* flag : {&TFORAPP, &TAPPAS, &TRESUB}) *flag = false;
  TCOPIES = short(0);
  for (vyBool* flag : {&TFORUSE, &TAPPNOT, &TASREQ, &TRET, &TSUBMIT}) *flag = false;
  TCDIST = short(0);
  for (vyBool* flag : {&TREVCOM, &TPRRET, &TRETN}) *flag = false;
  TRETPNT = short(0);
  TFBIDS = false;
  // Unlike the transmittal's own date, which becomes today, the bid due date is left blank.
  TBIDDUE.Clear();
  TOTHRD = false;
  TOTHRES = vyAlpha();
  TREMARK = vyAlpha();
}

// Text made up only of blanks becomes empty here, which is what lets FormatSourceDocument() test
// for emptiness alone.
void TransmittalItemData::SetSourceDocument(const CString& text) { m_SourceDocument = text.trimmed(); }

// The result ends in a separator so that further text can follow it directly: "  RFI 12 " is
// stored as "RFI 12" and gives "Re: RFI 12 - ".
CString TransmittalItemData::FormatSourceDocument() const {
  if (m_SourceDocument.isEmpty()) return CString();
  return QStringLiteral("Re: ") + m_SourceDocument + QStringLiteral(" - ");
}
