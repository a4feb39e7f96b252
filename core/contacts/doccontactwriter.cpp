/*
 * Reads, replaces and removes the rows of one document by scanning the unique document index from
 * the document's first row until a row of another document appears. The member table_ is the one
 * row buffer: fetches fill it, RowOf tests it, and InsertRows sets it before each insert. Read,
 * Remove and Replace all position through FirstRow. The two writing methods delete or insert only
 * after BeginWrite allows it, and commit only when every step before has succeeded.
 */
#include "core/contacts/doccontactwriter.h"

#include "core/datafiles/qzfiletransaction.h"
#include "vycommon/openfile.h"

using namespace qzDocContact;

namespace {

// The end of a scan (12, 13) is no failure.
vyioStatus::Status EndOfScanIsSuccess(vyioStatus::Status status) {
  // Other statuses pass through unchanged, so real failures still reach the caller.
  return status == vyioStatus::EndOfFile || status == vyioStatus::NotFound ? vyioStatus::Success : status;
}

}  // namespace

// ---- the table object

_qzdDocumentContactTable::_qzdDocumentContactTable(const vyioDataFile& file) : vyioTable(file, kTable) {
  AttachColumn(Column::DID, DID);
  AttachColumn(Column::DCTYPE, DCTYPE);
  AttachColumn(Column::DSEQ, DSEQ);
  AttachColumn(Column::DCID, DCID);
  AttachColumn(Column::DDJOB, DDJOB);
  AttachColumn(Column::DDTYPE, DDTYPE);
  // ids[i] belongs to IdColumns()[i], so the places that OwnIdColumn and ParentIdColumn return
  // index ids directly.
  for (int i = 0; i < kIdColumnCount; ++i) AttachColumn(IdColumns()[i], ids[i]);
}

_qzdDocumentContactTable::~_qzdDocumentContactTable() = default;

void _qzdDocumentContactTable::Reset() {
  DID = 0;
  DCTYPE = 0;
  DSEQ = 0;
  DCID = QString();
  DDJOB = 0;
  DDTYPE = 0;
  for (auto& id : ids) id = 0;
}

// ---- the writer

_qzDocContactWriter::_qzDocContactWriter(const vyioDataFile& file) : fileNum_(file.FileNum()), table_(file) {}

_qzDocContactWriter::~_qzDocContactWriter() = default;

bool _qzDocContactWriter::RowOf(const qzDocumentContacts& contacts) const {
  // The id alone is not enough, since documents of different types may share it.
  return table_.DID.Value() == static_cast<long>(contacts.DocumentID()) &&
         table_.DDTYPE.Value() == static_cast<short>(contacts.DocumentType());
}

vyioStatus::Status _qzDocContactWriter::FirstRow(vyioCursor& cursor, const qzDocumentContacts& contacts) {
  // The reset must come before the key is set: it leaves DCTYPE and DSEQ at 0, which sorts before
  // the document's rows, as their contact types start at 1.
  table_.Reset();
  cursor.Clear();
  cursor.ClearFileBuffers();
  table_.DID = static_cast<long>(contacts.DocumentID());
  table_.DDTYPE = static_cast<short>(contacts.DocumentType());
  const auto status = cursor.FetchGE(false);
  if (status != vyioStatus::Success) return status;
  // The fetch takes the next key at or after the one asked for. For document 7 without rows it may
  // land on document 8, which counts as not found.
  return RowOf(contacts) ? vyioStatus::Success : vyioStatus::NotFound;
}

vyioStatus::Status _qzDocContactWriter::Read(qzDocumentContacts& contacts) {
  contacts.Clear();
  vyioCursor cursor(table_, kDocumentIndex);
  const int parentColumn = ParentIdColumn(contacts.DocumentType());
  bool read = false;
  auto status = FirstRow(cursor, contacts);
  while (status == vyioStatus::Success && RowOf(contacts)) {
    read = true;
    // A type without a parent has no column to read, so its contacts get parent 0.
    const unsigned long parent = parentColumn < 0 ? 0 : static_cast<unsigned long>(table_.ids[parentColumn].Value());
    // The index yields contact types in ascending order and DSEQ within each, so the contacts are
    // added in their stored order.
    contacts.Add(ToContactType(table_.DCTYPE.Value()), table_.DCID.Value(), parent);
    status = cursor.FetchNext(false);
  }
  // The loop also ends with Success, on reaching another document's row. After a real failure the
  // contacts read up to then stay in the object.
  if (status != vyioStatus::Success && EndOfScanIsSuccess(status) != vyioStatus::Success) return status;
  return read ? vyioStatus::Success : vyioStatus::NotFound;
}

