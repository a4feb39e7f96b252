// Data exchange between controls and data sources, and the call-backs a
// source makes when a column's value or the focus row changes.
#pragma once

#include "vydm/datasource.h"

#include <QString>
#include <functional>
#include <map>
#include <utility>

class CWnd;

// What a call-back is told.
struct vydmCallbackInfo {
  vydmDataSource* source = nullptr;
  int item = 0;
  int column = -1;  // the column of a column call-back
  int row = -1;     // the focus row
  // A row being read (vydmCB_ROWFETCH): its values, by column place.
  const QStringList* fetched = nullptr;
  // The control of a control call-back, and the event.
  CWnd* control = nullptr;
  int event = 0;
};

// Call-back items.
constexpr int vydmCB_ROWBEFOREWRITE = 0;   // the focus row is about to be written: non-zero stops it
constexpr int vydmCB_ROWBEFOREDELETE = 3;  // the focus row is about to be deleted: vydmDELETE_ROW lets it go
constexpr int vydmCB_COLCHANGED = 1;  // a column's new value changed
constexpr int vydmCB_ROWNEW = 2;      // a new row was started
constexpr int vydmCB_ROWBEFOREREVERT = 5;  // the focus row's changes are about to be dropped: non-zero keeps them
constexpr int vydmCB_ROWSAVED = 6;    // the focus row was written
constexpr int vydmCB_ROWREAD = 7;     // the focus row was read again (moved, re-read or cancelled)
constexpr int vydmCB_ROWCHANGE = 8;   // the focus row changed
constexpr int vydmCB_ROWDELETED = 9;  // the focus row was deleted
constexpr int vydmCB_ROWFETCH = 14;   // a row is read from the file: answer 1 leaves it out

// The before-delete call-back's answer that lets a deletion go on.
constexpr int vydmDELETE_ROW = 776;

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
  int FireRow(vydmDataSource* source, int item, const QStringList* fetched = nullptr);
  bool HasRowCallback(const QString& nodeLabel, int item) const;
  // Call-backs of a control's events (vydmCTL_EVT_*), by control id.
  void SetCtlCallback(unsigned controlId, int event, vydmCallback callback);
  int FireCtl(CWnd* control, unsigned controlId, int event, vydmDataSource* source = nullptr);
  // The control's validate, clicked and changed events also run the
  // call-backs of another id (a control's user id) after its own, while
  // those answered 0.
  void JoinCtlCallbacks(unsigned controlId, unsigned otherId);

 private:
  int FireOneCtl(CWnd* control, unsigned controlId, int event, vydmDataSource* source);

  std::map<std::pair<QString, int>, vydmCallback> columns_;
  std::map<std::pair<QString, int>, vydmCallback> rows_;
  std::map<std::pair<unsigned, int>, vydmCallback> controls_;
  std::map<unsigned, unsigned> joined_;
};

// Where a control's value lives.
class vydmDEXBase {
 public:
  virtual ~vydmDEXBase() = default;
  virtual QString Value() const = 0;
  // Writes a value; false when it could not be written.
  virtual bool SetValue(const QString& text, int flags, bool notify) = 0;
  virtual vydmDataSource* Source() const { return nullptr; }
  // The source column it reads and writes (-1: none).
  virtual int SourceColumn() const { return -1; }
  virtual bool IsReadOnly() const { return readOnly_; }
  virtual void SetReadOnly(bool readOnly, unsigned long = 0, bool = true) { readOnly_ = readOnly; }

 private:
  bool readOnly_ = false;
};

// The value of one column of a source's focus row (its new value); a row of
// the window shows the stored value.
class vydmDEXtoDSCol : public vydmDEXBase {
 public:
  vydmDEXtoDSCol(vydmDataSource* source, int column, int = 0) : source_(source), column_(column) {}
  QString Value() const override;
  virtual QString Value(int row) const;
  bool SetValue(const QString& text, int flags = 0, bool notify = true) override;
  vydmDataSource* Source() const override { return source_; }
  int SourceColumn() const override { return column_; }
  int Column() const { return column_; }

 private:
  vydmDataSource* source_;
  int column_;
};

// A value of its own (a text held by a dialog rather than by a source).
template <class T>
class vydmDEXtoTemplType : public vydmDEXBase {
 public:
  explicit vydmDEXtoTemplType(T value = T()) : value_(std::move(value)) {}
  QString Value() const override { return QString(value_); }
  bool SetValue(const QString& text, int = 0, bool = true) override {
    if (IsReadOnly()) return false;
    value_ = T(text);
    return true;
  }
  const T& Get() const { return value_; }
  void Set(const T& value) { value_ = value; }

 private:
  T value_;
};

// The source column an exchange reads and writes; -1 when it has none.
inline int vydmSourceColumnOf(const vydmDEXBase* dex) { return dex ? dex->SourceColumn() : -1; }

// A control's exchange: a column of a source, or another exchange (not owned).
class vydmDEXProxy : public vydmDEXBase {
 public:
  vydmDEXProxy(vydmDataSource* source, int column) : source_(source), column_(column) {}
  explicit vydmDEXProxy(vydmDEXBase* other) : other_(other) {}
  QString Value() const override;
  bool SetValue(const QString& text, int flags = 0, bool notify = true) override;
  vydmDataSource* Source() const override;
  int SourceColumn() const override { return other_ ? other_->SourceColumn() : column_; }
  bool IsReadOnly() const override { return other_ ? other_->IsReadOnly() : vydmDEXBase::IsReadOnly(); }
  void SetReadOnly(bool readOnly, unsigned long flags = 0, bool notify = true) override;
  int Column() const { return column_; }
  vydmDEXBase* Other() const { return other_; }

 private:
  vydmDataSource* source_ = nullptr;
  int column_ = -1;
  vydmDEXBase* other_ = nullptr;
};
