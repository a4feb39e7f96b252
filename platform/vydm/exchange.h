// Data exchange between controls and data sources, and the call-backs a
// source makes when a column's value or the focus row changes.
#pragma once

#include "vydm/datasource.h"

#include <QString>
#include <functional>
#include <map>

// What a call-back is told.
struct vydmCallbackInfo {
  vydmDataSource* source = nullptr;
  int item = 0;
  int column = -1;  // the column of a column call-back
  int row = -1;     // the focus row
};

// Call-back items.
constexpr int vydmCB_COLCHANGED = 1;  // a column's new value changed
constexpr int vydmCB_ROWCHANGE = 8;   // the focus row changed

using vydmCallback = std::function<int(vydmCallbackInfo*)>;

// The call-backs of a task's sources: per column id, or per source (node
// label), and per item.
class vydmCallbackMgr {
 public:
  explicit vydmCallbackMgr(void* = nullptr) {}
  void SetColCallback(const QString& columnId, int item, vydmCallback callback);
  void SetRowCallback(const QString& nodeLabel, int item, vydmCallback callback);
  // Calls the call-back of the column (or of the source), when there is one.
  int FireCol(vydmDataSource* source, int column, int item);
  int FireRow(vydmDataSource* source, int item);

 private:
  std::map<std::pair<QString, int>, vydmCallback> columns_;
  std::map<std::pair<QString, int>, vydmCallback> rows_;
};

// Where a control's value lives.
class vydmDEXBase {
 public:
  virtual ~vydmDEXBase() = default;
  virtual QString Value() const = 0;
  virtual void SetValue(const QString& text, int flags, bool notify) = 0;
  virtual vydmDataSource* Source() const { return nullptr; }
};

// The value of one column of a source's focus row (its new value).
class vydmDEXProxy : public vydmDEXBase {
 public:
  vydmDEXProxy(vydmDataSource* source, int column) : source_(source), column_(column) {}
  explicit vydmDEXProxy(vydmDEXBase* other) : other_(other) {}
  QString Value() const override;
  void SetValue(const QString& text, int flags = 0, bool notify = true) override;
  vydmDataSource* Source() const override;
  int Column() const { return column_; }

 private:
  vydmDataSource* source_ = nullptr;
  int column_ = -1;
  vydmDEXBase* other_ = nullptr;
};
