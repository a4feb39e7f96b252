// The add-on set of a change event: new add-ons numbered after the last,
// the change event's context handed to each, the totaller told, the set
// locked and saved as one, and loaded back.
#include "addondoubles.h"
#include "addonfixture.h"

#include "suite/vyFactoryManager.h"

#include <algorithm>
#include "vyDataAccess.h"

namespace addontest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::ISupportMemorySet;

// Gives each test one scripted totaller, which every set made by NewSet shares. Its log therefore
// gathers calls from all sets of a test until the test clears it.
class AddonSet : public AddonFixture {
 protected:
  void SetUp() override {
    AddonFixture::SetUp();
    // Fills the raw pointer and returns the reference that keeps the double alive; both are
    // needed, since totaller owns nothing.
    totallerHeld_ = MakeDouble(&totaller);
  }
  void TearDown() override {
    // The sets were locals of the test body and are gone by now. The double's reference is dropped
    // before the base fixture is taken down, and totaller must not be used after this.
    totallerHeld_.Release();
    AddonFixture::TearDown();
  }

  // Makes a set ready for members: the factory manager goes in first, then the set is initialized,
  // then it gets its change event and the shared totaller.
  CComPtr<IAddonMemoryContainer> NewSet(long changeEvent) {
    CComQIPtr<IObjectFactory> factory(FactoryManager());
    CComPtr<IAddonMemoryContainer> set;
    EXPECT_EQ(S_OK, factory->CreateObject(CLSID_AddonMemoryContainer, IIDOf<IAddonMemoryContainer>,
                                          reinterpret_cast<void**>(&set)));
    // EXPECT_EQ does not stop the helper, so a failed creation leaves here before the calls below
    // use a null pointer.
    if (!set) return set;
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(set.p);
    EXPECT_EQ(S_OK, needs->SetFactoryManager(FactoryManager()));
    CComQIPtr<ISupportMemorySet> memory(set.p);
    EXPECT_EQ(S_OK, memory->Initialize(0));
    EXPECT_EQ(S_OK, set->SetCEID(changeEvent));
    // The double has more than one COM base, so the cast names the ICETotaller one.
    EXPECT_EQ(S_OK, set->SetTotaller(static_cast<ICETotaller*>(totaller)));
    return set;
  }
  // Joins an add-on that already exists, unlike AddToSet, which loads one by its id. It returns
  // void because ASSERT_EQ needs that; a failure ends this helper but not the test that called it.
  static void Add(IAddonMemoryContainer* set, IAddon* addon) {
    CComQIPtr<ISupportMemorySet> memory(set);
    CComQIPtr<IPersistentObject> object(addon);
    long lockStatus = -1;
    ASSERT_EQ(S_OK, memory->AddObjectToSet(object, &lockStatus)) << ErrorText();
  }
  static double Sequence(IAddon* addon) {
    double sequence = 0.0;
    EXPECT_EQ(S_OK, addon->get_Sequence(&sequence));
    return sequence;
  }

  // Borrowed pointer for reading the recorded calls; totallerHeld_ owns the object.
  CComObject<CScriptedTotaller>* totaller = nullptr;

 private:
  CComPtr<IUnknown> totallerHeld_;
};

