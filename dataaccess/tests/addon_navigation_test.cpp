// The add-on data source's rows walked, found, positioned and bookmarked,
// and the class as the suite creates it (by CLSID and by ProgID).
#include "addonfixture.h"

#include "com/atlbase.h"
#include "com/dispatch.h"
#include "suite/vyComUtils.h"
#include "testsupport/busywait.h"
#include "testsupport/heldfiles.h"
#include "vycommon/status.h"

#include <QDir>
#include <cmath>
#include <functional>

namespace addontest {
namespace {

using vyMiddleLayerDataAccess::IDataSourceBookmark;
using vyMiddleLayerDataAccess::IRelativeRowFind;
using vyMiddleLayerDataAccess::IRelativeRowPosition;
using vyMiddleLayerDataAccess::IRowNavigation;

// The two answers of GoToBookmark that these tests compare. Both arrive with S_OK, so the HRESULT
// alone does not tell a reached row from one that has been deleted: the result has to be read too.
constexpr long kOnBookmarkedRow = 0;
constexpr long kRowGone = 2;

CComBSTR Text(const char* text) { return CComBSTR(QString::fromLatin1(text)); }

// source_ and navigation_ are two interfaces of one object and share its current row. A Find
// through source_ therefore decides where the next move or bookmark through navigation_ starts,
// and the tests mix the two freely.
class AddonNavigation : public AddonTest {
 protected:
  void SetUp() override {
    AddonTest::SetUp();
    source_ = OpenSource();
    ASSERT_TRUE(source_);
    source_.QueryInterface(&navigation_);
    ASSERT_TRUE(navigation_);
  }
  // Both references go before the base class tears down. The members themselves are destroyed only
  // after TearDown has returned, so without these lines the data source would still be alive
  // during the base's work.
  void TearDown() override {
    navigation_.Release();
    source_.Release();
    AddonTest::TearDown();
  }
  // Ids run from 1 to count and the last value of each row equals its id, so row n is also the
  // n-th row of the walk. Tests that compare positions with ids rely on that.
  void AddRows(long count) {
    for (long id = 1; id <= count; ++id) Add(source_, {id, 1, 1, static_cast<double>(id)});
  }
  // A bookmark is made of the current row, so the Find comes first and the data source is left
  // standing on that id. The caller name matters later: GoToBookmark is given one as well. A
  // failure here is only recorded, and the pointer returned may then be null.
  CComPtr<IDataSourceBookmark> BookmarkOf(long id, const char* caller = "iterator") {
    EXPECT_TRUE(Find(source_, id));
    CComPtr<IDataSourceBookmark> bookmark;
    EXPECT_EQ(S_OK, navigation_->CreateBookmark(Text(caller), &bookmark));
    return bookmark;
  }
  double Position() {
    CComQIPtr<IRelativeRowPosition> position(source_.p);
    // Starts outside the range 0 to 1, so a call that writes nothing cannot pass for a position.
    double value = -1;
    EXPECT_EQ(S_OK, position->GetRelativeRowPosition(&value));
    return value;
  }

  CComPtr<IDataSource> source_;
  CComPtr<IRowNavigation> navigation_;
};

// A bookmark of another data-source class.
class CForeignBookmark : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IDataSourceBookmark> {
 public:
  // Answers QueryInterface for IDataSourceBookmark as a bookmark of the data source would, so the
  // interface alone cannot tell the two apart. Each method answers E_NOTIMPL, which leaves nothing
  // to compare or to go to.
  VY_COM_INTERFACES(CForeignBookmark, VY_COM_ENTRY(IDataSourceBookmark), VY_COM_ENTRY2(IDispatch, IDataSourceBookmark))
  HRESULT IsEqualTo(IDataSourceBookmark*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsLessThan(IDataSourceBookmark*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Clone(BSTR, IDataSourceBookmark**) override { return E_NOTIMPL; }
  HRESULT get_PrimaryKey(BSTR*) override { return E_NOTIMPL; }
};

TEST_F(AddonNavigation, TheClassIsMadeByClsidAndByBothProgIds) {
  for (const char* progId : {"Brackwater.ChangeManagement.AddonDataSource",
                             "Brackwater.ChangeManagement.AddonDataSource.1"}) {
    CLSID clsid{};
    ASSERT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(progId), &clsid)) << progId;
    EXPECT_EQ(CLSID_AddonDataSource, clsid);
    CComPtr<IRowNavigation> made;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &made)) << progId;
  }
  CLSID bookmark{};
  ASSERT_EQ(S_OK, CLSIDFromProgID(QStringLiteral("Brackwater.ChangeManagement.AddonBookmark"), &bookmark));
  EXPECT_EQ(CLSID_AddonBookmark, bookmark);
  // Bookmarks come only from their data source.
  CComPtr<IDataSourceBookmark> direct;
  // The ProgID resolved just above, so this refusal comes from creating the object and not from a
  // failed lookup.
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, CoCreateInstance(bookmark, nullptr, CLSCTX_ALL, &direct));
}

