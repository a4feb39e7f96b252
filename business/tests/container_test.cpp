// A data-source container of the test add-on class over the real add-on data
// source: statuses of Begin, End and Find over 10,000 rows, iterators that
// share the one cursor through their bookmarks, the relative finds and
// positions, and what a container's read-only flag and category give the
// objects it makes.
#include "containerfixture.h"

#include "business/framework/MiddleLayerMessages.h"
#include "suite/vyOrmoSuiteManager.h"

namespace containertest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectIterator;
using vyMiddleLayerBusiness::POS_FOUND;
using vyMiddleLayerBusiness::POS_NOT_FOUND;
using vyMiddleLayerBusiness::POS_UNDETERMINED;
using Iterator = CComPtr<IPersistentObjectIterator>;

// Seeded ids run from 1, so this is also the last row's id, and kRows + 1 is the first id that is
// not found.
constexpr long kRows = 10000;

class Container : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    container_ = NewContainer();
  }
  void TearDown() override {
    // The container goes before the base class lets go of the factory manager and the suite it
    // works with, and it may still have a data source to close.
    container_.Release();
    ContainerTest::TearDown();
  }

  Iterator Begin() { return Edge(true); }
  Iterator End() { return Edge(false); }
  // For ids that must exist: any status but POS_FOUND fails the test. Tests for missing ids call
  // the container's Find themselves.
  Iterator Find(long id) {
    long status = POS_UNDETERMINED;
    Iterator iterator;
    EXPECT_EQ(S_OK, container_->Find(ObjectId(id), &status, &iterator));
    EXPECT_EQ(POS_FOUND, status) << id;
    return iterator;
  }
  // Moves and answers the id of the row the iterator stands on then; -1
  // when it did not move.
  static long Next(IPersistentObjectIterator* iterator) { return Step(iterator, &IPersistentObjectIterator::Next); }
  static long Previous(IPersistentObjectIterator* iterator) {
    return Step(iterator, &IPersistentObjectIterator::Previous);
  }
  static bool Valid(IPersistentObjectIterator* iterator) {
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(S_OK, iterator->IsValid(&valid));
    return valid == VARIANT_TRUE;
  }

  CComPtr<TestAddonContainer> container_;

 private:
  // The status starts as POS_UNDETERMINED, so POS_FOUND must have been written by the call.
  Iterator Edge(bool first) {
    long status = POS_UNDETERMINED;
    Iterator iterator;
    EXPECT_EQ(S_OK, first ? container_->Begin(&status, &iterator) : container_->End(&status, &iterator));
    EXPECT_EQ(POS_FOUND, status);
    return iterator;
  }
  // A move that finds no row is still S_OK; only the flag tells that it did not happen. After a
  // move, IdOf loads the object to read its id, which uses the shared cursor once more.
  static long Step(IPersistentObjectIterator* iterator, HRESULT (IPersistentObjectIterator::*move)(VARIANT_BOOL*)) {
    VARIANT_BOOL moved = VARIANT_FALSE;
    EXPECT_EQ(S_OK, (iterator->*move)(&moved));
    return moved == VARIANT_TRUE ? IdOf(iterator) : -1;
  }
};

TEST_F(Container, BeginEndAndFindAnswerTheirStatusesOverTenThousandRows) {
  Seed(kRows, 10, 100);
  EXPECT_EQ(1, IdOf(Begin()));
  EXPECT_EQ(kRows, IdOf(End()));
  EXPECT_EQ(5000, IdOf(Find(5000)));

  long status = POS_UNDETERMINED;
  Iterator none;
  // Not finding an id is no error: the call answers S_OK, and the status and the null pointer
  // carry the result.
  EXPECT_EQ(S_OK, container_->Find(ObjectId(kRows + 1), &status, &none));
  EXPECT_EQ(POS_NOT_FOUND, status);
  EXPECT_FALSE(none);
  CComPtr<IPersistentObject> object;
  EXPECT_EQ(S_OK, container_->FindObject(ObjectId(kRows + 1), &status, &object));
  EXPECT_EQ(POS_NOT_FOUND, status);
  EXPECT_FALSE(object);
  ASSERT_EQ(S_OK, container_->FindObject(ObjectId(777), &status, &object));
  EXPECT_EQ(POS_FOUND, status);
  LONG job = 0;
  ASSERT_EQ(S_OK, CComQIPtr<ITestAddon>(object.p)->get_QZJobID(&job));
  EXPECT_EQ(7, job);  // 1 + (777 - 1) % 10

  VARIANT_BOOL contained = VARIANT_FALSE;
  // The two ids lie at the edges: the last seeded row, and the number just below the first.
  EXPECT_EQ(S_OK, container_->Contains(ObjectId(kRows), &contained));
  EXPECT_EQ(VARIANT_TRUE, contained);
  EXPECT_EQ(S_OK, container_->Contains(ObjectId(0), &contained));
  EXPECT_EQ(VARIANT_FALSE, contained);
}

