// The data-source object through IDataSource: its failure table with the
// reports each failure leaves (error info and one event-log entry), open and
// close with the connection's events, the event sinks, rows written and found
// again by object id, and the sort a new open starts from.
#include "testsource.h"

#include "com/safearray.h"
#include "suite/dataaccess/vyMiddleLayerErrors.h"

#include <gmock/gmock.h>

namespace datasourcetest {
namespace {

using vyMiddleLayerDataAccess::IDataSource;
using vyMiddleLayerDataAccess::IDataSourceEvents;

// The middle layer's text of a message id, read from its server.
QString MiddleLayerText(long id) {
  // The expected text is read at run time through the registered ProgID, so the tests fix message
  // ids and not wording. EXPECT is used instead of ASSERT because GoogleTest's ASSERT macros
  // return without a value and so do not compile in a function that returns a QString.
  CLSID clsid{};
  EXPECT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(vyMiddleLayerErrors::kMiddleLayerErrorStringsProgId), &clsid));
  CComPtr<vyComUtils::ILoadString> strings;
  EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &strings));
  CComBSTR text;
  EXPECT_EQ(S_OK, strings->GetString(id, &text)) << id;
  return text.ToQString();
}

// Checks the report of a failure: error info naming the class's versioned
// ProgID and the interface, with the middle layer's text, and one event-log
// entry with code 1, type 6 and the class's source and method text.
void ExpectReport(long id, const char* method, const IID& iid = IIDOf<IDataSource>) {
  const QString text = MiddleLayerText(id);
  const TakenError error = TakeError();
  EXPECT_TRUE(error.present) << "message " << id;
  EXPECT_EQ(QStringLiteral("Brackwater.ChangeManagement.TestDataSource.1"), error.source);
  EXPECT_EQ(text, error.description);
  EXPECT_EQ(iid, error.guid);
  // NewEvents must hand out just the entries written since the previous call, because tests call
  // this helper several times in a row and expect one entry after each failure.
  const QList<EventLogEntry> events = NewEvents();
  // An ASSERT here guards the indexing of events[0] below. It leaves this helper only; the calling
  // test goes on with its next step.
  ASSERT_EQ(1, events.size()) << "message " << id;
  EXPECT_EQ(1u, events[0].eventId);
  EXPECT_EQ(6, events[0].type);
  // The event text names the ProgID without the ".1" that error info carries. For SaveRow the text
  // is the "Message Source:" line, a line "SaveRow", an empty line and then the message.
  EXPECT_EQ(QStringLiteral("Message Source: Brackwater.ChangeManagement.TestDataSource\n%1\n\n%2")
                .arg(QString::fromLatin1(method), text),
            events[0].text);
}

// Both channels are checked: error info and the event log. Taking them also leaves nothing behind
// for a later check in the same test.
void ExpectNoReport() {
  EXPECT_FALSE(TakeError().present);
  EXPECT_TRUE(NewEvents().isEmpty());
}

// A sink that records what it hears; it can un-advise itself on closing.
class CRecordingSink : public CComObjectRootEx<CComSingleThreadModel>,
                       public IDispatchImpl<IDataSourceEvents> {
 public:
  VY_COM_INTERFACES(CRecordingSink, VY_COM_ENTRY(IDataSourceEvents), VY_COM_ENTRY2(IDispatch, IDataSourceEvents))

  HRESULT OnSortChanged() override { return Note("sort"); }
  HRESULT OnFilterChanged() override { return Note("filter"); }
  // Un-advising happens inside the notification, while the data source is still going through its
  // sinks. The closing test relies on this to show that a sink may leave at that moment without
  // the next one being skipped.
  HRESULT OnClosing() override {
    if (unadviseFrom) unadviseFrom->UnAdvise(cookie);
    return Note("closing");
  }

  // The list belongs to the test and has to outlive the notifications. Sinks that share one list
  // also show the order in which they were called; with null nothing is recorded.
  std::vector<std::string>* heard = nullptr;
  std::string name;
  // This is a plain pointer without a reference, so the sink does not keep the data source alive.
  // The test has to set it together with the cookie and keep the data source for as long as the
  // sink may be called.
  IDataSource* unadviseFrom = nullptr;
  long cookie = 0;

 private:
  // An entry joins the sink's name and the event, so the sink named "first" leaves
  // "first:closing".
  HRESULT Note(const char* what) {
    if (heard) heard->push_back(name + ":" + what);
    return E_FAIL;  // ignored by the data source
  }
};

