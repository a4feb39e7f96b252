// A business object's data connection, its events, its concurrency mode and
// the holder of the data source one operation works on.
#include "businesstest.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "testsupport/testenv.h"

namespace businesstest {
namespace {

using datasourcetest::NewEvents;
using datasourcetest::OneLoggedReport;
using datasourcetest::TakeError;

class BusinessConnection : public BusinessObjectTest {
 protected:
  // Makes a second connection to the fixture's folder. It is a separate object, so comparing
  // pointers tells which of the two the business object holds.
  CComPtr<IDataConnection> OtherConnection() {
    CComPtr<IDataConnection> other;
    EXPECT_EQ(S_OK, CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &other));
    const CComBSTR folder(Folder());
    EXPECT_EQ(S_OK, other->Connect(folder));
    return other;
  }
  // Reads the connection back through the public getter; the result is null when the object has
  // none.
  CComPtr<IDataConnection> Held() {
    CComPtr<IDataConnection> held;
    EXPECT_EQ(S_OK, object_->get_DataConnection(&held));
    return held;
  }

};

TEST_F(BusinessConnection, AChangeRefusedWhileADataSourceIsOpenKeepsTheOldConnection) {
  ASSERT_EQ(S_OK, object_->HoldDataSource());
  ASSERT_TRUE(object_->HoldsDataSource());
  CComPtr<IDataConnection> other = OtherConnection();
  EXPECT_EQ(E_FAIL, object_->put_DataConnection(other));
  // A refused change must leave the earlier connection in place, not clear it.
  EXPECT_EQ(Connection(), Held().p);
  const auto error = TakeError();
  EXPECT_EQ(IIDOf<vyDataConnection::IRequireDataConnection>, error.guid);
  EXPECT_EQ(QStringLiteral("The data connection cannot be changed while the data source is open."), error.description);
  EXPECT_EQ(QStringLiteral("Brackwater.ChangeManagement.TestBusinessObject\n"
                           "IRequireDataConnectionImpl::put_DataConnection()"),
            OneLoggedReport().source);

  // Letting go of the data source lifts the refusal: the same call with the same connection now
  // succeeds.
  EXPECT_EQ(S_OK, object_->LetGoOfDataSource());
  EXPECT_FALSE(object_->HoldsDataSource());
  EXPECT_EQ(S_OK, object_->put_DataConnection(other));
  EXPECT_EQ(other.p, Held().p);
  EXPECT_TRUE(NewEvents().isEmpty());
}

TEST_F(BusinessConnection, ANullConnectionIsAcceptedAndLeavesTheObjectWithoutOne) {
  EXPECT_EQ(S_OK, object_->put_DataConnection(nullptr));
  EXPECT_FALSE(object_->HasDataConnection());
  // Setting null again on an object without a connection is accepted as well.
  EXPECT_EQ(S_OK, object_->put_DataConnection(nullptr));
  EXPECT_EQ(nullptr, Held().p);
  EXPECT_EQ(E_POINTER, object_->get_DataConnection(nullptr));
}

TEST_F(BusinessConnection, TheObjectFollowsItsConnectionOnceAdvised) {
  EXPECT_EQ(S_OK, object_->UnAdviseConnectionEvents());  // before any advise: nothing to do
  // The object has a connection here but counts it as closed, because it learns of the
  // connection's state only by advising.
  EXPECT_TRUE(object_->IsConnectionClosed());
  ASSERT_EQ(S_OK, object_->AdviseConnectionEvents());
  EXPECT_FALSE(object_->IsConnectionClosed());
  // A cookie of 0 stands for no advise, so any other value shows a live one, and unadvising must
  // set it back.
  EXPECT_NE(0u, object_->AdviseCookie());
  EXPECT_EQ(S_OK, object_->UnAdviseConnectionEvents());
  EXPECT_EQ(0u, object_->AdviseCookie());
}

TEST_F(BusinessConnection, AScopeEntersAndLeavesItsConnectionAndWithoutOneDoesNothing) {
  { CDataConnectionScope none(static_cast<IDataConnection*>(nullptr)); }
  CComPtr<IDataConnection> held = Held();
  // Reaches Leave on the same connection directly. The braces below end the scope first, so an
  // extra Leave succeeds only if the scope left an entry behind.
  CComQIPtr<vyDataConnection::IDataConnectionScope> direct(held.p);
  ASSERT_TRUE(direct);
  { CDataConnectionScope scope(held.p); }
  EXPECT_EQ(E_UNEXPECTED, direct->Leave());  // the scope left what it entered
}

TEST_F(BusinessConnection, ConcurrencyIsOnByDefaultAndResetToNewMakesTheObjectNewWithEveryPropertyDirty) {
  long mode = -1;
  EXPECT_EQ(S_OK, object_->GetConcurrencyMode(&mode));
  EXPECT_EQ(kConcurrencyTimestamps, mode);
  EXPECT_EQ(S_OK, object_->SetConcurrencyMode(kConcurrencyNone));
  EXPECT_EQ(S_OK, object_->GetConcurrencyMode(&mode));
  EXPECT_EQ(kConcurrencyNone, mode);

  // The calls go through the interface, as a client's would.
  vyMiddleLayerBusiness::IConcurrency* concurrency = object_;
  EXPECT_EQ(S_OK, concurrency->MarkAllPropertiesDirty());
  EXPECT_TRUE(object_->persisted_);
  EXPECT_EQ((QStringList{QStringLiteral("ID"), QStringLiteral("Name")}), object_->dirty_);
  // Emptied so that the names found after ResetToNew were put there by that call and not by
  // MarkAllPropertiesDirty. Only ResetToNew also drops the persisted state.
  object_->dirty_.clear();
  EXPECT_EQ(S_OK, concurrency->ResetToNew());
  EXPECT_FALSE(object_->persisted_);
  EXPECT_EQ((QStringList{QStringLiteral("ID"), QStringLiteral("Name")}), object_->dirty_);
  EXPECT_EQ(0, object_->ownResetCalls);

  EXPECT_EQ(E_POINTER, object_->GetConcurrencyMode(nullptr));
  // The null out pointer above is reported to the log once.
  OneLoggedReport();
}

TEST_F(BusinessConnection, TheProxyClosesAnOpenDataSourceWhenItLetsGo) {
  CComPtr<datasourcetest::TestObject> source = NewSource();
  ASSERT_EQ(S_OK, source->Open());
  {
    // The inner block makes the proxy's destructor do the letting go; no Release is called here.
    CDataSourceProxy proxy(*object_);
    proxy.Hold(source);
    EXPECT_TRUE(object_->HoldsDataSource());
  }
  EXPECT_FALSE(object_->HoldsDataSource());
  // Starts as true, so the false below must have been written by IsOpened.
  VARIANT_BOOL opened = VARIANT_TRUE;
  EXPECT_EQ(S_OK, source->IsOpened(&opened));
  EXPECT_EQ(VARIANT_FALSE, opened);

  CDataSourceProxy proxy(*object_);
  EXPECT_EQ(S_OK, proxy.Release());  // nothing held
  proxy.Hold(source);               // closed already: let go of without a close
  // Compared with a stored count rather than a fixed number, since the first proxy has already
  // closed this source.
  const int closes = source->closes;
  EXPECT_EQ(S_OK, proxy.Release());
  EXPECT_EQ(closes, source->closes);
}

}  // namespace
}  // namespace businesstest