TEST_F(Container, AnEmptyDataSourceHasNoBeginAndNoEnd) {
  for (bool first : {true, false}) {
    long status = POS_UNDETERMINED;
    Iterator iterator;
    // Nothing was seeded, so both ends answer S_OK with POS_NOT_FOUND, as a missing id does.
    EXPECT_EQ(S_OK, first ? container_->Begin(&status, &iterator) : container_->End(&status, &iterator));
    EXPECT_EQ(POS_NOT_FOUND, status);
    EXPECT_FALSE(iterator);
  }
}

TEST_F(Container, NullOutPointersAreRefusedBeforeTheDataSourceIsMade) {
  long status = POS_UNDETERMINED;
  Iterator iterator;
  EXPECT_EQ(E_POINTER, container_->Find(ObjectId(1), nullptr, &iterator));
  EXPECT_EQ(addontest::MiddleLayerText(vyMiddleLayerMessage::kNullSetOutPointer), addontest::TakeErrorDescription());
  EXPECT_EQ(E_POINTER, container_->Begin(&status, nullptr));
  EXPECT_EQ(E_POINTER, container_->End(nullptr, &iterator));
  EXPECT_EQ(E_POINTER, container_->Contains(ObjectId(1), nullptr));
  EXPECT_EQ(E_POINTER, container_->FindObject(ObjectId(1), &status, nullptr));
  EXPECT_EQ(E_POINTER, container_->get_ReadOnly(nullptr));
  EXPECT_EQ(E_POINTER, container_->get_ObjectCategory(nullptr));
  // The data source is made on first use, and the refused calls above must not count as one.
  EXPECT_FALSE(container_->HoldsDataSource());
}

TEST_F(Container, InterleavedIteratorsEachKeepTheirOwnRowOnTheSharedCursor) {
  Seed(kRows, 1, 1);
  Iterator first = Begin();
  Iterator last = End();
  Iterator middle = Find(5000);
  // Each move has to go back to the iterator's own row first. Moving from wherever the cursor
  // stands would take Previous(last) from row 2, where Next(first) has just left it, to row 1
  // instead of 9999.
  EXPECT_EQ(2, Next(first));
  EXPECT_EQ(kRows - 1, Previous(last));
  EXPECT_EQ(5001, Next(middle));
  EXPECT_EQ(3, Next(first));
  EXPECT_EQ(kRows - 2, Previous(last));
  EXPECT_EQ(5000, Previous(middle));
  // Reading an object moves the cursor too; the next move still starts
  // from the iterator's own row.
  EXPECT_EQ(kRows - 2, IdOf(last));
  EXPECT_EQ(4, Next(first));

  Iterator clone;
  // The clone starts on the same row, 4, and then moves alone: it goes to 5 while the first
  // iterator stays on 4.
  ASSERT_EQ(S_OK, first->Clone(&clone));
  EXPECT_EQ(4, IdOf(clone));
  EXPECT_EQ(5, Next(clone));
  EXPECT_EQ(4, IdOf(first));
  VARIANT_BOOL answer = VARIANT_FALSE;
  // LessThan compares rows: 4 comes before 5, and the reverse question is answered with false.
  EXPECT_EQ(S_OK, first->LessThan(clone, &answer));
  EXPECT_EQ(VARIANT_TRUE, answer);
  EXPECT_EQ(S_OK, clone->LessThan(first, &answer));
  EXPECT_EQ(VARIANT_FALSE, answer);
  // Now both stand on row 5 and are equal although they are different objects; middle is back on
  // row 5000.
  EXPECT_EQ(5, Next(first));
  EXPECT_EQ(S_OK, first->EqualTo(clone, &answer));
  EXPECT_EQ(VARIANT_TRUE, answer);
  EXPECT_EQ(S_OK, first->EqualTo(middle, &answer));
  EXPECT_EQ(VARIANT_FALSE, answer);
}

