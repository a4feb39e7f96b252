// The change-event data source as the business objects reach it: created by
// CLSID or ProgID in the Alterstore component, every property written and
// read back from the file (contacts, notes and file links included), its
// five sorts and four filters, and its registration with the data-file
// manager.
#include "addonfixture.h"
#include "peerprocess.h"

#include "com/atlbase.h"
#include "com/dispatch.h"
#include "com/errorinfo.h"
#include "core/contacts/xmldocuments.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/vyComUtils.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/textvalues.h"

#include <map>

namespace {

using addontest::AddonTest;
using addontest::FilterItem;
using vyMiddleLayerDataAccess::IDataSource;

// The columns that the sorts and filters work on. The one text in number fills both Number and
// NumberSortAs, and an empty contract stands for none.
struct Event {
  long id;
  long job;
  long changeOrder;
  long status;
  const char* number;
  const char* contract;
};

// Puts the change-event source in the place of the add-on source, on the base fixture's folder and
// connection. Its Seed hides the base's Seed and writes six events through the data source instead
// of numbered add-ons into the file.
class ChangeEventSource : public AddonTest {
 protected:
  // Hands over the connection and, when given, the data-file manager before Open. Without a
  // manager the source opens its file by itself. The result is null if the object can't be
  // created.
  CComPtr<IDataSource> OpenEvents(IUnknown* manager = nullptr) {
    CComPtr<IDataSource> source;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_ChangeEventDataSource, nullptr, CLSCTX_ALL, &source));
    if (!source) return source;
    CComQIPtr<vyDataConnection::IRequireDataConnection> needs(source.p);
    EXPECT_EQ(S_OK, needs->put_DataConnection(Connection()));
    if (manager) {
      CComQIPtr<vyDataFileManager::IRequireDataFileManager> files(source.p);
      EXPECT_EQ(S_OK, files->SetDataFileManager(manager));
    }
    EXPECT_EQ(S_OK, source->Open());
    return source;
  }
  // Stops at the first property that is refused, so the row is saved only when each of them was
  // taken.
  static void AddEvent(IDataSource* source, const Event& e) {
    ASSERT_EQ(S_OK, source->AddNewRow());
    ASSERT_EQ(S_OK, Set(source, "ID", CComVariant(e.id)));
    ASSERT_EQ(S_OK, Set(source, "QZJobID", CComVariant(e.job)));
    ASSERT_EQ(S_OK, Set(source, "ChangeOrderID", CComVariant(e.changeOrder)));
    ASSERT_EQ(S_OK, Set(source, "Status", CComVariant(e.status)));
    ASSERT_EQ(S_OK, Set(source, "Number", CComVariant(CComBSTR(QString::fromLatin1(e.number)))));
    ASSERT_EQ(S_OK, Set(source, "NumberSortAs", CComVariant(CComBSTR(QString::fromLatin1(e.number)))));
    // The sequence falls as the id rises, from 99 for id 1 to 94 for id 6, so an order by sequence
    // can't be mistaken for one by id.
    ASSERT_EQ(S_OK, Set(source, "Sequence", CComVariant(100 - e.id)));
    ASSERT_EQ(S_OK, Set(source, "Contract", CComVariant(CComBSTR(QString::fromLatin1(e.contract)))));
    ASSERT_EQ(S_OK, source->SaveRow()) << e.id;
  }
  // Jobs, change orders and letters are mixed so that the orders differ: job 2 has ids 3 and 6,
  // change order 20 has ids 2 and 6, and the numbers don't follow the ids. Changing a row changes
  // the expected lists of the sort and filter tests.
  void Seed(IDataSource* source) {
    const Event events[] = {
        {1, 1, 10, 1, "B", "K1"}, {2, 1, 20, 2, "A", ""},   {3, 2, 10, 3, "D", "K2"},
        {4, 1, 10, 2, "C", "K2"}, {5, 1, 10, 4, "E", ""},   {6, 2, 20, 1, "F", "K1"},
    };
    for (const Event& e : events) AddEvent(source, e);
  }
  static CComVariant Text(const QString& text) { return CComVariant(CComBSTR(text)); }
  // Uses the same XML writer for input and expectation, so the tests can compare contact
  // properties as plain text.
  static QString Contacts(std::initializer_list<std::pair<const char*, const char*>> contacts) {
    CContactsXML document;
    for (const auto& [id, name] : contacts) document.AddContact(QString::fromLatin1(id), QString::fromLatin1(name));
    return document.GetXML().value_or(QString());
  }
  // Returns the result unchecked, because the tests also try sorts that must be refused.
  static HRESULT PutSort(IDataSource* source, std::initializer_list<const char*> names) {
    CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(source);
    return sorting->put_Sort(Sort(names));
  }
  static HRESULT PutFilter(IDataSource* source, std::initializer_list<FilterItem> items) {
    CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(source);
    return filtering->put_Filter(Filter(items));
  }
};

