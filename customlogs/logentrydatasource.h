// The rows of a custom log's entry grid: the entries of one job, written
// only while the job's record is locked, a new entry given its job and a
// record id, its contacts and cost codes checked first.
#pragma once

#include "com/ptr.h"
#include "vycommon/status.h"
#include "vydm/bufferedfile.h"

#include <optional>

class Job;
class LogEntryDlg;
struct IJCValidationHelper;
class vyioDataFile;
struct vydmCallbackInfo;

class LogEntryDataSource : public vydmBufferedFileDataSource {
 public:
  LogEntryDataSource(LogEntryDlg* window, const vyioDataFile* master, vydmQuery* query, vyTask* task);
  ~LogEntryDataSource() override;

  void SetJobId(long jobId) { m_lJobId = jobId; }
  long JobId() const { return m_lJobId; }
  // Writes the focus row under the job's lock; true when there was nothing
  // to write or it was written.
  // A new row whose typing was all erased is let go as an untouched one is.
  bool ValidateRow(unsigned long row = 0, bool notify = true) override;
  // Writes the focus row; a write the data file refuses says why.
  [[nodiscard]] short SaveRow() override;
  // Deletes the focus row's entry; a deletion the data file refuses says
  // why, and the entry stays in the grid and in the file.
  [[nodiscard]] short DeleteRow() override;
  using vydmBufferedFileDataSource::DeleteRow;
  QString RowDescription() const override;

  // Row events: before a write (0 goes on, 1 stops) and before a deletion
  // (vydmDELETE_ROW goes on, 1 stops).
  int OnBeforeWriteRow(vydmCallbackInfo* info);
  int OnBeforeDeleteRow(vydmCallbackInfo* info);
  // The focus row's entry id, made when it has none yet ("" when it cannot
  // be made).
  QString GetEntryID();
  // The answer of a check of the row: a check that cannot be made is no
  // check passed.
  enum class Check { Passed, Failed, NotMade };
  // `failure`, where given, is set to what a check not made answered.
  static Check IsContactValid(const QString& contactId, HRESULT* failure = nullptr);

 private:
  // A new record id into the entry-id column; false (after the message) when
  // none could be made.
  bool MakeEntryId();
  // Each check tells the user what stopped the write and shows its cell.
  bool ContactsAreValid();
  // Why the address book could not be asked whether a contact is one (its
  // answer `failure`).
  static QString WhyAddressBookNotRead(HRESULT failure);
  // Whether the current job is gone from the file (read without a lock): a
  // read that fails for another reason does not say so.
  bool JobDeleted() const;
  // Job::ConcurrencyCheckStart for the row's write: whether the job's
  // record is locked; nothing when the master file could not be read for
  // it (another program's hold kept the check out), which refuses the save
  // and says why, as a refused write of the log file does.
  std::optional<bool> LockTheJob(Job& job);
  bool CostCodesAreValid();
  // Null when the check cannot be made.
  CComPtr<IJCValidationHelper> CreateValidationHelper() const;

  LogEntryDlg* m_pWindow;
  const vyioDataFile* m_pMasterFile;
  long m_lJobId = 0;
};
