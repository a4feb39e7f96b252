// The data source that one operation of a business object works on (load,
// save, delete, property access): held for the operation and closed, when
// open, as it ends.  While any is held the object's data connection does not
// change, so that every data source of one operation works on one connection.
#pragma once

#include "com/ptr.h"
#include "vyDataAccess.h"

// What a business object counts of its proxies; the object's default
// CanChangeDataConnection hook.
class CDataSourceProxyOwner {
 public:
  virtual ~CDataSourceProxyOwner() = default;

  bool HoldsDataSource() const { return heldDataSources_ > 0; }
  // The class hook of the connection change: not while a data source is held.
  bool CanChangeDataConnection() const { return !HoldsDataSource(); }

 private:
  friend class CDataSourceProxy;
  int heldDataSources_ = 0;
};

class CDataSourceProxy {
 public:
  explicit CDataSourceProxy(CDataSourceProxyOwner& owner) : owner_(owner) {}
  // Releases the data source; a close that fails does not stop the release.
  ~CDataSourceProxy();
  CDataSourceProxy(const CDataSourceProxy&) = delete;
  CDataSourceProxy& operator=(const CDataSourceProxy&) = delete;

  // Holds `source` (with a reference) in place of the one held before.
  void Hold(vyMiddleLayerDataAccess::IDataSource* source);
  vyMiddleLayerDataAccess::IDataSource* Get() const { return source_; }
  vyMiddleLayerDataAccess::IDataSource* operator->() const { return source_; }
  explicit operator bool() const { return source_ != nullptr; }

  // Closes the data source when it is open and lets go of it.  The data
  // source is let go of also when asking or closing fails; that failure is
  // answered.
  [[nodiscard]] HRESULT Release();

 private:
  CDataSourceProxyOwner& owner_;
  CComPtr<vyMiddleLayerDataAccess::IDataSource> source_;
};
