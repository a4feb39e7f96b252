// DataFileManagerHelper: sets up the suite's data-file manager for a task --
// the manager itself, its initializer in the factory manager (so that every
// object the factory makes shares the manager's data files) and, for a
// transaction group other than 0, the transaction-group initializer under
// the product code "QZ" -- and registers data files with it.
//
//   DataFileManagerHelper files;                       // group 31111
//   files.Initialize(factoryManager, 31111);           // once; later calls do nothing
//   files.AddDataFileReference(1301, 0, "QZD", 0);     // unless registered already
//   files.OpenFiles();
//
// Copies share the manager and the factory manager.  When an initialized
// helper goes, the manager's initializer leaves the factory manager.
#pragma once

#include "com/ptr.h"
#include "mfc/afxstr.h"
#include "suite/vyFactoryManager.h"

namespace vyDataFileManager {
struct IDataFileManager;
}
using vyDataFileManager::IDataFileManager;

class DataFileManagerHelper {
 public:
  static constexpr short kDefaultTransactionGroup = 31111;

  explicit DataFileManagerHelper(short group = kDefaultTransactionGroup);
  DataFileManagerHelper(const DataFileManagerHelper& other);
  DataFileManagerHelper& operator=(const DataFileManagerHelper& other);
  ~DataFileManagerHelper();

  // Sets the data-file manager up with the factory manager's object factory;
  // 0 at once when it was set up before.  E_FAIL without a factory manager
  // or object factory, or when a part of the set-up does not answer the
  // interface it needs (reported as error info and in the event log);
  // otherwise the first failing HRESULT, or the last result.
  long Initialize(CComPtr<IFactoryManager> factoryManager, short group);
  // Registers a data file under (code, third, first) with the manager unless
  // it has one there already.  A nonzero `second` is the number of an open
  // of that file, which the manager's objects then share (with its
  // record-level-security policy) instead of opening the file themselves.
  long AddDataFileReference(short first, short second, CString code, short third);
  // The number of the file registered under (code, first, second); 0 when
  // there is none or it cannot be opened.
  short GetFileResourceNum(const char* code, short first, short second);
  // Opens the manager's files in the helper's transaction group; 0 without a
  // manager, E_FAIL when the manager cannot.
  long OpenFiles();
  // Objects made by the factory manager's object factory; E_FAIL without one.
  long CreateObject(const wchar_t* progId, IUnknown** object);
  long CreateObjectEx(GUID clsid, GUID iid, IUnknown** object);
  CComPtr<IObjectFactory> FetchObjectFactory();
  void PutDataFileManager(CComPtr<IDataFileManager> manager);
  void PutFactoryManager(CComPtr<IFactoryManager> manager);

  short TransactionGroup() const { return group_; }
  bool IsInitialized() const { return initialized_; }

 private:
  HRESULT RegisterManagerInitializer(IObjectFactory* factory);
  HRESULT RegisterTransactionGroupInitializer(IObjectFactory* factory);

  CComPtr<IFactoryManager> factoryManager_;
  CComPtr<IDataFileManager> dataFileManager_;
  short group_;
  bool initialized_ = false;
};
