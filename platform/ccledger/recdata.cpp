/*
 * Maps column ids to value objects and copies values between records of the same table. Objects
 * bound through AddColumn are not owned and must outlive their use here; only a copy-constructed
 * record owns its values.
 */
#include "ccledger/recdata.h"

ccRecData::ccRecData(const QString& fileCode, short tableId) : fileCode_(fileCode), tableId_(tableId) {}

ccRecData::ccRecData(const QString& fileCode, short tableId, const QString& idColumns)
    : fileCode_(fileCode), tableId_(tableId), idColumns_(idColumns) {}

ccRecData::ccRecData(const ccRecData& other)
    : fileCode_(other.fileCode_), tableId_(other.tableId_), idColumns_(other.idColumns_) {
  owned_.reserve(other.columns_.size());
  for (const auto& [id, value] : other.columns_) {
    owned_.push_back(value->Clone());
    // Points at the heap object, not at the slot in owned_, so the binding holds even if that
    // vector moves its elements.
    columns_.emplace_back(id, owned_.back().get());
  }
}

ccRecData& ccRecData::operator=(const ccRecData& other) {
  if (this != &other) SetData(other);
  return *this;
}

ccRecData::~ccRecData() = default;

void ccRecData::AddColumn(const QString& columnId, vyData* value) {
  if (!value) return;
  for (auto& column : columns_) {
    if (column.first == columnId) {
      column.second = value;
      return;
    }
  }
  columns_.emplace_back(columnId, value);
}

bool ccRecData::SetData(const ccRecData& other) {
  // File codes match regardless of case, whereas column ids must match exactly.
  if (other.tableId_ != tableId_ || other.fileCode_.compare(fileCode_, Qt::CaseInsensitive) != 0) return false;
  for (const auto& [id, value] : columns_) {
    const vyData* source = other.Column(id);
    // Columns the other record lacks keep their value, and a value object shared by both is
    // skipped.
    if (!source || source == value) continue;
    vyioValue stored;
    source->Store(stored);
    value->Load(stored);
  }
  return true;
}

// Empty parts are dropped: "A;;B" gives A and B, and an empty string gives an empty list.
QStringList ccRecData::IdColumnList() const { return idColumns_.split(u';', Qt::SkipEmptyParts); }

vyData* ccRecData::Column(const QString& columnId) const {
  for (const auto& [id, value] : columns_)
    if (id == columnId) return value;
  return nullptr;
}
