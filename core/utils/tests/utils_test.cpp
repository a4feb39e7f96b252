// The shared helpers: rounding, file-name cleaning, submittal states, the
// scope guards and the key-value helper over the suite's pair collection.

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "core/utils/keyvalues.h"
#include "core/utils/qzutils.h"
#include "core/utils/scopeguards.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"
#include "testsupport/testenv.h"
#include "vyDataAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One call of Round and its expected result; a negative number of places rounds left of the
// decimal point, as 1250 to -2 places gives 1300.
struct RoundCase {
  double x;
  int places;
  double rounded;
};

class RoundTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundTest, RoundsHalvesAwayFromZero) {
  const RoundCase& c = GetParam();
  // The comparison allows a few units in the last place and treats 0 and -0 as equal, which is why
  // the sign of zero has a test of its own.
  EXPECT_DOUBLE_EQ(Round(c.x, c.places), c.rounded) << c.x << " to " << c.places;
}

INSTANTIATE_TEST_SUITE_P(Utils, RoundTest,
                         ::testing::Values(RoundCase{2.5, 0, 3}, RoundCase{-2.5, 0, -3}, RoundCase{0.125, 2, 0.13},
                                           RoundCase{-0.125, 2, -0.13}, RoundCase{2.4, 0, 2},
                                           RoundCase{-2.4, 0, -2}, RoundCase{1234.5678, 3, 1234.568},
                                           RoundCase{1250, -2, 1300}, RoundCase{-1249, -2, -1200},
                                           RoundCase{15, -1, 20}, RoundCase{0, 2, 0}));

// Amounts whose halves a double holds just below or above the half: each
// rounds as the decimal it stands for, away from zero for both signs.
INSTANTIATE_TEST_SUITE_P(DecimalHalves, RoundTest,
                         ::testing::Values(RoundCase{1.005, 2, 1.01}, RoundCase{-1.005, 2, -1.01},
                                           RoundCase{2.675, 2, 2.68}, RoundCase{-2.675, 2, -2.68},
                                           RoundCase{1.015, 2, 1.02}, RoundCase{-1.015, 2, -1.02},
                                           RoundCase{8.345, 2, 8.35}, RoundCase{-8.345, 2, -8.35},
                                           RoundCase{0.285, 2, 0.29}, RoundCase{-0.285, 2, -0.29},
                                           RoundCase{0.005, 2, 0.01}, RoundCase{-0.005, 2, -0.01},
                                           RoundCase{10.075, 2, 10.08}, RoundCase{-10.075, 2, -10.08},
                                           RoundCase{1e9 + 0.005, 2, 1000000000.01},
                                           RoundCase{-(1e9 + 0.005), 2, -1000000000.01},
                                           RoundCase{999.995, 2, 1000}, RoundCase{-999.995, 2, -1000},
                                           RoundCase{1.1 * 1.15, 2, 1.27}, RoundCase{-1.1 * 1.15, 2, -1.27},
                                           RoundCase{1.0049, 2, 1.0}, RoundCase{-1.0049, 2, -1.0},
                                           RoundCase{0.0004, 2, 0}, RoundCase{1.23, 20, 1.23}));

TEST(Utils, RoundingZeroGivesPositiveZero) { EXPECT_FALSE(std::signbit(Round(0.0, 2))); }

TEST(Utils, SanitizeFileNameDropsOnlyTheForbiddenCharacters) {
  struct {
    const char* name;
    const char* clean;
  } cases[] = {{"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij"},
               {"Report (final) - 2024.pdf", "Report (final) - 2024.pdf"},
               {"||//", ""},
               {"", ""},
               {"Æsøp: ünïcode", "Æsøp ünïcode"}};
  // The table holds UTF-8 bytes, so both sides are decoded before they are compared.
  // SanitizeFileName edits its argument, hence a fresh QString for each row.
  for (const auto& c : cases) {
    QString name = QString::fromUtf8(c.name);
    SanitizeFileName(name);
    EXPECT_EQ(name, QString::fromUtf8(c.clean)) << c.name;
  }
}