TEST_F(ChangeEventSource, IsCreatedByCLSIDAndByProgIDButItsBookmarkOnlyByTheSource) {
  for (const char* progId : {"Brackwater.ChangeManagement.ChangeEventDataSource",
                             "Brackwater.ChangeManagement.ChangeEventDataSource.1"}) {
    CLSID clsid{};
    ASSERT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(progId), &clsid)) << progId;
    EXPECT_EQ(CLSID_ChangeEventDataSource, clsid);
  }
  CLSID bookmark{};
  ASSERT_EQ(S_OK, CLSIDFromProgID(QStringLiteral("Brackwater.ChangeManagement.ChangeEventBookmark"), &bookmark));
  EXPECT_EQ(CLSID_ChangeEventBookmark, bookmark);
  CComPtr<IUnknown> made;
  // The ProgID resolves, but creating the class from outside must fail: a bookmark means something
  // only for the source that made it.
  EXPECT_NE(S_OK, CoCreateInstance(CLSID_ChangeEventBookmark, nullptr, CLSCTX_ALL, &made));

  CComPtr<IDataSource> source = OpenEvents();
  ASSERT_TRUE(source);
  Seed(source);
  CComQIPtr<vyMiddleLayerDataAccess::IRowNavigation> navigation(source.p);
  VARIANT_BOOL found = VARIANT_FALSE;
  // The source has to stand on a row, as it is the current row that gets bookmarked.
  ASSERT_EQ(S_OK, navigation->MoveToFirstRow(&found));
  CComPtr<vyMiddleLayerDataAccess::IDataSourceBookmark> mark;
  ASSERT_EQ(S_OK, navigation->CreateBookmark(CComBSTR(QStringLiteral("A")), &mark));
  CComPtr<vyMiddleLayerDataAccess::IDataSourceBookmark> copy;
  // The clone is given another text than the original, so the equality checked below can't depend
  // on that text.
  ASSERT_EQ(S_OK, mark->Clone(CComBSTR(QStringLiteral("B")), &copy));
  VARIANT_BOOL equal = VARIANT_FALSE;
  ASSERT_EQ(S_OK, mark->IsEqualTo(copy, &equal));
  EXPECT_EQ(VARIANT_TRUE, equal);
}