CComPtr<CComObject<CRecordingSink>> MakeSink(const char* name, std::vector<std::string>* heard) {
  CComObject<CRecordingSink>* sink = nullptr;
  EXPECT_EQ(S_OK, CComObject<CRecordingSink>::CreateInstance(&sink));
  sink->name = name;
  sink->heard = heard;
  // CComObject's CreateInstance returns an object with a reference count of zero. The CComPtr
  // built here takes the first reference, and without it nobody would own the sink.
  return CComPtr<CComObject<CRecordingSink>>(sink);
}

class DataSourceObject : public DataSourceTest {};

// The method name serves twice: it labels a failing case and it is the text the report must carry.
// The std::function lets lambdas with different captures sit in one array.
struct ClosedCase {
  const char* method;
  std::function<HRESULT(IDataSource*)> call;
};

TEST_F(DataSourceObject, EveryRowColumnAndFindOperationIsRefusedWhileNotOpen) {
  CComVariant value;
  VARIANT_BOOL flag = VARIANT_FALSE;
  // The lambdas below capture the id, the name and the out values by reference, so these locals
  // must stay alive until the loop has run.
  const CComVariant id = ObjectId({{"ID", CComVariant(1L)}});
  const CComBSTR name(QStringLiteral("Name"));
  const ClosedCase cases[] = {
      {"Close", [](IDataSource* s) { return s->Close(); }},
      {"AddNewRow", [](IDataSource* s) { return s->AddNewRow(); }},
      {"SaveRow", [](IDataSource* s) { return s->SaveRow(); }},
      {"DeleteRow", [](IDataSource* s) { return s->DeleteRow(); }},
      {"SetColumnValue", [&](IDataSource* s) { return s->SetColumnValue(name, CComVariant(L"x")); }},
      {"GetColumnValue", [&](IDataSource* s) { return s->GetColumnValue(name, &value); }},
      {"FindRowEQ", [&](IDataSource* s) { return s->FindRowEQ(id, &flag); }},
      {"Contains", [&](IDataSource* s) { return s->Contains(id, &flag); }},
      {"GetTimestamps", [&](IDataSource* s) { return s->GetTimestamps(&value); }},
  };
  for (const ClosedCase& c : cases) {
    // No Open comes before this loop, so message 206 is expected for each case. ExpectReport takes
    // the report straight away, which lets the next case again expect exactly one entry.
    EXPECT_EQ(E_FAIL, c.call(Source())) << c.method;
    ExpectReport(206, c.method);
  }
  EXPECT_EQ(0, Object()->closes);  // Close on a closed data source closes nothing
}

TEST_F(DataSourceObject, AClosedConnectionStopsTheOperationsUntilItIsConnectedAgain) {
  ASSERT_EQ(S_OK, Source()->Open());
  // The connection's events are raised by hand through IConnectionEvents. The connection itself is
  // not touched, so only the data source's reaction to the event is tested.
  auto events = suitetest::Query<vyDataConnection::IConnectionEvents>(Source());
  ASSERT_EQ(S_OK, events->OnDisconnected());
  CComVariant value;
  const CComBSTR name(QStringLiteral("Name"));
  EXPECT_EQ(E_FAIL, Source()->GetColumnValue(name, &value));
  // Message 205 differs from the 206 of a data source that is not open: here Open succeeded and
  // the connection was lost afterwards.
  ExpectReport(205, "GetColumnValue");
  EXPECT_EQ(E_FAIL, Source()->AddNewRow());
  ExpectReport(205, "AddNewRow");
  ASSERT_EQ(S_OK, events->OnConnected());
  // The read works again after OnConnected alone, without a second Open, so a disconnect suspends
  // the data source and does not close it.
  EXPECT_EQ(S_OK, Source()->GetColumnValue(name, &value));
}

