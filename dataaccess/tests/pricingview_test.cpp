// The pricing-view data source as the business objects reach it: created by
// CLSID or ProgID, each view written with its grid columns in one
// transaction and read back from the view file, its two sorts and its
// pricing-method filter, and the view file made when the data folder has
// none.
#include "addonfixture.h"

#include "com/connpt.h"
#include "core/contacts/xmldocuments.h"
#include "dataaccess/pricingview/CEPricingViewDataSource.h"
#include "suite/vyFactoryManager.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/textvalues.h"
#include "win/registry.h"

#include <QDir>
#include <QFileInfo>

namespace {

using addontest::AddonTest;
using addontest::FilterItem;
using vyMiddleLayerDataAccess::IDataSource;

// The tests reach the data source through its COM interfaces and check it by two routes: by
// reading properties back through another data source, and by opening the view file directly with
// cursors of their own. MakeViews hands over the data connection and, if wanted, the factory
// manager, both of which come before Open. A row is then added in a fixed order of AddNewRow,
// property puts and SaveRow. Since the direct readers share no state with the data source under
// test, they show what a save really left in the file, which the transaction tests depend on.
constexpr short kViews = 1;
constexpr short kViewColumns = 2;

// The values of one view row, in the order the braces in the tests fill them: {7, 4, 2, 3, 5} is
// id 7, name 4, method 2, type 3, freeze column 5. The field types decide the variant types TryAdd
// puts: the four longs go in as VT_I4, the short as VT_I2.
struct View {
  long id;
  long name;
  long method;
  long type;
  short freeze;
};

// The defaulted equality lets whole vectors be compared, so order and count matter as well as
// content. The sequence number is no member; StoredColumns checks it while reading.
struct Column {
  QString name;
  long sort;
  bool visible;
  friend bool operator==(const Column&, const Column&) = default;
};

// Serves both as the value put and as the value expected back, so reading "Columns" is compared as
// text. A document that yields no XML becomes a null string.
QString ColumnsXml(const std::vector<Column>& columns) {
  CViewDetailColumnsXML document;
  for (const Column& c : columns) document.AddColumn({c.name, static_cast<quint32>(c.sort), c.visible});
  return document.GetXML().value_or(QString());
}

// A sink of either event interface: a dispatch object that counts the calls
// it gets.
class CEventsSink : public CComObjectRootEx<CComSingleThreadModel>, public IDispatch {
 public:
  // The event interface is told after creation, so the table is written out.
  HRESULT InternalQueryInterface(REFIID iid, void** out) {
    // A null out pointer must be turned away before the next line clears it.
    if (!out) return E_POINTER;
    *out = nullptr;
    // Besides its two fixed interfaces the sink answers to whatever IID the events field holds at
    // the time of the call, so one class can stand in for both event interfaces.
    if (iid != IIDOf<IUnknown> && iid != IIDOf<IDispatch> && iid != events) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    // The caller receives a counted reference and must release it.
    AddRef();
    return S_OK;
  }
  // The comma expression clears the count, meaning no type information, before giving S_OK; a null
  // pointer gives E_POINTER. Either way the call is counted.
  HRESULT GetTypeInfoCount(UINT* count) override { return Called(count ? (*count = 0, S_OK) : E_POINTER); }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return Called(E_NOTIMPL); }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return Called(E_NOTIMPL); }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return Called(E_NOTIMPL);
  }

  // Must be set before the sink is passed to Advise, because the connection point asks the sink
  // for exactly this interface.
  IID events{};
  int calls = 0;

 private:
  // The four IDispatch methods all return through here, so even a harmless probe such as
  // GetTypeInfoCount shows in the count. QueryInterface and the reference counting do not.
  HRESULT Called(HRESULT hr) {
    ++calls;
    return hr;
  }
};

class PricingViews : public AddonTest {
 protected:
  // The name comes from the dictionary instead of being spelled out, so the path agrees with the
  // one OpenPrenamed uses for the same code.
  QString ViewFilePath() const { return QDir(Folder()).filePath(vyioFileKinds::FileName(QStringLiteral("QZV"))); }

