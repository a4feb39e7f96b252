// The process-wide set of the suite's objects: the object factory (with its
// factory manager), the data connection, security and the data-file
// resolver.  Components bracket their use with CreateFactory (or
// SetFactoryManager with a factory manager of their own) and DeleteFactory;
// the objects are made by the first and torn down by the last.
#pragma once

#include "com/ptr.h"
#include "mfc/afxstr.h"
#include "suite/vyAuthInterfaces.h"
#include "suite/vyDataConnection.h"
#include "suite/vyDataFileResolver.h"
#include "suite/vyFactoryManager.h"

class qzVYOrmoSuiteManager {
 public:
  qzVYOrmoSuiteManager() = default;
  explicit qzVYOrmoSuiteManager(const CString& name) : m_sName(name) {}
  qzVYOrmoSuiteManager(const qzVYOrmoSuiteManager&) = default;
  qzVYOrmoSuiteManager& operator=(const qzVYOrmoSuiteManager&) = default;
  virtual ~qzVYOrmoSuiteManager();

  // Makes the suite's objects once per process (connecting the data
  // connection to the data folder when `connect`), or counts one more user;
  // the object factory with a reference.  Throws the text "The accounting
  // Suite Manager was not created. We can not run QZ" (a std::string) when
  // they cannot be made; nothing is kept then.
  static CComPtr<IObjectFactory> CreateFactory(bool connect);
  // The object factory with a reference; null before creation.
  static CComPtr<IObjectFactory> GetFactory();
  // Takes a caller's factory manager as the process's object factory (this
  // class then adds and removes no initializers of its own), or counts one
  // more user when there is one already.
  static void SetFactoryManager(CComPtr<IFactoryManager>& manager);
  // Releases one user; the last one tears the objects down.
  static void DeleteFactory();
  // A copy of the factory manager.
  static long CloneFactoryManager(IFactoryManager** clone);
  // The suite's data connection (the suite's objects are made first, without
  // connecting, when there are none).
  static long GetDataConnection(CComPtr<IDataConnection>& connection);
  // The security manager of the current user; E_FAIL before creation.
  static long GetSecurityManager(CComPtr<ISecurity>& security);
  // Sets up the job-cost global initializer once: E_FAIL when the job-cost
  // application is not installed, 0x80440332 when its data file is missing.
  static long InitializeJCGlobalInitializer();

  // Does nothing.
  void test(CComPtr<IDataConnection>&) {}

  // The state, process-wide.  The suite's objects are released where the
  // suite ends (the last DeleteFactory), with everything else the library
  // keeps of them, and never by a destructor as the process exits
  // (qzsuitekept.h): a program that ends with exit() while the suite is up
  // (the host whose display went away) has unloaded the suite's servers by
  // then, and a release would call into code that is gone.
  static short m_refCount;
  static CComPtr<IObjectFactory>& m_spObjectFactory;
  static CComPtr<IDataFileResolver>& m_spDataFileResolver;
  static bool m_bAddInitializer;
  static bool m_bJCGLobalObjectCreated;
  static bool m_bJCGlobalObjectInitialized;

  // The module's client id: its own GUID, shared by every component of the module.
  static const char* const kClientId;

 protected:
  static long _InitializeDataFileResolver();
  static void _ReleaseDataFileResolver();

 private:
  // Asks the suite's object initializer (under "vyOrmoObjInitializer.Initializer").
  static long ObjectServices(CComPtr<IUnknown>& services);
  static void TearDown();

  CString m_sName;
};
