// The add-on data source as its users reach it: created by CLSID in the
// Alterstore component over a fresh data folder, with helpers that write
// add-ons, walk the rows, make sorts and filters, and read the add-on table
// back from the file without the data source.
#pragma once

#include "com/ptr.h"
#include "com/runtime.h"
#include "dataaccess/Alterstore_i.h"
#include "vyDataAccess.h"

#include <gtest/gtest.h>

#include <QString>
#include <initializer_list>
#include <vector>

namespace addontest {

using vyMiddleLayerDataAccess::IDataSource;

// One add-on's key values.
struct Addon {
  long id = 0;
  long job = 0;
  long changeEvent = 0;
  double sequence = 0;
  friend bool operator==(const Addon&, const Addon&) = default;
};

// One item of a filter: property, join type, value and operation.
struct FilterItem {
  const char* property;
  long joinType;
  CComVariant value;
  long operation = 0;
};

class AddonTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  const QString& Folder() const { return folder_; }
  IDataConnection* Connection() const { return connection_; }

  // A new add-on data source with the fixture's connection, opened (in a
  // transaction group of its own when `group` is not 0).
  CComPtr<IDataSource> OpenSource(short group = 0);
  // Writes add-ons through a data source.
  static void Add(IDataSource* source, const Addon& addon);
  static HRESULT TryAdd(IDataSource* source, const Addon& addon);
  // Writes add-ons straight into the file, in one transaction: id i (from
  // 1) has job 1 + (i - 1) % jobs, change event 1 + (i - 1) % events and
  // sequence i.
  void Seed(long count, long jobs, long events);

  static CComVariant Get(IDataSource* source, const char* property);
  static HRESULT Set(IDataSource* source, const char* property, const VARIANT& value);
  static long Id(IDataSource* source) { return Get(source, "ID").lVal; }
  // The ids of the rows from the first, moving next to the end.
  static std::vector<long> Walk(IDataSource* source);
  // The ids from the last, moving previous to the start.
  static std::vector<long> WalkBack(IDataSource* source);
  // Stands the data source on the row with this id (current sort 0).
  static bool Find(IDataSource* source, long id);

  static CComPtr<vyComUtils::IStringCollection> Sort(std::initializer_list<const char*> names);
  static CComPtr<vyMiddleLayer::IFilterItemCollection> Filter(std::initializer_list<FilterItem> items);
  static CComPtr<vyMiddleLayer::IFilterItemCollection> Filter(const std::vector<FilterItem>& items);

  // The add-ons that the file holds, in id order, read without the data
  // source.
  std::vector<Addon> Stored() const;

 private:
  QString folder_;
  CComPtr<IDataConnection> connection_;
};

// The thread's error info description (and clears it); empty for none.
QString TakeErrorDescription();
// The text of a middle-layer message.
QString MiddleLayerText(long id);
// The text of one of Alterstore's own messages.
QString ModuleText(long id);

}  // namespace addontest