  // Returns the data source connected but not open. Passing false leaves the factory manager out,
  // which matters only when Open has to make the view file. The checks are EXPECTs because an
  // ASSERT cannot be used in a function that returns a value.
  CComPtr<IDataSource> MakeViews(bool withFactoryManager = true) {
    CComPtr<IDataSource> views;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_CEPricingViewDataSource, nullptr, CLSCTX_ALL, &views));
    CComQIPtr<vyDataConnection::IRequireDataConnection> needs(views.p);
    EXPECT_EQ(S_OK, needs->put_DataConnection(Connection()));
    if (withFactoryManager) {
      CComPtr<IFactoryManager> factories;
      EXPECT_EQ(S_OK, CoCreateInstance(vyFactoryManager::CLSID_FactoryManager, nullptr, CLSCTX_ALL, &factories));
      CComQIPtr<vyFactoryManager::IRequireFactoryManager> takes(views.p);
      EXPECT_EQ(S_OK, takes->SetFactoryManager(factories));
    }
    return views;
  }
  CComPtr<IDataSource> OpenViews() {
    CComPtr<IDataSource> views = MakeViews();
    EXPECT_EQ(S_OK, views->Open());
    return views;
  }
  // Stops at the first step that fails and returns its HRESULT, so a refused property never
  // reaches SaveRow. With null columns the "Columns" property is not put at all, which is
  // different from putting an empty document.
  static HRESULT TryAdd(IDataSource* views, const View& v, const std::vector<Column>* columns = nullptr) {
    HRESULT hr = views->AddNewRow();
    if (SUCCEEDED(hr)) hr = Set(views, "ID", CComVariant(v.id));
    if (SUCCEEDED(hr)) hr = Set(views, "Name", CComVariant(v.name));
    if (SUCCEEDED(hr)) hr = Set(views, "ViewMethod", CComVariant(v.method));
    if (SUCCEEDED(hr)) hr = Set(views, "ViewType", CComVariant(v.type));
    if (SUCCEEDED(hr)) hr = Set(views, "FreezeColumn", CComVariant(v.freeze));
    if (SUCCEEDED(hr) && columns) hr = Set(views, "Columns", CComVariant(CComBSTR(ColumnsXml(*columns))));
    return SUCCEEDED(hr) ? views->SaveRow() : hr;
  }
  // The ASSERT leaves only this function; a test that calls it goes on to its next line after a
  // failure.
  static void Add(IDataSource* views, const View& v, const std::vector<Column>* columns = nullptr) {
    ASSERT_EQ(S_OK, TryAdd(views, v, columns)) << v.id;
  }
  // Views 1 to 5: method and name not in id order.
  void Seed(IDataSource* views) {
    // As (method, name) the views are 1 (2,3), 2 (1,1), 3 (2,2), 4 (1,2) and 5 (2,1). No pair
    // occurs twice, so the order by method and name is fully determined.
    for (const View& v : {View{1, 3, 2, 1, 0}, View{2, 1, 1, 3, 1}, View{3, 2, 2, 2, 0}, View{4, 2, 1, 4, 2},
                          View{5, 1, 2, 1, 0}}) {
      Add(views, v);
    }
  }
  // Stands on a view by its id; the data source must be on the sort "ID".
  static bool FindView(IDataSource* views, long id) { return Find(views, id); }
  // An empty list puts a null sort pointer, not a sort object without names.
  static HRESULT PutSort(IDataSource* views, std::initializer_list<const char*> names) {
    CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(views);
    return sorting->put_Sort(names.size() ? Sort(names) : nullptr);
  }
  static HRESULT PutFilter(IDataSource* views, long method) {
    CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(views);
    return filtering->put_Filter(Filter({FilterItem{"ViewMethod", 0, CComVariant(method)}}));
  }
  // The columns of a view as the file holds them, in sequence order.
  std::vector<Column> StoredColumns(long view) const {
    vyioDataFile file;
    EXPECT_EQ(vyioStatus::Success, file.OpenPrenamed(QStringLiteral("QZV")));
    vyioCursor rows(file, kViewColumns, 0);
    std::vector<Column> columns;
    // The count advances only for rows of the wanted view, since rows of other views are skipped
    // first. A gap, a repeated number or a row left over from an earlier save therefore fails the
    // check below.
    long expectedSequence = 1;
    for (auto s = rows.FetchFirst(); s == vyioStatus::Success; s = rows.FetchNext()) {
      vyNum<long> id, sequence, sort;
      vyAlpha name;
      vyBool visible;
      rows.GetColumnData(QStringLiteral("VDVID"), id);
      if (id.Value() != view) continue;
      rows.GetColumnData(QStringLiteral("VDSEQ"), sequence);
      EXPECT_EQ(expectedSequence++, sequence.Value());
      rows.GetColumnData(QStringLiteral("VDNAME"), name);
      rows.GetColumnData(QStringLiteral("VDSORT"), sort);
      rows.GetColumnData(QStringLiteral("VDVIS"), visible);
      columns.push_back({name.Value(), sort.Value(), visible.Value()});
    }
    return columns;
  }
  // Reads the rows over index 0, so the ids come in id order whatever sort a data source is using.
  std::vector<long> StoredViewIds() const {
    vyioDataFile file;
    EXPECT_EQ(vyioStatus::Success, file.OpenPrenamed(QStringLiteral("QZV")));
    vyioCursor rows(file, kViews, 0);
    std::vector<long> ids;
    for (auto s = rows.FetchFirst(); s == vyioStatus::Success; s = rows.FetchNext()) {
      vyNum<long> id;
      rows.GetColumnData(QStringLiteral("VID"), id);
      ids.push_back(id.Value());
    }
    return ids;
  }
};

