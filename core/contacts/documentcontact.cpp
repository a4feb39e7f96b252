#include "core/contacts/documentcontact.h"

#include "core/contacts/doccontacttable.h"

namespace {

using namespace qzDocContact;

QString DocumentFile() { return QStringLiteral("QZD"); }
QString KeyColumns() { return Column::DID + u';' + Column::DCTYPE + u';' + Column::DSEQ; }

}  // namespace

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
    : qzData(DocumentFile(), kTable, KeyColumns()), DID(documentId), DCTYPE(contactType), DSEQ(sequence) {
  AddColumns();
}

DocumentContactKeyData::DocumentContactKeyData(const DocumentContactData& record)
    : DocumentContactKeyData(record.DID, record.DCTYPE, record.DSEQ) {}

DocumentContactKeyData::DocumentContactKeyData(const DocumentContactKeyData& other)
    : DocumentContactKeyData(other.DID, other.DCTYPE, other.DSEQ) {}

void DocumentContactKeyData::AddColumns() {
  AddColumn(Column::DID, &DID);
  AddColumn(Column::DCTYPE, &DCTYPE);
  AddColumn(Column::DSEQ, &DSEQ);
}

// ---- the record

DocumentContactData::DocumentContactData()
    : qzData(DocumentFile(), kTable, KeyColumns()), DCTYPE(ContactTo), DDTYPE(RequestForInformation) {
  AddColumns();
}

DocumentContactData::DocumentContactData(const DocumentContactData& other)
    : qzData(other.FileCode(), other.TableID(), other.IdColumns()),
      DID(other.DID), DCTYPE(other.DCTYPE), DSEQ(other.DSEQ), DCID(other.DCID), DDJOB(other.DDJOB),
      DDTYPE(other.DDTYPE), DDTID(other.DDTID), DDRID(other.DDRID), DDSID(other.DDSID), DDMID(other.DDMID),
      DDMIID(other.DDMIID), DDMAID(other.DDMAID), DDDRID(other.DDDRID), DDCID(other.DDCID) {
  AddColumns();
}

DocumentContactData::DocumentContactData(const DocumentContactKeyData& key) : DocumentContactData() {
  DID = key.DID;
  DCTYPE = key.DCTYPE;
  DSEQ = key.DSEQ;
}

DocumentContactData::~DocumentContactData() = default;

void DocumentContactData::AddColumns() {
  AddColumn(Column::DID, &DID);
  AddColumn(Column::DCTYPE, &DCTYPE);
  AddColumn(Column::DSEQ, &DSEQ);
  AddColumn(Column::DCID, &DCID);
  AddColumn(Column::DDJOB, &DDJOB);
  AddColumn(Column::DDTYPE, &DDTYPE);
  vyNum<long>* ids[] = {&DDTID, &DDRID, &DDSID, &DDMID, &DDMIID, &DDMAID, &DDDRID, &DDCID};
  for (int i = 0; i < 8; ++i) AddColumn(qzDocContact::IdColumns()[i], ids[i]);
}

// ---- the cursor

DocumentContact::DocumentContact(const vyioDataFile& file, short indexId)
    : qzCursor<DocumentContactData>(file, kTable, indexId) {}

DocumentContact::~DocumentContact() = default;
