// The data-file helper: the data-file manager and its initializers set up
// once in a factory manager, data files registered once, and the reports of
// a set-up that cannot be finished.

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/runtime.h"
#include "core/datafiles/datafilemanagerhelper.h"
#include "suite/contacts/vyDataFileManagerInitializer.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "testsupport/keptservers.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"
#include "win/eventlog.h"

#include <gtest/gtest.h>

// The middle layer's transaction-group initializer, by class and interface.
inline constexpr CLSID kGroupInitializerClsid = MakeGuid("5A266ED5-645B-4958-B9CB-53ED73182192");
// The double below answers this id with its ITransactionGroupInitializer, through the entry in its
// interface map that names the id outright.
inline constexpr IID kGroupInitializerIid = MakeGuid("41394774-BA5A-46FE-8613-1D55B67168C8");

namespace {

using vyDataFileManager::IDataFileReference;
using vyDataFileManager::IDataFileTransactionGroup;

CComBSTR Text(const char* text) { return CComBSTR(QString::fromLatin1(text)); }

// A data-file manager that knows no file; `Grouped` also takes a transaction group.
class CPlainManager : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CPlainManager, &vyDataFileManager::CLSID_DataFileManager>,
                      public IDispatchImpl<IDataFileManager, &IIDOf<IDataFileManager>> {
 public:
  VY_COM_INTERFACES(CPlainManager, VY_COM_ENTRY(IDataFileManager), VY_COM_ENTRY2(IDispatch, IDataFileManager))
  CPlainManager() { ++made; }
  // An unknown file is answered with a null reference and S_FALSE. That is a success code, so a
  // caller that tests for failure alone would go on with a null pointer.
  HRESULT GetDataFileReference(BSTR, short, short, IDataFileReference** reference) override {
    *reference = nullptr;
    return S_FALSE;
  }
  HRESULT AddDataFileReference(BSTR, short, short) override { return S_OK; }
  // Notes the group, so that a test can tell which one reached the manager; -1 means that no call
  // came.
  HRESULT OpenFiles(short group) override {
    opened = group;
    return S_OK;
  }
  HRESULT CloseFiles() override { return S_OK; }

  // Static because the helper under test creates the object and the tests hold no pointer to it.
  // The values outlive a test, so SetUp resets them.
  static inline int made = 0;
  static inline short opened = -1;
};

// Adds the group interface to the plain double. The base constructor still runs, so an object of
// this class is counted in CPlainManager::made.
class CGroupedManager : public CPlainManager, public IDispatchImpl<IDataFileTransactionGroup, &IIDOf<IDataFileTransactionGroup>> {
 public:
  // Both interface bases derive from IDispatch, so the entry has to say which of them answers for
  // it; here it is IDataFileManager.
  VY_COM_INTERFACES(CGroupedManager, VY_COM_ENTRY(IDataFileManager), VY_COM_ENTRY2(IDispatch, IDataFileManager),
                    VY_COM_ENTRY(IDataFileTransactionGroup))
  HRESULT put_TransactionGroup(short value) override {
    group = value;
    return S_OK;
  }
  HRESULT get_TransactionGroup(short* value) override {
    *value = group;
    return S_OK;
  }
  // Passes on to the base, so that the group lands in CPlainManager::opened, where the tests read
  // it.
  HRESULT OpenFiles(short value) override { return CPlainManager::OpenFiles(value); }

