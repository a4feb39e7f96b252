/*
 * Prepares a company folder with tax groups, commitments and their items, and supplies a scripted
 * order to act as the parent of the details under test. SetUp builds on the change event fixture,
 * then adds servers, data, settings and the factory manager; TearDown undoes the shared objects
 * before the base goes. NewDetailSet ties a set and an order together in both directions, after
 * which the details call the order by name through GetIDsOfNames and Invoke, and the amounts they
 * report collect in totals. The failure helpers reduce a validation result to a code and a text
 * that tests can compare.
 */
#include "commitmentsfixture.h"

#include "com/bstr.h"
#include "com/registrar.h"
#include "testsupport/testenv.h"

#include "com/errorinfo.h"
#include "com/runtime.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzsuitemanager.h"
#include "dataaccess/Alterstore_i.h"
#include "suite/companysettings.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/options.h"
#include "suite/vyComUtils.h"
#include "testsupport/keptservers.h"
#include "vyDataAccess.h"
#include <QDir>

namespace commitmentstest {

namespace {

// A tax group at 8.25%; a subcontract SC-1 with two items on J-100 and a
// purchase order PO-2 with units; the vendor V-1.
constexpr char kCommitmentData[] = R"([taxgroups]
TaxGroupID | Name | Rate   | NonCostedShare
TX         | TX   | 0.0825 | 0
NT         | NT   | 0      | 0

[vendors]
VendorID | ContactID | TaxGroup | CostCodeID | CategoryID
V-1      |           | TX       | 01-100     | M

[commitments]
CommitmentID | Type | Closed | Units | VendorID | Number | JobID | Description
SC-1         | 1    | 0      | 0     | V-1      | 1      | J-100 | Shell subcontract
PO-2         | 2    | 0      | 1     | V-1      | 2      | J-100 | Steel order

[commitmentitems]
CommitmentID | ItemNumber | ItemID | JobID | ExtraID | CostCodeID | CategoryID | Description | TaxGroup | UnitCost | UnitDescription | CCOIndex
SC-1         | 1          | 901    | J-100 |         | 01-100     | M          | Footings    | TX       | 12.5     | m3              | 0
SC-1         | 2          | 902    | J-100 | E1      | 03-300     |            | Wiring      |          | 0        |                 | 0
PO-2         | 1          | 903    | J-100 |         | 01-100     | M          | Rebar       | TX       | 4        | kg              | 0
)";

}  // namespace

HRESULT CScriptedCommitmentCO::GetTypeInfoCount(UINT* count) {
  // Zero means no type information is offered, so callers have to go through GetIDsOfNames and
  // Invoke.
  if (count) *count = 0;
  return S_OK;
}

// The members by name: 1 GetCCODSet, 2 ID, 3 APVendorID, 4 UpdateTotal.
HRESULT CScriptedCommitmentCO::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  // Just one name per call is understood; a request that also names arguments is refused.
  if (count != 1) return DISP_E_UNKNOWNNAME;
  const QString name = QString::fromUtf16(names[0]);
  const QStringList known{QStringLiteral("GetCCODSet"), QStringLiteral("ID"), QStringLiteral("APVendorID"),
                          QStringLiteral("UpdateTotal")};
  const int index = known.indexOf(name);
  if (index < 0) return DISP_E_UNKNOWNNAME;
  // An id is the name's place in the list counted from 1: ID stands at index 1 and gets id 2,
  // which is case 2 in Invoke. The list and the case labels must therefore be changed together.
  // The match is case-sensitive.
  ids[0] = index + 1;
  return S_OK;
}

