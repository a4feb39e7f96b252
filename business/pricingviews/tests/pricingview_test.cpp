// The pricing views as the pricing grid's program uses them: a new view
// draws its id, is saved with its columns as given and read back from the
// view file; a view is renamed and saved again; the container walks the
// views and each view carries its own columns, never another's.
#include "business/pricingviews/ICEPricingView.h"
#include "factorymanagerlender.h"
#include "jobcostfolder.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "testsupport/testenv.h"
#include "core/contacts/xmldocuments.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyObjectFactory.h"
#include "vycommon/choice.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/textvalues.h"
#include "vycommon/values.h"
#include "vyDataAccess.h"

#include <QDir>
#include <vector>

// The test program's own COM module: the factory manager's lender counts on it.
CComModule theModule;

namespace {

using sharedtest::ErrorText;
using sharedtest::ObjectId;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectIterator;
using vyMiddleLayerBusiness::IPersistentObjectSet;

// Record numbers passed to vyioCursor when the tests read the view file directly: kViews has one
// row per view, kViewColumns one row per column, tied to its view by VDVID.
constexpr short kViews = 1;
constexpr short kViewColumns = 2;
// The tests set their status variable to -1 before Begin, so a call that leaves it untouched
// cannot pass as found.
constexpr long kFound = 0;

// One column of a view, both as the tests write it and as it comes back from the view file.
// Comparing two vectors of it also compares their order and length, so a stored layout has to
// match row by row.
struct Column {
  QString name;
  long sort;
  bool visible;
  friend bool operator==(const Column&, const Column&) = default;
};

// Builds the layout text that put_Columns takes. The tests use it for the input and for the
// expected text alike, so a view must hand the text back unchanged. When the document gives no
// text the result is an empty string.
QString ColumnsXml(const std::vector<Column>& columns) {
  CViewDetailColumnsXML document;
  // The sort goes into the document unsigned; the test data uses 1 to 3, where the cast changes
  // nothing.
  for (const Column& c : columns) document.AddColumn({c.name, static_cast<quint32>(c.sort), c.visible});
  return document.GetXML().value_or(QString());
}

// One view row of the view file.
struct StoredView {
  long name = 0;
  long method = 0;
  long type = 0;
  long freeze = 0;
  friend bool operator==(const StoredView&, const StoredView&) = default;
};

// Reaches the views by two separate ways: through their COM objects (NewView, Save, Load,
// Container) and through the rows of the view file (Stored, StoredColumns). The second way shows
// what a save really wrote, where reading back through the same objects could hide an error made
// alike in writing and reading.
class PricingViews : public sharedtest::JobCostFolder {
 protected:
  void SetUp() override {
    JobCostFolder::SetUp();
    // A fatal assertion in the base set-up leaves only that function, so its failure has to be
    // asked for here before the factory manager is used.
    if (HasFatalFailure()) return;
    // The views an iterator hands out take the factory manager this way.
    ASSERT_EQ(S_OK, sharedtest::LendFactoryManager(FactoryManager()));
  }

