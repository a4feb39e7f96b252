/*
 * Builds the surroundings the business tests run in and takes them down again. SetUp makes a
 * folder for the test, registers the servers, writes the document file and the job-cost data, then
 * connects to the folder and puts that connection into the initializer of a new factory manager.
 * Tests make objects through CreateObject or open a transaction batch; Written commits such a
 * batch and picks out its rows by the batch number. Registration has to come before the first
 * CoCreateInstance of a suite class, and TearDown has to let go of every COM object before
 * CoUninitialize.
 */
#include "jobcostfolder.h"

#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/registrar.h"
#include "com/runtime.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzrecordids.h"
#include "core/suite/qzsuitemanager.h"
#include "suite/companysettings.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/jobcostdata/tables.h"
#include "suite/options.h"
#include "suite/vyComUtils.h"
#include "suite/vyOrmoSuiteManager.h"
#include "testsupport/keptservers.h"
#include "testsupport/testenv.h"
#include "vyDataAccess.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"

#include <QDir>

namespace sharedtest {

namespace {

// J-100 has a material and a subcontract cost code (the latter under extra
// E1); contract K-1 has an item without an extra and one under E1.
constexpr char kJobCost[] = R"([jobs]
JobIndex | JobID | Name            | BillingMethod | BillingLevel | Dual | NewCOMethod
1        | J-100 | Harbour Offices | 2             | 1            | 1    | 1

[extras]
JobID | ExtraID | Description
J-100 | E1      | Phase one

[costcodes]
JobID | ExtraID | CostCodeID | Description | CostType
J-100 |         | 01-100     | Concrete    | 2
J-100 |         | 02-200     | Carpentry   | 1
J-100 | E1      | 03-300     | Electrical  | 3

[contracts]
ContractID | Description   | NewCOMethod | InUse
K-1        | Harbour shell | 1           | 1

[contractitems]
ContractID | ContractItemID | JobID | JobLink | BillingType | UnitPrice | ExtraID
K-1        | 100            | J-100 | 3       | 3           | 12.5      |
K-1        | 200            | J-100 | 3       | 1           | 0         | E1
)";

}  // namespace

// GetErrorInfo takes the error object off the thread, so a second call gives an empty string until
// another failure sets one. Without an error object the text stays empty.
std::string ErrorText() {
  CComPtr<IErrorInfo> info;
  CComBSTR text;
  if (GetErrorInfo(0, &info) == S_OK && info) (void)info->GetDescription(&text);
  return text.ToQString().toStdString();
}

// Uses EXPECT because ASSERT cannot return from a function with a result. If either object cannot
// be made, the test is marked failed and the caller gets an empty variant.
CComVariant ObjectId(long id) {
  CComPtr<vyComUtils::IPairCollection> pairs;
  CComPtr<vyComUtils::IPair> pair;
  EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs));
  EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
  if (!pairs || !pair) return CComVariant();
  EXPECT_EQ(S_OK, pair->put_Key(CComBSTR(u"ID")));
  EXPECT_EQ(S_OK, pair->put_Value(CComVariant(static_cast<LONG>(id))));
  long index = -1;
  EXPECT_EQ(S_OK, pairs->Add(pair, &index));
  // The variant takes its own reference to the collection, which therefore outlives the local
  // pointers.
  CComQIPtr<IDispatch> dispatch(pairs.p);
  return CComVariant(dispatch.p);
}

