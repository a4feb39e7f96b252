// The sorts a data-source class accepts: each a sort value (which is also the
// index number its cursor is opened on) and the index's key as property
// names, in key order.
#pragma once

#include "com/bstr.h"
#include "dataaccess/framework/ColumnSpecs.h"
#include "suite/dataaccess/vyStringCollection.h"

#include <initializer_list>
#include <map>
#include <vector>

// The change-management sort values: 32-bit, shared by all data sources.
using qzChangeManagementSorts = long;

class CSortSpec {
 public:
  explicit CSortSpec(long sortValue) : sortValue_(sortValue) {}
  virtual ~CSortSpec() = default;

  long GetSortValue() const { return sortValue_; }
  void AddProperty(const QString& name) { properties_.emplace_back(name); }
  const std::vector<CComBSTR>& GetProperties() const { return properties_; }
  // Whether a sort collection names exactly these properties, in order.
  bool Matches(vyComUtils::IStringCollection* sort) const;

 private:
  long sortValue_;
  std::vector<CComBSTR> properties_;
};

// A class's accepted sorts by sort value.
using SortMap = std::map<long, CSpecRef<CSortSpec>>;

// Adds an accepted sort to a map: AddSort(map, 53, {"QZJobID", "Number", "ID"}).
void AddSort(SortMap& map, long sortValue, std::initializer_list<const char*> properties);
