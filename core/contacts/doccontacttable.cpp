/*
 * Declares the columns and indexes of the table and maps a document type to its id columns. The
 * order in IdColumns ties these together: TableDecl appends the columns in that order, and
 * OwnIdColumn and ParentIdColumn return places in it. A change of the order must therefore be
 * carried into OwnIdColumn.
 */
#include "core/contacts/doccontacttable.h"

#include "vycommon/dictionary.h"

namespace qzDocContact {

const std::array<QString, kIdColumnCount>& IdColumns() {
  static const std::array<QString, kIdColumnCount> columns = {
      QStringLiteral("DDTID"),  QStringLiteral("DDRID"),   QStringLiteral("DDSID"),   QStringLiteral("DDMID"),
      QStringLiteral("DDMIID"), QStringLiteral("DDMAID"),  QStringLiteral("DDDRID"),  QStringLiteral("DDCID"),
      QStringLiteral("DDCEID"), QStringLiteral("DDCEDID"), QStringLiteral("DDCOID"),  QStringLiteral("DDCCID"),
      QStringLiteral("DDCCDID"), QStringLiteral("DDFRID"), QStringLiteral("DDFEQID"), QStringLiteral("DDFEVID"),
      QStringLiteral("DDFEXID"), QStringLiteral("DDFRLID"), QStringLiteral("DDFRMID"), QStringLiteral("DDFSBID"),
      QStringLiteral("DDFRVID"), QStringLiteral("DDFWAID")};
  return columns;
}

int OwnIdColumn(DocumentType type) {
  // CorrespondenceLogEntry (23) lies beyond the range and also gives -1.
  if (!IsDocumentType(type)) return -1;
  // The transmittal's column comes first; the others follow in type order.
  switch (type) {
    case Transmittal: return 0;
    case RequestForInformation: return 1;
    case Submittal: return 2;
    // From type 4 on the place is the code less one: MeetingMinutes (4) gives 3, "DDMID", and
    // FieldReportEntryWA (22) gives 21, "DDFWAID".
    default: return static_cast<int>(type) - 1;
  }
}

int ParentIdColumn(DocumentType type) {
  switch (type) {
    case MeetingMinutesItem:
    case MeetingMinutesAttendee: return OwnIdColumn(MeetingMinutes);
    case ChangeEventDetail: return OwnIdColumn(ChangeEvent);
    case CommitmentChangeOrderDetail: return OwnIdColumn(CommitmentChangeOrder);
    // The field report entries, 15 to 22, share the parent column "DDFRID" at place 13;
    // FieldReport itself falls through to -1.
    default: return type > FieldReport && IsDocumentType(type) ? OwnIdColumn(FieldReport) : -1;
  }
}

vyioTableDecl TableDecl() {
  vyioTableDecl table;
  table.number = kTable;
  table.name = QStringLiteral("DOCCONTACT");
  table.columns = {vyioColumnDecl::Long(Column::DID),   vyioColumnDecl::Short(Column::DCTYPE),
                   vyioColumnDecl::Long(Column::DSEQ),  vyioColumnDecl::Alpha(Column::DCID, 38),
                   vyioColumnDecl::Long(Column::DDJOB), vyioColumnDecl::Short(Column::DDTYPE)};
  // The 22 id columns follow the six leading ones, which makes the row's 28.
  for (const QString& id : IdColumns()) table.columns.push_back(vyioColumnDecl::Long(id));
  table.indexes = {{kKeyIndex, {Column::DID, Column::DCTYPE, Column::DSEQ}, false},
                   {kDocumentIndex, {Column::DID, Column::DDTYPE, Column::DCTYPE, Column::DSEQ}, true}};
  return table;
}

}  // namespace qzDocContact
