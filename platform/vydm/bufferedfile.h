// The buffered file data source: the rows of a query over one table of a
// data file, in the order of the query's index, read a window at a time.
//
// Only the window's rows are in memory (as texts, with a bookmark each), so
// the source costs the same for ten rows as for a million; moving past the
// window reads the next rows from the data file and drops as many at the
// other end.  SaveRow writes the focus row's new values through the file
// (an update under the record's lock, or an insert for a new row); DeleteRow
// deletes the record.
#pragma once

#include "vydm/datasource.h"
#include "vydm/query.h"
#include "vycommon/cursor.h"

#include <deque>
#include <memory>

class vyData;
class vydmDSColumnAttachments;
class vyioBookmark;
struct vyioIndexInfo;
class vyTask;

// SaveRow's answer when a new value does not fit its column (a letter in a
// number column, a number too large to be stored exactly): nothing is
// written.
constexpr short vydmStatusBadValue = 1001;
// SaveRow's and DeleteRow's answer when the source has no open file.
constexpr short vydmStatusNotOpen = 15;

class vydmBufferedFileDataSource : public vydmDataSource {
 public:
  // Opens the query's file through `files` (a manager of the source's own
  // when none is given).
  vydmBufferedFileDataSource(vydmQuery* query, vyTask* task, vydmFileManager* files = nullptr);
  ~vydmBufferedFileDataSource() override;

  // 0 when the query's file and table could be opened.
  short OpenStatus() const { return openStatus_; }
  vydmQuery* Query() const { return query_; }
  vydmQueryNode* Cursor() const { return query_->Root(); }
  vydmFileManager& FileManager() const { return *files_; }
  // The task the source was made for (may be null).
  vyTask* Task() const { return task_; }
  QString ColHeading(int index) const override;

  // A file the save (or the deletion) needs that another program holds
  // answers vyioStatus::TransactionActive, whether the hold kept out the
  // write or a read it needed; one that cannot be opened, read or written
  // answers vyioStatus::Failed.  Either way nothing is said here: the
  // window says why (WhyRefused) in the box of its refusal.
  [[nodiscard]] short SaveRow() override;
  // The column (-1: none) and the new value that made the last SaveRow
  // answer vydmStatusBadValue.
  int RefusedColumn() const { return refusedColumn_; }
  const QString& RefusedValue() const { return refusedValue_; }
  [[nodiscard]] short DeleteRow() override;
  using vydmDataSource::DeleteRow;
  // Why the last SaveRow or DeleteRow answered `status` (not 0), for the
  // person, without a closing stop: the value that does not fit its
  // column, the file another program holds and whose program it is, or
  // what else keeps the file from the write (vyioWhyNotWritten,
  // vyWhyWriteRefused).
  QString WhyRefused(short status) const;
  // Reads the window again from its first row.
  void Requery();
  // Whether the source reads through a cursor of its data file (it opened).
  bool HasFileCursor() const { return cursor_ != nullptr; }
  // A source whose file did not open tries again (what stood in its way
  // may be gone); whether it now reads through a cursor.
  bool OpenAgain();
  // Whether the file did not open, or its last read or write could not be
  // made (which the person was told): a find that answered false then says
  // nothing of the rows, and a caller keeps what it shows from them.
  bool Unread() const { return !cursor_ || unread_; }
  // The places of the source's columns that make the key of its index, in
  // key order (key columns the source does not read are left out).
  std::vector<int> IndexColumns() const;
  // With every key column of a unique index given, the finds position on the
  // index by key through the file: the found record heads the window; when
  // there is none the source stands after its last row (on its new row, or
  // on the last row when it makes none).  Other finds scan the rows as every
  // source does.
  bool FindGE() override;
  bool FindGT() override;
  // A window made shorter drops the rows it no longer shows: those after
  // its end, then, to keep the focus row, those before it.  A focus row
  // with changes keeps the window as it is.
  void SetWindowSize(int rows) override;
  std::unique_ptr<vydmBookmark> GetFocusRowBookmark() const override;
  bool GoToBookmark(const vydmBookmark& mark, bool notify) override;
  // Record conditions and key ranges of the file's cursor (see vyioCursor);
  // they take effect when the rows are read again.
  vyioStatus::Status AttachCondition(short handle, bool apply = true, bool invert = false,
                                     vyioCursor::ConditionConnector connector = vyioCursor::ConditionAnd);
  vyioStatus::Status DetachCondition(short handle = 0);
  vyioStatus::Status AttachRange(short handle);
  vyioStatus::Status DetachRange();
  // The cursor the source reads through (null when the file did not open).
  vyioCursor* FileCursor() const;
  // Reads in the order of another index of the table (its conditions and
  // range kept); the source then has no rows until it moves or finds.
  // False when the table has no such index.
  bool SetCurrentIndex(short index);
  short CurrentIndexId() const { return index_; }
  // The attachments column at a place (the column "#ATTACH"); null for any
  // other column.
  vydmDSColumnAttachments* AttachmentsColumn(int index) const;
  // Reads a column of the focus row again from its record.
  void RefreshColumn(int index);
  // Makes the focus row the current record of its table in the data file
  // (for the file's notes and links); false for a new row or a row gone.
  bool MoveCursorToFocus();
  // The open data file of the query (a closed file when it did not open).
  const vyioDataFile& File() const;