TEST(Utils, SubmittalStateIsThatOfTheLatestDatedStep) {
  using S = qzSubmittalState;
  // The four dates stand in CalcState's parameter order, latest step first. CalcState looks at
  // whether a date is blank and does not parse it, so the row with a return date alone still
  // yields ReturnedAndNotForwarded.
  struct {
    const char* forwarded;
    const char* returned;
    const char* sent;
    const char* received;
    S::StateType state;
    const char* text;
  } cases[] = {{"", "", "", "", S::AwaitingReceipt, "Awaiting Receipt"},
               {"", "", "", "1/2/2024", S::ReceivedAndUnsent, "Received & Unsent"},
               {"", "", "1/3/2024", "1/2/2024", S::AwaitingReturn, "Awaiting Return"},
               {"", "1/4/2024", "", "", S::ReturnedAndNotForwarded, "Returned & Not Forwarded"},
               {"1/5/2024", "", "", "", S::Forwarded, "Forwarded"}};
  for (const auto& c : cases) {
    const S::StateType state = S::CalcState(c.forwarded, c.returned, c.sent, c.received);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(S::StrVal(state), QString::fromUtf8(c.text));
  }
  EXPECT_EQ(S::Default(), S::AwaitingReceipt);
  EXPECT_EQ(S::StateVal("Forwarded"), S::AwaitingReceipt);
  // The states run from 0 to 4, so 5 is the first value past the list and StrVal's range check
  // answers with an empty text.
  EXPECT_EQ(S::StrVal(static_cast<S::StateType>(5)), "");
  EXPECT_EQ(S::StateStrList.size(), 5);
}

TEST(Utils, JobChangeInfoIsAPlainValue) {
  // Aggregate initialization follows the order of the members: the contact list comes before the
  // distribution list, and both are strings, so swapping them would compile unnoticed.
  qzJobChangeInfo info{7, "contacts", "distribution"};
  const qzJobChangeInfo copy = info;
  EXPECT_EQ(copy.jobId, 7);
  EXPECT_EQ(copy.contactListGroupId, "contacts");
  EXPECT_EQ(copy.distributionListGroupId, "distribution");
  EXPECT_EQ(qzJobChangeInfo().jobId, 0);
}

// ---- scope guards

struct FakeSource {
  // These two methods are all the guard template asks of a source, so no real data source is
  // needed.
  bool IsNotificationSupressed() const { return suppressed; }
  void SupressNotification(bool value) {
    suppressed = value;
    ++calls;
  }
  bool suppressed = false;
  int calls = 0;
};

struct FakeGrid {
  bool IsLockUpdate() const { return locked; }
  void LockUpdate(bool value) {
    locked = value;
    ++calls;
  }
  bool locked = false;
  int calls = 0;
};

TEST(Utils, SuppressNotificationRestoresWhatItChanged) {
  FakeSource source;
  {
    qzSuppressNotification<FakeSource> guard(&source, true);
    EXPECT_TRUE(source.suppressed);
  }
  EXPECT_FALSE(source.suppressed);
  // One call switches suppression on in the constructor, the other switches it off in the
  // destructor.
  EXPECT_EQ(source.calls, 2);

  source.calls = 0;
  // Found and wanted state are now both true, so neither constructor nor destructor may touch the
  // source.
  source.suppressed = true;
  { qzSuppressNotification<FakeSource> guard(&source, true); }
  EXPECT_TRUE(source.suppressed);
  EXPECT_EQ(source.calls, 0) << "the state the source has already changes nothing";

  { qzSuppressNotification<FakeSource> guard(nullptr, true); }
}

TEST(Utils, GridLockRestoresTheLockFound) {
  FakeGrid grid;
  // Starting locked makes the restore visible: the outer guard finds true and sets false, the
  // inner one finds false and sets true, and they unwind in reverse order to false and then true.
  grid.locked = true;
  {
    qzLockUpdate<FakeGrid> guard(&grid, false);
    EXPECT_FALSE(grid.locked);
    {
      qzLockUpdate<FakeGrid> inner(&grid, true);
      EXPECT_TRUE(grid.locked);
    }
    EXPECT_FALSE(grid.locked);
  }
  EXPECT_TRUE(grid.locked);
  { qzLockUpdate<FakeGrid> guard(nullptr, true); }
}

// ---- key values

class KeyValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // COM must be running on this thread before the collection is created. A failed ASSERT in
    // SetUp also keeps the test body from running against a null collection.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath("vyComUtils.so")), S_OK);
    ASSERT_EQ(CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs_), S_OK);
  }
  void TearDown() override {
    // The pointer is released by hand because the fixture's members outlive TearDown, and an
    // interface must not be released after CoUninitialize.
    pairs_.Release();
    CoUninitialize();
  }

  CComPtr<vyComUtils::IPairCollection> pairs_;
};

