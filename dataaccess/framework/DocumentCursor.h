// The document cursor: the record cursor of the document data sources (change
// events, their details, change orders, commitment change orders and their
// details).  Besides the record it keeps the document's contacts -- lists of
// contact ids by contact type, stored in the document-contact table of the
// same data file -- and gives one type's contacts as contacts XML.
//
// The contacts are read again after every successful fetch, when first asked
// for.  Insert, Update and Delete write the contacts and the record in one
// transaction of the file's transaction group: either both are written or
// neither is.  A contact whose name the address book does not know is kept
// with an empty name, so that contacts read and written back are not lost.
#pragma once

#include "com/bstr.h"
#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzdocumentcontacts.h"
#include "dataaccess/framework/ColumnSpecs.h"
#include "vycommon/cursor.h"

#include <functional>
#include <memory>

class CDocumentCursor : public vyioCursor {
 public:
  using DocumentContactType = qzDocContact::ContactType;

  // `contactsFile` is the file the contacts are kept through (the cursor's
  // own file when null); the column names may be empty but for the
  // document's id; `owner` is kept for the data source that made the cursor.
  CDocumentCursor(const vyioDataFile& file, vyioDataFile* contactsFile, short table, short index, long documentType,
                  const CString& documentIdColumn, const CString& jobIdColumn, const CString& parentIdColumn,
                  void* owner = nullptr);
  ~CDocumentCursor() override;

  vyioStatus::Status FetchFirst(bool lock = false) override;
  vyioStatus::Status FetchLast(bool lock = false) override;
  vyioStatus::Status FetchNext(bool lock = false) override;
  vyioStatus::Status FetchCurrent(bool lock = false) override;
  vyioStatus::Status FetchPrev(bool lock = false) override;
  vyioStatus::Status FetchEQ(bool lock = false) override;
  vyioStatus::Status FetchGE(bool lock = false) override;
  vyioStatus::Status FetchGT(bool lock = false) override;
  // Contacts first, then the record; a failure of either writes neither and
  // is answered (1 for a failure that carries only an HRESULT).
  vyioStatus::Status Insert(short* index = nullptr) override;
  vyioStatus::Status Update(short* index = nullptr, UpdateMethod method = UpdateCurrent) override;
  vyioStatus::Status Delete() override;
  void Initialize() override;

  // Whether a column of the table mirrors the names of a contact type.
  virtual bool IsContactNamesColumn(BSTR column) const;
  // The column that mirrors the names of a contact type (empty: none).
  virtual CString ContactNamesColumn(DocumentContactType type) const;

  // The contacts of the row in the buffer; throws vyMiddleLayerException.
  qzDocumentContacts* DocumentContacts();
  // The contacts XML of one type (all contacts for type 2 (Cc), only the
  // first for any other type).
  HRESULT GetDocumentContact(DocumentContactType type, BSTR* xml);
  // Replaces one type's contacts by those of a contacts XML, and takes over
  // the text (it is freed).  E_INVALIDARG, with error info and the contacts
  // unchanged, for a text that is not contacts XML.
  HRESULT PutDocumentContact(DocumentContactType type, BSTR xml);

  long DocumentType() const { return documentType_; }
  void* Owner() const { return owner_; }

 protected:
  // The display name of a contact; empty when the address book does not know it.
  virtual CString ContactName(const CString& contactId);

 private:
  vyioStatus::Status Fetched(vyioStatus::Status status);
  vyioStatus::Status WriteWithContacts(const char* operation, bool remove, const std::function<vyioStatus::Status()>& write);
  long LongColumn(const CString& column) const;

  const vyioDataFile& contactsFile_;
  std::unique_ptr<qzDocumentContactManager> manager_;  // made when contacts are first asked for
  qzDocumentContacts* contacts_ = nullptr;
  bool contactsStale_ = true;
  CString documentIdColumn_;
  CString parentIdColumn_;
  CString jobIdColumn_;
  long documentType_;
  void* owner_;
};

// The document contacts of kind N of the accessor's document cursor, as a
// contacts XML property.
template <class Accessor, class Cursor, long N>
struct DocumentContact_ColumnDataPolicies {
  static constexpr VARTYPE kWriteType = VT_BSTR;
  static constexpr long kTypeCode = vyPOTypeConverters::kText;
  static std::unique_ptr<vyData> CreateVYData() { return vyColumnPolicy::NewText(); }
  static HRESULT GetValue(CColumnDataAccess* accessor, const QString& column, VARIANT* out) {
    if (!accessor || column.isEmpty()) return E_INVALIDARG;
    if (!out) return E_POINTER;
    auto* cursor = dynamic_cast<Cursor*>(accessor->ColumnCursor());
    if (!cursor) return E_FAIL;
    BSTR xml = nullptr;
    const HRESULT hr = cursor->GetDocumentContact(static_cast<qzDocContact::ContactType>(N), &xml);
    if (FAILED(hr)) {
      SysFreeString(xml);
      return hr;
    }
    VariantClear(out);
    out->vt = VT_BSTR;
    out->bstrVal = xml;
    return S_OK;
  }
  static HRESULT SetValue(CColumnDataAccess* accessor, const QString& column, const VARIANT& value) {
    if (!accessor || column.isEmpty()) return E_INVALIDARG;
    if (value.vt != VT_BSTR) return vyColumnPolicy::Refused(E_INVALIDARG, column, QStringLiteral("it takes contacts XML text"));
    auto* cursor = dynamic_cast<Cursor*>(accessor->ColumnCursor());
    if (!cursor) return E_FAIL;
    return cursor->PutDocumentContact(static_cast<qzDocContact::ContactType>(N),
                                      SysAllocStringLen(value.bstrVal, SysStringLen(value.bstrVal)));
  }
};