TEST_F(AddonNavigation, MovesPastEitherEndAnswerSuccessWithNothingFound) {
  // Starts as VARIANT_TRUE, so the first VARIANT_FALSE must have been written by the move itself.
  // A caller has to read this flag, because S_OK is also the answer when there is no row.
  VARIANT_BOOL found = VARIANT_TRUE;
  EXPECT_EQ(S_OK, navigation_->MoveToFirstRow(&found));  // an empty table
  EXPECT_EQ(VARIANT_FALSE, found);
  AddRows(3);
  EXPECT_EQ((std::vector<long>{1, 2, 3}), Walk(source_));
  EXPECT_EQ(S_OK, navigation_->MoveToNextRow(&found));  // once more past the end
  EXPECT_EQ(VARIANT_FALSE, found);
  // The extra move past the end does not strand the data source: a walk back still gives all three
  // rows.
  EXPECT_EQ((std::vector<long>{3, 2, 1}), WalkBack(source_));
  EXPECT_EQ(S_OK, navigation_->MoveToPreviousRow(&found));
  EXPECT_EQ(VARIANT_FALSE, found);
}

TEST_F(AddonNavigation, AClosedDataSourceRefusesToMove) {
  ASSERT_EQ(S_OK, source_->Close());
  VARIANT_BOOL found = VARIANT_TRUE;
  EXPECT_EQ(E_FAIL, navigation_->MoveToFirstRow(&found));
  EXPECT_EQ(MiddleLayerText(206), TakeErrorDescription());
  // The comma runs Open first and drops its result. The null pointer is thus tried on an open data
  // source, where the answer cannot be the closed one checked above.
  EXPECT_EQ(E_POINTER, (source_->Open(), navigation_->MoveToNextRow(nullptr)));
  EXPECT_EQ(MiddleLayerText(153), TakeErrorDescription());
}

