// An automation client's session with the business library, driven by name
// alone as a script drives it: the client's host makes each object by its
// ProgID through the suite's object factory, and everything after that goes
// through IDispatch.
#include "factorymanagerlender.h"
#include "jobcostfolder.h"
#include "scriptobject.h"

#include "business/ChangeManagementEnums.h"
#include "business/addons/IAddon.h"
#include "business/changeorders/IChangeOrder.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "suite/vyObjectFactory.h"
#include "suite/jobcostdata/store.h"
#include "suite/jobcostdata/tables.h"

#include <set>
#include <vector>


// The test program's own COM module: the factory manager's lender counts on it.
CComModule theModule;

namespace {

using scripttest::ByReference;
using scripttest::ScriptObject;

constexpr char kChangeEvent[] = "Brackwater.ChangeManagement.ChangeEvent";
constexpr char kChangeOrder[] = "Brackwater.ChangeManagement.ChangeOrder";
constexpr char kAddon[] = "Brackwater.ChangeManagement.Addon";
constexpr char kDetailSet[] = "Brackwater.ChangeManagement.CEDetailMemoryContainer";
constexpr char kAddonSet[] = "Brackwater.ChangeManagement.AddonMemoryContainer";
constexpr long kHarbourOffices = 1;  // job J-100 of the folder
constexpr DATE kEventDate = 46100.0;

// A line of the event: a material cost code of J-100 with its quantity,
// unit cost and unit price.
struct Line {
  const char* costCode;
  double quantity;
  double unitCost;
  double unitPrice;
};
constexpr Line kLines[] = {{"01-100", 4.0, 10.0, 15.0}, {"01-100", 2.0, 25.0, 40.0}};
// The add-on: an amount typed in.
constexpr double kAddonCost = 12.0;
constexpr double kAddonPrice = 20.0;

// The job-cost transaction type of a pending estimate.
constexpr long kPendingEstimate = 2;
constexpr double kTotalCost = 4.0 * 10.0 + 2.0 * 25.0 + kAddonCost;
constexpr double kTotalPrice = 4.0 * 15.0 + 2.0 * 40.0 + kAddonPrice;

class AutomationSession : public sharedtest::JobCostFolder {
 protected:
  void SetUp() override {
    JobCostFolder::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(S_OK, sharedtest::LendFactoryManager(FactoryManager()));
    // The host's factory opens the files of every object it makes in one
    // transaction group, as the suite's tasks set it up.
    CComPtr<IObjectInitializer> group;
    ASSERT_EQ(S_OK, CoCreateInstance(vyTransactionGroup::CLSID_TransactionGroupInitializer, nullptr, CLSCTX_ALL, &group));
    ASSERT_EQ(S_OK, FactoryManager()->AddInitializer(CComBSTR(u"TransactionGroupInitializer"), group));
  }
  // What the client's host makes: an object by its ProgID, initialised by
  // the factory.
  ScriptObject Create(const char* progId) {
    CComQIPtr<IObjectFactory> factory(FactoryManager());
    CComPtr<IUnknown> made;
    EXPECT_EQ(S_OK, factory->CreateObjectByName(CComBSTR(QString::fromLatin1(progId)), &made)) << progId;
    return ScriptObject(made);
  }

  // The calls of the script; each must succeed.
  static CComVariant Get(const ScriptObject& object, const char* name) {
    CComVariant value;
    QString error;
    EXPECT_EQ(S_OK, object.Get(name, &value, &error)) << error.toStdString();
    return value;
  }
  static void Put(const ScriptObject& object, const char* name, const CComVariant& value) {
    QString error;
    EXPECT_EQ(S_OK, object.Put(name, value, &error)) << error.toStdString();
  }
  static CComVariant Call(const ScriptObject& object, const char* name, std::initializer_list<CComVariant> arguments = {}) {
    CComVariant result;
    QString error;
    EXPECT_EQ(S_OK, object.Call(name, arguments, &result, &error)) << error.toStdString();
    return result;
  }
  static long Long(const CComVariant& value) {
    CComVariant converted;
    EXPECT_EQ(S_OK, VariantChangeType(&converted, &value, 0, VT_I4));
    return converted.lVal;
  }
  static double Double(const CComVariant& value) {
    CComVariant converted;
    EXPECT_EQ(S_OK, VariantChangeType(&converted, &value, 0, VT_R8));
    return converted.dblVal;
  }
  static QString Text(const CComVariant& value) {
    return value.vt == VT_BSTR ? QStringFromBSTR(value.bstrVal) : QString();
  }

