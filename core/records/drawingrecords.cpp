/*
 * Implements the drawing row, its key buffer and its cursor, and fills a transmittal item from a
 * drawing. Each record constructor ends up in one that names the file, table and id column and
 * then binds the members through the column table; values are copied through that same table. The
 * prefill methods only read the drawing and write to the caller's item.
 */
#include "core/records/drawingrecords.h"

#include "core/records/transmittalrecords.h"
#include "hqm/customdescriptions.h"
#include "hqm/terminology.h"

const qzColumnTable<DrawingData>& DrawingData::ColumnTable() {
  // Built on the first call and then shared by all DrawingData objects. Bind and Copy both work
  // from this list, so a new member has to be entered here to be bound and to be carried over by a
  // copy.
  static const qzColumnTable<DrawingData> table{
      QZ_COLUMN_OF(DrawingData, DRID),    QZ_COLUMN_OF(DrawingData, DRJOB),   QZ_COLUMN_OF(DrawingData, DRDISC),
      QZ_COLUMN_OF(DrawingData, DRNUM),   QZ_COLUMN_OF(DrawingData, DRSORTN), QZ_COLUMN_OF(DrawingData, DRREV),
      QZ_COLUMN_OF(DrawingData, DRSORTR), QZ_COLUMN_OF(DrawingData, DRSKTCH), QZ_COLUMN_OF(DrawingData, DRSORTS),
      QZ_COLUMN_OF(DrawingData, DRDATE),  QZ_COLUMN_OF(DrawingData, DRTITLE), QZ_COLUMN_OF(DrawingData, DRCUR),
      QZ_COLUMN_OF(DrawingData, DRCMNTS), QZ_COLUMN_OF(DrawingData, DRCOST),  QZ_COLUMN_OF(DrawingData, DRAMT),
      QZ_COLUMN_OF(DrawingData, DRSCHED), QZ_COLUMN_OF(DrawingData, DRTIME),  QZ_COLUMN_OF(DrawingData, DRSRC),
      QZ_COLUMN_OF(DrawingData, DRSRCN),  QZ_COLUMN_OF(DrawingData, DRSRCDT), QZ_COLUMN_OF(DrawingData, DRRECDT),
      QZ_COLUMN_OF(DrawingData, DRPCT),   QZ_COLUMN_OF(DrawingData, DRSTAT),  QZ_COLUMN_OF(DrawingData, DRSTDT),
      QZ_COLUMN_OF(DrawingData, DRAPRVD), QZ_COLUMN_OF(DrawingData, DRAPDT),  QZ_COLUMN_OF(DrawingData, DRSIZE),
      QZ_COLUMN_OF(DrawingData, DRSCALE), QZ_COLUMN_OF(DrawingData, DRAREA),  QZ_COLUMN_OF(DrawingData, DRMISC1),
      QZ_COLUMN_OF(DrawingData, DRMISC2)};
  return table;
}

DrawingData::DrawingData() : qzData(qzDocumentFileCode(), QZD_DRAWING, QStringLiteral("DRID")) {
  ColumnTable().Bind(*this);
}
// Goes through the default constructor so that the new object is bound to its own members before
// the values are copied in.
DrawingData::DrawingData(const DrawingData& other) : DrawingData() { ColumnTable().Copy(*this, other); }
DrawingData::DrawingData(const DrawingKeyData& key) : DrawingData() { SetData(key); }
DrawingData& DrawingData::operator=(const DrawingData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
DrawingData::~DrawingData() = default;

const qzColumnTable<DrawingKeyData>& DrawingKeyData::ColumnTable() {
  static const qzColumnTable<DrawingKeyData> table{QZ_COLUMN_OF(DrawingKeyData, DRID)};
  return table;
}
DrawingKeyData::DrawingKeyData(const vyNum<long>& drid)
    : qzData(qzDocumentFileCode(), QZD_DRAWING, QStringLiteral("DRID")), DRID(drid) {
  ColumnTable().Bind(*this);
}
DrawingKeyData::DrawingKeyData(const DrawingData& record) : DrawingKeyData(record.DRID) {}
DrawingKeyData::DrawingKeyData(const DrawingKeyData& other) : DrawingKeyData(other.DRID) {}
DrawingKeyData& DrawingKeyData::operator=(const DrawingKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

Drawing::Drawing(const vyioDataFile& file, short indexId) : qzCursor<DrawingData>(file, QZD_DRAWING, indexId) {}
Drawing::~Drawing() = default;

// ---- transmittal prefill

QString DrawingData::ItemId() const {
  // Revision and sketch each bring their own leading blank, so a missing one leaves no gap: number
  // "A1" with revision "2" and no sketch gives "A1 2".
  QString id = DRNUM.Format();
  if (!DRREV.IsNull()) id += u' ' + DRREV.Format();
  if (!DRSKTCH.IsNull()) id += u' ' + DRSKTCH.Format();
  return id;
}

// The file manager is not used, and item must not be null. The item's type is still DrawingDoc
// although the drawing is enclosed as "other".
void DrawingData::GetTransmittalPrefillItem(vydmFileManager*, TransmittalItemData* item) const {
  item->TICOPY = short(1);
  item->TIDESC = DRTITLE.Format();
  item->TDOCTPE = TransmittalItemData::DrawingDoc;
  item->TITMID = ItemId();
  item->TIDOCID = DRID;
  item->TIDATE = DRDATE;
  item->TIPRINT = false;
  item->TITUDOC = hqmRepTermCode(QStringLiteral("<611F>"));
}

CString DrawingData::GetTransmittalPrefillOtherDescription() const {
  return vyString::ReplaceCustomDescriptions(QStringLiteral("<611I>"));
}

vyAlpha DrawingData::GetTransmittalPrefillSendingOtherDescription() const {
  return vyString::ReplaceCustomDescriptions(QStringLiteral("<611F>"));
}
