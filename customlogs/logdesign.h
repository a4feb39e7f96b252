// The in-memory design of one custom log: its name, log number, columns and
// their display order.  The order lives in order rows of the global design
// file "SDM" (LCID, LCSEQ, LCNAME) that the file manager opens.
#pragma once

#include "customlogs/logcolumn.h"

#include <QString>
#include <memory>
#include <vector>

class FileManager;
class LogOrderRecord;

class LogDesign {
 public:
  static constexpr short kAllColumns = 1;  // filter of ColumnCount and ColumnAt
  static constexpr short kVisibleColumns = 0;

  LogDesign(const QString& name, FileManager* files);
  virtual ~LogDesign();
  LogDesign(const LogDesign&) = delete;
  LogDesign& operator=(const LogDesign&) = delete;

  const QString& Name() const { return m_sName; }
  void SetName(const QString& name) { m_sName = name; }
  unsigned short LogNumber() const { return m_nLogNumber; }
  void SetLogNumber(unsigned short number) { m_nLogNumber = number; }

  // A new column, owned by the design, appended to the columns.
  LogColumn* AddColumn();
  // The column takes the place after the last one of the display order.
  void AppendOrdered(LogColumn* column);
  unsigned short ColumnCount(short filter) const;
  // The n-th column (from 1) in the order they were added, counting all
  // columns or the visible ones only; null beyond the end.
  LogColumn* ColumnAt(unsigned short n, short filter) const;
  // The n-th visible column (from 1) in display order; null beyond the end.
  LogColumn* OrderedColumnAt(unsigned short n) const;
  // The visible column at place n (from 1) of the display order changes
  // places with the visible column before / after it; the hidden columns
  // between keep their places relative to the other one.
  void MoveLeft(unsigned short n);
  void MoveRight(unsigned short n);
  void HideUnavailable(bool jobCost, bool equipment, bool extras, bool categories);
  // Whether the visible column just before `column` in display order has the kind.
  bool PreviousVisibleIsKind(LogColumnType type, const LogColumn* column) const;

  // The display order from the order rows (rebuilt from the column order,
  // and saved, when a column has no row).
  void LoadOrder();
  // The log's order rows anew from the display order; false when the old
  // rows could not all be removed or a row could not be written, with the
  // data-file library's status of that write in OrderFailure.
  bool SaveOrder();
  bool DeleteOrder();
  short OrderFailure() const { return m_nOrderFailure; }

  const std::vector<LogColumn*>& DisplayOrder() const { return m_Order; }

 private:
  LogOrderRecord* OrderRecord();
  // SaveOrder's and DeleteOrder's writes: 0, or the first failing status.
  short WriteOrder();
  short RemoveOrder();
  void SortOrder();
  void RebuildOrder();
  // Place in m_Order of the n-th visible column; -1 when there is none.
  int OrderIndexOfVisible(unsigned short n) const;

  FileManager* m_pFiles;
  std::unique_ptr<LogOrderRecord> m_pOrderRecord;
  QString m_sName;
  unsigned short m_nLogNumber = 0;
  short m_nOrderFailure = 0;
  std::vector<std::unique_ptr<LogColumn>> m_Columns;
  std::vector<LogColumn*> m_Order;
};