  // A new view, named and typed, not saved.
  CComPtr<ICEPricingView> NewView(QZPricingViewNameEnum name, QZPricingViewMethodEnum method,
                                  QZPricingViewVTypeEnum type, SHORT freeze, const std::vector<Column>& columns) {
    CComPtr<ICEPricingView> view = NewObject<ICEPricingView>(CLSID_CEPricingView);
    EXPECT_TRUE(view);
    // ASSERT macros cannot stand in a function that returns a value. The failed creation is
    // therefore recorded with EXPECT, and the null pointer goes back before anything dereferences
    // it.
    if (!view) return view;
    CComQIPtr<IPersistentObject> persistent(view.p);
    // New draws the id, so the view has one before it is ever saved; the tests use that id to find
    // its row afterwards.
    EXPECT_EQ(S_OK, persistent->New()) << ErrorText();
    EXPECT_EQ(S_OK, view->put_Name(name));
    EXPECT_EQ(S_OK, view->put_ViewMethod(method));
    EXPECT_EQ(S_OK, view->put_ViewType(type));
    EXPECT_EQ(S_OK, view->put_FreezeColumn(freeze));
    EXPECT_EQ(S_OK, view->put_Columns(CComBSTR(ColumnsXml(columns))));
    return view;
  }
  // Returns the result unjudged, so that each test decides whether a failed save ends it.
  static HRESULT Save(ICEPricingView* view) {
    CComQIPtr<IPersistentObject> persistent(view);
    return persistent->Save();
  }
  static LONG Id(ICEPricingView* view) {
    // Starting from 0 makes a failed get_ID read as 0, besides the failure it records.
    LONG id = 0;
    EXPECT_EQ(S_OK, view->get_ID(&id));
    return id;
  }
  static QString Columns(ICEPricingView* view) {
    CComBSTR text;
    EXPECT_EQ(S_OK, view->get_Columns(&text)) << ErrorText();
    return text.ToQString();
  }
  // Fills a fresh object from the file by id. New is not called here, since the object has to take
  // over the saved view's id and not draw one of its own.
  CComPtr<ICEPricingView> Load(long id) {
    CComPtr<ICEPricingView> view = NewObject<ICEPricingView>(CLSID_CEPricingView);
    CComQIPtr<IPersistentObject> persistent(view.p);
    EXPECT_EQ(S_OK, persistent->Load(ObjectId(id))) << ErrorText();
    return view;
  }
  // Makes a new container on each call, with no sort or category put by the tests yet. A test that
  // needs either one puts it on the result before it searches.
  CComPtr<IPersistentObjectSet> Container() {
    CComPtr<IPersistentObjectSet> set;
    EXPECT_EQ(S_OK, CreateObject(CLSID_CEPricingViewContainer, IIDOf<IPersistentObjectSet>, reinterpret_cast<void**>(&set)));
    return set;
  }
  // Views are found by id once the set runs by "ID".
  static void SortById(IPersistentObjectSet* set) {
    CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(set);
    // The fatal assertions here leave only this helper; the calling test goes on after a failure
    // and then reports its own search as well.
    ASSERT_TRUE(sorting);
    CComPtr<vyComUtils::IStringCollection> byId;
    ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &byId));
    long index = -1;
    ASSERT_EQ(S_OK, byId->Add(CComBSTR(u"ID"), &index));
    ASSERT_EQ(S_OK, sorting->put_Sort(byId));
  }

  // The view file's rows, read without the business objects.
  std::optional<StoredView> Stored(long id) const {
    // The file is opened anew on each call, so the row is read as it stands after the latest save.
    vyioDataFile file;
    EXPECT_EQ(vyioStatus::Success, file.OpenPrenamed(QStringLiteral("QZV")));
    vyioCursor rows(file, kViews, 0);
    // Any status but Success ends the walk, whether the rows ran out or a read failed; both come
    // out as "no such row".
    for (auto s = rows.FetchFirst(); s == vyioStatus::Success; s = rows.FetchNext()) {
      vyNum<long> vid;
      vyChoice name, method, type;
      vyNum<short> freeze;
      rows.GetColumnData(QStringLiteral("VID"), vid);
      if (vid.Value() != id) continue;
      rows.GetColumnData(QStringLiteral("VNAME"), name);
      rows.GetColumnData(QStringLiteral("VMETHOD"), method);
      rows.GetColumnData(QStringLiteral("VTYPE"), type);
      rows.GetColumnData(QStringLiteral("VFREEZE"), freeze);
      return StoredView{name.Value(), method.Value(), type.Value(), freeze.Value()};
    }
    // An empty optional never equals a StoredView, so a missing row fails the comparison instead
    // of passing for a row of zeros.
    return std::nullopt;
  }
  // Collects the rows in the order the cursor delivers them and does not sort by VDSORT, so a
  // comparison also checks the order in which the columns were stored.
  std::vector<Column> StoredColumns(long view) const {
    vyioDataFile file;
    EXPECT_EQ(vyioStatus::Success, file.OpenPrenamed(QStringLiteral("QZV")));
    vyioCursor rows(file, kViewColumns, 0);
    std::vector<Column> columns;
    for (auto s = rows.FetchFirst(); s == vyioStatus::Success; s = rows.FetchNext()) {
      vyNum<long> id, sort;
      vyAlpha name;
      vyBool visible;
      rows.GetColumnData(QStringLiteral("VDVID"), id);
      // The columns of different views lie in the same record, so rows with another VDVID are
      // passed over.
      if (id.Value() != view) continue;
      rows.GetColumnData(QStringLiteral("VDNAME"), name);
      rows.GetColumnData(QStringLiteral("VDSORT"), sort);
      rows.GetColumnData(QStringLiteral("VDVIS"), visible);
      columns.push_back({name.Value(), sort.Value(), visible.Value()});
    }
    return columns;
  }
};

