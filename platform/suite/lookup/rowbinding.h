// The row that a look-up object of the suite stands for: loaded by a key from
// its table in the job-cost file or the address book, read column by column
// by the object's getters.
#pragma once

#include "com/variant.h"
#include "vycommon/status.h"
#include "suite/jobcostdata/store.h"

#include <optional>

namespace vysuite::lookup {

// A filter name that a class's table lacks but another table links it to:
// the filter holds the rows whose `via` column equals the `via` column of a
// row of `table` whose `name` column holds the value (contracts "of a job"
// through the jobs of their items).
struct RowLink {
  const char* name;
  const char* table;
  const char* via;
};

// Which rows a class of objects reads, and how it fails.
struct RowClass {
  const char* table;
  const char* source;         // the class's ProgID, for error info
  HRESULT notFound;           // what a load that finds nothing answers
  const char* singleKey = nullptr;  // the column a key that is a single value names (first key column when null)
  const RowLink* link = nullptr;    // the filter name linked through another table, if any
};

// The criteria that a key names: a pair collection (VT_DISPATCH or
// VT_UNKNOWN) of key names and values, or one value of the single-key
// column.  A key name is a column of the table, or names the column
// "<name>ID", or names a column once its underscores are taken out
// ("CONTRACT_ID"); "ID" names the first key column of a table without an "ID"
// column.  E_INVALIDARG for a key that names no column.
[[nodiscard]] HRESULT KeyCriteria(const VARIANT& key, const RowClass& rowClass, jc::Criteria* criteria);
// The column of the table that a key name means; empty when none.
QString KeyColumn(const jc::Table& table, const QString& name);
// A VARIANT as a stored value (text, integer or real); nothing for other types.
std::optional<vyioValue> ValueOf(const VARIANT& value);
// A text as a stored value; a null text is the empty text.
vyioValue TextValue(BSTR text);

class RowBinding {
 public:
  explicit RowBinding(const RowClass& rowClass) : class_(rowClass) {}

  const RowClass& Class() const { return class_; }
  const jc::Table& Table() const;
  // Loads the row of the key from the folder; the class's not-found answer,
  // with error info, when there is none (the loaded row is then forgotten).
  [[nodiscard]] HRESULT Load(const QString& folder, const VARIANT& key);
  [[nodiscard]] HRESULT LoadWhere(const QString& folder, const jc::Criteria& criteria);
  void Adopt(jc::Row row) { row_ = std::move(row); dirty_ = false; }
  void Forget() { row_.reset(); dirty_ = false; }
  bool Loaded() const { return row_.has_value(); }
  bool Dirty() const { return dirty_; }
  const jc::Row& Row() const { return *row_; }
  // The loaded row, to change (E_UNEXPECTED before a load).
  [[nodiscard]] HRESULT Change(const QString& column, const vyioValue& value);
  // Writes the changed row; S_OK when nothing changed.
  [[nodiscard]] HRESULT Save(const QString& folder);

  [[nodiscard]] HRESULT GetText(BSTR* out, const char* column) const;
  [[nodiscard]] HRESULT GetLong(long* out, const char* column) const;
  [[nodiscard]] HRESULT GetShort(short* out, const char* column) const;
  [[nodiscard]] HRESULT GetReal(double* out, const char* column) const;
  [[nodiscard]] HRESULT GetFlag(VARIANT_BOOL* out, const char* column) const;

  // Error info with the class's source.
  HRESULT Report(HRESULT hr, const QString& text) const;

 private:
  template <class Out, class Read>
  HRESULT Answer(Out* out, Read read) const;

  const RowClass& class_;
  std::optional<jc::Row> row_;
  bool dirty_ = false;
};

}  // namespace vysuite::lookup