// The first failed ASSERT leaves SetUp; googletest then skips the test body but still runs
// TearDown, which must cope with a half-built fixture.
void JobCostFolder::SetUp() {
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  folder_ = vytest::MakeTestFolder(
      QStringLiteral("shared-%1-%2").arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name())));
  vyPath::SetDataFolder(folder_);
  for (const char* server : {"VYOrmoSuiteManager", "vyComUtils", "vyEventLogger", "vyMiddleLayer", "vyMiddleLayerErrors",
                             "vyDataFileManager", "vyKeyFactory", "Costrail", "Costledge", "Pactrail", "Phrasebank",
                             "Alterstore", "Alterwise"}) {
    ASSERT_EQ(S_OK, vytest::RegisterKeptServer(server)) << server;
  }
  {
    // The inner block ends the file object's life before the loader and the connection work on the
    // same folder.
    vyioDataFile file;
    ASSERT_EQ(vyioStatus::Success, file.OpenOrCreatePrenamed(QStringLiteral("QZD")));
  }
  const vysuite::jc::FixtureResult loaded = vysuite::jc::FixtureLoader(folder_).LoadText(QString::fromLatin1(kJobCost));
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  vysuite::JobCostSettings settings;
  settings.trackLaborUnits = true;  // labor keeps its units; material does not
  ASSERT_TRUE(settings.Write(folder_));
  SetInstalled("CN", true);
  ASSERT_EQ(S_OK, CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection_));
  ASSERT_EQ(S_OK, connection_->Connect(CComBSTR(folder_)));
  ASSERT_EQ(S_OK, CoCreateInstance(vyFactoryManager::CLSID_FactoryManager, nullptr, CLSCTX_ALL, &manager_));
  CComPtr<IObjectInitializer> initializer;
  ASSERT_EQ(S_OK, CoCreateInstance(vyOrmoObjInitializer::CLSID_ObjInitializer, nullptr, CLSCTX_ALL, &initializer));
  // The initializer gets its connection before the manager gets the initializer, so the manager
  // never holds one without a connection.
  CComQIPtr<vyDataConnection::IRequireDataConnection> needs(initializer.p);
  ASSERT_TRUE(needs);
  ASSERT_EQ(S_OK, needs->put_DataConnection(connection_));
  ASSERT_EQ(S_OK, manager_->AddInitializer(CComBSTR(u"ObjInitializer"), initializer));
  // As a business object does when no suite bootstrap ran in its process.
  CComPtr<IFactoryManager> adopted(manager_);
  // The local pointer is a second reference, so manager_ keeps its own whatever happens to the one
  // passed in. DeleteFactory in TearDown is the counterpart.
  qzVYOrmoSuiteManager::SetFactoryManager(adopted);
}

// The process-wide instances go first, since they would otherwise carry over into the next test.
// The error object is cleared before the libraries are unloaded, because it may come from one of
// them.
void JobCostFolder::TearDown() {
  qzJCControls::DeleteInstance();
  qzVYOrmoSuiteManager::DeleteFactory();
  qzRecordIds::DeleteKeyFactory();
  manager_.Release();
  connection_.Release();
  SetErrorInfo(0, nullptr);
  CoFreeUnusedLibraries();
  CoUninitialize();
}

// A failed ASSERT leaves only this helper: the test counts as failed, but the caller runs on.
void JobCostFolder::SetInstalled(const char* application, bool installed) {
  ASSERT_TRUE(vysuite::SetApplicationInstalled(folder_, QString::fromLatin1(application), installed));
}

HRESULT JobCostFolder::CreateObject(const CLSID& clsid, const IID& iid, void** made) {
  CComQIPtr<IObjectFactory> factory(manager_.p);
  if (!factory) return E_NOINTERFACE;
  const HRESULT hr = factory->CreateObject(clsid, iid, made);
  if (FAILED(hr)) return hr;
  // An object that does not ask for a factory manager is fine as it is and gives S_OK. If handing
  // the manager over fails, *made still holds the object and the caller must release it.
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(static_cast<IUnknown*>(*made));
  return needs ? needs->SetFactoryManager(manager_) : S_OK;
}

// Goes straight to the factory, so unlike CreateObject it does not hand the manager to the new
// object itself. A failed creation gives a null pointer and a failed test.
template <class I>
static CComPtr<I> OpenBatch(IFactoryManager* manager, const CLSID& clsid) {
  CComQIPtr<IObjectFactory> factory(manager);
  CComPtr<I> made;
  EXPECT_EQ(S_OK, factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&made)));
  if (made) {
    EXPECT_EQ(S_OK, made->OpenBatch());
  }
  return made;
}

CComPtr<Costledge::IJCTransactionManager> JobCostFolder::OpenJobCostBatch() {
  return OpenBatch<Costledge::IJCTransactionManager>(manager_, Costledge::CLSID_JCTransactionManager);
}

CComPtr<Costledge::ICNTransactionManager> JobCostFolder::OpenContractBatch() {
  return OpenBatch<Costledge::ICNTransactionManager>(manager_, Costledge::CLSID_CNTransactionManager);
}

// Each commit reports its batch number, and selecting on it keeps out rows of earlier batches in
// the same folder. A failed commit marks the test failed but does not stop the read.
std::vector<vysuite::jc::Row> JobCostFolder::Written(Costledge::ITransactionBatch* batch, const char* table) {
  long number = 0;
  EXPECT_EQ(S_OK, batch->CommitBatch(&number)) << ErrorText();
  return vysuite::jc::TableStore(folder_, vysuite::jc::TableNamed(table))
      .Select({{QStringLiteral("Batch"), vyioValue::FromInteger(number)}});
}

}  // namespace sharedtest