// Writes one event with one source, closes it, and reads it with a second one, so nothing can come
// from the first object's memory. Plain values, dates, contacts, links and notes are kept apart
// because each group is written or compared in its own way.
TEST_F(ChangeEventSource, EveryPropertyIsReadBackFromTheFile) {
  // A whole number of days, so there is no time of day that a date column could lose.
  const DATE day = 46000.0;
  // The map is walked in the order of its names, so ActualEstimateStatus is set before ID: a new
  // row must take its properties in whatever order they come. The amounts are all different, which
  // shows up columns that are swapped, and they are exact in binary, so they can be compared for
  // equality.
  const std::map<std::string, CComVariant> values = {
      {"ID", CComVariant(7L)},           {"FormType", Text("CE")},          {"QZJobID", CComVariant(3L)},
      {"Contract", Text("K-9")},         {"ContractItem", Text("I-2")},    {"JCJobID", Text("J-100")},
      {"Extra", Text("X1")},             {"ChangeOrderID", CComVariant(11L)}, {"Number", Text("CE-007")},
      {"NumberSortAs", Text("0007")},    {"Sequence", CComVariant(5L)},    {"Description", Text("Extra door")},
      {"Source", Text("Owner")},         {"SourceNumber", Text("S-1")},    {"RFIID", CComVariant(0L)},
      {"ScheduleImpact", Text("2 days")}, {"Scope", Text("Frame and hang")}, {"Status", CComVariant(2L)},
      {"PrelinkRevenueStatus", CComVariant(1L)}, {"ActualRevenueStatus", CComVariant(2L)},
      {"PreApprovedRevenueStatus", CComVariant(3L)}, {"PricingMethod", CComVariant(1L)},
      {"TotalEstimate", CComVariant(1.5)}, {"TotalPrice", CComVariant(2.5)}, {"NotIssuedPrice", CComVariant(3.5)},
      {"Pending_1_Price", CComVariant(4.5)}, {"Pending_2_Price", CComVariant(5.5)},
      {"Pending_3_Price", CComVariant(6.5)}, {"ApprovedPrice", CComVariant(7.5)}, {"SubtotalPrice", CComVariant(8.5)},
      {"Urgency", Text("High")},         {"Reason", Text("Owner request")}, {"Internal", CComVariant(true)},
      {"SpecSection", Text("08 11")},    {"WorkOrder", Text("WO-5")},      {"ActualEstimateStatus", CComVariant(2L)},
      {"MiscCheckBox", CComVariant(true)}, {"MiscText", Text("misc")},     {"MiscList", Text("L1")},
      {"MiscAmount", CComVariant(9.25)}, {"EstimatePath", Text("/est/ce7.est")},
  };
  // Kept out of the map because they need a variant of type VT_DATE.
  const char* dates[] = {"Date", "ActualRevenueSentDate", "ResponseDueDate", "StartedOnDate", "ProceedOrApprovalDate",
                         "CompletionDate", "ActualEstimateSentDate", "PrelinkEstimateSentDate", "MiscDate"};
  const QString cc = Contacts({{"C1", ""}, {"C2", ""}, {"C3", ""}});
  const std::map<std::string, QString> contacts = {
      {"ToContact", Contacts({{"T1", ""}})},       {"FromContact", Contacts({{"F1", ""}})},
      {"MiscContact", Contacts({{"M1", ""}})},     {"InitiatedByContact", Contacts({{"I1", ""}})},
      {"ApprovalGivenByContact", Contacts({{"A1", ""}})},
  };
  CComPtr<vyComUtils::IStringCollection> links;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &links));
  long index = -1;
  links->Add(CComBSTR(QStringLiteral("/plans/door.pdf")), &index);
  {
    // The block ends the writing source before the reading one is made.
    CComPtr<IDataSource> source = OpenEvents();
    ASSERT_EQ(S_OK, source->AddNewRow());
    for (const auto& [property, value] : values) ASSERT_EQ(S_OK, Set(source, property.c_str(), value)) << property;
    for (const char* date : dates) {
      CComVariant value;
      // The type is set by hand, since a variant built from a double would be a VT_R8 number and
      // not a date.
      value.vt = VT_DATE;
      value.date = day;
      ASSERT_EQ(S_OK, Set(source, date, value)) << date;
    }
    ASSERT_EQ(S_OK, Set(source, "CcContacts", Text(cc)));
    for (const auto& [property, xml] : contacts) ASSERT_EQ(S_OK, Set(source, property.c_str(), Text(xml))) << property;
    ASSERT_EQ(S_OK, source->SaveRow());
    // Saving comes first and the row is then looked up by its id, so that the links and notes have
    // a stored record to belong to.
    ASSERT_TRUE(Find(source, 7));
    CComQIPtr<IDispatch> dispatch(links.p);
    // No SaveRow follows the links or the notes, yet both are expected after Close: they are
    // written when they are set.
    ASSERT_EQ(S_OK, Set(source, "FileLinks", CComVariant(dispatch.p)));
    ASSERT_EQ(S_OK, Set(source, "Notes", Text("Call the owner.")));  // notes belong to a saved record
    ASSERT_EQ(S_OK, source->Close());
  }
  CComPtr<IDataSource> source = OpenEvents();
  ASSERT_TRUE(Find(source, 7));
  for (const auto& [property, value] : values) {
    CComVariant read = Get(source, property.c_str());
    // A column may return another variant type than was put in, so the value read is converted to
    // the written type before the two are compared.
    if (value.vt != read.vt) read.ChangeType(value.vt);
    EXPECT_EQ(VARCMP_EQ, VarCmp(&read, const_cast<CComVariant*>(&value), 0, 0)) << property;
  }
  for (const char* date : dates) {
    CComVariant read = Get(source, date);
    // Dates get no such conversion: the column must return VT_DATE itself, and the date member may
    // be read only then.
    ASSERT_EQ(VT_DATE, read.vt) << date;
    EXPECT_EQ(day, read.date) << date;
  }
  // ChangeOrderNumber was never set; it gives back the text written to Number.
  EXPECT_EQ(Text("CE-007"), Get(source, "ChangeOrderNumber"));
  EXPECT_EQ(cc, CComBSTR(Get(source, "CcContacts").bstrVal).ToQString());
  for (const auto& [property, xml] : contacts) {
    EXPECT_EQ(xml, CComBSTR(Get(source, property.c_str()).bstrVal).ToQString()) << property;
  }
  CComVariant vendor;
  // VendorContact is refused on reading, in contrast to the five single contacts above.
  EXPECT_EQ(E_FAIL, source->GetColumnValue(CComBSTR(QStringLiteral("VendorContact")), &vendor));
  const CComVariant read = Get(source, "FileLinks");
  // The links come back as an object rather than as text, so the collection has to be asked for
  // through the dispatch pointer.
  ASSERT_EQ(VT_DISPATCH, read.vt);
  CComQIPtr<vyComUtils::IStringCollection> back(read.pdispVal);
  ASSERT_TRUE(back);
  CComBSTR first;
  back->Item(0, &first);
  EXPECT_EQ(QStringLiteral("/plans/door.pdf"), first.ToQString());
  EXPECT_EQ(QStringLiteral("Call the owner."), CComBSTR(Get(source, "Notes").bstrVal).ToQString());
  // The test never sets these three, so a value here shows that saving the row filled them in.
  // Their content changes from run to run, so it is enough that they aren't empty.
  for (const char* stamp : {"_datestamp_", "_timestamp_", "_operator_"}) EXPECT_NE(VT_EMPTY, Get(source, stamp).vt);
}