vyioStatus::Status _qzDocContactWriter::BeginWrite(qzFileTransaction& transaction) const {
  const auto status = transaction.Start();
  // Success goes back as it is, with the guard's own transaction begun; only a group that is
  // already busy needs the further look.
  if (status != vyioStatus::TransactionActive) return status;
  // The group is busy: with the caller's own transaction (this file takes
  // part in it), or with another writer's.
  const auto& open = table_.File().OpenFile();
  return open && open->InTransaction() ? vyioStatus::Success : status;
}

// The cursor must stand on a row of the document, with that row in table_, as FirstRow leaves it.
// Each fetch refills table_, so the loop condition tests the following row before it is deleted.
vyioStatus::Status _qzDocContactWriter::DeleteRows(vyioCursor& cursor, const qzDocumentContacts& contacts) {
  auto status = vyioStatus::Success;
  while (status == vyioStatus::Success && RowOf(contacts)) {
    status = cursor.Delete();
    if (status == vyioStatus::Success) status = cursor.FetchNext(false);
  }
  // Running off the end just means that the document's rows were the last in the index.
  return status == vyioStatus::EndOfFile ? vyioStatus::Success : status;
}

vyioStatus::Status _qzDocContactWriter::Remove(const qzDocumentContacts& contacts) {
  vyioCursor cursor(table_, kDocumentIndex);
  auto status = FirstRow(cursor, contacts);
  // A document without rows deletes without a transaction.
  if (status != vyioStatus::Success) return EndOfScanIsSuccess(status);
  qzFileTransaction transaction(table_.File().TransactionGroup());
  status = BeginWrite(transaction);
  if (status == vyioStatus::Success) status = DeleteRows(cursor, contacts);
  if (status == vyioStatus::Success) status = transaction.Commit();
  return status;
}

vyioStatus::Status _qzDocContactWriter::InsertRows(qzDocumentContacts& contacts, unsigned long jobId) {
  // Must not be -1 here, since it indexes ids below; Replace turns such types away beforehand.
  const int ownColumn = OwnIdColumn(contacts.DocumentType());
  const int parentColumn = ParentIdColumn(contacts.DocumentType());
  vyioCursor cursor(table_, kDocumentIndex);
  // Types 1 to 26, then 27, which holds every other code; a type never
  // asked for has no list.
  for (const auto& [type, list] : contacts.lists_) {
    if (type < kFirstContactType || type > ContactOther) continue;
    long sequence = 0;
    for (const auto& contact : list.contacts) {
      // Skipped before the sequence is raised, so no gap arises: "A", empty, "B" are stored with
      // DSEQ 1 and 2.
      if (contact.contactId.isEmpty()) continue;
      // Clears what the previous contact or scan left in the buffer, so that id columns not set
      // below are written as 0.
      table_.Reset();
      cursor.Initialize();
      table_.DID = static_cast<long>(contacts.DocumentID());
      table_.DCTYPE = static_cast<short>(type);
      table_.DSEQ = ++sequence;
      table_.DCID = contact.contactId;
      table_.DDJOB = static_cast<long>(jobId);
      table_.DDTYPE = static_cast<short>(contacts.DocumentType());
      // For item 50 of meeting minutes 9, "DDMIID" gets 50 and "DDMID" gets 9.
      table_.ids[ownColumn] = static_cast<long>(contacts.DocumentID());
      if (parentColumn >= 0) table_.ids[parentColumn] = static_cast<long>(contact.parentDocId);
      // Success is 0, so any other status stops the inserting and is returned.
      if (const auto status = cursor.Insert()) return status;
    }
  }
  return vyioStatus::Success;
}

vyioStatus::Status _qzDocContactWriter::Replace(qzDocumentContacts& contacts, unsigned long jobId) {
  // Checked before a transaction starts or a row is deleted, so an unsupported type leaves the
  // table as it was.
  if (OwnIdColumn(contacts.DocumentType()) < 0) return vyioStatus::Failed;
  qzFileTransaction transaction(table_.File().TransactionGroup());
  auto status = BeginWrite(transaction);
  if (status != vyioStatus::Success) return status;
  vyioCursor cursor(table_, kDocumentIndex);
  status = FirstRow(cursor, contacts);
  // A document without rows is no error; the inserting simply follows. Old rows must go first,
  // because the new ones count DSEQ from 1 again and would collide with them in the unique index.
  status = status == vyioStatus::Success ? DeleteRows(cursor, contacts) : EndOfScanIsSuccess(status);
  if (status == vyioStatus::Success) status = InsertRows(contacts, jobId);
  // A failure leaves the rolling back to the guard (or to the caller that
  // holds the transaction).
  if (status == vyioStatus::Success) status = transaction.Commit();
  return status;
}