TEST_F(AddonSet, NewAddOnsAreNumberedAfterTheLastAndTakeTheChangeEventsContext) {
  CComPtr<IAddonMemoryContainer> set = NewSet(42);
  // Prefilled on the set before any line joins, so the Markup found on the first line below came
  // from the set.
  ASSERT_EQ(S_OK, set->PrefillProperty(Text("Description"), CComVariant(Text("Markup")), VARIANT_FALSE));
  CComPtr<IAddon> first = NewAddon();
  Add(set, first);
  EXPECT_EQ(1.0, Sequence(first));
  LONG changeEvent = 0;
  ASSERT_EQ(S_OK, first->get_ChangeEventID(&changeEvent));
  EXPECT_EQ(42, changeEvent);
  EXPECT_EQ(QStringLiteral("Markup"), TextOf(first, "Description"));
  VARIANT_BOOL totalling = VARIANT_FALSE;
  ASSERT_EQ(S_OK, first->get_bDoTotalling(&totalling));
  EXPECT_EQ(VARIANT_TRUE, totalling);
  // Told of a new row (the value 1) when the line joined.
  const auto& told = totaller->calculations;
  // Searches the whole log, since neither the number of recalculations nor their order is part of
  // what is tested.
  EXPECT_NE(told.end(), std::find(told.begin(), told.end(), std::pair<long, int>{CETO_ADDON, 1}));
  // The set's one transaction handler was made with the first line and handed to it.
  CComPtr<ICETransactionHandler> handler;
  ASSERT_EQ(S_OK, set->GetTransactionHandler(&handler));
  EXPECT_TRUE(handler);

  CComPtr<IAddon> placed = NewAddon();
  ASSERT_EQ(S_OK, placed->put_Sequence(7.0));
  Add(set, placed);
  EXPECT_EQ(7.0, Sequence(placed));  // a line that has a place keeps it
  CComPtr<IAddon> next = NewAddon();
  Add(set, next);
  // The next place follows the last one, 7 + 1 = 8, and not the number of members, which would
  // give 3.
  EXPECT_EQ(8.0, Sequence(next));
}

TEST_F(AddonSet, TheSetIsLockedDirtiedAndSavedAsOneAndLoadsBackWithItsPlaces) {
  CComPtr<IAddonMemoryContainer> set = NewSet(42);
  std::vector<long> ids;
  // The prices rise with the position, so the reload below can work out what to expect from the
  // index alone.
  for (double price : {10.0, 20.0}) {
    CComPtr<IAddon> addon = NewAddon();
    Add(set, addon);
    ASSERT_EQ(S_OK, addon->put_AddonType(AT_AMOUNT));
    ASSERT_EQ(S_OK, addon->put_Price(price));
    ids.push_back(IdOf(addon));
  }
  VARIANT_BOOL dirty = VARIANT_FALSE;
  ASSERT_EQ(S_OK, set->IsAMemberDirty(&dirty));
  EXPECT_EQ(VARIANT_TRUE, dirty);

  // The lock is applied through the set and then read from its first member: Price becomes
  // read-only while Contract stays open.
  ASSERT_EQ(S_OK, set->SetAddonsReadOnly(VARIANT_TRUE));
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObjectSet> walk(set.p);
  long status = 0;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
  ASSERT_EQ(S_OK, walk->Begin(&status, &iterator));
  CComPtr<IPersistentObject> member;
  ASSERT_EQ(S_OK, iterator->get_Object(&member));
  EXPECT_TRUE(ReadOnly(member, "Price"));
  EXPECT_FALSE(ReadOnly(member, "Contract"));
  ASSERT_EQ(S_OK, set->SetAddonsReadOnly(VARIANT_FALSE));

  // Starts as false, so the check below passes only if the set itself writes VARIANT_TRUE.
  VARIANT_BOOL valid = VARIANT_FALSE;
  CComPtr<IValidationFailure> failure;
  ASSERT_EQ(S_OK, set->DoAddonSetIsValidSet(&failure, &valid));
  EXPECT_EQ(VARIANT_TRUE, valid);
  CComQIPtr<ISupportMemorySet> memory(set.p);
  ASSERT_EQ(S_OK, memory->UpdateSet()) << ErrorText();
  // The flags are cleared by hand after the save, so the next check shows that the call reaches
  // the members, not that saving cleans them.
  ASSERT_EQ(S_OK, set->SetAddonsDirty(VARIANT_FALSE));
  ASSERT_EQ(S_OK, set->IsAMemberDirty(&dirty));
  EXPECT_EQ(VARIANT_FALSE, dirty);

  // Another set of the same change event loads them: their places stay and
  // the totaller is told of rows that are not new.
  CComPtr<IAddonMemoryContainer> again = NewSet(42);
  CComQIPtr<ISupportMemorySet> loader(again.p);
  // The first set wrote to this same totaller, so the log is emptied to leave just the calls made
  // from here on.
  totaller->calculations.clear();
  for (size_t i = 0; i < ids.size(); ++i) {
    long lockStatus = -1;
    CComPtr<IPersistentObject> loaded;
    ASSERT_EQ(S_OK, loader->AddToSet(ObjectId(ids[i]), &lockStatus, &loaded)) << ErrorText();
    CComQIPtr<IAddon> addon(loaded.p);
    // Index 0 must come back with place 1 and price 10.0, index 1 with place 2 and price 20.0.
    EXPECT_EQ(static_cast<double>(i + 1), Sequence(addon));
    EXPECT_EQ(10.0 * static_cast<double>(i + 1), Number(addon, "Price"));
  }
  // Looks at the last call alone; 0 is VARIANT_FALSE. The extra parentheses keep the comma inside
  // the template arguments from splitting the macro's arguments.
  EXPECT_EQ((std::pair<long, int>{CETO_ADDON, 0}), totaller->calculations.back());

  // A removed add-on waiting for the next update keeps the set dirty.
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObjectSet> loadedSet(again.p);
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> atFirst;
  ASSERT_EQ(S_OK, loadedSet->Begin(&status, &atFirst));
  CComPtr<IPersistentObject> firstLoaded;
  ASSERT_EQ(S_OK, atFirst->get_Object(&firstLoaded));
  // All members are marked clean first, so the dirty answer below can come only from the pending
  // removal. No UpdateSet follows, so the removal is still waiting when the set is asked.
  ASSERT_EQ(S_OK, again->SetAddonsDirty(VARIANT_FALSE));
  ASSERT_EQ(S_OK, loader->DeleteOnUpdate(firstLoaded));
  ASSERT_EQ(S_OK, again->IsAMemberDirty(&dirty));
  EXPECT_EQ(VARIANT_TRUE, dirty);
}