TEST_F(PricingViews, AreMadeByClassIdAndProgId) {
  for (const char* progId : {"Brackwater.ChangeManagement.CEPricingViewDataSource",
                             "Brackwater.ChangeManagement.CEPricingViewDataSource.1"}) {
    // Cleared on each pass, so a value from the previous ProgID cannot satisfy the comparison.
    CLSID clsid{};
    ASSERT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(progId), &clsid)) << progId;
    EXPECT_EQ(CLSID_CEPricingViewDataSource, clsid);
  }
  for (const char* progId : {"Brackwater.ChangeManagement.CEPricingViewBookmark",
                             "Brackwater.ChangeManagement.CEPricingViewBookmark.1"}) {
    CLSID clsid{};
    ASSERT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(progId), &clsid)) << progId;
    EXPECT_EQ(CLSID_CEPricingViewBookmark, clsid);
  }
  // The bookmark has a class object; one made that way marks no row.
  CComPtr<vyMiddleLayerDataAccess::IDataSourceBookmark> bookmark;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CEPricingViewBookmark, nullptr, CLSCTX_ALL, &bookmark));
  VARIANT_BOOL equal = VARIANT_FALSE;
  // Even compared with itself, a bookmark that marks no row gives an error instead of "equal".
  EXPECT_EQ(E_FAIL, bookmark->IsEqualTo(bookmark, &equal));
  CComPtr<IDataSource> views = MakeViews();
  CComPtr<IUnknown> locking;
  // The data source must not claim row locking; a caller that asks for the interface has to be
  // told it is absent.
  EXPECT_EQ(E_NOINTERFACE, views->QueryInterface(IIDOf<vyMiddleLayerDataAccess::ISupportLocking>,
                                                 reinterpret_cast<void**>(&locking)));
}

// The pricing-view, batch and report-totals classes carry the descriptions
// of the registration table, under both ProgIDs and the class key.
TEST_F(PricingViews, TheClassesCarryTheirDescriptions) {
  struct Registered {
    const char* coclass;
    CLSID clsid;
    const char* description;
  };
  const Registered classes[] = {
      {"CEPricingViewDataSource", CLSID_CEPricingViewDataSource, "CEPricingViewDataSource Class"},
      {"CEPricingViewBookmark", CLSID_CEPricingViewBookmark, "CEPricingViewBookmark Class"},
      {"BatchDataSource", CLSID_BatchDataSource, "Brackwater ChangeManagement BatchDataSource Class"},
      {"ReportTotalsDataSource", CLSID_ReportTotalsDataSource,
       "Brackwater ChangeManagement ReportTotalsDataSource Class"},
  };
  for (const Registered& c : classes) {
    const QString progId = QStringLiteral("Brackwater.ChangeManagement.") + QString::fromLatin1(c.coclass);
    const QString description = QString::fromLatin1(c.description);
    // Three keys must carry the same text: the plain ProgID, the ProgID ending in ".1", and the
    // class key.
    for (const QString& key : {progId, progId + QStringLiteral(".1"),
                               QStringLiteral("CLSID\\") + GuidToString(c.clsid)}) {
      // A missing value reads as an empty string, which fails against these non-empty
      // descriptions.
      EXPECT_EQ(description, RegGetString(HKEY_CLASSES_ROOT, key, QString()).value_or(QString())) << key.toStdString();
    }
    // The class key must name the versioned ProgID, for example the one ending in
    // "BatchDataSource.1", not the plain one.
    EXPECT_EQ(progId + QStringLiteral(".1"),
              RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\") + GuidToString(c.clsid) +
                                                  QStringLiteral("\\ProgID"), QString())
                  .value_or(QString()));
  }
}