TEST_F(AddonNavigation, RelativePositionsAreZeroAndOneOnlyAtTheEnds) {
  AddRows(200);
  CComQIPtr<IRelativeRowPosition> position(source_.p);
  VARIANT_BOOL found = VARIANT_FALSE;
  ASSERT_EQ(S_OK, navigation_->MoveToFirstRow(&found));
  EXPECT_EQ(0.0, Position());
  ASSERT_EQ(S_OK, navigation_->MoveToNextRow(&found));
  const double second = Position();
  // An exact fraction for row 2 of 200 would be 1/199, about 0.005, yet at least 0.01 is expected.
  // Rows between the ends are kept within 0.01 to 0.99, so that 0 and 1 can mean the first and the
  // last row and nothing else.
  EXPECT_GE(second, 0.01);
  EXPECT_LE(second, 0.99);
  ASSERT_EQ(S_OK, navigation_->MoveToLastRow(&found));
  EXPECT_EQ(1.0, Position());
  ASSERT_EQ(S_OK, navigation_->MoveToPreviousRow(&found));
  const double beforeLast = Position();
  // The same bound at the other end: 198/199 is about 0.995, but the answer may not exceed 0.99.
  EXPECT_GE(beforeLast, 0.01);
  EXPECT_LE(beforeLast, 0.99);
  // Every row between the ends lies strictly inside.
  for (long id : {2L, 50L, 100L, 150L, 199L}) {
    ASSERT_TRUE(Find(source_, id));
    const double at = Position();
    EXPECT_GT(at, 0.0) << id;
    EXPECT_LT(at, 1.0) << id;
  }
  double moved = -1;
  ASSERT_EQ(S_OK, position->SetRelativeRowPosition(0.5, &moved));
  // A position in the middle is approximate in both directions: the one reported may be off by
  // 0.02, and the row reached may be any from 97 to 103.
  EXPECT_NEAR(0.5, moved, 0.02);
  EXPECT_NEAR(100, Id(source_), 3);
  // The ends carry no tolerance: 1.0 must reach row 200 and 0.0 must reach row 1, exactly.
  ASSERT_EQ(S_OK, position->SetRelativeRowPosition(1.0, &moved));
  EXPECT_EQ(1.0, moved);
  EXPECT_EQ(200, Id(source_));
  ASSERT_EQ(S_OK, position->SetRelativeRowPosition(0.0, &moved));
  EXPECT_EQ(0.0, moved);
  EXPECT_EQ(1, Id(source_));
  EXPECT_EQ(E_INVALIDARG, position->SetRelativeRowPosition(1.5, &moved));
  EXPECT_EQ(E_INVALIDARG, position->SetRelativeRowPosition(-0.1, &moved));
  // NaN needs a case of its own, because both "less than 0" and "greater than 1" are false for it.
  // A range check written with those two comparisons would let it through.
  EXPECT_EQ(E_INVALIDARG, position->SetRelativeRowPosition(std::nan(""), &moved));
  EXPECT_EQ(E_POINTER, position->GetRelativeRowPosition(nullptr));
}

TEST_F(AddonNavigation, FindsStandOnTheFirstRowAfterOrNotBeforeTheKey) {
  // The gaps between the ids leave keys that no row has, such as 11, where a find must settle on
  // the next row.
  for (long id : {10L, 20L, 30L}) Add(source_, {id, 1, 1, 1});
  CComQIPtr<IRelativeRowFind> find(source_.p);
  VARIANT_BOOL found = VARIANT_FALSE;
  ASSERT_EQ(S_OK, find->FindRowGE(CComVariant(20L), &found));
  EXPECT_EQ(VARIANT_TRUE, found);
  EXPECT_EQ(20, Id(source_));
  // The data source already stands on 20, the key itself. GT has to pass over the equal row and
  // land on 30, where GE stayed on 20.
  ASSERT_EQ(S_OK, find->FindRowGT(CComVariant(20L), &found));
  EXPECT_EQ(30, Id(source_));
  ASSERT_EQ(S_OK, find->FindRowGE(CComVariant(11L), &found));
  EXPECT_EQ(20, Id(source_));
  // No row follows 30. As with the moves, that is a success with nothing found and not a failure.
  ASSERT_EQ(S_OK, find->FindRowGT(CComVariant(30L), &found));
  EXPECT_EQ(VARIANT_FALSE, found);
  EXPECT_EQ(E_POINTER, find->FindRowGE(CComVariant(1L), nullptr));
}

TEST_F(AddonNavigation, BookmarksCompareInTheOrderOfTheRows) {
  AddRows(3);
  CComPtr<IDataSourceBookmark> first = BookmarkOf(1);
  CComPtr<IDataSourceBookmark> second = BookmarkOf(2);
  ASSERT_TRUE(first && second);
  VARIANT_BOOL answer = VARIANT_FALSE;
  ASSERT_EQ(S_OK, first->IsEqualTo(first, &answer));
  EXPECT_EQ(VARIANT_TRUE, answer);
  // The order is strict: a bookmark is equal to itself and therefore not less than itself.
  ASSERT_EQ(S_OK, first->IsLessThan(first, &answer));
  EXPECT_EQ(VARIANT_FALSE, answer);
  ASSERT_EQ(S_OK, first->IsLessThan(second, &answer));
  EXPECT_EQ(VARIANT_TRUE, answer);
  // Asked in both directions, since an implementation that always answered true for two different
  // rows would pass the check before this one.
  ASSERT_EQ(S_OK, second->IsLessThan(first, &answer));
  EXPECT_EQ(VARIANT_FALSE, answer);
  ASSERT_EQ(S_OK, first->IsEqualTo(second, &answer));
  EXPECT_EQ(VARIANT_FALSE, answer);
  CComBSTR key;
  ASSERT_EQ(S_OK, second->get_PrimaryKey(&key));
  // The primary key comes as text, the id in decimal digits.
  EXPECT_EQ(QStringLiteral("2"), key.ToQString());
  EXPECT_EQ(E_POINTER, first->IsEqualTo(second, nullptr));
}