TEST_F(DataSourceObject, OpenTwiceOrWithoutAConnectionIsRefused) {
  ASSERT_EQ(S_OK, Source()->Open());
  EXPECT_EQ(E_FAIL, Source()->Open());
  ExpectReport(204, "IDataSourceImpl::Open()");
  // The refused second Open must not disturb the first one, so the state is read back after the
  // failure.
  VARIANT_BOOL opened = VARIANT_FALSE;
  ASSERT_EQ(S_OK, Source()->IsOpened(&opened));
  EXPECT_EQ(VARIANT_TRUE, opened);

  CComPtr<TestObject> bare;
  TestObject* made = nullptr;
  ASSERT_EQ(S_OK, TestObject::CreateInstance(&made));
  // This second object is made outside the fixture and gets no connection, which is the condition
  // for message 210. The smart pointer takes its reference here and releases the object at the end
  // of the test.
  bare = made;
  EXPECT_EQ(E_FAIL, bare->Open());
  ExpectReport(210, "IDataSourceImpl::Open()");
  // A cookie of 0 means that the object is not advised on a connection; the refused Open has to
  // leave it that way.
  EXPECT_EQ(0u, bare->AdviseCookie());
}

TEST_F(DataSourceObject, AFailedOpenLeavesTheDataSourceClosedAndUnadvised) {
  // The forced failure applies to one Open. The Open further down succeeds without the field being
  // reset.
  Object()->failNextOpen = E_FAIL;
  EXPECT_EQ(E_FAIL, Source()->Open());
  // The reports of the failed Open are taken and dropped, since this test is about the state left
  // behind and not about the message.
  NewEvents();
  TakeError();
  // The flag starts as the opposite of the expected answer, so the check also proves that IsOpened
  // wrote to it.
  VARIANT_BOOL opened = VARIANT_TRUE;
  ASSERT_EQ(S_OK, Source()->IsOpened(&opened));
  EXPECT_EQ(VARIANT_FALSE, opened);
  EXPECT_EQ(0u, Object()->AdviseCookie());
  ASSERT_EQ(S_OK, Source()->Open());
  // The cookie follows the open state: 0 after the failed Open, not 0 after the good one, and 0
  // again after Close. A cookie left behind by a failure would show up in the check above.
  EXPECT_NE(0u, Object()->AdviseCookie());
  ASSERT_EQ(S_OK, Source()->Close());
  EXPECT_EQ(0u, Object()->AdviseCookie());
}

TEST_F(DataSourceObject, NullOutPointersAndEmptyNames) {
  ASSERT_EQ(S_OK, Source()->Open());
  const CComVariant id = ObjectId({{"ID", CComVariant(1L)}});
  // Null out pointers fall into two groups. FindRowEQ, Contains and IsOpened return E_POINTER and
  // report message 153, while the column and timestamp calls further down return their failure
  // without a report.
  EXPECT_EQ(E_POINTER, Source()->FindRowEQ(id, nullptr));
  ExpectReport(153, "IDataSourceImpl::FindRowEQ()");
  EXPECT_EQ(E_POINTER, Source()->Contains(id, nullptr));
  ExpectReport(153, "IDataSourceImpl::Contains()");
  EXPECT_EQ(E_POINTER, Source()->IsOpened(nullptr));
  ExpectReport(153, "IDataSourceImpl::IsOpened()");

  const CComBSTR name(QStringLiteral("Name"));
  EXPECT_EQ(E_POINTER, Source()->GetColumnValue(name, nullptr));
  EXPECT_EQ(E_POINTER, Source()->GetTimestamps(nullptr));
  CComVariant value;
  // An empty name and a null name are refused alike, with E_INVALIDARG.
  EXPECT_EQ(E_INVALIDARG, Source()->GetColumnValue(CComBSTR(QStringLiteral("")), &value));
  EXPECT_EQ(E_INVALIDARG, Source()->SetColumnValue(nullptr, value));
  // One check covers the four calls above it, because the last ExpectReport already took the
  // report of IsOpened.
  ExpectNoReport();
}

