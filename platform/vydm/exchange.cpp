/*
 * Keeps call-backs in maps keyed by an id and an item or event, and runs the one it finds,
 * answering 0 when there is none. The exchanges after it link a control to a source: they read and
 * write the new values of the focus row, and refuse a write when no row has the focus. A proxy
 * hands its calls to another exchange when it was built on one, and otherwise goes to its own
 * source.
 */
#include "vydm/exchange.h"

#include "vydm/events.h"

void vydmCallbackMgr::SetColCallback(const QString& columnId, int item, vydmCallback callback) {
  // Upper-cased here and in FireCol, so column ids match in any case; node labels must match
  // exactly. Setting the same pair again replaces its call-back.
  columns_[{columnId.toUpper(), item}] = std::move(callback);
}

void vydmCallbackMgr::SetRowCallback(const QString& nodeLabel, int item, vydmCallback callback) {
  rows_[{nodeLabel, item}] = std::move(callback);
}

int vydmCallbackMgr::FireCol(vydmDataSource* source, int column, int item) {
  auto found = columns_.find({source->ColID(column).toUpper(), item});
  if (found == columns_.end() || !found->second) return 0;
  vydmCallbackInfo info{source, item, column, source->FocusRow()};
  // Run from a copy, because the call-back may replace its own entry in the map while it runs.
  const vydmCallback callback = found->second;
  return callback(&info);
}

bool vydmCallbackMgr::HasRowCallback(const QString& nodeLabel, int item) const {
  auto found = rows_.find({nodeLabel, item});
  return found != rows_.end() && found->second;
}

int vydmCallbackMgr::FireRow(vydmDataSource* source, int item, const QStringList* fetched) {
  auto found = rows_.find({source->NodeLabel(), item});
  if (found == rows_.end() || !found->second) return 0;
  vydmCallbackInfo info{source, item, -1, source->FocusRow(), fetched};
  const vydmCallback callback = found->second;
  return callback(&info);
}

void vydmCallbackMgr::SetCtlCallback(unsigned controlId, int event, vydmCallback callback) {
  controls_[{controlId, event}] = std::move(callback);
}

int vydmCallbackMgr::FireOneCtl(CWnd* control, unsigned controlId, int event, vydmDataSource* source) {
  auto found = controls_.find({controlId, event});
  if (found == controls_.end() || !found->second) return 0;
  vydmCallbackInfo info{source, event, -1, source ? source->FocusRow() : -1};
  info.control = control;
  info.event = event;
  const vydmCallback callback = found->second;
  return callback(&info);
}

int vydmCallbackMgr::FireCtl(CWnd* control, unsigned controlId, int event, vydmDataSource* source) {
  const int answer = FireOneCtl(control, controlId, event, source);
  const auto joined = joined_.find(controlId);
  const bool joinedEvent = event == vydmCTL_EVT_VALIDATE || event == vydmCTL_EVT_CLICKED || event == vydmCTL_EVT_CHANGED;
  // With id 5 joined to 900, a changed event that 5 answers with 0 goes on to 900, while an answer
  // of 7 ends it there. A join of 900 itself is not followed, so joins cannot loop.
  if (answer != 0 || !joinedEvent || joined == joined_.end()) return answer;
  return FireOneCtl(control, joined->second, event, source);
}

void vydmCallbackMgr::JoinCtlCallbacks(unsigned controlId, unsigned otherId) { joined_[controlId] = otherId; }

QString vydmDEXtoDSCol::Value() const { return source_ ? source_->NewValueAsString(column_) : QString(); }

QString vydmDEXtoDSCol::Value(int row) const { return source_ ? source_->RowValue(row, column_) : QString(); }

bool vydmDEXtoDSCol::SetValue(const QString& text, int, bool) {
  // The column is checked too, since an exchange may be built with -1 for no column.
  if (!source_ || !source_->HasFocusRow() || column_ < 0 || column_ >= source_->NumColumns()) return false;
  source_->SetNewValue(column_, text);
  return true;
}

QString vydmDEXProxy::Value() const {
  if (other_) return other_->Value();
  return source_ ? source_->NewValueAsString(column_) : QString();
}

bool vydmDEXProxy::SetValue(const QString& text, int flags, bool notify) {
  if (other_) return other_->SetValue(text, flags, notify);
  if (!source_ || !source_->HasFocusRow()) return false;
  source_->SetNewValue(column_, text);
  return true;
}

void vydmDEXProxy::SetReadOnly(bool readOnly, unsigned long flags, bool notify) {
  // The state is kept where IsReadOnly looks for it: in the other exchange when there is one.
  if (other_) {
    other_->SetReadOnly(readOnly, flags, notify);
  } else {
    vydmDEXBase::SetReadOnly(readOnly, flags, notify);
  }
}

vydmDataSource* vydmDEXProxy::Source() const { return other_ ? other_->Source() : source_; }