// The sort numbers run 3, 1, 2 and the visibility is mixed: a save that put the columns in sort
// order or dropped the flag would no longer match.
const std::vector<Column> kEstimateColumns{{QStringLiteral("Cost"), 3, true},
                                           {QStringLiteral("Price"), 1, false},
                                           {QStringLiteral("Markup"), 2, true}};
// Differs from the estimate columns in its names and in its length, so a column that strayed
// between views, or a row left over from the longer layout, shows up.
const std::vector<Column> kVendorColumns{{QStringLiteral("Vendor"), 1, true}, {QStringLiteral("Quote"), 2, false}};

TEST_F(PricingViews, ANewViewDrawsItsIdAndIsSavedWithItsColumnsAsGiven) {
  CComPtr<ICEPricingView> view = NewView(qzpvnLSESTIMATE, qzpvmLUMP_SUM, qzpvtESTIMATE, 2, kEstimateColumns);
  ASSERT_TRUE(view);
  const LONG id = Id(view);
  EXPECT_GT(id, 0);
  // This second view is never saved; it is there to show that two new views draw different ids.
  CComPtr<ICEPricingView> other = NewView(qzpvnTMVENDOR, qzpvmTIME_AND_MATERIAL, qzpvtVENDOR, 0, kVendorColumns);
  EXPECT_NE(id, Id(other));
  ASSERT_EQ(S_OK, Save(view)) << ErrorText();
  // The extra parentheses keep the commas inside the braces from being taken as separate macro
  // arguments.
  EXPECT_EQ((StoredView{qzpvnLSESTIMATE, qzpvmLUMP_SUM, qzpvtESTIMATE, 2}), Stored(id));
  EXPECT_EQ(kEstimateColumns, StoredColumns(id));
  // Read back: every property as saved, and loading draws no new id.
  CComPtr<ICEPricingView> loaded = Load(id);
  EXPECT_EQ(id, Id(loaded));
  QZPricingViewNameEnum name{};
  QZPricingViewMethodEnum method{};
  QZPricingViewVTypeEnum type{};
  SHORT freeze = 0;
  EXPECT_EQ(S_OK, loaded->get_Name(&name));
  EXPECT_EQ(S_OK, loaded->get_ViewMethod(&method));
  EXPECT_EQ(S_OK, loaded->get_ViewType(&type));
  EXPECT_EQ(S_OK, loaded->get_FreezeColumn(&freeze));
  EXPECT_EQ(qzpvnLSESTIMATE, name);
  EXPECT_EQ(qzpvmLUMP_SUM, method);
  EXPECT_EQ(qzpvtESTIMATE, type);
  EXPECT_EQ(2, freeze);
  EXPECT_EQ(ColumnsXml(kEstimateColumns), Columns(loaded));
}

TEST_F(PricingViews, ARenamedViewKeepsItsIdAndItsColumns) {
  CComPtr<ICEPricingView> view = NewView(qzpvnLSPRICE, qzpvmLUMP_SUM, qzpvtPRICE, 1, kEstimateColumns);
  ASSERT_EQ(S_OK, Save(view)) << ErrorText();
  const LONG id = Id(view);
  // The change is made on a second object filled from the file, so whatever it does not put has to
  // come from what Load read.
  CComPtr<ICEPricingView> loaded = Load(id);
  ASSERT_EQ(S_OK, loaded->put_Name(qzpvnTMPRICE));
  ASSERT_EQ(S_OK, loaded->put_ViewMethod(qzpvmTIME_AND_MATERIAL));
  ASSERT_EQ(S_OK, Save(loaded)) << ErrorText();
  // Type and freeze column were not put on the loaded view. Finding qzpvtPRICE and 1 here shows
  // that a save keeps what was not changed.
  EXPECT_EQ((StoredView{qzpvnTMPRICE, qzpvmTIME_AND_MATERIAL, qzpvtPRICE, 1}), Stored(id));
  // The columns were neither read nor put before this save, which must not lose them.
  EXPECT_EQ(kEstimateColumns, StoredColumns(id));
  // New columns replace the old ones of this view only.
  ASSERT_EQ(S_OK, loaded->put_Columns(CComBSTR(ColumnsXml(kVendorColumns))));
  ASSERT_EQ(S_OK, Save(loaded)) << ErrorText();
  // Three rows give way to two; a leftover third row would make the vectors differ in length.
  EXPECT_EQ(kVendorColumns, StoredColumns(id));
}

