/*
 * Sets up and takes down what the commitment change order tests share: commitments and a job in
 * the data folder, the job-cost server, full rights, a scripted detail set and a security object.
 * Orders are then built in steps, each helper resting on the one before: MakeOrder creates and
 * wires one, NewOrder makes it new and writable, SavedOrder fills and saves it, and LoadedOrder
 * reads a saved one back. Implementation, Store and Value reach behind the interface to set and
 * read properties.
 */
#include "commitmentcofixture.h"

#include "business/commitments/CommitmentCO.h"
#include "com/bstr.h"
#include "com/registrar.h"
#include "testsupport/testenv.h"

#include <QDir>
#include "suite/jobcostdata/fixture.h"
#include "suite/datafolder.h"
#include "suite/vyAuthInterfaces.h"
#include "suite/vyDataConnection.h"
#include "suite/rightsstore.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace commitmentcotest {
namespace {

// SC-1 and PO-7 are commitments of J-100 (job 1); the vendors are V-1 and
// V-2.  J-800 is a dual job still on the old change-order method.
constexpr char kCommitments[] = R"([commitments]
CommitmentID | Type | Closed | Units | VendorID | Number | JobID | Description
SC-1         | 1    | 0      | 0     | V-1      | 11     | J-100 | Framing
PO-7         | 2    | 0      | 0     | V-2      | 17     | J-100 | Studs

[jobs]
JobIndex | JobID | Name       | BillingMethod | BillingLevel | Dual | NewCOMethod
8        | J-800 | Old Method | 2             | 1            | 1    | 0
)";

}  // namespace

void CommitmentCOFixture::SetUp() {
  ChangeEventFixture::SetUp();
  // A failed ASSERT in the base SetUp returns from that function alone, so without this check the
  // set-up would go on with a half-made folder.
  if (HasFatalFailure()) return;
  const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QString::fromLatin1(kCommitments));
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  // The job-cost transaction manager, which locks commitments.
  ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("Costledge.so"))));
  // Tests start from full rights and take away single tasks with DenyTask.
  ASSERT_TRUE(vysuite::RightsStore(Folder()).GrantEveryRight(vysuite::CurrentUserName()));
  // Must stand before a test makes its first order, so that orders get the scripted detail set.
  detailSets_ = std::make_unique<ScriptedDetailSetClass>();
  ASSERT_EQ(S_OK, CoCreateInstance(vyAuthInterfaces::CLSID_Security, nullptr, CLSCTX_ALL, &security_));
  CComQIPtr<vyDataConnection::IRequireDataConnection> needs(security_.p);
  if (needs) {
    ASSERT_EQ(S_OK, needs->put_DataConnection(Connection()));
  }
}

// Releases what this class added before the base class takes down the folder and connection it was
// set up on.
void CommitmentCOFixture::TearDown() {
  security_.Release();
  detailSets_.reset();
  ChangeEventFixture::TearDown();
}

// Returns void because ASSERT_TRUE can only be used in such functions; a failure here does not
// stop the calling test by itself.
void CommitmentCOFixture::DenyTask(long task) {
  ASSERT_TRUE(vysuite::RightsStore(Folder()).Deny(vysuite::CurrentUserName(), QStringLiteral("XS_TASK"),
                                                  QStringLiteral("QZ:%1").arg(task)));
}

CComPtr<ICommitmentCO> CommitmentCOFixture::MakeOrder() {
  CComQIPtr<IObjectFactory> factory(FactoryManager());
  CComPtr<ICommitmentCO> made;
  EXPECT_EQ(S_OK, factory->CreateObject(CLSID_CommitmentCO, IIDOf<ICommitmentCO>, reinterpret_cast<void**>(&made)));
  // A failed creation is recorded by the EXPECT and answered as null, which callers must check.
  if (!made) return made;
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(made.p);
  // The factory manager and the security are handed over before New or Load, since the order takes
  // its rights from them.
  EXPECT_EQ(S_OK, needs->SetFactoryManager(FactoryManager()));
  // As the suite's task code hands its objects the user's security.
  CComQIPtr<vyAuthInterfaces::IRequireSecurity> secured(made.p);
  EXPECT_EQ(S_OK, secured->SetSecurityManager(security_));
  return made;
}

CComPtr<ICommitmentCO> CommitmentCOFixture::NewOrder() {
  CComPtr<ICommitmentCO> order = MakeOrder();
  if (!order) return order;
  EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(order.p)->New()) << ErrorText();
  // Starts at a read-only value, so the check for writable below proves that the call wrote the
  // answer.
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  // Asks for a lock but passes no job-cost manager, so a commitment is not locked here.
  EXPECT_EQ(S_OK, order->EnableObjectForWrites(VARIANT_TRUE, nullptr, &status)) << ErrorText();
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  return order;
}

CComPtr<ICommitmentCO> CommitmentCOFixture::LoadedOrder(long id) {
  CComPtr<ICommitmentCO> order = MakeOrder();
  if (!order) return order;
  EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(order.p)->Load(ObjectId(id))) << ErrorText();
  return order;
}

// The order is released on return, so a test that loads the id afterwards works with an object of
// its own.
long CommitmentCOFixture::SavedOrder(const char* number, QZCommitmentCOStatusEnum status) {
  CComPtr<ICommitmentCO> order = NewOrder();
  EXPECT_EQ(S_OK, order->put_Commitment(changeeventtest::Text("SC-1"))) << ErrorText();
  EXPECT_EQ(S_OK, order->put_Number(changeeventtest::Text(number))) << ErrorText();
  EXPECT_EQ(S_OK, order->put_Status(status)) << ErrorText();
  EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(order.p)->Save()) << ErrorText();
  LONG id = 0;
  EXPECT_EQ(S_OK, order->get_ID(&id));
  return id;
}

CCommitmentCO* CommitmentCOFixture::Implementation(IUnknown* order) {
  void* self = nullptr;
  // The class id serves as an interface id: the object answers it with its own CCommitmentCO
  // pointer, which makes the cast from void* valid. A null order or an object of another class
  // gives null.
  if (!order || FAILED(order->QueryInterface(CLSID_CommitmentCO, &self))) return nullptr;
  return static_cast<CCommitmentCO*>(self);
}

void CommitmentCOFixture::Store(IUnknown* order, std::initializer_list<std::pair<const char*, CComVariant>> values) {
  CCommitmentCO* self = Implementation(order);
  ASSERT_TRUE(self);
  for (const auto& [name, value] : values) {
    CDomainPropertyBase* property = self->GetDomainProperty(changeeventtest::Text(name));
    ASSERT_TRUE(property) << name;
    // The true marks the value as changed. No setter runs, so locks, rights and side effects of
    // the put_ methods do not apply.
    property->PutValue(value, true);
  }
}

CComVariant CommitmentCOFixture::Value(IUnknown* order, const char* name, bool* locked) {
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(order);
  VARIANT_BOOL readOnly = VARIANT_FALSE;
  CComVariant value;
  EXPECT_EQ(S_OK, named->GetProperty(changeeventtest::Text(name), &readOnly, &value)) << name;
  // The lock is reported just to callers that pass a pointer; the value is answered either way.
  if (locked) *locked = readOnly == VARIANT_TRUE;
  return value;
}

}  // namespace commitmentcotest