HRESULT CScriptedCommitmentCO::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                      UINT*) {
  switch (id) {
    case 1:
      // Until a set has been assigned, as NewDetailSet does, asking for it fails instead of
      // handing out a null pointer.
      if (!detailSet) return E_FAIL;
      result->vt = VT_UNKNOWN;
      result->punkVal = detailSet;
      // The result carries a reference of its own, which the caller releases when it clears the
      // variant. Without this the set would be released once too often while detailSet still
      // points to it.
      detailSet.p->AddRef();
      return S_OK;
    case 2:
      result->vt = VT_I4;
      // The parameter id hides the member of the same name, so this-> is needed; without it the
      // answer would be the dispatch id 2.
      result->lVal = static_cast<LONG>(this->id);
      return S_OK;
    case 3:
      result->vt = VT_BSTR;
      // The caller gets a copy to free. A vendor that was never set is answered from an empty
      // string, whose temporary lives until the copy is made.
      result->bstrVal = SysAllocString(vendor.m_str ? vendor.m_str : CComBSTR(QString()).m_str);
      return S_OK;
    case 4: {
      // The conversion works on a copy, so the caller's argument keeps its type. An integer or
      // numeric text is accepted as an amount; what cannot become a double is a type mismatch and
      // is not recorded.
      CComVariant amount(params->rgvarg[0]);
      if (FAILED(amount.ChangeType(VT_R8))) return DISP_E_TYPEMISMATCH;
      totals.push_back(amount.dblVal);
      return S_OK;
    }
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

void CommitmentsFixture::SetUp() {
  // The base comes first because the steps below use its folder and its factory manager.
  ChangeEventFixture::SetUp();
  // Payables and the job contact lists, which the other tests need not.
  for (const char* server : {"vyAPBusiness", "vyJobContactList"}) {
    ASSERT_EQ(S_OK, vytest::RegisterKeptServer(server)) << server;
  }
  const vysuite::jc::FixtureResult loaded =
      vysuite::jc::FixtureLoader(Folder()).LoadText(QString::fromLatin1(kCommitmentData));
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), QStringLiteral("AP"), true));
  TrackTaxes(true);
  // The suite's objects for the company settings and the mappers, as the
  // host's bootstrap would give them.
  CComPtr<IFactoryManager> manager(FactoryManager());
  qzVYOrmoSuiteManager::SetFactoryManager(manager);
}

void CommitmentsFixture::TearDown() {
  // These objects are shared by the whole process, so they are dropped after each test; otherwise
  // the next one would start with this test's settings and factory manager.
  qzJCControls::DeleteInstance();
  qzVYOrmoSuiteManager::DeleteFactory();
  ChangeEventFixture::TearDown();
}

void CommitmentsFixture::TrackTaxes(bool tracked) {
  vysuite::PayablesSettings settings;
  // Here 2 stands for tracking and 1 for not tracking, the reverse of the category setting below.
  settings.taxTracking = tracked ? 2 : 1;
  ASSERT_TRUE(settings.Write(Folder()));
  // The answer is kept per company; this company has just changed it.
  qzAPControls::m_bTrackingTaxesSet = false;
}

void CommitmentsFixture::UseCategories(bool used) {
  // The settings are read first and written back with one value changed, so the rest of the job
  // cost settings survive.
  vysuite::JobCostSettings settings = vysuite::JobCostSettings::Read(Folder());
  settings.categoryUsage = used ? 1 : 2;
  ASSERT_TRUE(settings.Write(Folder()));
  // The shared instance is dropped so that the next use starts from the settings just written.
  qzJCControls::DeleteInstance();
}

void CommitmentsFixture::InsertRow(const CLSID& dataSource,
                                   std::initializer_list<std::pair<const char*, CComVariant>> columns) {
  CComPtr<vyMiddleLayerDataAccess::IDataSource> source;
  ASSERT_EQ(S_OK, CComQIPtr<IObjectFactory>(FactoryManager())
                      ->CreateObject(dataSource, IIDOf<vyMiddleLayerDataAccess::IDataSource>,
                                     reinterpret_cast<void**>(&source)));
  // The source needs its connection before it can be opened. The row then goes straight to the
  // data, past the checks of the business objects, so a test can write records they would refuse.
  ASSERT_EQ(S_OK, CComQIPtr<vyDataConnection::IRequireDataConnection>(source.p)->put_DataConnection(Connection()));
  ASSERT_EQ(S_OK, source->Open());
  ASSERT_EQ(S_OK, source->AddNewRow());
  // The first column that is refused ends the insert before SaveRow, and the message names it.
  for (const auto& [name, value] : columns) ASSERT_EQ(S_OK, source->SetColumnValue(Text(name), value)) << name;
  ASSERT_EQ(S_OK, source->SaveRow());
  ASSERT_EQ(S_OK, source->Close());
}