  // A new object of the class, made writable as a script edits one.
  ScriptObject NewWritable(const char* progId) {
    ScriptObject object = Create(progId);
    Call(object, "New");
    return object;
  }
  static ScriptObject ObjectOf(const CComVariant& value) {
    EXPECT_EQ(VT_DISPATCH, value.vt);
    return ScriptObject(value.vt == VT_DISPATCH ? value.pdispVal : nullptr);
  }

  // The key of a record as a script builds it: a pair collection holding
  // "ID" and the id.
  CComVariant Key(long id) {
    ScriptObject pair = Create("Brackwater.vyComUtils.Pair");
    Put(pair, "Key", CComVariant(CComBSTR(u"ID")));
    Put(pair, "Value", CComVariant(id));
    ScriptObject pairs = Create("Brackwater.vyComUtils.PairCollection");
    EXPECT_EQ(0, Long(Call(pairs, "Add", {CComVariant(pair.Dispatch())})));
    return CComVariant(pairs.Dispatch());
  }
  // The saved event of that id, loaded and made writable.
  ScriptObject LoadWritable(const char* progId, long id) {
    ScriptObject object = Create(progId);
    Call(object, "Load", {Key(id)});
    EXPECT_EQ(static_cast<long>(qzcorosNOT_READONLY), Long(Call(object, "EnableObjectForWrites", {CComVariant(true)})));
    return object;
  }
  // A memory set of the event's children, in locking mode, that gives its
  // new members the event's id and job.
  ScriptObject ChildSet(const char* progId, long id, const CComVariant& job) {
    ScriptObject set = Create(progId);
    Call(set, "Initialize", {CComVariant(1L)});
    Call(set, "SetCEID", {CComVariant(id)});
    Call(set, "PrefillProperty", {CComVariant(CComBSTR(u"QZJobID")), CComVariant(kHarbourOffices), CComVariant(false)});
    Call(set, "PrefillProperty", {CComVariant(CComBSTR(u"JCJobID")), job, CComVariant(false)});
    return set;
  }
  // A new member of a set; its lock status must say it is held for the set.
  static ScriptObject AddNew(const ScriptObject& set) {
    CComVariant lockStatus;
    ScriptObject member = ObjectOf(Call(set, "AddToSet", {CComVariant(), ByReference(&lockStatus)}));
    EXPECT_EQ(0, Long(lockStatus));
    return member;
  }
  std::vector<vysuite::jc::Row> JobCostTransactions() const {
    return vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kTransactions)).Select({});
  }
  // The job-cost transactions hold exactly one pending estimate of each line
  // and of the add-on of event `id`, dated the event's date.
  void ExpectOnlyThePendingEstimatesOf(long id) const {
    std::multiset<double> sent;
    for (const vysuite::jc::Row& row : JobCostTransactions()) {
      EXPECT_EQ(kPendingEstimate, row.Integer(QStringLiteral("TransactionType")));
      EXPECT_EQ(id, row.Integer(QStringLiteral("RequestIndex")));
      EXPECT_EQ(kEventDate, row.Real(QStringLiteral("TransactionDate")));
      sent.insert(row.Real(QStringLiteral("Amount")));
    }
    EXPECT_EQ((std::multiset<double>{4.0 * 10.0, 2.0 * 25.0, kAddonCost}), sent);
  }
  // Both transaction managers, as a script makes them by name.
  void GiveTransactionManagers(const ScriptObject& object) {
    ScriptObject jobCost = Create("Costledge.JCTransactionManager");
    ScriptObject contracts = Create("Costledge.CNTransactionManager");
    Call(object, "SetTransactionManagers", {CComVariant(jobCost.Dispatch()), CComVariant(contracts.Dispatch())});
  }
};