TEST_F(ChangeEventSource, TheFiveSortsOrderTheRows) {
  CComPtr<IDataSource> source = OpenEvents();
  Seed(source);
  // Without a sort the rows come in the order of their ids.
  EXPECT_EQ(std::vector<long>({1, 2, 3, 4, 5, 6}), Walk(source));
  // By change order, 10 comes with 1, 3, 4, 5 and then 20 with 2, 6. By job and number, job 1
  // gives A, B, C, E, which are ids 2, 1, 4, 5, and job 2 gives D, F, which are 3, 6. By job and
  // sequence, job 1 has 95, 96, 98, 99 for ids 5, 4, 2, 1, and job 2 has 94, 97 for 6, 3.
  const struct {
    std::initializer_list<const char*> sort;
    std::vector<long> ids;
  } cases[] = {
      {{"ChangeOrderID", "ID"}, {1, 3, 4, 5, 2, 6}},
      {{"QZJobID", "Number", "ID"}, {2, 1, 4, 5, 3, 6}},
      {{"QZJobID", "NumberSortAs", "ID"}, {2, 1, 4, 5, 3, 6}},
      {{"QZJobID", "Sequence"}, {5, 4, 2, 1, 6, 3}},
      {{"ID"}, {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(S_OK, PutSort(source, c.sort));
    EXPECT_EQ(c.ids, Walk(source));
  }
  // Number is a sort column only behind the job, so alone it is refused. The source stays usable
  // and walks in the order of the sort put last, the one by id.
  EXPECT_NE(S_OK, PutSort(source, {"Number"}));
  EXPECT_EQ(std::vector<long>({1, 2, 3, 4, 5, 6}), Walk(source));
}

// Runs the change-order filter under each of the five sorts, because the rows must be picked out
// correctly whatever order they are read in. The wider filters follow under one sort, and then a
// change of sort under a filter.
TEST_F(ChangeEventSource, TheFourFiltersUnderEverySort) {
  CComPtr<IDataSource> source = OpenEvents();
  Seed(source);
  const std::initializer_list<const char*> sorts[] = {
      {"ID"}, {"ChangeOrderID", "ID"}, {"QZJobID", "Number", "ID"}, {"QZJobID", "NumberSortAs", "ID"},
      {"QZJobID", "Sequence"}};
  for (const auto& sort : sorts) {
    ASSERT_EQ(S_OK, PutSort(source, sort));
    ASSERT_EQ(S_OK, PutFilter(source, {{"ChangeOrderID", 0, CComVariant(20L)}}));
    std::vector<long> ids = Walk(source);
    // The sorts deliver the two rows in different orders; only which rows pass matters here, so
    // the ids are put in order before comparing.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::vector<long>({2, 6}), ids);
  }
  ASSERT_EQ(S_OK, PutSort(source, {"ID"}));
  // Join type 0 opens the filter, 2 adds an alternative and 1 a further condition. Status 2 or 4
  // in job 1 and change order 10 leaves ids 4 and 5; id 2 has status 2 as well but belongs to
  // change order 20. Repeating the 4 doesn't change the result.
  ASSERT_EQ(S_OK, PutFilter(source, {{"Status", 0, CComVariant(2L)}, {"Status", 2, CComVariant(4L)},
                                     {"Status", 2, CComVariant(4L)}, {"Status", 2, CComVariant(4L)},
                                     {"QZJobID", 1, CComVariant(1L)}, {"ChangeOrderID", 1, CComVariant(10L)}}));
  EXPECT_EQ(std::vector<long>({4, 5}), Walk(source));
  // The four statuses let each event through, so job 1 and change order 10 leave 1, 4 and 5. The
  // contract then drops 1, which has K1, but keeps 5: an event without a contract passes along
  // with those that match.
  ASSERT_EQ(S_OK, PutFilter(source, {{"Status", 0, CComVariant(1L)}, {"Status", 2, CComVariant(2L)},
                                     {"Status", 2, CComVariant(4L)}, {"Status", 2, CComVariant(3L)},
                                     {"QZJobID", 1, CComVariant(1L)}, {"ChangeOrderID", 1, CComVariant(10L)},
                                     {"Contract", 1, Text("K2")}}));
  EXPECT_EQ(std::vector<long>({4, 5}), Walk(source));  // 1 has another contract, 5 none
  ASSERT_EQ(S_OK, PutFilter(source, {{"QZJobID", 0, CComVariant(2L)}}));
  EXPECT_EQ(std::vector<long>({3, 6}), Walk(source));
  ASSERT_EQ(S_OK, PutSort(source, {"QZJobID", "Sequence"}));
  EXPECT_EQ(std::vector<long>({6, 3}), Walk(source));  // the filter stays through a new sort
  // A filter on a column outside the known ones is refused, and the filter and sort put before it
  // remain in force, as the unchanged walk shows.
  EXPECT_NE(S_OK, PutFilter(source, {{"Number", 0, Text("A")}}));
  EXPECT_EQ(std::vector<long>({6, 3}), Walk(source));
}

// A data-file manager that registers files but can never open them.
class CClosedFileManager : public CComObjectRootEx<CComSingleThreadModel>,
                           public IDispatchImpl<vyDataFileManager::IDataFileManager> {
 public:
  // IDispatch is answered through IDataFileManager, which derives from it, so both names lead to
  // the same object.
  VY_COM_INTERFACES(CClosedFileManager, VY_COM_ENTRY(vyDataFileManager::IDataFileManager),
                    VY_COM_ENTRY2(IDispatch, vyDataFileManager::IDataFileManager))
  HRESULT GetDataFileReference(BSTR, short, short, vyDataFileManager::IDataFileReference** reference) override {
    *reference = nullptr;
    // S_FALSE is a success code, so a caller that tests only for failure would go on with the null
    // reference.
    return S_FALSE;
  }
  // Registering and opening both report success; the missing reference above is the one sign that
  // the file isn't there.
  HRESULT AddDataFileReference(BSTR, short, short) override { return S_OK; }
  HRESULT OpenFiles(short) override { return S_OK; }
  HRESULT CloseFiles() override { return S_OK; }
};

TEST_F(ChangeEventSource, RegistersQZDWithTheDataFileManagerOnceAndTakesItsFile) {
  CComPtr<vyDataFileManager::IDataFileManager> manager;
  ASSERT_EQ(S_OK, CoCreateInstance(vyDataFileManager::CLSID_DataFileManager, nullptr, CLSCTX_ALL, &manager));
  const CComBSTR code(QStringLiteral("QZD"));
  CComPtr<vyDataFileManager::IDataFileReference> reference;
  // Nothing has been registered yet. The same arguments are asked again after the first source was
  // opened, so a different answer must be due to that source.
  EXPECT_EQ(S_FALSE, manager->GetDataFileReference(code, 0, 1301, &reference));

  CComPtr<IDataSource> first = OpenEvents(manager);
  ASSERT_TRUE(first);
  ASSERT_EQ(S_OK, manager->GetDataFileReference(code, 0, 1301, &reference));
  // The pointer is emptied so that the test holds no reference to the file while the sources go on
  // using it.
  reference.Release();
  // A second data source finds "QZD" registered: the manager answers S_FALSE
  // to a second add, which SetDataFileManager would pass on.
  CComPtr<IDataSource> second;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ChangeEventDataSource, nullptr, CLSCTX_ALL, &second));
  CComQIPtr<vyDataFileManager::IRequireDataFileManager> needs(second.p);
  // S_OK means that the source dealt with the file being registered already and didn't pass the
  // manager's S_FALSE to its caller.
  EXPECT_EQ(S_OK, needs->SetDataFileManager(manager));
  EXPECT_EQ(E_INVALIDARG, needs->SetDataFileManager(nullptr));

  // The contacts written through the manager's file are those read back.
  AddEvent(first, {9, 1, 10, 1, "N", ""});
  ASSERT_TRUE(Find(first, 9));
  ASSERT_EQ(S_OK, Set(first, "CcContacts", Text(Contacts({{"C9", ""}}))));
  ASSERT_EQ(S_OK, first->SaveRow());
  // This source has no manager and opens the file its own way; finding event 9 with its contact
  // shows that both ways lead to the same stored data.
  CComPtr<IDataSource> plain = OpenEvents();
  ASSERT_TRUE(Find(plain, 9));
  EXPECT_EQ(Contacts({{"C9", ""}}), CComBSTR(Get(plain, "CcContacts").bstrVal).ToQString());
}