TEST_F(AddonNavigation, ACloneStandsTheDataSourceOnTheBookmarkedRowAndEqualsIt) {
  AddRows(3);
  CComPtr<IDataSourceBookmark> second = BookmarkOf(2);
  // Moves off row 2 first. Only then does the Id check after Clone show that cloning moved the
  // data source: a caller that clones a bookmark loses its current row.
  ASSERT_TRUE(Find(source_, 3));
  CComPtr<IDataSourceBookmark> copy;
  ASSERT_EQ(S_OK, second->Clone(Text("copier"), &copy));
  ASSERT_TRUE(copy);
  EXPECT_EQ(2, Id(source_));
  VARIANT_BOOL equal = VARIANT_FALSE;
  ASSERT_EQ(S_OK, copy->IsEqualTo(second, &equal));
  EXPECT_EQ(VARIANT_TRUE, equal);
}

TEST_F(AddonNavigation, GoingToABookmarkComesBackToItsRow) {
  AddRows(5);
  CComPtr<IDataSourceBookmark> fourth = BookmarkOf(4, "A");
  long result = -1;
  // Nothing moved since: the same caller's bookmark is still current.
  ASSERT_EQ(S_OK, navigation_->GoToBookmark(fourth, Text("A"), &result));
  EXPECT_EQ(kOnBookmarkedRow, result);
  // Any move makes the next return really move.
  ASSERT_TRUE(Find(source_, 1));
  ASSERT_EQ(S_OK, navigation_->GoToBookmark(fourth, Text("A"), &result));
  EXPECT_EQ(kOnBookmarkedRow, result);
  // Checks the row as well as the result, since the result alone would not show that the data
  // source had left row 1.
  EXPECT_EQ(4, Id(source_));
  // Another caller's bookmark made afterwards does not let A skip a move.
  CComPtr<IDataSourceBookmark> second = BookmarkOf(2, "B");
  ASSERT_EQ(S_OK, navigation_->GoToBookmark(fourth, Text("A"), &result));
  // C has made no bookmark, yet it may go to the one made under B: the caller name does not limit
  // who can use a bookmark.
  ASSERT_EQ(S_OK, navigation_->GoToBookmark(second, Text("C"), &result));
  EXPECT_EQ(2, Id(source_));
  // B's own bookmark was of row 2, where the data source now stands, but B asks for row 4. A
  // matching caller name is not enough to skip the move; the bookmark has to match too.
  ASSERT_EQ(S_OK, navigation_->GoToBookmark(fourth, Text("B"), &result));
  EXPECT_EQ(4, Id(source_));
}

TEST_F(AddonNavigation, ABookmarkOfAnotherClassOrNoneIsRefused) {
  AddRows(2);
  CComObject<CForeignBookmark>* foreign = nullptr;
  ASSERT_EQ(S_OK, CComObject<CForeignBookmark>::CreateInstance(&foreign));
  // CreateInstance hands out an object with a reference count of zero. This pointer takes the
  // first reference and so owns the object to the end of the test.
  CComPtr<IDataSourceBookmark> held(foreign);
  long result = -1;
  EXPECT_EQ(E_FAIL, navigation_->GoToBookmark(held, Text("A"), &result));
  EXPECT_EQ(MiddleLayerText(460), TakeErrorDescription());
  // No bookmark and a bookmark of another class are told apart by both code and message:
  // E_INVALIDARG with 450 here, E_FAIL with 460 above.
  EXPECT_EQ(E_INVALIDARG, navigation_->GoToBookmark(nullptr, Text("A"), &result));
  EXPECT_EQ(MiddleLayerText(450), TakeErrorDescription());
  CComPtr<IDataSourceBookmark> own = BookmarkOf(1);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(E_FAIL, own->IsEqualTo(held, &equal));
  EXPECT_EQ(E_POINTER, navigation_->GoToBookmark(own, Text("A"), nullptr));
}

