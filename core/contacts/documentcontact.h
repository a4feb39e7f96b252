// DocumentContactData: the plain record access to the document-contact table
// ("QZD" table 11).  It binds the first 14 of the row's 28 columns: the key,
// the contact, the job, the document type and the own-id columns of document
// types 1 to 8.  The library writes the table through the document-contact
// manager (qzdocumentcontacts.h), which keeps all 28 columns consistent;
// this class is for reading a document's rows.
//
// Reading the contacts of one document and contact type: set "DID" and
// "DCTYPE", leave "DSEQ" at 0, FetchGE, then FetchNext while "DID",
// "DCTYPE" -- and "DDTYPE", since documents of different types may share an
// id -- are the ones asked for.
#pragma once

#include "core/contacts/doccontactcodes.h"
#include "core/records/qzcolumntable.h"
#include "core/records/qzcursor.h"
#include "core/records/qzdata.h"
#include "vycommon/choice.h"
#include "vycommon/textvalues.h"

class DocumentContactData;

class DocumentContactKeyData : public qzData {
 public:
  using ContactUsageEnum = qzDocContact::ContactType;

  DocumentContactKeyData(const vyNum<long>& documentId, const hqmVYEnum<ContactUsageEnum>& contactType,
                         const vyNum<long>& sequence);
  explicit DocumentContactKeyData(const DocumentContactData& record);
  DocumentContactKeyData(const DocumentContactKeyData& other);
  DocumentContactKeyData& operator=(const DocumentContactKeyData& other);
  static const qzColumnTable<DocumentContactKeyData>& ColumnTable();

  vyNum<long> DID;
  hqmVYEnum<ContactUsageEnum> DCTYPE;
  vyNum<long> DSEQ;
};

class DocumentContactData : public qzData {
 public:
  using DocumentTypeEnum = qzDocContact::DocumentType;

  DocumentContactData();
  DocumentContactData(const DocumentContactData& other);
  explicit DocumentContactData(const DocumentContactKeyData& key);
  DocumentContactData& operator=(const DocumentContactData& other);
  static const qzColumnTable<DocumentContactData>& ColumnTable();
  ~DocumentContactData() override;

  vyNum<long> DID;
  hqmVYEnum<DocumentContactKeyData::ContactUsageEnum> DCTYPE;
  vyNum<long> DSEQ;
  vyAlpha DCID;
  vyNum<long> DDJOB;
  hqmVYEnum<DocumentTypeEnum> DDTYPE;
  vyNum<long> DDTID;
  vyNum<long> DDRID;
  vyNum<long> DDSID;
  vyNum<long> DDMID;
  vyNum<long> DDMIID;
  vyNum<long> DDMAID;
  vyNum<long> DDDRID;
  vyNum<long> DDCID;
};

// The names of the contact types (the column names of the contact lists).
template <>
const vyChoiceItems* hqmVYEnumItems<qzDocContact::ContactType>();

class DocumentContact : public qzCursor<DocumentContactData> {
 public:
  DocumentContact(const vyioDataFile& file, short indexId);
  DocumentContact(const DocumentContact&) = default;
  DocumentContact& operator=(const DocumentContact&) = default;
  ~DocumentContact() override;
};