// A name a script uses carries, in its DISPID's high word, the place in the
// class's list of the first interface that has it; through whichever
// interface the script holds, each interface describes only itself.
TEST_F(AutomationSession, ANamesDispatchIdNamesItsInterfaceByItsPlaceInTheClasssList) {
  struct Case {
    const char* progId;
    const char* name;
    DISPID id;
  };
  const Case cases[] = {
      {kAddon, "Save", 0x00020003},
      {kChangeOrder, "SetConcurrencyMode", 0x00080001},
      {kChangeOrder, "SetDataFileManager", 0x000A0001},
      {kChangeOrder, "TransactionGroupInitializer", 0x000B0001},
  };
  for (const Case& c : cases) {
    ScriptObject object = Create(c.progId);
    ASSERT_TRUE(object) << c.progId;
    DISPID id = 0;
    EXPECT_EQ(S_OK, object.IdOf(c.name, &id)) << c.name;
    EXPECT_EQ(c.id, id) << c.progId << " " << c.name;

    CComPtr<ITypeInfo> own;
    ASSERT_EQ(S_OK, object.Dispatch()->GetTypeInfo(0, 0, &own));
    std::u16string text = QString::fromLatin1(c.name).toStdU16String();
    LPOLESTR names[] = {text.data()};
    MEMBERID member = 0;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, own->GetIDsOfNames(names, 1, &member)) << c.name << " is not the class interface's";
  }
}

// The first steps of a script: the change event made by its ProgID, made
// writable and edited by name.
TEST_F(AutomationSession, AChangeEventForAJobIsMadeWritableAndEditedByName) {
  ScriptObject event = NewWritable(kChangeEvent);
  ASSERT_TRUE(event);
  EXPECT_EQ(static_cast<long>(qzcorosNOT_READONLY), Long(Call(event, "EnableObjectForWrites", {CComVariant(true)})));
  Put(event, "QZJobID", CComVariant(kHarbourOffices));
  Put(event, "Description", CComVariant(CComBSTR(u"Lobby rework")));
  EXPECT_GT(Long(Get(event, "ID")), 0);
  EXPECT_EQ(kHarbourOffices, Long(Get(event, "QZJobID")));
  EXPECT_EQ(QStringLiteral("Lobby rework"), Text(Get(event, "Description")));
  EXPECT_EQ(static_cast<long>(CES_NOT_ISSUED), Long(Get(event, "Status")));
}