TEST_F(PricingViews, ConnectionPointsTakeSinksAndNeverCallThem) {
  CComPtr<IDataSource> views = MakeViews();
  CComPtr<vyMiddleLayerDataAccess::IDataSourceBookmark> bookmark;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CEPricingViewBookmark, nullptr, CLSCTX_ALL, &bookmark));
  // The raw pointers are borrowed from the two smart pointers above, which outlive the loop.
  const std::pair<IUnknown*, IID> points[] = {{views, IIDOf<_ICEPricingViewDataSourceEvents>},
                                             {bookmark, IIDOf<_ICEPricingViewBookmarkEvents>}};
  for (const auto& [object, events] : points) {
    CComQIPtr<IConnectionPointContainer> container(object);
    ASSERT_TRUE(container);
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(S_OK, container->FindConnectionPoint(events, &point));
    CComObject<CEventsSink>* made = nullptr;
    ASSERT_EQ(S_OK, CComObject<CEventsSink>::CreateInstance(&made));
    // CreateInstance returns an object with no references, so this smart pointer takes the first
    // one and keeps the sink alive. The pointer made is borrowed and valid only as long as sink
    // is.
    CComPtr<IUnknown> sink(static_cast<IDispatch*>(made));
    made->events = events;
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, point->Advise(sink, &cookie));
    // Each object numbers its own sinks, so the first cookie is 1 on both passes.
    EXPECT_EQ(1u, cookie);
    EXPECT_EQ(S_OK, point->Unadvise(cookie));
    EXPECT_EQ(0, made->calls);
  }
}

TEST_F(PricingViews, TheViewFileIsMadeWhenMissingAndOnlyWithAFactoryManager) {
  ASSERT_FALSE(QFileInfo::exists(ViewFilePath()));
  // The failed open must also leave no file behind, or the open further down would find one and
  // prove nothing about making it.
  EXPECT_EQ(E_FAIL, MakeViews(false)->Open());
  EXPECT_FALSE(QFileInfo::exists(ViewFilePath()));
  CComPtr<IDataSource> views = OpenViews();
  EXPECT_TRUE(QFileInfo::exists(ViewFilePath()));
  ASSERT_EQ(S_OK, views->Close());
  // An existing file needs no factory manager.
  EXPECT_EQ(S_OK, MakeViews(false)->Open());
}