CComPtr<ICommitmentCODetail> CommitmentsFixture::NewCommitmentDetail() {
  CComPtr<ICommitmentCODetail> detail = Create<ICommitmentCODetail>(CLSID_CommitmentCODetail);
  if (detail) {
    EXPECT_EQ(
        S_OK,
        CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(detail.p)->New())
        << ErrorText();
  }
  return detail;
}

CComPtr<CComObject<CScriptedCommitmentCO>> CommitmentsFixture::NewOrder(long id) {
  CComObject<CScriptedCommitmentCO>* order = nullptr;
  EXPECT_EQ(S_OK, CComObject<CScriptedCommitmentCO>::CreateInstance(&order));
  // CreateInstance hands over an object with no references yet. Taking one here keeps it alive
  // while it is filled in and returned.
  CComPtr<CComObject<CScriptedCommitmentCO>> held(order);
  order->id = id;
  // This vendor is in the test data, with tax group TX.
  order->vendor = Text("V-1");
  return held;
}

CComPtr<ICommitmentCODetailMemoryContainer> CommitmentsFixture::NewDetailSet(CScriptedCommitmentCO* order) {
  CComPtr<ICommitmentCODetailMemoryContainer> set =
      Create<ICommitmentCODetailMemoryContainer>(CLSID_CommitmentCODetailMemoryContainer);
  if (!set) return set;
  EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::ISupportMemorySet>(set.p)->Initialize(1));
  EXPECT_EQ(S_OK, set->SetCommitmentCOID(order->id));
  // The parent is passed as its IPersistentObject, the interface through which the set can also
  // reach the order's dispatch.
  EXPECT_EQ(S_OK, set->SetParent(static_cast<vyMiddleLayerBusiness::IPersistentObject*>(order)));
  // From here on the order answers GetCCODSet with this set and holds a reference to it.
  order->detailSet = set;
  return set;
}

double CommitmentsFixture::Double(ICommitmentCODetail* detail, HRESULT (ICommitmentCODetail::*getter)(double*)) {
  // The value starts at -1, so a getter that reports success without writing shows up as a wrong
  // amount instead of a plausible zero.
  double value = -1;
  EXPECT_EQ(S_OK, (detail->*getter)(&value));
  return value;
}

long CommitmentsFixture::Long(ICommitmentCODetail* detail, HRESULT (ICommitmentCODetail::*getter)(LONG*)) {
  LONG value = -1;
  EXPECT_EQ(S_OK, (detail->*getter)(&value)) << ErrorText();
  return value;
}

QString CommitmentsFixture::String(ICommitmentCODetail* detail, HRESULT (ICommitmentCODetail::*getter)(BSTR*)) {
  CComBSTR value;
  EXPECT_EQ(S_OK, (detail->*getter)(&value)) << ErrorText();
  return value.ToQString();
}

namespace {

// A test's answer: {0, ""} when valid, else the failure's code and text.
std::pair<long, QString> CodeAndText(VARIANT_BOOL valid, IValidationFailure* failure) {
  // Without a failure object there is no code or text to read, so that case gives {0, ""} as well.
  if (valid == VARIANT_TRUE || !failure) return {0, QString()};
  long code = 0;
  CComBSTR description;
  (void)failure->get_Code(&code);
  (void)failure->get_Description(&description);
  return {code, description.ToQString()};
}

}  // namespace

std::pair<long, QString> CommitmentsFixture::ValueFailure(IUnknown* object, const char* property,
                                                          const CComVariant& value) {
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(object);
  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_TRUE;
  // A refused value still returns S_OK; an error here means that the check itself could not be
  // made.
  EXPECT_EQ(S_OK, named->IsValidValueForProperty(Text(property), value, &failure, &valid)) << ErrorText();
  return CodeAndText(valid, failure);
}

std::pair<long, QString> CommitmentsFixture::ObjectFailure(IUnknown* object) {
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(object);
  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_TRUE;
  EXPECT_EQ(S_OK, persistent->IsValid(&failure, &valid)) << ErrorText();
  return CodeAndText(valid, failure);
}

}  // namespace commitmentstest