TEST_F(Container, MovesPastEitherEndKeepTheIteratorOnItsRow) {
  Seed(3, 1, 1);
  Iterator last = End();
  // The -1 means that the move was answered with S_OK and a false flag. Reading the id afterwards
  // shows that the iterator did not stay beyond the last row.
  EXPECT_EQ(-1, Next(last));
  EXPECT_EQ(3, IdOf(last));
  Iterator first = Begin();
  EXPECT_EQ(-1, Previous(first));
  EXPECT_EQ(1, IdOf(first));
  EXPECT_TRUE(Valid(first));
}

TEST_F(Container, AnIteratorWhoseRowWasDeletedIsNoLongerValid) {
  Seed(3, 1, 1);
  Iterator second = Find(2);
  Iterator third = Find(3);
  CComPtr<IPersistentObject> object;
  ASSERT_EQ(S_OK, second->get_Object(&object));
  // Deletes the row through the object, so the iterator is not told and finds out only when it
  // tries to return to its row.
  ASSERT_EQ(S_OK, object->Delete());
  // The row is gone (seen once the shared cursor has moved on): the
  // iterator cannot come back to it, nor move from it; the others can.
  EXPECT_EQ(1, IdOf(Begin()));
  EXPECT_FALSE(Valid(second));
  // A move from the lost row is answered as not moved, while get_Object below fails, since it has
  // no row to load from.
  EXPECT_EQ(-1, Next(second));
  CComPtr<IPersistentObject> gone;
  EXPECT_EQ(E_FAIL, second->get_Object(&gone));
  EXPECT_EQ(addontest::MiddleLayerText(vyMiddleLayerMessage::kNotOnBookmarkedRow), addontest::TakeErrorDescription());
  // Row 2 is gone, so the step back from row 3 lands on row 1.
  EXPECT_EQ(1, Previous(third));
}

TEST_F(Container, RelativeFindsAndPositionsMakeIteratorsOnTheRowsTheyName) {
  Seed(5, 1, 1);
  CComQIPtr<vyMiddleLayerBusiness::IRelativeIteratorFind> finds(container_->GetUnknown());
  Iterator iterator;
  ASSERT_EQ(S_OK, finds->FindGE(ObjectId(3), &iterator));
  EXPECT_EQ(3, IdOf(iterator));
  // Released before its address is passed again: CComPtr's operator& expects an empty pointer, and
  // a reference still held would be lost.
  iterator.Release();
  ASSERT_EQ(S_OK, finds->FindGT(ObjectId(3), &iterator));
  EXPECT_EQ(4, IdOf(iterator));
  iterator.Release();
  // No row has an id of 6 or more. The relative finds have no status argument, so S_FALSE with a
  // null iterator says so.
  EXPECT_EQ(S_FALSE, finds->FindGE(ObjectId(6), &iterator));
  EXPECT_FALSE(iterator);

  CComQIPtr<vyMiddleLayerBusiness::IRelativeIteratorPosition> positions(container_->GetUnknown());
  double position = -1;
  ASSERT_EQ(S_OK, positions->GetRelativePosition(End(), &position));
  EXPECT_DOUBLE_EQ(1.0, position);
  ASSERT_EQ(S_OK, positions->GetRelativePosition(Begin(), &position));
  EXPECT_DOUBLE_EQ(0.0, position);
  // With the first of five rows at 0.0 and the last at 1.0, 0.5 falls on the middle one, row 3.
  // The position is passed by address and still reads 0.5 after the call.
  position = 0.5;
  ASSERT_EQ(S_OK, positions->SetRelativePosition(&position, &iterator));
  EXPECT_EQ(3, IdOf(iterator));
  EXPECT_DOUBLE_EQ(0.5, position);
  // A null input gives E_INVALIDARG; E_POINTER is kept for null out pointers.
  EXPECT_EQ(E_INVALIDARG, positions->GetRelativePosition(nullptr, &position));
  EXPECT_EQ(E_INVALIDARG, positions->SetRelativePosition(nullptr, &iterator));
}