TEST_F(KeyValueTest, AddsAPairWithTheKeyAndValue) {
  EXPECT_EQ(Fieldcore::AddKeyValue(L"JobID", CComVariant(42L), pairs_), S_OK);
  EXPECT_EQ(Fieldcore::AddKeyValue(L"Name", CComVariant("Harbour Wall"), pairs_), S_OK);
  long count = 0;
  ASSERT_EQ(pairs_->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  CComPtr<vyComUtils::IPair> pair;
  ASSERT_EQ(pairs_->Item(CComVariant("JobID"), &pair), S_OK);
  CComVariant value;
  ASSERT_EQ(pair->get_Value(&value), S_OK);
  // The type must survive the copy: a long goes in as VT_I4 and is to come out as VT_I4, not as
  // text or another number type.
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, 42);
}

TEST_F(KeyValueTest, RefusedPairsAndMissingCollectionsFail) {
  EXPECT_EQ(Fieldcore::AddKeyValue(L"JobID", CComVariant(1L), nullptr), E_INVALIDARG);
  ASSERT_EQ(Fieldcore::AddKeyValue(L"JobID", CComVariant(1L), pairs_), S_OK);
  EXPECT_EQ(Fieldcore::AddKeyValue(L"jobid", CComVariant(2L), pairs_), E_FAIL) << "keys compare without case";
  EXPECT_EQ(Fieldcore::AddKeyValue(L"", CComVariant(2L), pairs_), E_FAIL);
  // Of the four calls one succeeded, so a count of 1 shows that a refused pair leaves nothing
  // behind.
  long count = 0;
  pairs_->get_Count(&count);
  EXPECT_EQ(count, 1);
}

// ---- filter and sort

// A set that takes a filter and a sort order and keeps them.
class CSortableSet : public CComObjectRootEx<CComSingleThreadModel>,
                     public IDispatchImpl<vyMiddleLayer::ISupportFiltering, &IIDOf<vyMiddleLayer::ISupportFiltering>>,
                     public IDispatchImpl<vyMiddleLayer::ISupportSorting, &IIDOf<vyMiddleLayer::ISupportSorting>> {
 public:
  // The map lists the interfaces QueryInterface answers for; one missing here would look
  // unsupported to a caller even though the class derives from it.
  VY_COM_INTERFACES(CSortableSet, VY_COM_ENTRY(vyMiddleLayer::ISupportFiltering),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting))
  HRESULT get_Filter(vyMiddleLayer::IFilterItemCollection** value) override { return filter.CopyTo(value); }
  HRESULT put_Filter(vyMiddleLayer::IFilterItemCollection* value) override {
    filter = value;
    return S_OK;
  }
  HRESULT AdviseFilteringEvents(vyMiddleLayer::IFilteringEvents*, long*) override { return E_NOTIMPL; }
  HRESULT UnAdviseFilteringEvents(long) override { return E_NOTIMPL; }
  HRESULT get_Sort(vyComUtils::IStringCollection** value) override { return sort.CopyTo(value); }
  HRESULT put_Sort(vyComUtils::IStringCollection* value) override {
    sort = value;
    return S_OK;
  }
  HRESULT AdviseSortingEvents(vyMiddleLayer::ISortingEvents*, long*) override { return E_NOTIMPL; }
  HRESULT UnAdviseSortingEvents(long) override { return E_NOTIMPL; }

  // Public so that tests can read them directly; both stay null until a put, which shows whether
  // anything was set.
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  CComPtr<vyComUtils::IStringCollection> sort;
};

class FilterSortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath("vyMiddleLayer.so")), S_OK);
    CComObject<CSortableSet>* set = nullptr;
    ASSERT_EQ(CComObject<CSortableSet>::CreateInstance(&set), S_OK);
    // CreateInstance hands out an object with a reference count of zero; this assignment takes the
    // first reference and makes set_ its owner.
    set_ = set;
  }
  void TearDown() override {
    // The set goes first, since it may hold collections from the middle-layer library; then unused
    // libraries can be unloaded, and COM is closed last.
    set_.Release();
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  // CSortableSet does not implement IPersistentObjectSet, so the pointer is good just for the
  // IUnknown methods that open every COM interface, such as QueryInterface. The inner cast picks
  // one of the two interface bases.
  auto* Set() { return reinterpret_cast<vyMiddleLayer::IPersistentObjectSet*>(
                    static_cast<vyMiddleLayer::ISupportFiltering*>(set_.p)); }

  CComPtr<CComObject<CSortableSet>> set_;
};

