// qzCachedContacts: the names of documents' contacts of one type, for lists
// of documents that show them in a column.  The last 100 documents asked
// for are kept per contact type, so that a list scrolled back and forth
// does not read them again; CachedDEX is the list column that shows them.
#pragma once

#include "core/contacts/doccontactcodes.h"
#include "core/contacts/qzdocumentcontacts.h"
#include "mfc/afxstr.h"
#include "vydm/exchange.h"

#include <array>
#include <list>
#include <map>
#include <memory>

class vydmDataSource;

class qzCachedContacts {
 public:
  using DocumentType = qzDocContact::DocumentType;
  using DocumentContactType = qzDocContact::ContactType;
  static constexpr size_t kCapacity = 100;

  qzCachedContacts(vyioDataFile& documentFile, const DocumentType& type);
  ~qzCachedContacts();

  // The names of the document's contacts of the type, joined by ", " (the
  // contacts without a name left out); "" for an empty document id.
  CString GetContactName(const DocumentContactType& type, const CString& documentId);
  // The id of the document's one named contact of the type; "" when it has
  // none or several.
  CString GetContactID(const DocumentContactType& type, const CString& documentId);
  // A column of a list of documents that shows the contacts of the type of
  // the document whose id is in the list's column `idColumn`.
  std::unique_ptr<vydmDEXBase> CreateProxy(vydmDataSource* list, const CString& idColumn,
                                           const DocumentContactType& type);

 private:
  struct Entry {
    CString contactId;
    CString names;
  };
  struct Cache {
    std::list<CString> order;  // oldest first
    std::map<CString, Entry> entries;
  };

  const Entry& Lookup(const DocumentContactType& type, const CString& documentId);
  Entry Read(const DocumentContactType& type, const CString& documentId);

  qzDocumentContactManager manager_;
  DocumentType documentType_;
  std::array<Cache, qzDocContact::ContactOther> caches_;  // per type code 1 to 27
};

// The list column of a qzCachedContacts: the names of the focus row's (or a
// row's) document; it writes nothing.
class CachedDEX : public vydmDEXBase {
 public:
  CachedDEX(vydmDataSource* list, qzCachedContacts* cache, const CString& idColumn,
            qzCachedContacts::DocumentContactType type)
      : list_(list), cache_(cache), idColumn_(idColumn), type_(type) {}

  QString Value() const override;
  QString Value(int row) const;
  bool SetValue(const QString&, int, bool) override { return false; }
  vydmDataSource* Source() const override { return list_; }

 private:
  vydmDataSource* list_;
  qzCachedContacts* cache_;
  CString idColumn_;
  qzCachedContacts::DocumentContactType type_;
};