TEST_F(AddonNavigation, GoingToTheBookmarkOfADeletedRowAnswersThatItIsGone) {
  AddRows(3);
  CComPtr<IDataSourceBookmark> second = BookmarkOf(2);
  ASSERT_TRUE(Find(source_, 2));
  // Find has made row 2 the current row, the one DeleteRow removes. The bookmark object outlives
  // its row and stays valid to pass.
  ASSERT_EQ(S_OK, source_->DeleteRow());
  long result = -1;
  ASSERT_EQ(S_OK, navigation_->GoToBookmark(second, Text("A"), &result));
  EXPECT_EQ(kRowGone, result);
}

// Going back to a bookmarked row, moving on or finding a row while another
// program keeps every reader out of the file (its BEGIN EXCLUSIVE, past
// the wait) fails as the data-file layer's failure, with the layer's words
// behind the operation's message: which file is busy.
TEST_F(AddonNavigation, AMoveAnotherProgramKeepsOutSaysWhichFileIsBusy) {
  AddRows(3);
  CComPtr<IDataSourceBookmark> second = BookmarkOf(2);
  // From row 1 each of the three calls below aims at row 2: the bookmark, the next row and the
  // first row not before key 2.
  ASSERT_TRUE(Find(source_, 1));
  CComQIPtr<IRelativeRowFind> finds(source_.p);
  ASSERT_TRUE(finds);
  const vytest::NoBusyWait noWait;
  const QString file = QDir(Folder()).filePath(QStringLiteral("document.qzd"));
  // Taken last, because adding rows, making the bookmark and finding row 1 all need the file. The
  // hold lasts to the end of the scope and so covers every case in the loop.
  const vytest::OtherProgramsHold other(file, vytest::Hold::Exclusive);
  ASSERT_TRUE(other.Holds());
  long result = -1;
  VARIANT_BOOL found = VARIANT_FALSE;
  // The lambdas only run in the loop, under the hold. Moving on and finding share message 461,
  // while going to a bookmark has its own, 456.
  const struct {
    const char* operation;
    std::function<HRESULT()> call;
    long message;
  } cases[] = {
      {"GoToBookmark", [&] { return navigation_->GoToBookmark(second, Text("A"), &result); }, 456},
      {"MoveToNextRow", [&] { return navigation_->MoveToNextRow(&found); }, 461},
      {"FindRowGE", [&] { return finds->FindRowGE(CComVariant(2L), &found); }, 461},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(VYIO_E_ABORT, c.call());
    const QString said = TakeErrorDescription();
    EXPECT_TRUE(said.startsWith(MiddleLayerText(c.message) + QStringLiteral(": ")) &&
                said.contains(QStringLiteral("\"%1\" is busy").arg(file)))
        << said.toStdString();
  }
}

TEST_F(AddonNavigation, ABookmarkKeepsItsDataSourceAliveAfterItsOwnerLetsGo) {
  AddRows(1);
  CComPtr<IDataSourceBookmark> first = BookmarkOf(1);
  // With both of the fixture's references gone, only the bookmark can keep the data source. Clone
  // proves that it does, since cloning has to stand the data source on the row.
  navigation_.Release();
  source_.Release();
  CComPtr<IDataSourceBookmark> copy;
  ASSERT_EQ(S_OK, first->Clone(Text("later"), &copy));
  CComBSTR key;
  ASSERT_EQ(S_OK, copy->get_PrimaryKey(&key));
  EXPECT_EQ(QStringLiteral("1"), key.ToQString());
}

}  // namespace
}  // namespace addontest