  static inline short group = 0;
};

// Stands in for the transaction-group initializer: it counts how often it is made and keeps the
// group it is given, while InitObject accepts any object and does nothing.
class CGroupInitializer : public CComObjectRootEx<CComSingleThreadModel>,
                          public CComCoClass<CGroupInitializer, &kGroupInitializerClsid>,
                          public IObjectInitializer,
                          public IDispatchImpl<vyTransactionGroup::ITransactionGroupInitializer,
                                               &IIDOf<vyTransactionGroup::ITransactionGroupInitializer>> {
 public:
  VY_COM_INTERFACES(CGroupInitializer, VY_COM_ENTRY(IObjectInitializer),
                    VY_COM_ENTRY_IID(kGroupInitializerIid, vyTransactionGroup::ITransactionGroupInitializer))
  CGroupInitializer() { ++made; }
  HRESULT InitObject(IUnknown*) override { return S_OK; }
  HRESULT get_TransactionGroup(short* value) override {
    *value = group;
    return S_OK;
  }
  HRESULT put_TransactionGroup(short value) override {
    group = value;
    return S_OK;
  }

  static inline int made = 0;
  static inline short group = 0;
};

using vytest::RegisterComponent;

class DataFileHelperTest : public ::testing::Test {
 protected:
  // COM has to be running before the components are registered, and they are registered before the
  // factory manager is created from its class id. Each test has its own data folder, named after
  // it.
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("helper-") +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    for (const char* component : {"VYOrmoSuiteManager", "vyDataFileManager", "vyDataFileManagerInit", "vyEventLogger"})
      ASSERT_EQ(RegisterComponent(component), S_OK) << component;
    ASSERT_EQ(CoCreateInstance(vyFactoryManager::CLSID_FactoryManager, nullptr, CLSCTX_ALL, &factories_), S_OK);
    // The doubles' counters are static and would otherwise carry over from the test before.
    CPlainManager::made = CGroupInitializer::made = 0;
    CPlainManager::opened = -1;
    CGroupedManager::group = CGroupInitializer::group = 0;
  }
  // Undoes SetUp in reverse: the doubles are revoked and the factory manager is released while COM
  // is still running, because an interface pointer must not be released after CoUninitialize. The
  // helpers are locals of the test bodies and are gone by now.
  void TearDown() override {
    for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
    factories_.Release();
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  // Puts a double in place of a class.
  template <class T>
  void Replace(const CLSID& clsid) {
    // Registers a class factory for T under the class id, so that a later CoCreateInstance of that
    // class makes the double. It must therefore run before the helper's Initialize.
    CComObject<CComClassFactory>* factory = nullptr;
    ASSERT_EQ(CComObject<CComClassFactory>::CreateInstance(&factory), S_OK);
    // A new CComObject starts with a reference count of zero; this pointer takes the first
    // reference, and the registration holds its own once it is made.
    CComPtr<IUnknown> hold(static_cast<IClassFactory*>(factory));
    factory->SetCreator(&CreateComObject<T>, &theModule);
    DWORD cookie = 0;
    // With REGCLS_MULTIPLEUSE one registration serves any number of creations, so the made
    // counters can show a second one.
    ASSERT_EQ(CoRegisterClassObject(clsid, hold, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    // TearDown needs the cookie to take the double away again.
    cookies_.push_back(cookie);
  }

  // The call's status is dropped on purpose of the lookup: a name that is not registered leaves
  // the pointer empty, which the tests check as false.
  CComPtr<IObjectInitializer> Initializer(const char* name) {
    CComPtr<IObjectInitializer> initializer;
    factories_->GetInitializer(Text(name), &initializer);
    return initializer;
  }

  CComPtr<IFactoryManager> factories_;
  std::vector<DWORD> cookies_;
};

constexpr char kManagerInitializer[] = "Brackwater.vyDataFileManager.DataFileManagerInitializer";

TEST_F(DataFileHelperTest, SetsTheManagerUpOnceAndTakesItsInitializerAwayAtTheEnd) {
  {
    // The inner block ends the helper and its copy before the last check, which looks for the
    // initializer once more through the factory manager.
    DataFileManagerHelper helper;
    EXPECT_EQ(helper.Initialize(factories_, 0), S_OK);
    EXPECT_TRUE(helper.IsInitialized());
    const CComPtr<IObjectInitializer> first = Initializer(kManagerInitializer);
    ASSERT_TRUE(first);
    EXPECT_FALSE(Initializer("QZ")) << "group 0 registers no transaction-group initializer";

    EXPECT_EQ(helper.Initialize(factories_, 0), S_OK);
    // IsEqualObject compares the COM identity of the two objects, so an initializer that was made
    // anew under the same name would fail here.
    EXPECT_TRUE(first.IsEqualObject(Initializer(kManagerInitializer))) << "the second call made nothing";

    // A copy counts as set up without an Initialize of its own. It is destroyed before the helper,
    // and after both the initializer must be gone.
    const DataFileManagerHelper copy(helper);
    EXPECT_TRUE(copy.IsInitialized());
  }
  EXPECT_FALSE(Initializer(kManagerInitializer));
}

TEST_F(DataFileHelperTest, WithAGroupTheManagerAndTheGroupInitializerTakeIt) {
  // Both doubles are in place before Initialize, which creates the manager and, for a group other
  // than 0, the group initializer.
  Replace<CGroupedManager>(vyDataFileManager::CLSID_DataFileManager);
  Replace<CGroupInitializer>(kGroupInitializerClsid);
  DataFileManagerHelper helper;
  ASSERT_EQ(helper.Initialize(factories_, 31111), S_OK);
  EXPECT_EQ(CGroupedManager::group, 31111);
  EXPECT_EQ(CGroupInitializer::group, 31111);
  EXPECT_TRUE(Initializer("QZ"));
  EXPECT_TRUE(Initializer(kManagerInitializer));

  EXPECT_EQ(helper.Initialize(factories_, 31111), S_OK);
  // Two calls of Initialize with the same group must leave one object of each kind.
  EXPECT_EQ(CPlainManager::made, 1);
  EXPECT_EQ(CGroupInitializer::made, 1);

  EXPECT_EQ(helper.OpenFiles(), S_OK);
  // OpenFiles takes no argument, so the helper must have kept the group from Initialize.
  EXPECT_EQ(CPlainManager::opened, 31111);
}

TEST_F(DataFileHelperTest, AManagerWithoutItsGroupInterfaceIsReported) {
  // The plain double has no IDataFileTransactionGroup, so with a group other than 0 the set-up
  // cannot be finished.
  Replace<CPlainManager>(vyDataFileManager::CLSID_DataFileManager);
  // The log may hold entries already, so the test compares counts and then looks at the newest
  // entry.
  const int entriesBefore = ReadEventLog().size();
  DataFileManagerHelper helper;
  EXPECT_EQ(helper.Initialize(factories_, 31111), E_FAIL);
  EXPECT_FALSE(helper.IsInitialized());

  const QString text = "DataFileManagerHelper::Could not QI for IDataFileTransactionGroup";
  CComPtr<IErrorInfo> info;
  // GetErrorInfo hands over the thread's error object and clears it, so it can be read once; S_OK
  // means there was one, S_FALSE that there was none.
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  CComBSTR description;
  info->GetDescription(&description);
  EXPECT_EQ(description.ToQString(), text);
  const auto entries = ReadEventLog();
  ASSERT_GT(entries.size(), entriesBefore);
  EXPECT_TRUE(entries.back().text.contains(text));
  EXPECT_TRUE(entries.back().text.contains("Unspecified source."));

  // With no manager at all OpenFiles answers S_OK, as a later test shows, so this failure tells
  // that the manager was kept although the set-up failed.
  EXPECT_EQ(helper.OpenFiles(), E_FAIL) << "the manager cannot open files for a group";
}

TEST_F(DataFileHelperTest, RegistersADataFileOnceAndAnswersItsNumber) {
  vyioDataFile document;
  // Creates the file and closes it again, so that it exists but is not open here when the helper
  // registers it.
  ASSERT_EQ(document.OpenOrCreatePrenamed(QStringLiteral("QZD")), vyioStatus::Success);
  document.Close();
  DataFileManagerHelper helper;
  ASSERT_EQ(helper.Initialize(factories_, 0), S_OK);
  EXPECT_EQ(helper.GetFileResourceNum("QZD", 0, 1301), 0) << "not registered yet";
  // The two calls order their arguments differently: here come the id, the number of an open file
  // (0 for none), the code and a last number; GetFileResourceNum takes the code, that last number
  // and the id.
  EXPECT_EQ(helper.AddDataFileReference(1301, 0, "QZD", 0), S_OK);
  EXPECT_EQ(helper.AddDataFileReference(1301, 0, "QZD", 0), S_OK) << "registered already";
  EXPECT_GT(helper.GetFileResourceNum("QZD", 0, 1301), 0);
  // The number after the code is part of what is looked up: the file was registered with 0, so
  // asking with 5 finds nothing and answers 0.
  EXPECT_EQ(helper.GetFileResourceNum("QZD", 5, 1301), 0);
  EXPECT_EQ(helper.AddDataFileReference(1301, 0, "", 0), E_INVALIDARG);
}

TEST_F(DataFileHelperTest, AFileGivenByItsNumberIsSharedAsItIsOpen) {
  // Stays open through the whole test, since its number is what the helper is given.
  vyioDataFile mine;
  ASSERT_EQ(mine.OpenOrCreatePrenamed(QStringLiteral("QZD")), vyioStatus::Success);
  DataFileManagerHelper helper;
  ASSERT_EQ(helper.Initialize(factories_, 0), S_OK);
  EXPECT_EQ(helper.AddDataFileReference(1301, 999, "QZD", 7), E_INVALIDARG) << "no open file of that number";
  EXPECT_EQ(helper.AddDataFileReference(1302, mine.FileNum(), "QZD", 7), S_OK);
  // The same number comes back, so the helper shares the open file instead of opening it a second
  // time.
  EXPECT_EQ(helper.GetFileResourceNum("QZD", 7, 1302), mine.FileNum());
}

TEST_F(DataFileHelperTest, WithoutAFactoryManagerNothingIsMade) {
  DataFileManagerHelper helper;
  // Without a factory manager the calls that need an object fail, while OpenFiles has nothing to
  // do and succeeds and the number lookup answers 0.
  EXPECT_EQ(helper.Initialize(nullptr, 0), E_FAIL);
  EXPECT_FALSE(helper.FetchObjectFactory());
  CComPtr<IUnknown> object;
  EXPECT_EQ(helper.CreateObject(L"Brackwater.vyDataFileManager.DataFileManager", &object), E_FAIL);
  EXPECT_EQ(helper.OpenFiles(), S_OK) << "no manager, nothing to open";
  EXPECT_EQ(helper.AddDataFileReference(1301, 0, "QZD", 0), E_FAIL);
  EXPECT_EQ(helper.GetFileResourceNum("QZD", 0, 1301), 0);

  // Handing over the factory manager is enough for CreateObject and CreateObjectEx; no Initialize
  // comes in between.
  helper.PutFactoryManager(factories_);
  EXPECT_EQ(helper.CreateObject(L"Brackwater.vyDataFileManager.DataFileManager", &object), S_OK);
  EXPECT_TRUE(object);
  // The pointer must be empty before its address is passed again, or the first object would be
  // overwritten without being released.
  object.Release();
  EXPECT_EQ(helper.CreateObjectEx(vyDataFileManager::CLSID_DataFileManager, IIDOf<IDataFileManager>, &object), S_OK);
  EXPECT_TRUE(object);
}

}  // namespace