TEST_F(PricingViews, EveryPropertyIsWrittenAndReadBack) {
  CComPtr<IDataSource> views = OpenViews();
  const std::vector<Column> columns{{QStringLiteral("Cost"), 3, true},
                                    {QStringLiteral("Price"), 1, false},
                                    {QStringLiteral("Markup"), 2, true}};
  // The five numbers all differ, so two properties stored in each other's place would show. The
  // columns' sort values 3, 1, 2 likewise differ from their positions 1, 2, 3, so rows ordered by
  // sort value would not match.
  Add(views, {7, 4, 2, 3, 5}, &columns);
  EXPECT_EQ(std::vector<long>{7}, StoredViewIds());
  EXPECT_EQ(columns, StoredColumns(7));
  CComPtr<IDataSource> again = OpenViews();
  ASSERT_EQ(S_OK, PutSort(again, {"ID"}));
  ASSERT_TRUE(FindView(again, 7));
  EXPECT_EQ(7, Get(again, "ID").lVal);
  EXPECT_EQ(4, Get(again, "Name").lVal);
  EXPECT_EQ(2, Get(again, "ViewMethod").lVal);
  EXPECT_EQ(3, Get(again, "ViewType").lVal);
  const CComVariant freeze = Get(again, "FreezeColumn");
  // The variant type is checked before the value because iVal means something only for VT_I2.
  EXPECT_EQ(VT_I2, freeze.vt);
  EXPECT_EQ(5, freeze.iVal);
  const CComVariant read = Get(again, "Columns");
  ASSERT_EQ(VT_BSTR, read.vt);
  EXPECT_EQ(ColumnsXml(columns), QStringFromBSTR(read.bstrVal));
  // The framework takes any value that converts to a short without loss.
  EXPECT_TRUE(FAILED(Set(again, "FreezeColumn", CComVariant(70000L))));
  // 70000 is beyond a short's 32767, and "left" is not a number, so neither converts.
  EXPECT_TRUE(FAILED(Set(again, "FreezeColumn", CComVariant(CComBSTR(QStringLiteral("left"))))));
  // "Columns" is stricter than the number properties: a long could be converted to text, yet it is
  // refused.
  EXPECT_EQ(E_INVALIDARG, Set(again, "Columns", CComVariant(5L)));
}

// Moving to another view reads that view's columns; saving a view whose
// columns were neither read nor put leaves them as they are.
TEST_F(PricingViews, ColumnsFollowTheViewTheyBelongTo) {
  CComPtr<IDataSource> views = OpenViews();
  const std::vector<Column> first{{QStringLiteral("A"), 1, true}};
  const std::vector<Column> second{{QStringLiteral("B1"), 1, true}, {QStringLiteral("B2"), 2, false}};
  Add(views, {1, 1, 1, 1, 0}, &first);
  Add(views, {2, 2, 1, 1, 0}, &second);
  CComPtr<IDataSource> reader = OpenViews();
  ASSERT_EQ(S_OK, PutSort(reader, {"ID"}));
  ASSERT_TRUE(FindView(reader, 1));
  EXPECT_EQ(ColumnsXml(first), QStringFromBSTR(Get(reader, "Columns").bstrVal));
  ASSERT_TRUE(FindView(reader, 2));
  EXPECT_EQ(ColumnsXml(second), QStringFromBSTR(Get(reader, "Columns").bstrVal));
  // Loads view 1's columns into the reader just before it moves on. Were they still held after the
  // move, the save below would write "A" under view 2.
  ASSERT_TRUE(FindView(reader, 1));
  (void)Get(reader, "Columns");
  ASSERT_TRUE(FindView(reader, 2));
  // Changes the row itself without touching "Columns", so the save has something to write.
  ASSERT_EQ(S_OK, Set(reader, "FreezeColumn", CComVariant(short{3})));
  ASSERT_EQ(S_OK, reader->SaveRow());
  EXPECT_EQ(second, StoredColumns(2));
  EXPECT_EQ(first, StoredColumns(1));
  // Putting columns and saving replaces the view's rows, numbered from 1.
  const std::vector<Column> replaced{{QStringLiteral("C"), 9, false}};
  ASSERT_EQ(S_OK, Set(reader, "Columns", CComVariant(CComBSTR(ColumnsXml(replaced)))));
  EXPECT_EQ(second, StoredColumns(2));  // nothing written before the save
  ASSERT_EQ(S_OK, reader->SaveRow());
  // Two stored rows shrink to one. A leftover "B2", or numbering that went on from 3, would fail
  // here.
  EXPECT_EQ(replaced, StoredColumns(2));
  ASSERT_TRUE(FindView(reader, 1));
  // Deleting a view takes its column rows along and leaves view 2 alone.
  ASSERT_EQ(S_OK, reader->DeleteRow());
  EXPECT_TRUE(StoredColumns(1).empty());
  EXPECT_EQ(std::vector<long>{2}, StoredViewIds());
}

