/*
 * Finds and builds the columns of a query node, and the queries and table definitions of a task.
 * Lookups are linear and return the first match. The vectors own their entries through unique_ptr,
 * so a pointer handed out stays good while more entries are added.
 */
#include "vydm/query.h"

void vydmQueryColumn::Describe(short length, bool rightJustify, const QString& description) {
  length_ = length;
  rightJustify_ = rightJustify;
  description_ = description;
}

vydmQueryColumn* vydmQueryNode::AddColumn(vydmQueryColumn* column) {
  columns_.emplace_back(column);
  return column;
}

vydmQueryColumn* vydmQueryNode::Column(const QString& id, bool add) {
  // as_const picks the const overload, which does the search; a plain call would come back to this
  // function without end.
  if (const vydmQueryColumn* found = std::as_const(*this).Column(id)) return const_cast<vydmQueryColumn*>(found);
  return add ? AddColumn(new vydmTableColumnQueryColumn(id, 1)) : nullptr;
}

const vydmQueryColumn* vydmQueryNode::Column(const QString& id) const {
  for (const auto& column : columns_) {
    if (column->ColumnID().compare(id, Qt::CaseInsensitive) == 0) return column.get();
  }
  return nullptr;
}

void vydmQuery::SetRoot(const vydmTableDef* table, const vyioFileSpec& spec, short index, int flags) {
  spec_ = spec;
  table_ = table ? table->table : 0;
  index_ = index;
  flags_ = flags;
}

vydmQuery* vydmObjectManager::FindQuery(const QString& name) const {
  for (const auto& query : queries_) {
    if (query->Name() == name) return query.get();
  }
  return nullptr;
}

vydmQuery* vydmObjectManager::NewQuery(const QString& name) {
  queries_.push_back(std::make_unique<vydmQuery>(name));
  return queries_.back().get();
}

const vydmTableDef* vydmObjectManager::Table(const QString& fileCode, short table) {
  // File codes match in any case, so "cnd" and "CND" with table 1 share one definition, spelled as
  // first asked for.
  for (const auto& known : tables_) {
    if (known->fileCode.compare(fileCode, Qt::CaseInsensitive) == 0 && known->table == table) return known.get();
  }
  tables_.push_back(std::make_unique<vydmTableDef>(vydmTableDef{fileCode, table}));
  return tables_.back().get();
}