// OpenEvents expects S_OK from SetDataFileManager and from Open, so the missing file may show only
// in the error info, and adding and walking rows must still work.
TEST_F(ChangeEventSource, AFileTheManagerCannotOpenIsReportedAndTheOpenGoesOn) {
  CComObject<CClosedFileManager>* closed = nullptr;
  ASSERT_EQ(S_OK, CComObject<CClosedFileManager>::CreateInstance(&closed));
  // CreateInstance returns an object whose reference count is still zero. This pointer takes the
  // first reference and so keeps the object alive until the test ends.
  CComPtr<IUnknown> manager(closed->GetUnknown());
  // Cleared so that the description read below can only come from opening the source.
  SetErrorInfo(0, nullptr);
  CComPtr<IDataSource> source = OpenEvents(manager);
  ASSERT_TRUE(source);
  EXPECT_EQ(QStringLiteral("QZD file is not open."), addontest::TakeErrorDescription());
  AddEvent(source, {1, 1, 10, 1, "A", ""});
  EXPECT_EQ(std::vector<long>({1}), Walk(source));
}

TEST_F(ChangeEventSource, DeletingAnEventReleasesItsRFI) {
  {
    // The request is inserted through a file object of its own, which the block destroys before
    // the data source opens.
    vyioDataFile file;
    ASSERT_EQ(vyioStatus::Success, file.OpenPrenamed(QStringLiteral("QZD")));
    vyioCursor requests(file, 4, 0);
    requests.Initialize();
    requests.SetColumnData(QStringLiteral("RID"), vyNum<long>(40));
    requests.SetColumnData(QStringLiteral("RCEID"), vyNum<long>(1));
    ASSERT_EQ(vyioStatus::Success, requests.Insert(nullptr));
  }
  CComPtr<IDataSource> source = OpenEvents();
  Seed(source);
  ASSERT_TRUE(Find(source, 1));
  // The link is saved and the row found again before the delete, so that DeleteRow works on the
  // stored event with its RFI. Event 1 is also the one that the request's RCEID names.
  ASSERT_EQ(S_OK, Set(source, "RFIID", CComVariant(40L)));
  ASSERT_EQ(S_OK, source->SaveRow());
  ASSERT_TRUE(Find(source, 1));
  ASSERT_EQ(S_OK, source->DeleteRow());
  EXPECT_FALSE(Find(source, 1));
  vyioDataFile file;
  ASSERT_EQ(vyioStatus::Success, file.OpenPrenamed(QStringLiteral("QZD")));
  vyioCursor requests(file, 4, 0);
  requests.SetColumnData(QStringLiteral("RID"), vyNum<long>(40));
  ASSERT_EQ(vyioStatus::Success, requests.FetchEQ(false));
  // Starts at -1, so the 0 expected below must have been read from the released request.
  vyNum<long> link(-1);
  requests.GetColumnData(QStringLiteral("RCEID"), link);
  EXPECT_EQ(0, link.Value());
}

}  // namespace