TEST_F(DataSourceObject, ObjectIdsThatNameNoKeyAreRefused) {
  ASSERT_EQ(S_OK, Source()->Open());
  VARIANT_BOOL found = VARIANT_TRUE;
  // Three kinds of bad id share message 501: a plain number that is no object id, an id whose
  // column is not the key, and a key value that cannot be converted. The last keeps its own
  // HRESULT, DISP_E_TYPEMISMATCH.
  EXPECT_EQ(E_FAIL, Source()->FindRowEQ(CComVariant(5L), &found));
  ExpectReport(501, "IDataSourceImpl::FindRowEQ()");
  EXPECT_EQ(E_FAIL, Source()->FindRowEQ(ObjectId({{"Name", CComVariant("x")}}), &found));
  ExpectReport(501, "IDataSourceImpl::FindRowEQ()");
  EXPECT_EQ(DISP_E_TYPEMISMATCH, Source()->Contains(ObjectId({{"ID", CComVariant("not a number")}}), &found));
  ExpectReport(501, "IDataSourceImpl::Contains()");
}

TEST_F(DataSourceObject, RowsAreWrittenAndFoundAgainByObjectId) {
  ASSERT_EQ(S_OK, Source()->Open());
  // The rows are added in descending order of id, 7 before 3, so a find by id cannot succeed
  // merely by following the order of insertion.
  AddRow(7, "seven", 12.5);
  AddRow(3, "three", -1.25);
  VARIANT_BOOL found = VARIANT_FALSE;
  ASSERT_EQ(S_OK, Source()->FindRowEQ(ObjectId({{"ID", CComVariant(7L)}}), &found));
  EXPECT_EQ(VARIANT_TRUE, found);
  EXPECT_EQ(CComVariant("seven"), Get("Name"));
  EXPECT_EQ(CComVariant(12.5), Get("Amount"));
  // The key is passed as a 16-bit 3 although the row was added with a long, so the value has to be
  // converted to the column's type before the lookup.
  ASSERT_EQ(S_OK, Source()->Contains(ObjectId({{"ID", CComVariant(short{3})}}), &found));
  EXPECT_EQ(VARIANT_TRUE, found);
  // A missing row is not a failure. The call returns S_OK with the flag set to false, and the
  // ExpectNoReport below confirms that nothing was reported.
  ASSERT_EQ(S_OK, Source()->FindRowEQ(ObjectId({{"ID", CComVariant(4L)}}), &found));
  EXPECT_EQ(VARIANT_FALSE, found);
  ExpectNoReport();

  // The last find missed, so row 7 is found again before it is changed. Set, SaveRow and DeleteRow
  // take no id and work on the current row.
  ASSERT_EQ(S_OK, Source()->FindRowEQ(ObjectId({{"ID", CComVariant(7L)}}), &found));
  ASSERT_EQ(S_OK, Set("Name", CComVariant("SEVEN")));
  ASSERT_EQ(S_OK, Source()->SaveRow());
  ASSERT_EQ(S_OK, Source()->DeleteRow());
  ASSERT_EQ(S_OK, Source()->FindRowEQ(ObjectId({{"ID", CComVariant(7L)}}), &found));
  EXPECT_EQ(VARIANT_FALSE, found);
}