TEST_F(Container, OnlyMinusOneMakesTheSetReadOnlyAndItsObjectsToo) {
  Seed(2, 1, 1);
  VARIANT_BOOL readOnly = VARIANT_TRUE;
  // VARIANT_TRUE is -1, so 1 is accepted without an error but leaves the set writable.
  ASSERT_EQ(S_OK, container_->put_ReadOnly(1));
  ASSERT_EQ(S_OK, container_->get_ReadOnly(&readOnly));
  EXPECT_EQ(VARIANT_FALSE, readOnly);
  ASSERT_EQ(S_OK, container_->put_ReadOnly(VARIANT_TRUE));
  ASSERT_EQ(S_OK, container_->get_ReadOnly(&readOnly));
  EXPECT_EQ(VARIANT_TRUE, readOnly);
  CComPtr<IPersistentObject> object;
  // The object is fetched after the flag was set, and its own setter then refuses the change.
  ASSERT_EQ(S_OK, Begin()->get_Object(&object));
  CComQIPtr<ITestAddon> addon(object.p);
  EXPECT_EQ(E_FAIL, addon->put_Description(CComBSTR(QStringLiteral("Changed"))));
  EXPECT_EQ(addontest::MiddleLayerText(vyMiddleLayerMessage::kObjectReadOnly), addontest::TakeErrorDescription());
}

TEST_F(Container, TheCategoryBecomesTheAccessMaskOfEveryObjectMade) {
  Seed(1, 1, 1);
  long category = 0;
  ASSERT_EQ(S_OK, container_->get_ObjectCategory(&category));
  EXPECT_EQ(32768, category);
  double price = 0;
  CComPtr<IPersistentObject> object;
  ASSERT_EQ(S_OK, Begin()->get_Object(&object));
  EXPECT_EQ(E_FAIL, CComQIPtr<ITestAddon>(object.p)->get_Price(&price));  // outside the default mask
  ASSERT_EQ(S_OK, container_->put_ObjectCategory(5));
  // An object gets its mask when it is made, so a new one has to be fetched to see category 5.
  // That mask opens Price and shuts Description.
  object.Release();
  ASSERT_EQ(S_OK, Begin()->get_Object(&object));
  CComQIPtr<ITestAddon> addon(object.p);
  EXPECT_EQ(S_OK, addon->get_Price(&price));
  CComBSTR description;
  EXPECT_EQ(E_FAIL, addon->get_Description(&description));
}

TEST_F(Container, EveryObjectIsNewAndLoadedFromItsRow) {
  Seed(1, 1, 1);
  Iterator first = Begin();
  CComPtr<IPersistentObject> one;
  CComPtr<IPersistentObject> two;
  ASSERT_EQ(S_OK, first->get_Object(&one));
  // The same iterator on the same row makes a second object; objects are not kept for reuse.
  ASSERT_EQ(S_OK, first->get_Object(&two));
  EXPECT_NE(one.p, two.p);
  VARIANT_BOOL persisted = VARIANT_FALSE;
  ASSERT_EQ(S_OK, one->IsPersisted(&persisted));
  EXPECT_EQ(VARIANT_TRUE, persisted);
  // Saved through a data source of its own, the object's row reads back
  // changed through the container.
  CComQIPtr<ITestAddon> addon(one.p);
  ASSERT_EQ(S_OK, addon->put_Description(CComBSTR(QStringLiteral("Kept"))));
  ASSERT_EQ(S_OK, one->Save());
  CComPtr<IPersistentObject> again;
  // Goes through a new iterator and a new object, so the text must come from the row and not from
  // the object that was edited.
  ASSERT_EQ(S_OK, Begin()->get_Object(&again));
  CComBSTR description;
  ASSERT_EQ(S_OK, CComQIPtr<ITestAddon>(again.p)->get_Description(&description));
  EXPECT_EQ(QStringLiteral("Kept"), description.ToQString());
}

TEST_F(Container, AClosedDataSourceDetachesEveryIteratorAndItsClones) {
  Seed(3, 1, 1);
  Iterator first = Begin();
  Iterator clone;
  ASSERT_EQ(S_OK, first->Clone(&clone));
  // Closes the source directly, behind the container's back; the iterators must notice by
  // themselves.
  ASSERT_EQ(S_OK, container_->DataSource()->Close());
  for (IPersistentObjectIterator* iterator : {first.p, clone.p}) {
    EXPECT_FALSE(Valid(iterator));
    VARIANT_BOOL moved = VARIANT_TRUE;
    // Unlike a deleted row, which gives S_OK and no move, a closed source makes the move itself
    // fail.
    EXPECT_EQ(E_FAIL, iterator->Next(&moved));
    EXPECT_EQ(addontest::MiddleLayerText(vyMiddleLayerMessage::kNoRowNavigation), addontest::TakeErrorDescription());
    CComPtr<IPersistentObject> object;
    EXPECT_EQ(E_FAIL, iterator->get_Object(&object));
  }
  Iterator copy;
  EXPECT_EQ(E_FAIL, first->Clone(&copy));
}