 protected:
  bool ReadFirst() override;
  bool ReadLast() override;
  int ReadAfter(int count) override;
  int ReadBefore(int count) override;
  bool AnyRowBeforeWindow() const override;

 private:
  // The reads and writes of the file; a file they need that cannot be
  // opened or read ends them with x_abort_exception (vyIsFileFailure), which
  // the calls above turn into no rows read, or a refused write.
  bool ReadFirstOfFile();
  bool ReadLastOfFile();
  int ReadAfterOfFile(int count);
  int ReadBeforeOfFile(int count);
  short SaveRowToFile();
  short DeleteRowFromFile();
  // The window emptied after a read that could not be made; answers false.
  bool ShowNoRows();
  void Open();
  void OpenCursor();
  // The window read again from the cursor's record down; whether rows lie
  // above it is left open until a move asks.
  void ReadFromCurrent();
  bool IsKeyFind() const;
  const vyioIndexInfo* CurrentIndex() const;
  bool Find(bool after);
  bool FindByKey(bool after);
  // The window read from the first record at (or after) the bound key;
  // false, with the window as it was, when there is none.
  bool ReadFromKey(bool after);
  Row CurrentRow() const;
  bool Append();
  bool Prepend();
  void TrimFront();
  void TrimBack();
  bool PeekNext();
  bool PeekPrev();
  const vyioBookmark* MarkOf(int row) const;
  bool ApplyNewValues();
  QString ColumnText(size_t column) const;
  vyioStatus::Status SaveAttachments();

  vydmQuery* query_;
  vyTask* task_;
  std::unique_ptr<vydmFileManager> ownFiles_;
  vydmFileManager* files_;
  short openStatus_ = vydmStatusNotOpen;
  std::unique_ptr<vyioCursor> cursor_;
  short index_ = 0;
  struct AttachedCondition {
    short handle;
    bool apply;
    bool invert;
    vyioCursor::ConditionConnector connector;
  };
  std::vector<AttachedCondition> conditions_;
  short range_ = 0;
  int refusedColumn_ = -1;
  QString refusedValue_;
  // Why the last write was refused, where a file it needed failed it.
  QString refusal_;
  // The last use of the file could not be made (a read asked while a grid
  // paints may make it, hence mutable).
  mutable bool unread_ = false;
  std::vector<std::unique_ptr<vyData>> values_;  // bound to the cursor, one per column
  std::deque<vyioBookmark> marks_;               // one per stored row of the window
  // One per column; set for attachments columns only.
  std::vector<std::unique_ptr<vydmDSColumnAttachments>> attachments_;
};