TEST_F(DataSourceObject, FailuresOfTheAccessorAreReportedOnlyForFinds) {
  ASSERT_EQ(S_OK, Source()->Open());
  AddRow(1, "one");
  // An entry in the script replaces the result of the cursor operation of that name. It stays in
  // force until it is overwritten or cleared.
  Object()->Cursor()->script["FetchEQ"] = [] { return vyioStatus::RecordLocked; };
  VARIANT_BOOL found = VARIANT_TRUE;
  const HRESULT locked = vyioStatus::ConvertToHRESULT(vyioStatus::RecordLocked);
  EXPECT_EQ(locked, Source()->FindRowEQ(ObjectId({{"ID", CComVariant(1L)}}), &found));
  ExpectReport(461, "IDataSourceImpl::FindRowEQ()");

  // The row already exists in the file, so SaveRow reaches the cursor's Update and not its Insert.
  Object()->Cursor()->script["Update"] = [] { return vyioStatus::RecordLocked; };
  EXPECT_EQ(locked, Source()->SaveRow());
  EXPECT_TRUE(NewEvents().isEmpty());  // the accessor's failure comes back as it is

  // This replaces the earlier FetchEQ entry. A C++ exception must not cross the COM interface, so
  // it is expected back as E_ABORT with message 151. The return type is spelled out because a body
  // that only throws would be deduced as void.
  Object()->Cursor()->script["FetchEQ"] = []() -> vyioStatus::Status { throw std::runtime_error("lost"); };
  EXPECT_EQ(E_ABORT, Source()->FindRowEQ(ObjectId({{"ID", CComVariant(1L)}}), &found));
  ExpectReport(151, "IDataSourceImpl::FindRowEQ()");
}

TEST_F(DataSourceObject, AWriteTheDataFileRefusesOnInsertComesBackAsItsOwnHresult) {
  ASSERT_EQ(S_OK, Source()->Open());
  ASSERT_EQ(S_OK, Source()->AddNewRow());
  ASSERT_EQ(S_OK, Set("ID", CComVariant(9L)));
  // The row is new, so SaveRow reaches Insert. The exception brings its own text and code, and
  // both must arrive at the caller instead of the general E_ABORT and message 151.
  Object()->Cursor()->script["Insert"] = []() -> vyioStatus::Status {
    throw x_abort_exception(QStringLiteral("The row breaks a rule of the file."), X_ABORT_WRITE_REFUSED);
  };
  // The cast is needed because the constant is unsigned and too large for a positive HRESULT,
  // which is a signed 32-bit type.
  EXPECT_EQ(static_cast<HRESULT>(0x80440338u), Source()->SaveRow());
  const TakenError error = TakeError();
  EXPECT_EQ(QStringLiteral("The row breaks a rule of the file."), error.description);
  // A null interface id shows that this error info was made without naming IDataSource, unlike the
  // reports checked by ExpectReport.
  EXPECT_EQ(GUID_NULL, error.guid);
  // With the script cleared the real cursor operations are back, so the lookup at the end asks the
  // file itself whether row 9 was written.
  Object()->Cursor()->script.clear();
  ASSERT_EQ(S_OK, Source()->DeleteRow());  // the new row is dropped without touching the file
  VARIANT_BOOL found = VARIANT_TRUE;
  ASSERT_EQ(S_OK, Source()->Contains(ObjectId({{"ID", CComVariant(9L)}}), &found));
  EXPECT_EQ(VARIANT_FALSE, found);
}