namespace {

// The document columns: single-contact kinds keep one contact, the Cc kind
// all; a null text leaves the notes; the contact columns describe themselves.
TEST_F(ChangeEventSource, DocumentColumnsKeepTheirKindsAndDescribeThemselves) {
  CComPtr<IDataSource> source = OpenEvents();
  AddEvent(source, {1, 1, 10, 1, "A", ""});
  ASSERT_TRUE(Find(source, 1));
  // Two contacts are offered to a property that holds one; the first is kept, as the check after
  // the save shows.
  ASSERT_EQ(S_OK, Set(source, "FromContact", Text(Contacts({{"F1", ""}, {"F2", ""}}))));
  ASSERT_EQ(S_OK, Set(source, "CcContacts", Text(Contacts({{"C1", ""}, {"C2", ""}, {"C3", ""}}))));
  ASSERT_EQ(S_OK, Set(source, "Notes", Text(QStringLiteral("first"))));
  ASSERT_EQ(S_OK, source->SaveRow());
  ASSERT_TRUE(Find(source, 1));
  EXPECT_EQ(Contacts({{"F1", ""}}), CComBSTR(Get(source, "FromContact").bstrVal).ToQString());
  EXPECT_EQ(Contacts({{"C1", ""}, {"C2", ""}, {"C3", ""}}), CComBSTR(Get(source, "CcContacts").bstrVal).ToQString());
  // A null text and an empty text mean different things for the notes: null leaves them as they
  // are, while the empty text further down clears them.
  CComVariant null;
  null.vt = VT_BSTR;
  null.bstrVal = nullptr;
  Set(source, "Notes", null);
  EXPECT_EQ(Text(QStringLiteral("first")), Get(source, "Notes"));
  CComVariant empty;
  empty.vt = VT_BSTR;
  empty.bstrVal = SysAllocStringFromQString(QStringLiteral(""));
  // The allocation must have given a real, empty BSTR; with a null one the next step would repeat
  // the case above instead of clearing the notes.
  ASSERT_NE(nullptr, empty.bstrVal);
  ASSERT_EQ(S_OK, Set(source, "Notes", empty));
  EXPECT_TRUE(CComBSTR(Get(source, "Notes").bstrVal).ToQString().isEmpty());
  Set(source, "ToContact", CComVariant(5L));  // refused by the column: nothing written
  // A contact property without contacts reads as an empty document, not as an empty text.
  EXPECT_EQ(QStringLiteral("<Contacts/>"), CComBSTR(Get(source, "ToContact").bstrVal).ToQString());

  CComQIPtr<vyMiddleLayer::ISupportPropertyTypeInfo> types(source.p);
  const auto info = [&](const char* property) {
    CComPtr<vyMiddleLayer::IPropertyTypeInfo> made;
    EXPECT_EQ(S_OK, types->GetPropertyTypeInfo(CComBSTR(QString::fromLatin1(property)), &made)) << property;
    return made;
  };
  CComPtr<vyMiddleLayer::IPropertyTypeInfo> cc = info("CcContacts");
  ASSERT_TRUE(cc);
  short fieldType = 0;
  VARIANT_BOOL longText = VARIANT_FALSE;
  cc->get_FieldType(&fieldType);
  cc->get_LongText(&longText);
  EXPECT_EQ(32767, fieldType);
  EXPECT_EQ(VARIANT_TRUE, longText);
  CComPtr<vyMiddleLayer::IPropertyTypeInfo> to = info("ToContact");
  ASSERT_TRUE(to);
  // Set to the opposite of what is expected before the call, so the check passes only if the
  // getter really wrote its answer. The same is done with VARIANT_TRUE for ID.
  longText = VARIANT_FALSE;
  to->get_LongText(&longText);
  EXPECT_EQ(VARIANT_TRUE, longText);
  CComPtr<vyMiddleLayer::IPropertyTypeInfo> id = info("ID");
  ASSERT_TRUE(id);
  longText = VARIANT_TRUE;
  id->get_LongText(&longText);
  EXPECT_EQ(VARIANT_FALSE, longText);
}

}  // namespace