// Walking the views loads each with its own columns; saving a view that
// was loaded after another writes no column of the other.
TEST_F(PricingViews, EachViewOfTheContainerCarriesItsOwnColumns) {
  CComPtr<ICEPricingView> estimate = NewView(qzpvnLSESTIMATE, qzpvmLUMP_SUM, qzpvtESTIMATE, 2, kEstimateColumns);
  CComPtr<ICEPricingView> vendor = NewView(qzpvnLSVENDOR, qzpvmLUMP_SUM, qzpvtVENDOR, 1, kVendorColumns);
  ASSERT_EQ(S_OK, Save(estimate)) << ErrorText();
  ASSERT_EQ(S_OK, Save(vendor)) << ErrorText();
  CComPtr<IPersistentObjectSet> set = Container();
  ASSERT_TRUE(set);
  long status = -1;
  CComPtr<IPersistentObjectIterator> at;
  ASSERT_EQ(S_OK, set->Begin(&status, &at)) << ErrorText();
  ASSERT_EQ(kFound, status);
  std::vector<CComPtr<ICEPricingView>> walked;
  // Begin has already placed the iterator on the first view, so the body reads before it moves and
  // moved starts out true. Next answers VARIANT_FALSE once there is no further view: with two
  // views the body runs twice.
  for (VARIANT_BOOL moved = VARIANT_TRUE; moved == VARIANT_TRUE;) {
    CComPtr<IPersistentObject> object;
    ASSERT_EQ(S_OK, at->get_Object(&object)) << ErrorText();
    // Each entry holds its own reference, so both views stay alive together after the iterator has
    // moved on.
    walked.push_back(CComQIPtr<ICEPricingView>(object.p));
    ASSERT_EQ(S_OK, at->Next(&moved));
  }
  // Fatal, because the lines below index both entries.
  ASSERT_EQ(2u, walked.size());
  // By pricing method and name: the estimate view (name 1) first.
  EXPECT_EQ(Id(estimate), Id(walked[0]));
  EXPECT_EQ(ColumnsXml(kEstimateColumns), Columns(walked[0]));
  EXPECT_EQ(ColumnsXml(kVendorColumns), Columns(walked[1]));
  // The view loaded last is saved first, then the other one, while both are still held. If the two
  // shared their columns, one of these saves would write the wrong set.
  ASSERT_EQ(S_OK, walked[1]->put_FreezeColumn(4));
  ASSERT_EQ(S_OK, Save(walked[1])) << ErrorText();
  ASSERT_EQ(S_OK, walked[0]->put_FreezeColumn(3));
  ASSERT_EQ(S_OK, Save(walked[0])) << ErrorText();
  EXPECT_EQ(kEstimateColumns, StoredColumns(Id(estimate)));
  EXPECT_EQ(kVendorColumns, StoredColumns(Id(vendor)));
  EXPECT_EQ(4, Stored(Id(vendor))->freeze);
  // Found by id through the container.
  SortById(set);
  CComPtr<IPersistentObject> found;
  ASSERT_EQ(S_OK, set->FindObject(ObjectId(Id(vendor)), &status, &found)) << ErrorText();
  EXPECT_EQ(kFound, status);
  EXPECT_EQ(ColumnsXml(kVendorColumns), Columns(CComQIPtr<ICEPricingView>(found.p)));
}

// The group without columns reads every property but "Columns".
TEST_F(PricingViews, TheGroupWithoutColumnsLeavesTheColumnsOut) {
  CComPtr<ICEPricingView> view = NewView(qzpvnTMOTHER, qzpvmTIME_AND_MATERIAL, qzpvtOTHER, 0, kVendorColumns);
  ASSERT_EQ(S_OK, Save(view)) << ErrorText();
  CComPtr<IPersistentObjectSet> set = Container();
  // Put before the search, because the category decides which properties the found object is read
  // with.
  ASSERT_EQ(S_OK, set->put_ObjectCategory(static_cast<long>(qzpvocObjectWithoutColumnsProperty)));
  SortById(set);
  long status = -1;
  CComPtr<IPersistentObject> found;
  ASSERT_EQ(S_OK, set->FindObject(ObjectId(Id(view)), &status, &found)) << ErrorText();
  CComQIPtr<ICEPricingView> light(found.p);
  ASSERT_TRUE(light);
  QZPricingViewNameEnum name{};
  EXPECT_EQ(S_OK, light->get_Name(&name));
  EXPECT_EQ(qzpvnTMOTHER, name);
  CComBSTR columns;
  // A property left out must answer with a failure and not with an empty text, so that a caller
  // can tell "not read" from "no columns".
  EXPECT_TRUE(FAILED(light->get_Columns(&columns)));
}