TEST_F(DataSourceObject, SinksHearClosingOnceBeforeTheClassClosesAndMayUnadviseThemselves) {
  std::vector<std::string> heard;
  auto first = MakeSink("first", &heard);
  auto second = MakeSink("second", &heard);
  long firstCookie = 0;
  long secondCookie = 0;
  ASSERT_EQ(S_OK, Source()->Advise(first, &firstCookie));
  ASSERT_EQ(S_OK, Source()->Advise(second, &secondCookie));
  EXPECT_NE(firstCookie, secondCookie);
  first->unadviseFrom = Source();
  first->cookie = firstCookie;

  // The cookie starts at -1, so reading 0 afterwards proves that a refused Advise clears its out
  // value.
  long refused = -1;
  // The second sink is already advised, and advising the same sink twice is refused with message
  // 155. A null sink gets message 154.
  EXPECT_EQ(E_INVALIDARG, Source()->Advise(second, &refused));
  EXPECT_EQ(0, refused);
  ExpectReport(155, "IDataSourceImpl::Advise()");
  EXPECT_EQ(E_INVALIDARG, Source()->Advise(nullptr, &refused));
  ExpectReport(154, "IDataSourceImpl::Advise()");
  // Cookie 0 belongs to no sink. Further down, the cookie of a sink that has already left gives
  // the same message 157.
  EXPECT_EQ(E_INVALIDARG, Source()->UnAdvise(0));
  ExpectReport(157, "UnAdvise");

  ASSERT_EQ(S_OK, Source()->Open());
  ASSERT_EQ(S_OK, Source()->Close());
  // The first sink removes itself during this notification, yet the second is still called, once
  // and after the first.
  EXPECT_THAT(heard, ::testing::ElementsAre("first:closing", "second:closing"));
  EXPECT_EQ(1, Object()->closes);

  heard.clear();
  ASSERT_EQ(S_OK, Source()->Open());  // the second sink stays advised across the close
  ASSERT_EQ(S_OK, Source()->Close());
  // Only the second sink is heard in the second round, which shows that the un-advise made during
  // the first close took effect.
  EXPECT_THAT(heard, ::testing::ElementsAre("second:closing"));
  EXPECT_EQ(E_INVALIDARG, Source()->UnAdvise(firstCookie));
  ExpectReport(157, "UnAdvise");
  EXPECT_EQ(S_OK, Source()->UnAdvise(secondCookie));
}

TEST_F(DataSourceObject, TheConnectionCannotBeReplacedWhileOpen) {
  ASSERT_EQ(S_OK, Source()->Open());
  auto takesConnection = suitetest::Query<vyDataConnection::IRequireDataConnection>(Source());
  CComPtr<IDataConnection> other;
  ASSERT_EQ(S_OK, CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &other));
  EXPECT_EQ(E_FAIL, takesConnection->put_DataConnection(other));
  // The report names IRequireDataConnection instead of the default IDataSource, because the
  // interface id in error info is that of the interface called.
  ExpectReport(207, "IRequireDataConnectionImpl::put_DataConnection()", IIDOf<vyDataConnection::IRequireDataConnection>);
  CComPtr<IDataConnection> held;
  ASSERT_EQ(S_OK, takesConnection->get_DataConnection(&held));
  // The same connection pointer must still be held, so the refused call changed nothing.
  EXPECT_EQ(Connection(), held.p);
  ASSERT_EQ(S_OK, Source()->Close());
  // Once the data source is closed the connection may be changed, and null is accepted as a way to
  // take it away.
  EXPECT_EQ(S_OK, takesConnection->put_DataConnection(nullptr));
  ASSERT_EQ(S_OK, takesConnection->get_DataConnection(&held));
  EXPECT_EQ(nullptr, held.p);
  EXPECT_EQ(E_POINTER, takesConnection->get_DataConnection(nullptr));
}

TEST_F(DataSourceObject, ANewOpenStartsFromTheDefaultSortSoFindsUseItsKey) {
  ASSERT_EQ(S_OK, Source()->Open());
  AddRow(5, "five");
  Object()->SetCurrentSort(1);  // as a sort change would leave it
  ASSERT_EQ(S_OK, Source()->Close());
  ASSERT_EQ(S_OK, Source()->Open());
  // Open puts the sort back to 0. If sort 1 survived the close, the find below would look for ID 5
  // while another sort was current.
  EXPECT_EQ(0, Object()->GetCurrentSort());
  VARIANT_BOOL found = VARIANT_FALSE;
  ASSERT_EQ(S_OK, Source()->FindRowEQ(ObjectId({{"ID", CComVariant(5L)}}), &found));
  EXPECT_EQ(VARIANT_TRUE, found);
}

