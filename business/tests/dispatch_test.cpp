// One IDispatch over all the dual interfaces of a business class: names are
// found in the class's table order, the DISPID's high word names the
// interface, and the service setters refuse a null manager.
#include "businesstest.h"

#include "com/bstr.h"
#include "core/suite/qzsuitemanager.h"

namespace businesstest {
namespace {

using datasourcetest::NewEvents;
using datasourcetest::OneLoggedReport;
using datasourcetest::TakeError;

// The fixture drives one shared object, object_, through IDispatch pointers taken from its
// different interfaces. A test looks a name up with IdOf, passes the DISPID to Call, then reads
// the outcome straight from object_'s own members.
class BusinessDispatch : public BusinessObjectTest {
 protected:
  // The class's IDispatch as reached through interface I.
  template <class I>
  IDispatch* Through() {
    return static_cast<I*>(object_.p);
  }
  HRESULT IdOf(IDispatch* dispatch, const char16_t* name, DISPID* id) {
    // GetIDsOfNames takes writable strings, so the name is copied into a buffer that lives until
    // the call returns.
    std::u16string text(name);
    LPOLESTR names[] = {text.data()};
    return dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0, id);
  }
  HRESULT Call(IDispatch* dispatch, DISPID id, std::vector<CComVariant> arguments, VARIANT* result = nullptr) {
    // DISPPARAMS lists arguments last to first, hence the reverse iterators. The copies are plain
    // VARIANTs that own nothing: their strings still belong to the by-value parameter, which
    // outlives Invoke.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
  }

};

TEST_F(BusinessDispatch, EachNameGetsTheSelectorOfTheFirstInterfaceThatKnowsIt) {
  struct Case {
    const char16_t* name;
    DISPID id;
  };
  // An id splits into selector and member: 0x00020004 has high word 2 for the interface and low
  // word 4 for the member within it.
  const Case cases[] = {
      {u"ReadName", 0x00010001},
      {u"SetConcurrencyMode", 0x00020001},
      {u"MarkAllPropertiesDirty", 0x00020004},
      {u"OnConnected", 0x00040001},
      {u"ResetToNew", 0x00010007},  // the class interface has it too and comes first
  };
  // The ids must not depend on the pointer asked, so the whole table is run through three
  // different interfaces.
  for (IDispatch* dispatch : {Through<ITestBusinessObject>(), Through<vyMiddleLayerBusiness::IConcurrency>(),
                              Through<vyDataConnection::IConnectionEvents>()}) {
    for (const Case& c : cases) {
      DISPID id = 0;
      EXPECT_EQ(S_OK, IdOf(dispatch, c.name, &id));
      EXPECT_EQ(c.id, id);
    }
  }
}

TEST_F(BusinessDispatch, InvokeRunsTheMemberOfTheInterfaceTheHighWordNames) {
  DISPID setMode = 0;
  ASSERT_EQ(S_OK, IdOf(Through<ITestBusinessObject>(), u"SetConcurrencyMode", &setMode));
  // The id was looked up through ITestBusinessObject but is invoked through IConnectionEvents.
  // That works because the interface is chosen by the id's high word, 2 here, and not by the
  // pointer used.
  EXPECT_EQ(S_OK, Call(Through<vyDataConnection::IConnectionEvents>(), setMode, {CComVariant(0L)}));
  EXPECT_EQ(kConcurrencyNone, object_->ConcurrencyMode());

  DISPID readName = 0;
  ASSERT_EQ(S_OK, IdOf(Through<vyMiddleLayerBusiness::IConcurrency>(), u"ReadName", &readName));
  CComVariant name;
  EXPECT_EQ(S_OK, Call(Through<vyMiddleLayerBusiness::IConcurrency>(), readName, {CComVariant(1L)}, &name));
  // This has to be fatal: bstrVal may be read only once the VARIANT is known to hold a string.
  ASSERT_EQ(VT_BSTR, name.vt);
  EXPECT_EQ(QStringLiteral("Foundations"), QStringFromBSTR(name.bstrVal));

  DISPID reset = 0;
  ASSERT_EQ(S_OK, IdOf(Through<ITestBusinessObject>(), u"ResetToNew", &reset));
  EXPECT_EQ(S_OK, Call(Through<ITestBusinessObject>(), reset, {}));
  // Two interfaces have a ResetToNew. The id found is 0x00010007, so the class interface's member
  // must run, which this counter shows.
  EXPECT_EQ(1, object_->ownResetCalls);
  EXPECT_TRUE(object_->persisted_);  // IConcurrency's member was not run
}

TEST_F(BusinessDispatch, UnknownNamesAndMembersHaveTheirOwnAnswers) {
  DISPID id = 0;
  EXPECT_EQ(DISP_E_UNKNOWNNAME, IdOf(Through<ITestBusinessObject>(), u"NoSuchMember", &id));
  // A high word of no interface (0 included, so standard DISPIDs too) names no member.
  for (const DISPID unknown : {DISPID(1), DISPID(0), DISPID(-1), DISPID(0x00060001), DISPID(0x00020009)}) {
    // The last id, 0x00020009, fails for another reason than the rest: its high word 2 does name
    // an interface, the one with SetConcurrencyMode, but that interface has no member 9. For -1
    // both words are 0xFFFF.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Call(Through<ITestBusinessObject>(), unknown, {})) << unknown;
  }
}

TEST_F(BusinessDispatch, ANullFactoryManagerIsRefusedAndThePreviousOneKept) {
  IFactoryManager* before = object_->GetFactoryManager();
  // Without a manager in place beforehand, the later comparison could not tell a kept manager from
  // a cleared one.
  ASSERT_NE(nullptr, before);
  EXPECT_EQ(E_INVALIDARG, object_->SetFactoryManager(nullptr));
  EXPECT_EQ(before, object_->GetFactoryManager());
  const auto error = TakeError();
  EXPECT_EQ(IIDOf<vyFactoryManager::IRequireFactoryManager>, error.guid);
  EXPECT_EQ(QStringLiteral("No factory manager was supplied."), error.description);
  EXPECT_EQ(QStringLiteral("Brackwater.ChangeManagement.TestBusinessObject\n"
                           "IRequireFactoryManagerImpl::SetFactoryManager()"),
            OneLoggedReport().source);

  EXPECT_EQ(E_INVALIDARG, object_->SetSecurityManager(nullptr));
  EXPECT_EQ(QStringLiteral("No security manager was supplied."), TakeError().description);
  OneLoggedReport();
  // Unlike the factory manager, no security manager was set earlier in this test, so after the
  // refusal the getter still answers null.
  EXPECT_EQ(nullptr, object_->GetSecurityManager());
}

TEST_F(BusinessDispatch, SettingTheDataFileManagerAnswersWhatTheClassRegistrationAnswers) {
  EXPECT_EQ(E_INVALIDARG, object_->SetDataFileManager(nullptr));
  EXPECT_EQ(QStringLiteral("No object was supplied where one is required."), TakeError().description);
  EXPECT_EQ(QStringLiteral("Brackwater.ChangeManagement.TestBusinessObject\n"
                           "IRequireDataFileManager::SetDataFileManager()"),
            OneLoggedReport().source);
  // Null is turned away before the class's registration runs, so the counter has not moved.
  EXPECT_EQ(0, object_->registrations);

  // registrationResult decides what the registration answers, and SetDataFileManager must hand
  // that HRESULT on unchanged.
  object_->registrationResult = E_ACCESSDENIED;
  EXPECT_EQ(E_ACCESSDENIED, object_->SetDataFileManager(FactoryManager()));
  object_->registrationResult = S_OK;
  EXPECT_EQ(S_OK, object_->SetDataFileManager(FactoryManager()));
  // The failed and the successful registration both count, the null call does not: 0 + 1 + 1 = 2.
  EXPECT_EQ(2, object_->registrations);
}

TEST_F(BusinessDispatch, ALocalFactoryManagerLendsTheObjectsManagerToTheGeneralLibraryForItsScope) {
  // The library must start with no factory, or the check inside the scope could be met by one left
  // over from elsewhere.
  ASSERT_EQ(nullptr, qzVYOrmoSuiteManager::GetFactory().p);
  {
    // The loan lasts as long as this variable. The smart pointers declared after it are destroyed
    // first, so they have let go before its destructor withdraws the factory.
    LocalFactoryManager lent(object_->GetFactoryManager());
    CComPtr<IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
    ASSERT_NE(nullptr, factory.p);
    CComQIPtr<IFactoryManager> manager(factory.p);
    EXPECT_EQ(object_->GetFactoryManager(), manager.p);
  }
  EXPECT_EQ(nullptr, qzVYOrmoSuiteManager::GetFactory().p);
  {
    LocalFactoryManager nothing(nullptr);  // nothing to lend: nothing given back either
  }
  EXPECT_EQ(nullptr, qzVYOrmoSuiteManager::GetFactory().p);
}

// Names and calls go through every interface alike, but each interface
// describes only its own members.
TEST_F(BusinessDispatch, EachInterfaceAnswersItsOwnTypeInformation) {
  struct Case {
    IDispatch* dispatch;
    IID iid;
    const char16_t* own;
    const char16_t* other;
  };
  const Case cases[] = {
      {Through<ITestBusinessObject>(), IIDOf<ITestBusinessObject>, u"ReadName", u"SetConcurrencyMode"},
      {Through<vyMiddleLayerBusiness::IConcurrency>(), IIDOf<vyMiddleLayerBusiness::IConcurrency>,
       u"SetConcurrencyMode", u"ReadName"},
      {Through<vyDataConnection::IConnectionEvents>(), IIDOf<vyDataConnection::IConnectionEvents>, u"OnConnected",
       u"SetConcurrencyMode"},
  };
  for (const Case& c : cases) {
    UINT count = 0;
    EXPECT_EQ(S_OK, c.dispatch->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    CComPtr<ITypeInfo> info;
    // With a count of 1 only index 0 is valid. The refused call must also leave info empty,
    // because its address is handed out again just below.
    EXPECT_EQ(DISP_E_BADINDEX, c.dispatch->GetTypeInfo(1, 0, &info));
    ASSERT_EQ(S_OK, c.dispatch->GetTypeInfo(0, 0, &info));
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attributes));
    EXPECT_EQ(c.iid, attributes->guid);
    // The TYPEATTR belongs to the type info and must be given back. The check before it is
    // non-fatal so that a mismatch cannot skip this release.
    info->ReleaseTypeAttr(attributes);
    for (const auto& [name, known] : {std::pair{c.own, true}, std::pair{c.other, false}}) {
      std::u16string text(name);
      LPOLESTR names[] = {text.data()};
      MEMBERID id = 0;
      EXPECT_EQ(known ? S_OK : DISP_E_UNKNOWNNAME, info->GetIDsOfNames(names, 1, &id))
          << QString::fromStdU16String(text).toStdString();
      // The object's IDispatch answers 0x00010001 for ReadName, while the type information must
      // answer an id whose high word is 0.
      if (known) EXPECT_EQ(0, id >> 16);  // the interface's own DISPID, without a selector
    }
  }
  // The refused index and the unknown names are ordinary answers, so they must not leave events
  // behind.
  EXPECT_TRUE(NewEvents().isEmpty());
}

}  // namespace
}  // namespace businesstest