// The view checks no values: any number is stored as given, and a text that
// is no column layout is kept as it is.
TEST_F(PricingViews, ValuesAreTakenAsGivenWithoutChecks) {
  CComPtr<ICEPricingView> view = NewView(qzpvnLSOTHER, qzpvmLUMP_SUM, qzpvtOTHER, 0, {});
  ASSERT_EQ(S_OK, view->put_Name(static_cast<QZPricingViewNameEnum>(9)));
  ASSERT_EQ(S_OK, view->put_FreezeColumn(-1));
  ASSERT_EQ(S_OK, view->put_Columns(CComBSTR(u"not a layout")));
  QZPricingViewNameEnum name{};
  SHORT freeze = 0;
  EXPECT_EQ(S_OK, view->get_Name(&name));
  EXPECT_EQ(S_OK, view->get_FreezeColumn(&freeze));
  EXPECT_EQ(9, name);
  EXPECT_EQ(-1, freeze);
  EXPECT_EQ(QStringLiteral("not a layout"), Columns(view));
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(view.p);
  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_FALSE;
  // The answer is "valid" for the name "Elsewhere" with the number 5. Since valid starts as
  // VARIANT_FALSE, the result has to come from the call.
  EXPECT_EQ(S_OK, named->IsValidValueForProperty(CComBSTR(u"Elsewhere"), CComVariant(5L), &failure, &valid));
  EXPECT_EQ(VARIANT_TRUE, valid);
  // Null out-pointers are refused with E_POINTER instead of being written through.
  EXPECT_EQ(E_POINTER, view->get_ID(nullptr));
  EXPECT_EQ(E_POINTER, view->get_Columns(nullptr));
}

TEST_F(PricingViews, TheClassesAnswerTheirInterfacesAndOfferNoCopy) {
  CComPtr<ICEPricingView> view = NewObject<ICEPricingView>(CLSID_CEPricingView);
  CComPtr<IUnknown> copy;
  EXPECT_EQ(E_NOINTERFACE,
            view->QueryInterface(IIDOf<vyMiddleLayerBusiness::ISupportCloning>, reinterpret_cast<void**>(&copy)));
  CComQIPtr<ISupportErrorInfo> errors(view.p);
  ASSERT_TRUE(errors);
  EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(IIDOf<ICEPricingView>));
  // S_FALSE is a success code in COM, so the exact value is compared; a SUCCEEDED test could not
  // tell the two answers apart.
  EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IIDOf<IPersistentObject>));
  // The temporary container is released at the end of this statement; the object lives on through
  // the reference that the query took.
  CComQIPtr<ISupportErrorInfo> containerErrors(Container().p);
  ASSERT_TRUE(containerErrors);
  EXPECT_EQ(S_OK, containerErrors->InterfaceSupportsErrorInfo(IIDOf<ICEPricingViewContainer>));
  EXPECT_EQ(S_FALSE, containerErrors->InterfaceSupportsErrorInfo(IIDOf<IPersistentObjectSet>));
  CComPtr<IPersistentObjectIterator> iterator;
  ASSERT_EQ(S_OK, CreateObject(CLSID_CEPricingViewIterator, IIDOf<IPersistentObjectIterator>,
                               reinterpret_cast<void**>(&iterator)));
  CComQIPtr<ISupportErrorInfo> iteratorErrors(iterator.p);
  ASSERT_TRUE(iteratorErrors);
  // The iterator claims error info for the general iterator interface, whereas the view and the
  // container claim it for their own interfaces and deny it for the general ones.
  EXPECT_EQ(S_OK, iteratorErrors->InterfaceSupportsErrorInfo(IIDOf<IPersistentObjectIterator>));
}

// Without a key factory a new view cannot draw its id: New fails with
// message 106 and the view keeps the id it had.
TEST_F(PricingViews, ANewViewWithoutAKeyFactoryFailsWithMessage106) {
  // Must come before New, where the key is drawn. Creating the object does not depend on the key
  // factory, as the assertion on view requires.
  ASSERT_EQ(S_OK, UnregisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyKeyFactory.so"))));
  CComPtr<ICEPricingView> view = NewObject<ICEPricingView>(CLSID_CEPricingView);
  ASSERT_TRUE(view);
  CComQIPtr<IPersistentObject> persistent(view.p);
  EXPECT_TRUE(FAILED(persistent->New()));
  EXPECT_EQ("Failed to create key", ErrorText());
  // A view that never got a key has the id 0, and the failed New leaves it so.
  EXPECT_EQ(0, Id(view));
}

}  // namespace
