// qzDocContactDataSource: the contacts that a document form holds beside
// its record, one list of contact ids per contact type, on a document-contact
// manager of the document file.  The form's contact controls edit these
// lists; a transmittal being written hands its lists to the documents it
// carries (Submittal::ModifyMainRecordBasedOnTransmittal reads its "To" and
// "Cc" contacts).
#pragma once

#include "core/contacts/qzdocumentcontacts.h"

#include <map>
#include <vector>

class qzDocContactDataSource : public qzDocumentContactManager {
 public:
  using DocumentContactType = qzDocContact::ContactType;

  explicit qzDocContactDataSource(vyioDataFile& documentFile);
  ~qzDocContactDataSource() override;

  // Replaces the type's contacts, in order.
  void SetContacts(const DocumentContactType& type, const std::vector<CString>& contactIds);
  // The type's contact ids in order, empty entries left out.
  void Contacts(const DocumentContactType& type, std::vector<CString>& contactIds) const;

 private:
  std::map<DocumentContactType, std::vector<CString>> contacts_;
};
