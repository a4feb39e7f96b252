#include "vydm/exchange.h"

void vydmCallbackMgr::SetColCallback(const QString& columnId, int item, vydmCallback callback) {
  columns_[{columnId.toUpper(), item}] = std::move(callback);
}

void vydmCallbackMgr::SetRowCallback(const QString& nodeLabel, int item, vydmCallback callback) {
  rows_[{nodeLabel, item}] = std::move(callback);
}

int vydmCallbackMgr::FireCol(vydmDataSource* source, int column, int item) {
  auto found = columns_.find({source->ColID(column).toUpper(), item});
  if (found == columns_.end() || !found->second) return 0;
  vydmCallbackInfo info{source, item, column, source->FocusRow()};
  const vydmCallback callback = found->second;
  return callback(&info);
}

int vydmCallbackMgr::FireRow(vydmDataSource* source, int item) {
  auto found = rows_.find({source->NodeLabel(), item});
  if (found == rows_.end() || !found->second) return 0;
  vydmCallbackInfo info{source, item, -1, source->FocusRow()};
  const vydmCallback callback = found->second;
  return callback(&info);
}

QString vydmDEXProxy::Value() const {
  if (other_) return other_->Value();
  return source_ ? source_->NewValueAsString(column_) : QString();
}

void vydmDEXProxy::SetValue(const QString& text, int flags, bool notify) {
  if (other_) {
    other_->SetValue(text, flags, notify);
  } else if (source_ && source_->HasFocusRow()) {
    source_->SetNewValue(column_, text);
  }
}

vydmDataSource* vydmDEXProxy::Source() const { return other_ ? other_->Source() : source_; }
