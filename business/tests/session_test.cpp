// An automation client's session with the business library, driven by name
// alone as a script drives it: the client's host makes each object by its
// ProgID through the suite's object factory, and everything after that goes
// through IDispatch.
#include "factorymanagerlender.h"
#include "jobcostfolder.h"
#include "scriptobject.h"

#include "business/ChangeManagementEnums.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "suite/vyObjectFactory.h"

// The test program's own COM module: the factory manager's lender counts on it.
CComModule theModule;

namespace {

using scripttest::ScriptObject;

constexpr char kChangeEvent[] = "Brackwater.ChangeManagement.ChangeEvent";
constexpr long kHarbourOffices = 1;  // job J-100 of the folder

class AutomationSession : public sharedtest::JobCostFolder {
 protected:
  void SetUp() override {
    JobCostFolder::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(S_OK, sharedtest::LendFactoryManager(FactoryManager()));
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
  static QString Text(const CComVariant& value) {
    return value.vt == VT_BSTR ? QStringFromBSTR(value.bstrVal) : QString();
  }

  // A new object of the class, made writable as a script edits one.
  ScriptObject NewWritable(const char* progId) {
    ScriptObject object = Create(progId);
    Call(object, "New");
    return object;
  }
};

// What a script reaches today: the change event made by its ProgID, made
// writable and edited by name.  Its save, and the lines a script would add
// after it, are not reached yet (see the report of this change).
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

}  // namespace
