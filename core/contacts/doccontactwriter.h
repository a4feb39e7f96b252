// The document-contact manager's own reader and writer of the
// document-contact table: the table object with a value for each of the 28
// columns, and the reading, replacing and deleting of one document's rows.
#pragma once

#include "core/contacts/doccontacttable.h"
#include "core/contacts/qzdocumentcontacts.h"
#include "vycommon/cursor.h"
#include "vycommon/textvalues.h"

class qzFileTransaction;

class _qzdDocumentContactTable : public vyioTable {
 public:
  explicit _qzdDocumentContactTable(const vyioDataFile& file);
  ~_qzdDocumentContactTable() override;

  // Every column empty or zero.
  void Reset();

  vyNum<long> DID;
  vyNum<short> DCTYPE;
  vyNum<long> DSEQ;
  vyAlpha DCID;
  vyNum<long> DDJOB;
  vyNum<short> DDTYPE;
  std::array<vyNum<long>, qzDocContact::kIdColumnCount> ids;
};

class _qzDocContactWriter {
 public:
  explicit _qzDocContactWriter(const vyioDataFile& file);
  virtual ~_qzDocContactWriter();
  _qzDocContactWriter(const _qzDocContactWriter&) = delete;
  _qzDocContactWriter& operator=(const _qzDocContactWriter&) = delete;

  vyioStatus::Status Read(qzDocumentContacts& contacts);
  vyioStatus::Status Replace(qzDocumentContacts& contacts, unsigned long jobId);
  vyioStatus::Status Remove(const qzDocumentContacts& contacts);

 private:
  // Starts the transaction that a write runs in: 0 when the rows may be
  // written (in the guard's transaction, or in the one the caller holds on
  // the group), else the status that keeps them from being written.
  vyioStatus::Status BeginWrite(qzFileTransaction& transaction) const;
  // Moves the cursor to the document's first row: 0 when there is one.
  vyioStatus::Status FirstRow(vyioCursor& cursor, const qzDocumentContacts& contacts);
  bool RowOf(const qzDocumentContacts& contacts) const;
  // Deletes the rows from the cursor's row on, inside the caller's transaction.
  vyioStatus::Status DeleteRows(vyioCursor& cursor, const qzDocumentContacts& contacts);
  vyioStatus::Status InsertRows(qzDocumentContacts& contacts, unsigned long jobId);

  short fileNum_;
  _qzdDocumentContactTable table_;
};
