// The document-contact table, table 11 of the document file "QZD": one row
// per contact of a document, 28 columns -- the document id ("DID"), the
// contact type ("DCTYPE"), the contact's place in its type ("DSEQ"), the
// contact id ("DCID"), the job ("DDJOB"), the document type ("DDTYPE") and
// one id column per document type (the document's own id, and its parent's).
//
// Index 0 is "DID;DCTYPE;DSEQ".  Documents of different types may share an
// id, so index 0 may hold one key for several documents; index 1,
// "DID;DDTYPE;DCTYPE;DSEQ", is unique and holds the rows of one document
// together, in contact-type and "DSEQ" order.
#pragma once

#include "core/contacts/doccontactcodes.h"

#include <QString>
#include <array>

struct vyioTableDecl;

namespace qzDocContact {

inline constexpr short kTable = 11;
inline constexpr short kKeyIndex = 0;
inline constexpr short kDocumentIndex = 1;

namespace Column {
inline const QString DID = QStringLiteral("DID");
inline const QString DCTYPE = QStringLiteral("DCTYPE");
inline const QString DSEQ = QStringLiteral("DSEQ");
inline const QString DCID = QStringLiteral("DCID");
inline const QString DDJOB = QStringLiteral("DDJOB");
inline const QString DDTYPE = QStringLiteral("DDTYPE");
}  // namespace Column

// The id columns of the document types, in the order of the row ("DDTID"
// first, "DDFWAID" last).
inline constexpr int kIdColumnCount = 22;
const std::array<QString, kIdColumnCount>& IdColumns();

// The place in IdColumns() of a document type's own id, and of its
// parent's (-1 for a type without a parent); -1 for an unknown type.
int OwnIdColumn(DocumentType type);
int ParentIdColumn(DocumentType type);

// The table's declaration, part of the document file's dictionary
// (core/records/qzddictionary.h).  Its name "DOCCONTACT" is the one files of
// the earlier build carry.
vyioTableDecl TableDecl();

}  // namespace qzDocContact
