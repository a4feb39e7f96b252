/*
 * Gives the table's rows typed classes: a key of three columns, a record, and a cursor that fixes
 * the table number and leaves the index to its caller. Key and record each have one static column
 * table, which binds the columns to an object's members in the constructors and copies them in
 * assignments. A key can be made from a record and a record from a key, through the three key
 * columns they share.
 */
#include "core/contacts/documentcontact.h"

#include "core/contacts/doccontacttable.h"

namespace {

using namespace qzDocContact;

// Gives "DID;DCTYPE;DSEQ", the columns of index 0, for both the key and the record.
QString KeyColumns() { return Column::DID + u';' + Column::DCTYPE + u';' + Column::DSEQ; }

}  // namespace

// Pairs contact types 1 to 16 with their display names; 17 to 27 have no entry. The list is built
// on the first call and lives on, so the returned pointer stays valid.
template <>
const vyChoiceItems* hqmVYEnumItems<qzDocContact::ContactType>() {
  static const vyChoiceItems items{
      {ContactTo, QStringLiteral("To")},
      {ContactCc, QStringLiteral("Cc")},
      {ContactFrom, QStringLiteral("From")},
      {ContactReceivedFrom, QStringLiteral("Received From")},
      {ContactReturned, QStringLiteral("Returned")},
      {ContactAnswered, QStringLiteral("Answered")},
      {ContactForward, QStringLiteral("Forward")},
      {ContactHeld, QStringLiteral("Held")},
      {ContactAttendee, QStringLiteral("Attendee")},
      {ContactResponsible, QStringLiteral("Responsible")},
      {ContactPreparedBy, QStringLiteral("Prepared By")},
      {ContactDesigner, QStringLiteral("Designer")},
      {ContactInitiatedBy, QStringLiteral("Initiated By")},
      {ContactProceedApprovalBy, QStringLiteral("Proceed Approval By")},
      {ContactMisc, QStringLiteral("Misc.")},
      {ContactVendor, QStringLiteral("Vendor")},
  };
  return &items;
}

// ---- the key

DocumentContactKeyData::DocumentContactKeyData(const vyNum<long>& documentId,
                                               const hqmVYEnum<ContactUsageEnum>& contactType,
                                               const vyNum<long>& sequence)
    : qzData(qzDocumentFileCode(), kTable, KeyColumns()), DID(documentId), DCTYPE(contactType), DSEQ(sequence) {
  // The other two key constructors delegate to this one, so a copied key binds its own members
  // instead of relying on those of its source.
  ColumnTable().Bind(*this);
}

DocumentContactKeyData::DocumentContactKeyData(const DocumentContactData& record)
    : DocumentContactKeyData(record.DID, record.DCTYPE, record.DSEQ) {}

DocumentContactKeyData::DocumentContactKeyData(const DocumentContactKeyData& other)
    : DocumentContactKeyData(other.DID, other.DCTYPE, other.DSEQ) {}

// Built once and shared by all keys; it describes members of the class, not of one object, which
// is why Bind and Copy are handed the object.
const qzColumnTable<DocumentContactKeyData>& DocumentContactKeyData::ColumnTable() {
  static const qzColumnTable<DocumentContactKeyData> table{QZ_COLUMN_OF(DocumentContactKeyData, DID),
                                                           QZ_COLUMN_OF(DocumentContactKeyData, DCTYPE),
                                                           QZ_COLUMN_OF(DocumentContactKeyData, DSEQ)};
  return table;
}

DocumentContactKeyData& DocumentContactKeyData::operator=(const DocumentContactKeyData& other) {
  // Copies the column values alone; the qzData base is not assigned, so what it holds for this
  // object stays.
  ColumnTable().Copy(*this, other);
  return *this;
}

// ---- the record

DocumentContactData::DocumentContactData()
    : qzData(qzDocumentFileCode(), kTable, KeyColumns()), DCTYPE(ContactTo), DDTYPE(RequestForInformation) {
  // Both enum columns have been given valid codes by now, ContactTo and RequestForInformation,
  // each 1, so a new record does not start with a code of 0.
  ColumnTable().Bind(*this);
}

// Delegating first gives the copy its own base and bindings; the values are then carried over
// column by column.
DocumentContactData::DocumentContactData(const DocumentContactData& other) : DocumentContactData() {
  ColumnTable().Copy(*this, other);
}

// Only the key columns come from the key. The document type is not among them and stays
// RequestForInformation until the caller sets it or a row is read.
DocumentContactData::DocumentContactData(const DocumentContactKeyData& key) : DocumentContactData() {
  DID = key.DID;
  DCTYPE = key.DCTYPE;
  DSEQ = key.DSEQ;
}

DocumentContactData::~DocumentContactData() = default;

// Maps 14 columns: the six leading ones and the first eight id columns, "DDTID" to "DDCID".
// Copying and assigning go through this table, so a member added to the record needs an entry here
// to be carried along.
const qzColumnTable<DocumentContactData>& DocumentContactData::ColumnTable() {
  static const qzColumnTable<DocumentContactData> table{
      QZ_COLUMN_OF(DocumentContactData, DID),    QZ_COLUMN_OF(DocumentContactData, DCTYPE),
      QZ_COLUMN_OF(DocumentContactData, DSEQ),   QZ_COLUMN_OF(DocumentContactData, DCID),
      QZ_COLUMN_OF(DocumentContactData, DDJOB),  QZ_COLUMN_OF(DocumentContactData, DDTYPE),
      QZ_COLUMN_OF(DocumentContactData, DDTID),  QZ_COLUMN_OF(DocumentContactData, DDRID),
      QZ_COLUMN_OF(DocumentContactData, DDSID),  QZ_COLUMN_OF(DocumentContactData, DDMID),
      QZ_COLUMN_OF(DocumentContactData, DDMIID), QZ_COLUMN_OF(DocumentContactData, DDMAID),
      QZ_COLUMN_OF(DocumentContactData, DDDRID), QZ_COLUMN_OF(DocumentContactData, DDCID)};
  return table;
}

DocumentContactData& DocumentContactData::operator=(const DocumentContactData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

// ---- the cursor

DocumentContact::DocumentContact(const vyioDataFile& file, short indexId)
    : qzCursor<DocumentContactData>(file, kTable, indexId) {}

DocumentContact::~DocumentContact() = default;