TEST_F(FilterSortTest, PutsTheFilterItemsAndSortNamesInListOrder) {
  std::list<std::pair<const wchar_t*, CComVariant>> filters = {{L"JobID", CComVariant(5L)},
                                                                {L"Closed", CComVariant(false)}};
  std::list<const wchar_t*> sorts = {L"Name", L"Number"};
  ASSERT_EQ(Fieldcore::FilterSortPOS(Set(), filters, sorts), S_OK);

  ASSERT_TRUE(set_->filter);
  long count = 0;
  set_->filter->get_Count(&count);
  ASSERT_EQ(count, 2);
  CComPtr<vyMiddleLayer::IFilterItem> item;
  ASSERT_EQ(set_->filter->Item(0, &item), S_OK);
  CComBSTR name;
  item->get_PropertyName(&name);
  // Starts at a value other than the expected 0, so the check below fails if the getter writes
  // nothing.
  long operation = -1;
  item->get_Operation(&operation);
  CComVariant value;
  item->get_Value(&value);
  EXPECT_EQ(name.ToQString(), "JobID");
  EXPECT_EQ(operation, 0);
  EXPECT_EQ(value.lVal, 5);
  // The pointer must be empty before its address is passed out again, or the first item's
  // reference would be lost.
  item.Release();
  ASSERT_EQ(set_->filter->Item(1, &item), S_OK);
  item->get_PropertyName(&name);
  EXPECT_EQ(name.ToQString(), "Closed");

  ASSERT_TRUE(set_->sort);
  set_->sort->get_Count(&count);
  ASSERT_EQ(count, 2);
  CComBSTR first, second;
  set_->sort->Item(0, &first);
  set_->sort->Item(1, &second);
  EXPECT_EQ(first.ToQString(), "Name");
  EXPECT_EQ(second.ToQString(), "Number");
}

TEST_F(FilterSortTest, EmptyListsAndSetsWithoutTheInterfacesAreLeftAlone) {
  std::list<std::pair<const wchar_t*, CComVariant>> noFilters;
  std::list<const wchar_t*> noSorts;
  EXPECT_EQ(Fieldcore::FilterSortPOS(Set(), noFilters, noSorts), S_OK);
  EXPECT_FALSE(set_->filter);
  EXPECT_FALSE(set_->sort);
  EXPECT_EQ(Fieldcore::FilterSortPOS(nullptr, noFilters, noSorts), E_INVALIDARG);

  // A string collection is a real COM object with neither filtering nor sorting, so it can be
  // queried, but both lists, though filled, have nowhere to go.
  CComPtr<vyComUtils::IStringCollection> plain;
  ASSERT_EQ(CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &plain), S_OK);
  std::list<std::pair<const wchar_t*, CComVariant>> filters = {{L"JobID", CComVariant(5L)}};
  std::list<const wchar_t*> sorts = {L"Name"};
  EXPECT_EQ(Fieldcore::FilterSortPOS(reinterpret_cast<vyMiddleLayer::IPersistentObjectSet*>(plain.p), filters, sorts),
            S_OK);
}

TEST_F(FilterSortTest, ARefusedFilterItemEndsTheCall) {
  // The empty property name is refused before a filter is put on the set. The sort list is valid,
  // so its absence shows that the filter comes first and its failure ends the call.
  std::list<std::pair<const wchar_t*, CComVariant>> filters = {{L"", CComVariant(5L)}};
  std::list<const wchar_t*> sorts = {L"Name"};
  EXPECT_TRUE(FAILED(Fieldcore::FilterSortPOS(Set(), filters, sorts)));
  EXPECT_FALSE(set_->filter);
  EXPECT_FALSE(set_->sort) << "nothing after the failure";
}

TEST(Utils, FormatDecimalFieldLeavesTheValue) {
  double value = 12.345;
  // Null type information is accepted here. The exact comparison below is right because the value
  // must come back untouched, not merely close.
  EXPECT_EQ(Fieldcore::FormatDecimalField(nullptr, L"Amount", Fieldcore::FormatForDisplay, &value), S_OK);
  EXPECT_EQ(value, 12.345);
}

}  // namespace
