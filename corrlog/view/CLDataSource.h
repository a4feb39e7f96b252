// CCLDataSource: the entry grid's rows, one per correspondence-log entry of
// the entry container (under the log window's filter, in its sort), read a
// window at a time.  It sorts through the container: by job, a column and
// id, either way, with the grid told before and after, so that the grid can
// hold its updates and put its focus back.
#pragma once

#include "com/ptr.h"
#include "vydm/podatasource.h"

#include <QString>
#include <functional>

class CCLDataSource : public vydmPOBufferedDataSource {
 public:
  using SortCallback = std::function<void()>;
  // The sort's name for the order from the last key to the first.
  static constexpr char kDescending[] = "#DESCENDING";

  // Rows of the container's entries, the 20 properties the grid reads.
  explicit CCLDataSource(vyMiddleLayerBusiness::IPersistentObjectSet* container);
  ~CCLDataSource() override;

  // A new row whose typing was all erased holds nothing to write: it is
  // let go as an untouched one is.  Otherwise the changed row is written.
  bool ValidateRow(unsigned long row = 0, bool notify = true) override;
  // Writes the focus row; when the entry refuses to be written, the write
  // refused call-back is told why (the entry's failure, unless its rules
  // already told the user).
  [[nodiscard]] short SaveRow() override;
  // Deletes the focus row's entry; when the entry refuses to be deleted,
  // the write refused call-back is told why, and the row stays.
  [[nodiscard]] short DeleteRow() override;
  using vydmPOBufferedDataSource::DeleteRow;
  // What the refused write was.
  enum class Write { Save, Delete };
  using WriteRefusedCallback = std::function<void(HRESULT why, Write refused)>;
  void SetWriteRefusedCallback(WriteRefusedCallback callback) { writeRefused_ = std::move(callback); }

  virtual bool CanSort() const { return true; }
  // Sorts the container by job, the column's id and id (descending when not
  // ascending).  A row that holds changes is committed first; when it cannot
  // be, the sort does not run (the user's changes stay).  A failing sort
  // shows Letterview message 114 and keeps the sort it had.
  virtual void Sort(short column, bool ascending);

  void SetBeforeSortCallback(SortCallback callback) { beforeSort_ = std::move(callback); }
  void SetAfterSortCallback(SortCallback callback) { afterSort_ = std::move(callback); }
  // Told when a sort ends the plain listing of the job's entries.
  void SetListingSortedCallback(SortCallback callback) { listingSorted_ = std::move(callback); }
  void SetSortColumn(const QString& column) { sortColumn_ = column; }
  void SetSortAscending(bool ascending) { sortAscending_ = ascending; }
  QString GetSortColumn() const { return sortColumn_; }
  bool GetSortAscending() const { return sortAscending_; }

 private:
  HRESULT PutSort(const QString& column, bool ascending);

  CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> container_;
  QString sortColumn_;
  bool sortAscending_ = false;
  SortCallback beforeSort_;
  SortCallback afterSort_;
  SortCallback listingSorted_;
  WriteRefusedCallback writeRefused_;
};
