// Cloning a memory container: a new container of the same class with copies
// of the members, the prefills, the flags and the class's own data, in
// locking mode 0, independent of its source.

#include "detailfixture.h"

namespace detailtest {
namespace {

using MemoryClone = DetailTest;

// A totaller the clone is to report to; the template only hands it on.
char totallerStandIn;
// Only the address counts. Nothing here may call through the pointer, since a plain char stands
// behind it; the tests compare it with what the clone reports.
ICETotaller* const kTotaller = reinterpret_cast<ICETotaller*>(&totallerStandIn);

// Clone hands out a bare IUnknown, so the class is reached by asking for its own interface first
// and casting down from there. The raw pointer outlives own because clone still holds a reference
// until the returned CComPtr has taken one. A failed Clone gives a null result, hence the
// ASSERT_TRUE after each call.
CComPtr<TestDetailMemoryContainer> Cloned(TestDetailMemoryContainer* source) {
  CComPtr<IUnknown> clone;
  EXPECT_EQ(S_OK, source->Clone(kTotaller, &clone));
  CTestDetailMemoryContainer* container = nullptr;
  if (clone) {
    CComQIPtr<ITestDetailMemoryContainer> own(clone.p);
    container = static_cast<CTestDetailMemoryContainer*>(own.p);
  }
  return static_cast<TestDetailMemoryContainer*>(container);
}

// Asks the member itself rather than its container, so the tests see the flag that reached each
// copy.
bool ReadOnly(IUnknown* member) {
  CComQIPtr<vyMiddleLayerBusiness::IObjectInfo> info(member);
  VARIANT_BOOL readOnly = VARIANT_FALSE;
  EXPECT_EQ(S_OK, info->get_ReadOnly(&readOnly));
  return readOnly == VARIANT_TRUE;
}

TEST_F(MemoryClone, AnEmptySetGivesAnEmptyContainerWithTheSourcesPrefillsFlagsAndData) {
  auto source = NewDetailContainer();
  ASSERT_EQ(S_OK, source->Initialize(0));
  ASSERT_EQ(S_OK, source->PrefillProperty(CComBSTR(QStringLiteral("QZJobID")), CComVariant(4L), VARIANT_TRUE));
  source->SetReadOnly(true);
  source->SetObjectCategory(0x8001);
  source->classData = 42;

  auto clone = Cloned(source);
  ASSERT_TRUE(clone);
  EXPECT_NE(clone.p, source.p);
  EXPECT_TRUE(Ids(clone).empty());
  EXPECT_TRUE(clone->ReadOnly());
  EXPECT_EQ(clone->ObjectCategory(), 0x8001);
  EXPECT_EQ(clone->Prefills().size(), 1u);
  EXPECT_EQ(clone->classData, 42);
  // The totaller is the one passed to Clone; the source was never given it here.
  EXPECT_EQ(clone->totaller, kTotaller);
}

TEST_F(MemoryClone, TheCloneHoldsCopiesInTheSourcesOrderAndChangingOneLeavesTheSourceAlone) {
  auto source = Loaded(9, 1);
  auto clone = Cloned(source);
  ASSERT_TRUE(clone);
  EXPECT_EQ(Ids(clone), (std::vector<long>{1, 4, 7}));
  EXPECT_EQ(Ids(source), (std::vector<long>{1, 4, 7}));

  auto copy = MemberAt(clone, 4);
  auto original = MemberAt(source, 4);
  // IsEqualObject compares COM identity, so this holds only if the copy is a separate object and
  // not another interface of the same one.
  EXPECT_FALSE(CComPtr<IUnknown>(copy.p).IsEqualObject(original));
  ASSERT_EQ(S_OK, Detail(copy)->put_Description(CComBSTR(QStringLiteral("changed in the copy"))));
  CComBSTR description;
  ASSERT_EQ(S_OK, Detail(original)->get_Description(&description));
  EXPECT_NE(description.ToQString(), QStringLiteral("changed in the copy"));

  // Dropping a member of the clone leaves the source's set as it was.
  ASSERT_EQ(S_OK, clone->RemoveFromSet(copy));
  EXPECT_EQ(Ids(clone), (std::vector<long>{1, 7}));
  EXPECT_EQ(Ids(source), (std::vector<long>{1, 4, 7}));
}

TEST_F(MemoryClone, ACloneOfALockingSetWorksInLockingModeZero) {
  auto source = Loaded(9, 1, 1);
  auto clone = Cloned(source);
  ASSERT_TRUE(clone);
  long lockStatus = -1;
  ASSERT_EQ(S_OK, clone->RelockSet(&lockStatus));
  EXPECT_EQ(1, lockStatus);  // mode 0: the set holds no locks
  // The source still answers 0 after the cloning, so its own locking state was not carried over to
  // the clone or lost.
  ASSERT_EQ(S_OK, source->RelockSet(&lockStatus));
  EXPECT_EQ(0, lockStatus);
  // Working without locks does not make the copies read-only.
  for (long id : {1L, 4L, 7L}) EXPECT_FALSE(ReadOnly(MemberAt(clone, id))) << id;
}

TEST_F(MemoryClone, ACloneOfAReadOnlySetIsReadOnlyAndRefusesADirtyCopy) {
  auto source = Loaded(9, 1);
  source->SetReadOnly(true);
  auto clone = Cloned(source);
  ASSERT_TRUE(clone);
  for (long id : {1L, 4L, 7L}) EXPECT_TRUE(ReadOnly(MemberAt(clone, id))) << id;

  // The source's flag was set after loading, so its member still takes the edit. That leaves a
  // dirty member, whose copy the read-only clone then refuses to add.
  ASSERT_EQ(S_OK, Detail(MemberAt(source, 4))->put_Description(CComBSTR(QStringLiteral("edited"))));
  CComPtr<IUnknown> refused;
  EXPECT_EQ(E_FAIL, source->Clone(kTotaller, &refused));
  EXPECT_FALSE(refused);
  EXPECT_EQ(addontest::TakeErrorDescription(), QStringLiteral("CCloneImpl::_TransferObjects() - failed to add the object."));
}

TEST_F(MemoryClone, AFailedCopyOfOneMemberHandsNothingOutAndLeavesTheSource) {
  auto source = Loaded(9, 1);
  // The member's own error code must come out of Clone unchanged, not as a general E_FAIL.
  Detail(MemberAt(source, 4))->cloneResult = E_OUTOFMEMORY;
  CComPtr<IUnknown> clone;
  EXPECT_EQ(E_OUTOFMEMORY, source->Clone(kTotaller, &clone));
  EXPECT_FALSE(clone);
  EXPECT_EQ(addontest::TakeErrorDescription(), QStringLiteral("CCloneImpl::_TransferObjects() - failed to clone the object."));
  EXPECT_EQ(Ids(source), (std::vector<long>{1, 4, 7}));

  // The member copies again, so the second failure can only come from transferResult.
  Detail(MemberAt(source, 4))->cloneResult = S_OK;
  source->transferResult = E_ACCESSDENIED;
  EXPECT_EQ(E_ACCESSDENIED, source->Clone(kTotaller, &clone));
  EXPECT_FALSE(clone);
}

TEST_F(MemoryClone, NeedsAFactoryManagerAndAPlaceForTheClone) {
  TestDetailMemoryContainer* made = nullptr;
  ASSERT_EQ(S_OK, TestDetailMemoryContainer::CreateInstance(&made));
  // CreateInstance gives an object without a reference; this CComPtr takes the first one. No
  // factory manager is set, which is what makes Clone fail below.
  CComPtr<TestDetailMemoryContainer> alone(made);
  CComPtr<IUnknown> clone;
  EXPECT_EQ(E_FAIL, alone->Clone(kTotaller, &clone));
  EXPECT_FALSE(clone);
  EXPECT_EQ(addontest::TakeErrorDescription(),
            QStringLiteral("CCloneImpl::_InitializeClone() - failed to retrieve from the factory manager"));

  auto source = Loaded(9, 1);
  EXPECT_EQ(E_POINTER, source->Clone(kTotaller, nullptr));
  EXPECT_EQ(Ids(source), (std::vector<long>{1, 4, 7}));
}

}  // namespace
}  // namespace detailtest
