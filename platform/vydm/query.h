// Queries of the data manager: which table of which data file a source
// reads, in the order of which index, and which of its columns.
#pragma once

#include "vycommon/datafile.h"
#include "vydm/filemanager.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class vydmQueryColumn {
 public:
  explicit vydmQueryColumn(const QString& id) : id_(id) {}
  virtual ~vydmQueryColumn() = default;
  const QString& ColumnID() const { return id_; }
  // Filled from the data file's dictionary when a source opens the query.
  short DefaultWidth() const { return length_ < 4 ? 4 : length_; }
  short Length() const { return length_; }
  bool Capitalize() const { return capitalize_; }
  bool RightJustify() const { return rightJustify_; }
  const QString& Desc() const { return description_; }
  short MinHeadWidth() const { return static_cast<short>(description_.size()); }
  void Describe(short length, bool rightJustify, const QString& description);
  void SetCapitalize(bool on) { capitalize_ = on; }
  // The column's custom list: the texts a user picks from (empty: none).
  const QStringList& CustomList() const { return customList_; }
  void SetCustomList(const QStringList& texts) { customList_ = texts; }

 private:
  QString id_;
  short length_ = 0;
  bool capitalize_ = false;
  bool rightJustify_ = false;
  QString description_;
  QStringList customList_;
};

class vydmTableColumnQueryColumn : public vydmQueryColumn {
 public:
  vydmTableColumnQueryColumn(const QString& id, int style) : vydmQueryColumn(id), style_(style) {}
  int Style() const { return style_; }

 private:
  int style_;
};

// One table of a query, with the columns read from it.
class vydmQueryNode {
 public:
  void SetStyle(int style) { style_ = style; }
  int Style() const { return style_; }
  // Takes the column.
  vydmQueryColumn* AddColumn(vydmQueryColumn* column);
  // The column of an id (any case); with `add`, a new one when there is none.
  vydmQueryColumn* Column(const QString& id, bool add = false);
  const vydmQueryColumn* Column(const QString& id) const;
  const std::vector<std::unique_ptr<vydmQueryColumn>>& Columns() const { return columns_; }

 private:
  int style_ = 0;
  std::vector<std::unique_ptr<vydmQueryColumn>> columns_;
};

// A table of a data file, as a query's root names it.
struct vydmTableDef {
  QString fileCode;
  short table = 0;
};

class vydmQuery {
 public:
  explicit vydmQuery(const QString& name) : name_(name) {}
  const QString& Name() const { return name_; }
  void SetRoot(const vydmTableDef* table, const vyioFileSpec& spec, short index, int flags = 0);
  vydmQueryNode* Root() { return &root_; }
  const vydmQueryNode* Root() const { return &root_; }
  vydmQueryColumn* Column(const QString& id, bool add = false) { return root_.Column(id, add); }
  const vyioFileSpec& Spec() const { return spec_; }
  short Table() const { return table_; }
  short Index() const { return index_; }
  int Flags() const { return flags_; }

 private:
  QString name_;
  vyioFileSpec spec_{QString(), 0, 0};
  short table_ = 0;
  short index_ = 0;
  int flags_ = 0;
  vydmQueryNode root_;
};

// The queries and tables of a task, by name.
class vydmObjectManager {
 public:
  vydmQuery* FindQuery(const QString& name) const;
  vydmQuery* NewQuery(const QString& name);
  const vydmTableDef* Table(const QString& fileCode, short table);

 private:
  std::vector<std::unique_ptr<vydmQuery>> queries_;
  std::vector<std::unique_ptr<vydmTableDef>> tables_;
};