TEST_F(AddonSet, EmptyAndNullCasesAnswerAsTheyShould) {
  CComPtr<IAddonMemoryContainer> set = NewSet(42);
  VARIANT_BOOL answer = VARIANT_FALSE;
  ASSERT_EQ(S_OK, set->Validated(&answer));
  EXPECT_EQ(VARIANT_TRUE, answer);
  CComPtr<IValidationFailure> failure;
  ASSERT_EQ(S_OK, set->DoAddonSetIsValidSet(&failure, &answer));
  EXPECT_EQ(VARIANT_TRUE, answer);
  // A valid answer brings no failure object with it.
  EXPECT_FALSE(failure);
  EXPECT_EQ(E_INVALIDARG, set->SetSharedObject(nullptr));
  EXPECT_EQ(E_POINTER, set->DoAddonSetIsValidSet(nullptr, &answer));
  double amount = 0.0;
  // These two answer E_NOTIMPL although a totaller is still attached, so the refusal does not
  // depend on it.
  EXPECT_EQ(E_NOTIMPL, set->GetTotalAmount(&amount));
  EXPECT_EQ(E_NOTIMPL, set->UpdateTotals());
  ASSERT_EQ(S_OK, set->SetTotaller(nullptr));
  // With the totaller taken away, asking for a recalculation still succeeds.
  EXPECT_EQ(S_OK, set->CalculateTotals());
  CComPtr<ICETransactionHandler> handler;
  // Checks the result code alone. Whether a set without lines has a handler to give is left open,
  // unlike in the first test, where a line has joined.
  EXPECT_EQ(S_OK, set->GetTransactionHandler(&handler));
}

}  // namespace
}  // namespace addontest