// Hears the data source's closing.
class CClosingSink : public CComObjectRootEx<CComSingleThreadModel>,
                     public IDispatchImpl<vyMiddleLayerDataAccess::IDataSourceEvents> {
 public:
  VY_COM_INTERFACES(CClosingSink, VY_COM_ENTRY(vyMiddleLayerDataAccess::IDataSourceEvents))
  HRESULT OnSortChanged() override { return S_OK; }
  HRESULT OnFilterChanged() override { return S_OK; }
  HRESULT OnClosing() override {
    ++closings;
    return S_OK;
  }
  // Counts the calls, so that a second close would show as 2.
  int closings = 0;
};

TEST_F(Container, ADestroyedContainerClosesItsOpenDataSourceOnce) {
  Seed(1, 1, 1);
  CComObject<CClosingSink>* sink = nullptr;
  ASSERT_EQ(S_OK, CComObject<CClosingSink>::CreateInstance(&sink));
  // Keeps the sink alive after the data source is gone, so its count can still be read.
  CComPtr<vyMiddleLayerDataAccess::IDataSourceEvents> held(sink);
  long cookie = 0;
  ASSERT_EQ(S_OK, container_->DataSource()->Advise(sink, &cookie));
  // Gives up the fixture's reference, which destroys the container. The Release in TearDown then
  // finds a null pointer and does nothing.
  container_.Release();
  EXPECT_EQ(1, sink->closings);
}

TEST_F(Container, ADataSourceThatCouldNotOpenIsMadeAgainOnTheNextUse) {
  Seed(1, 1, 1);
  // Without a connection the data source cannot open.
  CComPtr<vyOrmoSuiteManager::ISuiteManager> bare;
  ASSERT_EQ(S_OK, CoCreateInstance(vyOrmoSuiteManager::CLSID_SuiteManager, nullptr, CLSCTX_ALL, &bare));
  // The container is set up by hand, because NewContainer would give it the fixture's factory
  // manager, whose suite has a connection.
  CComPtr<IFactoryManager> manager;
  ASSERT_EQ(S_OK, bare->GetFactoryManager(&manager));
  CComPtr<TestAddonContainer> container;
  TestAddonContainer* made = nullptr;
  ASSERT_EQ(S_OK, TestAddonContainer::CreateInstance(&made));
  container = made;
  ASSERT_EQ(S_OK, container->SetFactoryManager(manager));
  long status = POS_UNDETERMINED;
  Iterator iterator;
  EXPECT_TRUE(FAILED(container->Begin(&status, &iterator)));
  // On failure the status keeps its starting value, so callers must look at the HRESULT first.
  EXPECT_EQ(POS_UNDETERMINED, status);
  // The data source that failed to open is not kept. Otherwise the second Begin would meet it
  // again instead of making one with the connection set below.
  EXPECT_FALSE(container->HoldsDataSource());
  ASSERT_EQ(S_OK, bare->put_DataConnection(Connection()));
  ASSERT_EQ(S_OK, container->Begin(&status, &iterator));
  EXPECT_EQ(POS_FOUND, status);
}

TEST_F(Container, AnIteratorRefusesANullBookmarkAndKeepsItsOwn) {
  Seed(2, 1, 1);
  Iterator first = Begin();
  CTestAddonIterator* state = nullptr;
  // PutBookmark is called on the implementing class, which is reached here from the interface
  // pointer.
  ASSERT_EQ(S_OK, GetObjectFromInterface(first.p, &state));
  EXPECT_EQ(E_INVALIDARG, state->PutBookmark(nullptr));
  EXPECT_EQ(addontest::MiddleLayerText(vyMiddleLayerMessage::kNullBookmark), addontest::TakeErrorDescription());
  EXPECT_EQ(1, IdOf(first));
  // Both arguments are null and the answer is E_INVALIDARG, so the missing iterator counts before
  // the missing out pointer.
  EXPECT_EQ(E_INVALIDARG, first->EqualTo(nullptr, nullptr));
  EXPECT_EQ(E_POINTER, first->IsValid(nullptr));
}

}  // namespace
}  // namespace containertest