namespace {

// A second user in another process inserts, updates and deletes change
// events beside this one: nothing is lost, and a row the other one holds
// is refused here until it lets go.
TEST_F(ChangeEventSource, TwoProcessesInsertUpdateAndDeleteWithoutLosingAnything) {
  // Rows 1 to 3 exist before the other process opens the folder, so each side has rows to change
  // that the other one can see.
  CComPtr<IDataSource> source = OpenEvents();
  for (long id = 1; id <= 3; ++id) AddEvent(source, {id, 1, 10, 1, "N", ""});
  addontest::Peer peer;
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("openevents ") + Folder()));
  // Each side inserts one row while the other has the file open: 4 comes from the peer and 5 from
  // here.
  EXPECT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("insert 4")));
  AddEvent(source, {5, 1, 10, 1, "N", ""});

  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("mode 1")));
  // A find answers with a second number, 1 for a row that was found and 0 for none. The peer then
  // locks the row it stands on, row 2, and holds it until it is told to unlock.
  ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find 2")));
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));
  // The lock doesn't keep others from reading: the row is found here, and only saving and deleting
  // it are refused.
  ASSERT_TRUE(Find(source, 2));
  ASSERT_EQ(S_OK, Set(source, "Description", Text("mine")));
  EXPECT_NE(S_OK, source->SaveRow());
  ASSERT_TRUE(Find(source, 2));
  EXPECT_NE(S_OK, source->DeleteRow());
  // The holder itself can still write to the row that it has locked.
  EXPECT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("describe theirs")));
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("unlock")));

  ASSERT_TRUE(Find(source, 2));
  // Reading "theirs" shows two things: the refused save left no trace of "mine", and the peer's
  // update is seen here after a new find.
  EXPECT_EQ(Text("theirs"), Get(source, "Description"));
  ASSERT_EQ(S_OK, source->DeleteRow());
  ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find 3")));
  EXPECT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("delete")));
  // The peer looks for the row that was deleted on this side and must no longer find it.
  EXPECT_EQ(QStringLiteral("ok 0 0"), peer.Ask(QStringLiteral("find 2")));
  peer.Ask(QStringLiteral("quit"));
  // Of rows 1 to 5, row 2 was deleted here and row 3 by the peer, which leaves 1, 4 and 5.
  EXPECT_EQ(std::vector<long>({1, 4, 5}), Walk(source));
}

}  // namespace