// A view row that cannot be written takes its columns with it: the columns
// are written first, in the same transaction.
TEST_F(PricingViews, AFailedViewWriteChangesNoColumns) {
  CComPtr<IDataSource> views = OpenViews();
  const std::vector<Column> kept{{QStringLiteral("Kept"), 1, true}};
  Add(views, {1, 1, 1, 1, 0}, &kept);
  // Saved without columns, so any column row found under view 2 later must come from a save that
  // failed.
  Add(views, {2, 2, 1, 1, 0});
  const std::vector<Column> intruder{{QStringLiteral("X"), 1, true}, {QStringLiteral("Y"), 2, true}};
  // A second view 2: its key is taken, after its columns were written.
  EXPECT_TRUE(FAILED(TryAdd(views, {2, 3, 2, 1, 0}, &intruder)));
  EXPECT_TRUE(StoredColumns(2).empty());
  // View 1 moved onto id 2: its rows are rewritten, then the row is refused.
  CComPtr<IDataSource> mover = OpenViews();
  ASSERT_EQ(S_OK, PutSort(mover, {"ID"}));
  ASSERT_TRUE(FindView(mover, 1));
  ASSERT_EQ(S_OK, Set(mover, "Columns", CComVariant(CComBSTR(ColumnsXml(intruder)))));
  // The row keeps its identity as view 1 in the file until the save, which then runs into the key
  // of view 2.
  ASSERT_EQ(S_OK, Set(mover, "ID", CComVariant(2L)));
  EXPECT_TRUE(FAILED(mover->SaveRow()));
  // Both halves of the rewrite must be undone: "Kept" is back under view 1, and "X" and "Y" are
  // under neither id.
  EXPECT_EQ(kept, StoredColumns(1));
  EXPECT_TRUE(StoredColumns(2).empty());
  EXPECT_EQ((std::vector<long>{1, 2}), StoredViewIds());
}

TEST_F(PricingViews, WalkByMethodAndNameOrById) {
  CComPtr<IDataSource> views = OpenViews();
  Seed(views);
  // By (method, name): 2 (1,1), 4 (1,2), 5 (2,1), 3 (2,2), 1 (2,3).
  EXPECT_EQ((std::vector<long>{2, 4, 5, 3, 1}), Walk(views));
  EXPECT_EQ((std::vector<long>{1, 3, 5, 4, 2}), WalkBack(views));
  ASSERT_EQ(S_OK, PutSort(views, {"ID"}));
  EXPECT_EQ((std::vector<long>{1, 2, 3, 4, 5}), Walk(views));
  ASSERT_EQ(S_OK, PutSort(views, {}));  // a null sort: back to method and name
  EXPECT_EQ((std::vector<long>{2, 4, 5, 3, 1}), Walk(views));
  // "Name" is only the second part of the default sort and is refused on its own.
  EXPECT_NE(S_OK, PutSort(views, {"Name"}));
}

TEST_F(PricingViews, TheMethodFilterHoldsUnderEverySort) {
  CComPtr<IDataSource> views = OpenViews();
  Seed(views);
  ASSERT_EQ(S_OK, PutFilter(views, 2));  // a key range on index 1
  // Views 5, 3 and 1 have method 2, with names 1, 2 and 3.
  EXPECT_EQ((std::vector<long>{5, 3, 1}), Walk(views));
  ASSERT_EQ(S_OK, PutSort(views, {"ID"}));
  // Changing the sort keeps the filter; the same three views now come by id.
  EXPECT_EQ((std::vector<long>{1, 3, 5}), Walk(views));
  ASSERT_EQ(S_OK, PutFilter(views, 1));  // a condition on index 0
  EXPECT_EQ((std::vector<long>{2, 4}), Walk(views));
  ASSERT_EQ(S_OK, PutSort(views, {"ViewMethod", "Name"}));
  EXPECT_EQ((std::vector<long>{2, 4}), Walk(views));
  CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(views.p);
  // Views 1 and 5 have type 1, so if this filter were taken the walk below would give them instead
  // of 2 and 4. A refused filter leaves the one before it in force.
  EXPECT_NE(S_OK, filtering->put_Filter(Filter({FilterItem{"ViewType", 0, CComVariant(1L)}})));
  EXPECT_EQ((std::vector<long>{2, 4}), Walk(views));
  // A null filter removes the condition, and all five views are back.
  ASSERT_EQ(S_OK, filtering->put_Filter(nullptr));
  EXPECT_EQ(5u, Walk(views).size());
}

}  // namespace