// A session by name: the event saved bare, its lines and add-on added
// through sets of their own classes, the event loaded again, given its
// transaction managers, totalled and saved with a proposed estimate, a
// property without an accessor of its own read by name, and the event put
// on a change order and approved there; then the event read back from the
// files with its order, status and totals.
TEST_F(AutomationSession, AScriptAddsLinesThroughSetsOfTheirOwnAndPutsTheEventOnAChangeOrder) {
  long id = 0;
  CComVariant job;
  CComVariant pricing;
  {
    ScriptObject event = NewWritable(kChangeEvent);
    ASSERT_TRUE(event);
    Call(event, "EnableObjectForWrites", {CComVariant(true)});
    Put(event, "QZJobID", CComVariant(kHarbourOffices));
    Put(event, "Description", CComVariant(CComBSTR(u"Lobby rework")));
    Put(event, "Date", CComVariant(kEventDate, VT_DATE));
    Call(event, "Save");
    id = Long(Get(event, "ID"));
    job = Get(event, "JCJobID");
    pricing = Get(event, "PricingMethod");
  }
  ASSERT_GT(id, 0);
  EXPECT_EQ(QStringLiteral("J-100"), Text(job));

  // The lines and the add-on, each through a set of its own class, with the
  // prefills the event gives its own sets; the sets let go of their rows
  // when the script drops them.
  {
    ScriptObject details = ChildSet(kDetailSet, id, job);
    Call(details, "PrefillProperty", {CComVariant(CComBSTR(u"PricingMethod")), pricing, CComVariant(false)});
    for (const Line& line : kLines) {
      ScriptObject detail = AddNew(details);
      ASSERT_TRUE(detail);
      EXPECT_EQ(id, Long(Get(detail, "ChangeEventID")));
      EXPECT_EQ(Long(pricing), Long(Get(detail, "PricingMethod")));
      Put(detail, "CostCode", CComVariant(CComBSTR(QString::fromLatin1(line.costCode))));
      Put(detail, "MaterialQuantity", CComVariant(line.quantity));
      Put(detail, "MaterialUnitCost", CComVariant(line.unitCost));
      Put(detail, "MaterialUnitPrice", CComVariant(line.unitPrice));
    }
    Call(details, "UpdateSet");
    ScriptObject addons = ChildSet(kAddonSet, id, job);
    ScriptObject addon = AddNew(addons);
    ASSERT_TRUE(addon);
    Put(addon, "AddonType", CComVariant(static_cast<long>(AT_AMOUNT)));
    Put(addon, "CostCode", CComVariant(CComBSTR(u"01-100")));
    Put(addon, "Price", CComVariant(kAddonPrice));
    Put(addon, "CostAmount", CComVariant(kAddonCost));
    Call(addons, "UpdateSet");
  }

  // The event again, with the lines just saved as its children.
  {
    ScriptObject event = LoadWritable(kChangeEvent, id);
    GiveTransactionManagers(event);
    Call(event, "UpdateTotals");
    Call(event, "ProposeEstimateStatus", {CComVariant(static_cast<long>(CEES_PENDING))});
    Call(event, "ProposeEstimateSendDate", {CComVariant(kEventDate, VT_DATE), CComVariant(true)});
    Call(event, "Save");
    EXPECT_EQ(kTotalPrice, Double(Get(event, "TotalPrice")));
    EXPECT_EQ(kTotalCost, Double(Get(event, "TotalEstimate")));
    // The pending estimate of each line and of the add-on went to job
    // costing with the save.
    ExpectOnlyThePendingEstimatesOf(id);
  }

  // A property that IChangeEvent has no accessor for, read by its name: the
  // read-only flag comes back in the script's variable, the value as the
  // result.
  {
    ScriptObject event = Create(kChangeEvent);
    Call(event, "Load", {Key(id)});
    EXPECT_EQ(static_cast<long>(CES_NOT_ISSUED), Long(Get(event, "Status")));
    CComVariant readOnly(42);
    const CComVariant price = Call(event, "GetProperty", {CComVariant(CComBSTR(u"ApprovedPrice")), ByReference(&readOnly)});
    EXPECT_EQ(VT_R8, price.vt);
    EXPECT_NE(VT_I4, readOnly.vt);
  }

  // The change order takes the event and is approved.
  ScriptObject order = NewWritable(kChangeOrder);
  ASSERT_TRUE(order);
  EXPECT_EQ(static_cast<long>(qzcorosNOT_READONLY), Long(Call(order, "EnableObjectForWrites")));
  Put(order, "QZJobID", CComVariant(kHarbourOffices));
  Put(order, "Description", CComVariant(CComBSTR(u"Lobby")));
  Put(order, "ContractID", CComVariant(CComBSTR(u"K-1")));
  ScriptObject locked = Create("Brackwater.vyComUtils.StringCollection");
  CComVariant added;
  Call(order, "AddChangeEvent", {CComVariant(id), ByReference(&added), CComVariant(locked.Dispatch())});
  EXPECT_EQ(static_cast<long>(aceOK), Long(added));
  GiveTransactionManagers(order);
  Put(order, "Status", CComVariant(static_cast<long>(qzcosAPPROVED)));
  EXPECT_EQ(static_cast<long>(qzcosAPPROVED), Long(Get(order, "Status")));
  Call(order, "Save");
  const long orderId = Long(Get(order, "ID"));

  // The event as the files hold it now: on the order, approved, with its
  // totals; and the job-cost transactions its saves sent.
  ScriptObject saved = Create(kChangeEvent);
  Call(saved, "Load", {Key(id)});
  EXPECT_EQ(orderId, Long(Get(saved, "ChangeOrderID")));
  EXPECT_EQ(static_cast<long>(CES_APPROVED_NOT_RELEASED), Long(Get(saved, "Status")));
  EXPECT_EQ(static_cast<long>(CEES_PENDING), Long(Get(saved, "ActualEstimateStatus")));
  EXPECT_EQ(kTotalPrice, Double(Get(saved, "TotalPrice")));
  EXPECT_EQ(kTotalCost, Double(Get(saved, "TotalEstimate")));
  // The order changed neither the lines nor the estimate status: job
  // costing holds the estimates of the event's own save and nothing more.
  ExpectOnlyThePendingEstimatesOf(id);
}

}  // namespace