TEST_F(DataSourceObject, TimestampsAreOneRowOfDateTimeAndOperator) {
  ASSERT_EQ(S_OK, Source()->Open());
  ASSERT_EQ(S_OK, Source()->AddNewRow());
  ASSERT_EQ(S_OK, Set("ID", CComVariant(1L)));
  DATE date = 0;
  ASSERT_TRUE(VyDateFromParts(2024, 3, 5, 0, 0, 0, &date));
  ASSERT_EQ(S_OK, Set("_datestamp_", CComVariant::FromDate(date)));
  // In an automation DATE the whole part counts days and the fraction is the time of day, so 0.5
  // is noon. Date and time sit in separate columns.
  ASSERT_EQ(S_OK, Set("_timestamp_", CComVariant::FromDate(0.5)));
  ASSERT_EQ(S_OK, Set("_operator_", CComVariant("KIM")));
  ASSERT_EQ(S_OK, Source()->SaveRow());

  CComVariant stamps;
  ASSERT_EQ(S_OK, Source()->GetTimestamps(&stamps));
  ASSERT_EQ(VT_ARRAY | VT_VARIANT, stamps.vt);
  ASSERT_EQ(2u, SafeArrayGetDim(stamps.parray));
  LONG upper = -1;
  // SafeArrayGetUBound counts dimensions from 1. An upper bound of 0 in the first means one row,
  // and 2 in the second means three values: date, time and operator.
  ASSERT_EQ(S_OK, SafeArrayGetUBound(stamps.parray, 1, &upper));
  EXPECT_EQ(0, upper);
  ASSERT_EQ(S_OK, SafeArrayGetUBound(stamps.parray, 2, &upper));
  EXPECT_EQ(2, upper);
  const CComVariant expected[3] = {CComVariant::FromDate(date), CComVariant::FromDate(0.5), CComVariant("KIM")};
  for (LONG kind = 0; kind < 3; ++kind) {
    // The first index is the row and stays 0; the second picks the value, so {0, 2} reads the
    // operator "KIM".
    const LONG at[2] = {0, kind};
    CComVariant cell;
    ASSERT_EQ(S_OK, SafeArrayGetElement(stamps.parray, at, &cell));
    EXPECT_EQ(expected[kind], cell) << kind;
  }
}

TEST_F(DataSourceObject, IDispatchReachesEveryInterfaceByName) {
  auto dispatch = suitetest::Query<IDispatch>(Source());
  LPOLESTR name = const_cast<LPOLESTR>(u"IsOpened");
  DISPID id = 0;
  ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id));
  // The id holds the number of the interface entry in its upper 16 bits and the member's own id in
  // the lower ones. Entry 2 with member 13 gives 0x2000D.
  EXPECT_EQ(0x20000 | 13, id);  // the second entry, IDataSource
  CComVariant result;
  DISPPARAMS none;
  ASSERT_EQ(S_OK, dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
  // The out flag of IsOpened comes back as the result of Invoke. It is false because this test
  // does not open the data source.
  EXPECT_EQ(CComVariant(false), result);

  name = const_cast<LPOLESTR>(u"OnDisconnected");
  ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id));
  EXPECT_EQ(0x30000 | 2, id);
  name = const_cast<LPOLESTR>(u"NoSuchMember");
  EXPECT_EQ(DISP_E_UNKNOWNNAME, dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id));
  // The id 0x90001 asks for member 1 of entry 9, which does not exist. Invoke must answer with an
  // error code instead of reaching for an interface.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, dispatch->Invoke(0x90001, GUID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr,
                                                    nullptr));
  UINT count = 0;
  ASSERT_EQ(S_OK, dispatch->GetTypeInfoCount(&count));
  EXPECT_EQ(1u, count);
  CComPtr<ITypeInfo> info;
  // With a count of 1 the valid index is 0, so index 1 is the first one out of range.
  EXPECT_EQ(DISP_E_BADINDEX, dispatch->GetTypeInfo(1, 0, &info));

  auto errors = suitetest::Query<ISupportErrorInfo>(Source());
  EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(IIDOf<ITestDataSource>));
  EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(IIDOf<IDataSource>));
  // S_FALSE is a success code, so the answers are compared for equality; a SUCCEEDED test could
  // not tell yes from no.
  EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IIDOf<IClassFactory>));
}

}  // namespace
}  // namespace datasourcetest
