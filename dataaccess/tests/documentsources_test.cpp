// The change-event-detail, change-order, commitment change-order and
// commitment change-order detail data sources as the business objects reach
// them: created by CLSID and ProgID in the Alterstore component with their
// bookmarks registered, every property written and read back from the file,
// their sorts and filters, and rows that a second process holds.  One table
// per data source drives every test.
#include "addonfixture.h"
#include "peerprocess.h"

#include "com/atlbase.h"
#include "core/contacts/xmldocuments.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "suite/vyComUtils.h"
#include "suite/vyObjectRowReader.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/textvalues.h"
#include "vycommon/values.h"
#include "vycommon/xio.h"
#include "win/registry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using addontest::AddonTest;
using addontest::FilterItem;
using vyMiddleLayerDataAccess::IDataSource;
using vyMiddleLayerDataAccess::IDataSourceBookmark;

// The kind decides two things: what ValueFor writes to a property, and the variant type its read
// value is converted to before the two are compared. Date and Time both travel as VT_DATE, a whole
// day number for one and a fraction of a day for the other.
enum class Kind { Long, Short, Double, Text, Bool, Date, Time };

// The name is a std::string, where the other tables hold literals, because CostTypeProperties and
// UserAmountFlags put their names together at run time.
struct Property {
  std::string name;
  Kind kind;
};

using Row = std::vector<std::pair<const char*, CComVariant>>;

// One sort to apply and the order in which the seeded rows must then be walked. Walking backwards
// must give the exact reverse, so ids also fixes the order of rows that tie on the sorted
// properties.
struct SortCase {
  // Most significant property first, handed to the source in this order.
  std::vector<const char*> sort;
  std::vector<long> ids;
};

// A filter and the rows it must leave. Walks are sorted by id before they are compared, so one
// list serves under every sort of the case.
struct FilterCase {
  std::vector<FilterItem> items;
  std::vector<long> ids;  // in id order
};

// A column of the table read straight from the file after a property was
// written: the property, its column, and whether it holds a number.
struct StoredColumn {
  const char* property;
  const char* column;
  // True makes Stored read the column as scaled units and return a double; false makes it return
  // the column's text.
  bool number = false;
};

// What one data source must do, held as data so that the same tests run over each. The tests rely
// on the first entry of every row being its ID given as a Long, on the rows standing in ascending
// id order, and on at least one contact and one filter being present, since they take the front of
// those lists.
struct SourceCase {
  const char* coclass;
  CLSID clsid;
  const char* description;
  const char* bookmark;
  CLSID bookmarkClsid;
  const char* bookmarkDescription;
  // Whether CoCreateInstance must succeed for the bookmark's CLSID. Its ProgIDs and registry
  // entries are expected in either case.
  bool bookmarkHasClassObject;
  // The table's number within QZD. KeyColumn picks the id column from it.
  short table;
  // The order matters: a property's position in this list determines the value written to it and
  // expected back.
  std::vector<Property> properties;
  // Properties that share a column: writing the first is read through the second.
  std::vector<std::pair<const char*, const char*>> aliases;
  // Checks of the column names themselves. Reading back through the data source alone would not
  // show two properties written to each other's columns.
  std::vector<StoredColumn> stored;
  std::vector<const char*> contacts;
  // Contact properties that this class must answer with E_FAIL, whether they are read singly or
  // through ReadColumns.
  std::vector<const char*> foreignContacts;
  // Where true, Notes and FileLinks are written and read back too. They stand apart from
  // properties because they are set only after the row has been saved.
  bool notesAndFileLinks;
  // Rows whose values are chosen so that the sorts give different orders and each filter leaves
  // out at least one row.
  std::vector<Row> rows;
  std::vector<SortCase> sorts;
  std::vector<FilterCase> filters;
};

CComVariant Text(const char* text) { return CComVariant(QString::fromLatin1(text)); }
// Gives a VT_I4 variant, which is why the tests can take a row's id from lVal.
CComVariant Long(long value) { return CComVariant(value); }

// Gives a list of names one kind, so that a case can state its properties grouped by kind.
std::vector<Property> Properties(Kind kind, std::initializer_list<const char*> names) {
  std::vector<Property> properties;
  for (const char* name : names) properties.push_back({name, kind});
  return properties;
}

// Keeps the order of the groups and of the names within them. Moving a group shifts the values of
// what follows it, which does no harm as long as writer and reader walk the same list.
std::vector<Property> Join(std::initializer_list<std::vector<Property>> groups) {
  std::vector<Property> all;
  for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  return all;
}

// The seven properties of each of the six cost types of a detail.
std::vector<Property> CostTypeProperties() {
  // Names are built as type and field, such as LaborCategory or OverheadCostAmount, giving 6 x 7 =
  // 42 properties. The prefix keeps them apart from the detail's own UnitPrice, UnitCost and
  // CostAmount.
  std::vector<Property> all;
  for (const char* type : {"Labor", "Material", "Equipment", "Subcontract", "Other", "Overhead"}) {
    const std::string word(type);
    all.push_back({word + "Category", Kind::Text});
    all.push_back({word + "Quantity", Kind::Double});
    all.push_back({word + "UnitOfMeasure", Kind::Text});
    for (const char* field : {"UnitPrice", "PriceAmount", "UnitCost", "CostAmount"}) {
      all.push_back({word + field, Kind::Double});
    }
  }
  return all;
}

// Flags for the detail's own price and cost amount, then a price and a cost flag for each cost
// type: 2 + 6 x 2 = 14. UserPrice has no Amount in its name, so the first two are written out and
// not built by the loop.
std::vector<Property> UserAmountFlags() {
  std::vector<Property> all = Properties(Kind::Bool, {"UserPrice", "UserCostAmount"});
  for (const char* type : {"Labor", "Material", "Equipment", "Subcontract", "Other", "Overhead"}) {
    all.push_back({std::string("User") + type + "PriceAmount", Kind::Bool});
    all.push_back({std::string("User") + type + "CostAmount", Kind::Bool});
  }
  return all;
}

// The widest case, with the generated cost type properties and flags. Its contacts are split so
// that the two it has are written and the four it lacks must be refused.
SourceCase ChangeEventDetail() {
  // Rows 2 and 4 have ChangeEventID 1, the others 2, so sorting by event and ID gives 2, 4, 1, 3,
  // 5. Adding Sequence turns that into 4, 2, 3, 5, 1. Rows 2 and 3 share the CommittmentNumber C1
  // and must come in id order, although that sort does not name ID.
  return {
      "ChangeEventDetailDataSource", CLSID_ChangeEventDetailDataSource,
      "Brackwater Change Management ChangeEventDetailDataSource Class", "ChangeEventDetailBookmark",
      CLSID_ChangeEventDetailBookmark, "Brackwater Change Management ChangeEventDetailBookmark Class", false, 19,
      Join({Properties(Kind::Long, {"QZJobID", "ChangeEventID", "CommitmentCOIndex", "CommitmentCODetailIndex",
                                    "DetailType"}),
            Properties(Kind::Double, {"Sequence", "Quantity", "ProductionUnits", "TotalAmount", "TotalCost",
                                      "UnitPrice", "Price", "UnitCost", "CostAmount", "QuoteAmount", "MiscAmount"}),
            Properties(Kind::Text, {"JCJobID", "Contract", "ContractItem", "Extra", "CostCode", "Category",
                                    "SpecSection", "Number", "Description", "UnitOfMeasure",
                                    "ProductionUnitDescription", "QuoteNumber", "ScheduleImpact", "APVendorID",
                                    "CommittmentNumber", "Comments", "MiscText", "MiscList", "PhaseCodeItem"}),
            Properties(Kind::Bool, {"UnitPriceContractItem", "NoImpact", "MiscCheckbox"}),
            Properties(Kind::Date, {"Date", "QuoteRequestDate", "QuoteDueDate", "QuoteDate", "QuoteReceivedDate",
                                    "MiscDate"}),
            CostTypeProperties(), UserAmountFlags()}),
      {{"Number", "CommitmentCONumber"}},
      {{"LaborUnitPrice", "CDLPPU", true}, {"OtherPriceAmount", "CDOTPAM", true},
       {"OverheadCostAmount", "CDOVCAM", true}, {"CommittmentNumber", "CDCMNUM"}},
      {"MiscContact", "VendorContact"},
      {"ToContact", "FromContact", "InitiatedByContact", "ApprovalGivenByContact"},
      false,
      {{{"ID", Long(1)}, {"ChangeEventID", Long(2)}, {"Sequence", Long(3)}, {"CommittmentNumber", Text("C2")}},
       {{"ID", Long(2)}, {"ChangeEventID", Long(1)}, {"Sequence", Long(2)}, {"CommittmentNumber", Text("C1")}},
       {{"ID", Long(3)}, {"ChangeEventID", Long(2)}, {"Sequence", Long(1)}, {"CommittmentNumber", Text("C1")}},
       {{"ID", Long(4)}, {"ChangeEventID", Long(1)}, {"Sequence", Long(1)}, {"CommittmentNumber", Text("C3")}},
       {{"ID", Long(5)}, {"ChangeEventID", Long(2)}, {"Sequence", Long(2)}, {"CommittmentNumber", Text("A0")}}},
      {{{"ChangeEventID", "ID"}, {2, 4, 1, 3, 5}},
       {{"ChangeEventID", "Sequence", "ID"}, {4, 2, 3, 5, 1}},
       {{"CommittmentNumber"}, {5, 2, 3, 1, 4}},
       {{"ID"}, {1, 2, 3, 4, 5}}},
      {{{{"ChangeEventID", 0, Long(2)}}, {1, 3, 5}}, {{{"CommittmentNumber", 0, Text("C1")}}, {2, 3}}},
  };
}

// Number and NumberSortAs order the rows differently on purpose. In job 2, row 1 has Number B and
// NumberSortAs 02, row 3 has A and 03, so the first sort gives 3, 1 and the second 1, 3. A source
// that used one index for both would fail.
SourceCase ChangeOrder() {
  return {
      "ChangeOrderDataSource", CLSID_ChangeOrderDataSource,
      "Brackwater Change Management ChangeOrderDataSource Class", "ChangeOrderBookmark", CLSID_ChangeOrderBookmark,
      "Brackwater Change Management ChangeOrderBookmark Class", false, 22,
      Join({Properties(Kind::Long, {"QZJobID", "Status"}),
            Properties(Kind::Text, {"JCJobID", "Number", "Description", "ScheduleImpact", "ContractID",
                                    "ContractItem", "NumberSortAs"}),
            Properties(Kind::Date, {"Date", "RevisedCompletionDate", "EstimateTransactionDate", "PostApprovedDate"}),
            Properties(Kind::Time, {"PostApprovedTime"}),
            Properties(Kind::Bool, {"ReleaseToAccounting", "PostApproved"}),
            Properties(Kind::Double, {"TotalPrice"})}),
      {},
      {{"ContractID", "COCN"}, {"TotalPrice", "COTPRIC", true}},
      {"ToContact", "FromContact"},
      {"InitiatedByContact", "ApprovalGivenByContact", "MiscContact", "VendorContact"},
      true,
      {{{"ID", Long(1)}, {"QZJobID", Long(2)}, {"Number", Text("B")}, {"NumberSortAs", Text("02")}},
       {{"ID", Long(2)}, {"QZJobID", Long(1)}, {"Number", Text("C")}, {"NumberSortAs", Text("01")}},
       {{"ID", Long(3)}, {"QZJobID", Long(2)}, {"Number", Text("A")}, {"NumberSortAs", Text("03")}},
       {{"ID", Long(4)}, {"QZJobID", Long(1)}, {"Number", Text("A")}, {"NumberSortAs", Text("00")}}},
      {{{"QZJobID", "ID"}, {2, 4, 1, 3}},
       {{"QZJobID", "NumberSortAs", "ID"}, {4, 2, 1, 3}},
       {{"QZJobID", "Number", "ID"}, {4, 2, 3, 1}},
       {{"ID"}, {1, 2, 3, 4}}},
      {{{{"QZJobID", 0, Long(2)}}, {1, 3}}},
  };
}

// The second filter has two items that must both hold: rows 2 and 4 are in commitment K1, but only
// row 4 also has Number 2. As in the change orders, Number and NumberSortAs disagree: within K1
// they give 2, 4 and 4, 2.
SourceCase CommitmentCO() {
  return {
      "CommitmentCODataSource", CLSID_CommitmentCODataSource, "CommitmentCODataSource Class",
      "CommitmentCOBookmark", CLSID_CommitmentCOBookmark, "CommitmentCOBookmark Class", true, 24,
      Join({Properties(Kind::Long, {"QZJobID", "CommitmentID", "Status", "PreApprovedStatus", "ActualStatus"}),
            Properties(Kind::Text, {"JCJobID", "Commitment", "APVendorID", "Description", "Number", "NumberSortAs",
                                    "ScheduleImpact", "Scope", "MiscText"}),
            Properties(Kind::Date, {"Date", "RevisedCompletionDate", "SignedDate", "ReviseCommitmentDate"}),
            Properties(Kind::Time, {"ReviseCommitmentTime"}),
            Properties(Kind::Bool, {"ReleaseToAccounting", "ReviseCommitment"}),
            Properties(Kind::Double, {"Total", "NotIssuedAmount", "PendingAmount", "ApprovedAmount"})}),
      {},
      {{"QZJobID", "CCJOB", true}, {"JCJobID", "CCJOBID"}, {"CommitmentID", "CCCIND", true}},
      {"ToContact", "FromContact"},
      {"InitiatedByContact", "ApprovalGivenByContact", "MiscContact", "VendorContact"},
      true,
      {{{"ID", Long(1)}, {"Commitment", Text("K2")}, {"Number", Text("2")}, {"NumberSortAs", Text("02")}},
       {{"ID", Long(2)}, {"Commitment", Text("K1")}, {"Number", Text("1")}, {"NumberSortAs", Text("03")}},
       {{"ID", Long(3)}, {"Commitment", Text("K2")}, {"Number", Text("1")}, {"NumberSortAs", Text("01")}},
       {{"ID", Long(4)}, {"Commitment", Text("K1")}, {"Number", Text("2")}, {"NumberSortAs", Text("01")}}},
      {{{"Commitment", "NumberSortAs", "ID"}, {4, 2, 3, 1}},
       {{"Commitment", "Number", "ID"}, {2, 4, 3, 1}},
       {{"ID"}, {1, 2, 3, 4}}},
      {{{{"Commitment", 0, Text("K2")}}, {1, 3}},
       {{{"Commitment", 0, Text("K1")}, {"Number", 1, Text("2")}}, {4}}},
  };
}

// The last filter joins an equality with an exclusion. Commitment K1 leaves rows 1, 2 and 4, and
// the item on CommitmentCOID, whose last member is 1, drops row 2 because its value is 8.
// UserAmount and SourceNumber are each read back through two further names.
SourceCase CommitmentCODetail() {
  return {
      "CommitmentCODetailDataSource", CLSID_CommitmentCODetailDataSource, "CommitmentCODetailDataSource Class",
      "CommitmentCODetailBookmark", CLSID_CommitmentCODetailBookmark, "CommitmentCODetailBookmark Class", true, 25,
      Join({Properties(Kind::Long, {"CommitmentCOID", "ChangeRequestID", "ChangeRequestDetailID", "ChangeOrderID",
                                    "QZJobID", "CommitmentItemID"}),
            Properties(Kind::Short, {"CommitmentItem"}),
            Properties(Kind::Double, {"Units", "UnitCost", "PreTaxAmount", "Tax", "Amount", "MiscAmount",
                                      "LastUsedNonCostedTax"}),
            Properties(Kind::Text, {"Description", "UnitDescription", "TaxGroup", "JCJobID", "Extra", "CostCode",
                                    "Category", "Commitment", "ReferenceNumber", "Source", "SourceNumber", "Reason",
                                    "MiscText", "MiscList"}),
            Properties(Kind::Date, {"PriceDate", "MiscDate"}),
            Properties(Kind::Bool, {"BackCharge", "UserPreTaxAmount", "UserAmount"})}),
      {{"SourceNumber", "ChangeRequestNumber"}, {"SourceNumber", "ChangeOrderNumber"},
       {"UserAmount", "CILinkExists"}, {"UserAmount", "CRLinkExists"}},
      {{"CommitmentCOID", "CCDCCID", true}, {"ChangeRequestID", "CCDCRID", true}, {"Commitment", "CCDC"}},
      {"MiscContact"},
      {"ToContact", "FromContact", "InitiatedByContact", "ApprovalGivenByContact", "VendorContact"},
      false,
      {{{"ID", Long(1)}, {"CommitmentCOID", Long(7)}, {"ChangeRequestID", Long(3)}, {"Commitment", Text("K1")},
        {"CommitmentItem", CComVariant(short{2})}},
       {{"ID", Long(2)}, {"CommitmentCOID", Long(8)}, {"ChangeRequestID", Long(3)}, {"Commitment", Text("K1")},
        {"CommitmentItem", CComVariant(short{1})}},
       {{"ID", Long(3)}, {"CommitmentCOID", Long(7)}, {"ChangeRequestID", Long(4)}, {"Commitment", Text("K2")},
        {"CommitmentItem", CComVariant(short{1})}},
       {{"ID", Long(4)}, {"CommitmentCOID", Long(9)}, {"ChangeRequestID", Long(3)}, {"Commitment", Text("K1")},
        {"CommitmentItem", CComVariant(short{3})}}},
      {{{"Commitment", "CommitmentItem"}, {2, 1, 4, 3}},
       {{"ChangeRequestID", "CommitmentCOID"}, {1, 2, 4, 3}},
       {{"CommitmentCOID", "ID"}, {1, 3, 2, 4}},
       {{"ID"}, {1, 2, 3, 4}}},
      {{{{"CommitmentCOID", 0, Long(7)}}, {1, 3}},
       {{{"ChangeRequestID", 0, Long(3)}}, {1, 2, 4}},
       {{{"Commitment", 0, Text("K1")}, {"CommitmentCOID", 1, Long(8), 1}}, {1, 4}}},
  };
}

// The value written to the i-th property of a kind.
CComVariant ValueFor(Kind kind, size_t i) {
  // The callers pass the position in the whole property list, so neighbours of different kinds
  // also get different numbers. Counting from 1 avoids zero, which an empty variant converted to a
  // number would match. LaborUnitPrice stands at position 47 and so gets 48.25.
  const long n = static_cast<long>(i) + 1;
  switch (kind) {
    case Kind::Long: return CComVariant(n);
    case Kind::Short: return CComVariant(static_cast<short>(n));
    // A quarter is exact in binary and needs just two decimals, so the value can be compared for
    // equality, and a column that dropped its decimals would show.
    case Kind::Double: return CComVariant(static_cast<double>(n) + 0.25);
    case Kind::Text: return CComVariant(QStringLiteral("T%1").arg(n));
    // An empty variant converts to false, so a false written here would match even if nothing had
    // been stored.
    case Kind::Bool: return CComVariant(true);
    // A whole number of days, so there is no time of day that a date column could lose.
    case Kind::Date: return CComVariant::FromDate(46000.0 + static_cast<double>(n));
    // A half hour between 0:30 and 12:00, never midnight, which would be zero. PostApprovedTime of
    // the change order stands at position 13, so n is 14 and the value 15/48, which is 7:30.
    case Kind::Time: return CComVariant::FromDate(static_cast<double>(n % 24 + 1) / 48.0);
  }
  // Reached only by a value outside the enumeration.
  return {};
}

// Supplies the suffix of the test names. The test framework wants these unique and made of letters
// and digits, which the coclass names are.
std::string Printable(const ::testing::TestParamInfo<SourceCase>& info) { return info.param.coclass; }
// Found by the test framework through the namespace of SourceCase. Without it a failing test would
// print the parameter as raw bytes.
void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.coclass; }

// Adds to the common fixture what is the same for all four sources: opening one, seeding it,
// setting sorts and filters, and a way to look into the file that bypasses the source. Each TEST_P
// runs once per SourceCase.
class DocumentSource : public AddonTest, public ::testing::WithParamInterface<SourceCase> {
 protected:
  // Creates the source of the current case and opens it. The connection, and the data file manager
  // if one is given, are handed over before Open is called. The result is null if the object could
  // not be created.
  CComPtr<IDataSource> Open(IUnknown* manager = nullptr) {
    CComPtr<IDataSource> source;
    EXPECT_EQ(S_OK, CoCreateInstance(GetParam().clsid, nullptr, CLSCTX_ALL, &source));
    // ASSERT macros need a function that returns void, so the failure has been recorded by EXPECT
    // and the empty pointer goes back to the caller.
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
  // A failed ASSERT leaves only this function. A test that must stop there has to check for it, as
  // ASSERT_NO_FATAL_FAILURE does for WriteEveryProperty.
  static void AddRow(IDataSource* source, const Row& row) {
    ASSERT_EQ(S_OK, source->AddNewRow());
    for (const auto& [property, value] : row) ASSERT_EQ(S_OK, Set(source, property, value)) << property;
    ASSERT_EQ(S_OK, source->SaveRow());
  }
  void Seed(IDataSource* source) {
    for (const Row& row : GetParam().rows) AddRow(source, row);
  }
  // Returns the source's answer and does not check it, because the tests also hand in sorts that
  // must be refused.
  static HRESULT PutSort(IDataSource* source, const std::vector<const char*>& names) {
    CComPtr<vyComUtils::IStringCollection> sort = AddonTest::Sort({});
    for (const char* name : names) {
      // Add reports the position of the new name here; the order of the calls is all that matters.
      long index = 0;
      sort->Add(CComBSTR(QString::fromLatin1(name)), &index);
    }
    CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(source);
    return sorting->put_Sort(sort);
  }
  // Leaves the answer to the caller, as PutSort does. A new filter takes the place of the one
  // before and does not narrow it further.
  static HRESULT PutFilter(IDataSource* source, const std::vector<FilterItem>& items) {
    CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(source);
    return filtering->put_Filter(Filter(items));
  }
  // Takes a copy, so the walked order stays as it was for the caller.
  static std::vector<long> Sorted(std::vector<long> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  void WriteEveryProperty(long id);
  // The same id gives the same document, so tests compare contacts as text. Most checks use the
  // property's own name as the id, so that contacts stored under each other's properties would
  // show.
  static QString Contacts(const char* id) {
    CContactsXML document;
    document.AddContact(QString::fromLatin1(id), QString());
    return document.GetXML().value_or(QString());
  }
  // The column of the row with this id, read from the file without a data
  // source: as the property's text, or its number.
  CComVariant Stored(long id, const StoredColumn& stored) const {
    // Opens the file a second time, apart from any data source. Each failure returns a text in
    // angle brackets that cannot equal an expected value, so the failed comparison itself tells
    // which step went wrong.
    vyioDataFile file;
    if (file.OpenPrenamed(QStringLiteral("QZD")) != vyioStatus::Success) return Text("<no file>");
    vyioCursor cursor(file, GetParam().table, 0);
    // The key has to be set before the fetch, which looks for a row with exactly this id.
    cursor.SetColumnData(QString::fromLatin1(KeyColumn()), vyNum<long>(id));
    if (cursor.FetchEQ(false) != vyioStatus::Success) return Text("<no row>");
    if (stored.number) {
      // Numbers are stored in units of their column's last decimal place.
      const QString column = QString::fromLatin1(stored.column);
      xio_fld_def field;
      // Finds the field by its column name; zero means that the table has no such column. The
      // number then leads to the definition that holds its decimals.
      const short number = xio_num(file.FileNum(), 2, GetParam().table, column);
      if (number == 0 || xio_get_fld_def(file.FileNum(), number, field, 0, true) != 0) return Text("<no column>");
      vyDouble units;
      cursor.GetColumnData(column, units);
      // With two decimals, 4825 units become 48.25; with none, the factor is 1 and the units are
      // the value.
      return CComVariant(units.Value() * std::pow(10.0, -field.decimals));
    }
    vyText text;
    cursor.GetColumnData(QString::fromLatin1(stored.column), text);
    return CComVariant(text.Value());
  }
  // The default serves table 25. A case for a further table needs a branch of its own here, or
  // Stored would look for its row by the wrong column.
  const char* KeyColumn() const {
    switch (GetParam().table) {
      case 19: return "CDID";
      case 22: return "COID";
      case 24: return "CCID";
      default: return "CCDID";
    }
  }
};

// Goes from the registry to live objects: names, descriptions and threading model first, then
// creation by ProgID, then the bookmark's class object, and at last bookmarks that the source
// makes for its own rows.
TEST_P(DocumentSource, IsCreatedByClsidAndBothProgIdsWithItsBookmarkRegisteredAsGiven) {
  const SourceCase& c = GetParam();
  const QString prefix = QStringLiteral("Brackwater.ChangeManagement.");
  // The source and its bookmark must meet the same registry checks, so both go through one loop.
  for (const auto& [coclass, clsid, description] :
       {std::tuple(c.coclass, c.clsid, c.description), std::tuple(c.bookmark, c.bookmarkClsid, c.bookmarkDescription)}) {
    const QString progId = prefix + QString::fromLatin1(coclass);
    for (const QString& name : {progId, progId + QStringLiteral(".1")}) {
      CLSID found{};
      ASSERT_EQ(S_OK, CLSIDFromProgID(name, &found)) << name.toStdString();
      EXPECT_EQ(clsid, found) << name.toStdString();
      // An empty value name reads the key's default value. A missing key becomes an empty text,
      // which fails the comparison and does not stop the loop.
      EXPECT_EQ(QString::fromLatin1(description), RegGetString(HKEY_CLASSES_ROOT, name, QString()).value_or(QString()));
    }
    // The name without a version must point to the versioned one through CurVer.
    EXPECT_EQ(progId + QStringLiteral(".1"),
              RegGetString(HKEY_CLASSES_ROOT, progId + QStringLiteral("\\CurVer"), QString()).value_or(QString()));
    const QString classKey = QStringLiteral("CLSID\\") + GuidToString(clsid);
    EXPECT_EQ(QStringLiteral("Apartment"),
              RegGetString(HKEY_CLASSES_ROOT, classKey + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"))
                  .value_or(QString()));
  }
  CLSID byProgId{};
  ASSERT_EQ(S_OK, CLSIDFromProgID(prefix + QString::fromLatin1(c.coclass), &byProgId));
  CComPtr<IDataSource> made;
  EXPECT_EQ(S_OK, CoCreateInstance(byProgId, nullptr, CLSCTX_ALL, &made));

  CComPtr<IDataSourceBookmark> bookmark;
  const HRESULT created = CoCreateInstance(c.bookmarkClsid, nullptr, CLSCTX_ALL, &bookmark);
  // Some bookmarks are registered but offer no class object, so that they come only from a data
  // source. For those, creation has to fail although their names resolve.
  if (c.bookmarkHasClassObject) {
    ASSERT_EQ(S_OK, created);
    CComBSTR key;
    EXPECT_EQ(E_FAIL, bookmark->get_PrimaryKey(&key));  // it marks no row
  } else {
    EXPECT_NE(S_OK, created);
  }

  // Bookmarks made by the data source compare as the rows they mark.
  CComPtr<IDataSource> source = Open();
  // The rows give the bookmarks something to mark. A newly opened source walks in id order, so the
  // first row has a lower id than the second.
  Seed(source);
  CComQIPtr<vyMiddleLayerDataAccess::IRowNavigation> navigation(source.p);
  VARIANT_BOOL moved = VARIANT_FALSE;
  ASSERT_EQ(S_OK, navigation->MoveToFirstRow(&moved));
  CComPtr<IDataSourceBookmark> first;
  ASSERT_EQ(S_OK, navigation->CreateBookmark(CComBSTR(QStringLiteral("A")), &first));
  CComPtr<IDataSourceBookmark> copy;
  // The copy gets another name on purpose, while the bookmark of the second row is again called A.
  // That first equals the copy and is less than second shows that rows are compared and not names.
  // It also shows that a bookmark keeps its row after the source has moved on.
  ASSERT_EQ(S_OK, first->Clone(CComBSTR(QStringLiteral("B")), &copy));
  ASSERT_EQ(S_OK, navigation->MoveToNextRow(&moved));
  CComPtr<IDataSourceBookmark> second;
  ASSERT_EQ(S_OK, navigation->CreateBookmark(CComBSTR(QStringLiteral("A")), &second));
  VARIANT_BOOL answer = VARIANT_FALSE;
  ASSERT_EQ(S_OK, first->IsEqualTo(copy, &answer));
  EXPECT_EQ(VARIANT_TRUE, answer);
  ASSERT_EQ(S_OK, first->IsLessThan(second, &answer));
  EXPECT_EQ(VARIANT_TRUE, answer);
}

// Writes a row with every property of the class, its contacts and (where
// the class has them) notes and file links.
void DocumentSource::WriteEveryProperty(long id) {
  const SourceCase& c = GetParam();
  DocumentSource& test = *this;
  CComPtr<IDataSource> source = test.Open();
  ASSERT_EQ(S_OK, source->AddNewRow());
  ASSERT_EQ(S_OK, test.Set(source, "ID", Long(id)));
  // The position is passed to ValueFor here and again by the reading test, which works out the
  // expected values anew and keeps no list of them.
  for (size_t i = 0; i < c.properties.size(); ++i) {
    const Property& p = c.properties[i];
    ASSERT_EQ(S_OK, test.Set(source, p.name.c_str(), ValueFor(p.kind, i))) << p.name;
  }
  for (const char* contact : c.contacts) {
    ASSERT_EQ(S_OK, test.Set(source, contact, CComVariant(test.Contacts(contact)))) << contact;
  }
  ASSERT_EQ(S_OK, source->SaveRow());
  // Notes and file links are set on a row that is already in the file, found again by its id. No
  // SaveRow follows, so what the tests read later was stored by the setting itself or by Close.
  if (c.notesAndFileLinks) {
    ASSERT_TRUE(test.Find(source, id));
    CComPtr<vyComUtils::IStringCollection> links = AddonTest::Sort({"/plans/a.pdf"});
    // FileLinks takes an object, so the collection is passed as an IDispatch variant.
    CComQIPtr<IDispatch> dispatch(links.p);
    ASSERT_EQ(S_OK, test.Set(source, "FileLinks", CComVariant(dispatch.p)));
    ASSERT_EQ(S_OK, test.Set(source, "Notes", Text("Call the owner.")));
  }
  // The tests that follow open a source of their own, so that what they read comes from the file
  // and not from this object.
  ASSERT_EQ(S_OK, source->Close());
}

TEST_P(DocumentSource, EveryPropertyIsReadBackFromTheFile) {
  const SourceCase& c = GetParam();
  constexpr long kId = 7;
  // A failed ASSERT inside the helper would return from the helper alone; this macro ends the test
  // as well.
  ASSERT_NO_FATAL_FAILURE(WriteEveryProperty(kId));
  CComPtr<IDataSource> source = Open();
  ASSERT_TRUE(Find(source, kId));
  for (size_t i = 0; i < c.properties.size(); ++i) {
    const Property& p = c.properties[i];
    const CComVariant written = ValueFor(p.kind, i);
    CComVariant read = Get(source, p.name.c_str());
    // The source may answer in another type than was written, for example another width of
    // integer, so the value is brought to the written type before it is compared.
    ASSERT_EQ(S_OK, read.ChangeType(written.vt)) << p.name;
    // VarCmp takes pointers to non-const variants but does not change them, hence the cast.
    EXPECT_EQ(VARCMP_EQ, VarCmp(&read, const_cast<CComVariant*>(&written), 0, 0)) << p.name;
  }
  // Only the first name of a pair was written, so equal values show that both names lead to the
  // same column.
  for (const auto& [written, alias] : c.aliases) {
    EXPECT_EQ(Get(source, written), Get(source, alias)) << alias;
  }
  for (const char* contact : c.contacts) {
    EXPECT_EQ(Contacts(contact), CComBSTR(Get(source, contact).bstrVal).ToQString()) << contact;
  }
  for (const char* contact : c.foreignContacts) {
    // A contact property of a sister class must give an error, not an empty value that could pass
    // for a contact not yet filled in.
    CComVariant none;
    EXPECT_EQ(E_FAIL, source->GetColumnValue(CComBSTR(QString::fromLatin1(contact)), &none)) << contact;
  }
  if (c.notesAndFileLinks) {
    EXPECT_EQ(Text("Call the owner."), Get(source, "Notes"));
    const CComVariant links = Get(source, "FileLinks");
    // pdispVal has a meaning only for this type, so the test stops here if it is another.
    ASSERT_EQ(VT_DISPATCH, links.vt);
    CComQIPtr<vyComUtils::IStringCollection> back(links.pdispVal);
    CComBSTR first;
    ASSERT_TRUE(back);
    back->Item(0, &first);
    EXPECT_EQ(QStringLiteral("/plans/a.pdf"), first.ToQString());
  }
  // Nothing here writes these three; the source must have filled them in while saving. Their
  // values depend on the clock and the user, so the test asks only that they are there.
  for (const char* stamp : {"_datestamp_", "_timestamp_", "_operator_"}) EXPECT_NE(VT_EMPTY, Get(source, stamp).vt);
  // The columns the routing names are the ones the file holds.
  for (const StoredColumn& stored : c.stored) {
    CComVariant read = Get(source, stored.property);
    // Stored returns a double or a text, so the value from the source is brought to the same type
    // first.
    ASSERT_EQ(S_OK, read.ChangeType(stored.number ? VT_R8 : VT_BSTR)) << stored.property;
    EXPECT_EQ(read, Stored(kId, stored)) << stored.property;
  }
}

// The first text of a string collection held by a value (file links).
QString FirstText(const CComVariant& value) {
  // Callers make sure that the value holds an object before they call this. A missing collection
  // or an empty one gives a marker text, so there is no null to handle.
  CComQIPtr<vyComUtils::IStringCollection> texts(value.pdispVal);
  CComBSTR first;
  if (!texts || FAILED(texts->Item(0, &first))) return QStringLiteral("<none>");
  return first.ToQString();
}

// A row read in one call gives what reading it property by property gives,
// under every sort (each sort makes the source a new cursor and handler).
TEST_P(DocumentSource, ARowReadInOneCallIsWhatEachPropertyReads) {
  const SourceCase& c = GetParam();
  constexpr long kId = 7;
  ASSERT_NO_FATAL_FAILURE(WriteEveryProperty(kId));
  // These strings own the text that selected only points to, so the list must be complete before
  // selected is built and must outlive the reader's calls.
  std::vector<CComBSTR> names = {CComBSTR(QStringLiteral("ID"))};
  for (const Property& p : c.properties) names.emplace_back(QString::fromStdString(p.name));
  for (const char* contact : c.contacts) names.emplace_back(QString::fromLatin1(contact));
  if (c.notesAndFileLinks) {
    names.emplace_back(QStringLiteral("Notes"));
    names.emplace_back(QStringLiteral("FileLinks"));
  }
  for (const char* stamp : {"_datestamp_", "_timestamp_"}) names.emplace_back(QString::fromLatin1(stamp));
  std::vector<BSTR> selected(names.begin(), names.end());
  const long count = static_cast<long>(selected.size());

  CComPtr<IDataSource> source = Open();
  CComQIPtr<vyMiddleLayerDataAccess::IRowColumnReader> reader(source.p);
  ASSERT_TRUE(reader);
  // The columns are selected once, before the first sort. The selection has to survive each change
  // of sort, as the loop only reads.
  ASSERT_EQ(S_OK, reader->SelectColumns(count, selected.data()));
  std::vector<CComVariant> values(selected.size());
  for (const SortCase& sort : c.sorts) {
    ASSERT_EQ(S_OK, PutSort(source, sort.sort));
    CComQIPtr<vyMiddleLayerDataAccess::IRowNavigation> navigation(source.p);
    VARIANT_BOOL moved = VARIANT_FALSE;
    ASSERT_EQ(S_OK, navigation->MoveToFirstRow(&moved));  // the one row
    ASSERT_EQ(VARIANT_TRUE, moved) << sort.sort.front();
    // Without this a value left from the sort before could stand in for one that was not read this
    // time.
    for (CComVariant& value : values) value.Clear();
    ASSERT_EQ(S_OK, reader->ReadColumns(count, values.data())) << sort.sort.front();
    for (size_t i = 0; i < names.size(); ++i) {
      const CComVariant one = Get(source, QString(names[i].ToQString()).toLatin1().constData());
      // Two reads may hand out two different collection objects, so the pointers say nothing and
      // the contents are compared. Other values are compared directly.
      if (one.vt == VT_DISPATCH) {
        ASSERT_EQ(VT_DISPATCH, values[i].vt) << names[i].ToQString().toStdString();
        EXPECT_EQ(FirstText(one), FirstText(values[i])) << names[i].ToQString().toStdString() << " by " << sort.sort.front();
      } else {
        EXPECT_EQ(one, values[i]) << names[i].ToQString().toStdString() << " by " << sort.sort.front();
      }
    }
  }
  // The count must match the selection; one fewer is refused, although the buffer would have had
  // room.
  EXPECT_EQ(E_INVALIDARG, reader->ReadColumns(count - 1, values.data()));
  // Selecting a contact of a sister class succeeds and the refusal comes with the read, with the
  // same E_FAIL that GetColumnValue gives.
  for (const char* contact : c.foreignContacts) {
    CComBSTR foreign(QString::fromLatin1(contact));
    BSTR one = foreign;
    CComVariant none;
    ASSERT_EQ(S_OK, reader->SelectColumns(1, &one));
    EXPECT_EQ(E_FAIL, reader->ReadColumns(1, &none)) << contact;
  }
}

// Checks the sorts alone first, then each filter under each sort, then that refused requests leave
// the state before them untouched, and at last that clearing the filter brings all rows back.
TEST_P(DocumentSource, EverySortOrdersTheRowsAndEveryFilterHoldsUnderEverySort) {
  const SourceCase& c = GetParam();
  CComPtr<IDataSource> source = Open();
  Seed(source);
  std::vector<long> all;
  for (const Row& row : c.rows) all.push_back(row.front().second.lVal);
  // Before any sort is set, the rows come in id order.
  EXPECT_EQ(all, Walk(source));
  for (const SortCase& sort : c.sorts) {
    ASSERT_EQ(S_OK, PutSort(source, sort.sort));
    EXPECT_EQ(sort.ids, Walk(source)) << sort.sort.front();
    EXPECT_EQ(std::vector<long>(sort.ids.rbegin(), sort.ids.rend()), WalkBack(source)) << sort.sort.front();
  }
  // None of the four sources can sort by Description. The refusal must not disturb the order in
  // force, which is that of the last sort in the table.
  EXPECT_NE(S_OK, PutSort(source, {"Description"}));
  EXPECT_EQ(c.sorts.back().ids, Walk(source));

  for (const FilterCase& filter : c.filters) {
    // Each filter first arrives under the ID sort, so every case starts from the same state
    // whichever sort the filter before it ended with.
    ASSERT_EQ(S_OK, PutSort(source, {"ID"}));
    ASSERT_EQ(S_OK, PutFilter(source, filter.items)) << filter.items.front().property;
    for (const SortCase& sort : c.sorts) {
      // The filter is translated again for each new sort: a range for the
      // index that leads with its columns, a condition for the others.
      ASSERT_EQ(S_OK, PutSort(source, sort.sort));
      EXPECT_EQ(filter.ids, Sorted(Walk(source))) << filter.items.front().property << " by " << sort.sort.front();
    }
  }
  // Taken as the reference for the refused filter below: the last filter of the case is still in
  // force.
  const std::vector<long> narrowed = Sorted(Walk(source));
  EXPECT_EQ(E_INVALIDARG, PutFilter(source, {{"Description", 0, Text("x")}}));
  EXPECT_EQ(narrowed, Sorted(Walk(source)));  // the filter before stays
  CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(source.p);
  // A null filter is the way to remove one; it is not an error.
  ASSERT_EQ(S_OK, filtering->put_Filter(nullptr));
  EXPECT_EQ(all, Sorted(Walk(source)));
}

TEST_P(DocumentSource, AFilterValueOfTheWrongKindIsRefusedAndTheFilterBeforeStays) {
  const SourceCase& c = GetParam();
  CComPtr<IDataSource> source = Open();
  Seed(source);
  const FilterCase& filter = c.filters.front();
  ASSERT_EQ(S_OK, PutFilter(source, filter.items));
  // Starts from a filter that is known to be accepted and changes nothing but the values, so that
  // a refusal can come only from their type.
  std::vector<FilterItem> wrong = filter.items;
  // An item on a number gets the word seven, which converts to no number. An item on a text gets a
  // null object, so both directions of a mismatch are covered across the cases.
  for (FilterItem& item : wrong) {
    // A number column given text, a text column given an object.
    item.value = item.value.vt == VT_BSTR ? CComVariant(static_cast<IDispatch*>(nullptr)) : Text("seven");
  }
  // Which error comes back is left open, as the two kinds of mismatch may differ in it.
  EXPECT_NE(S_OK, PutFilter(source, wrong));
  EXPECT_EQ(filter.ids, Sorted(Walk(source)));
}

TEST_P(DocumentSource, RegistersQZDWithTheDataFileManagerAndKeepsContactsThroughItsFile) {
  const SourceCase& c = GetParam();
  CComPtr<vyDataFileManager::IDataFileManager> manager;
  ASSERT_EQ(S_OK, CoCreateInstance(vyDataFileManager::CLSID_DataFileManager, nullptr, CLSCTX_ALL, &manager));
  const CComBSTR code(QStringLiteral("QZD"));
  CComPtr<vyDataFileManager::IDataFileReference> reference;
  // The same request is made before and after the source is opened. S_FALSE here shows that the
  // reference found later was registered by the source.
  EXPECT_EQ(S_FALSE, manager->GetDataFileReference(code, 0, 1301, &reference));
  CComPtr<IDataSource> source = Open(manager);
  ASSERT_TRUE(source);
  ASSERT_EQ(S_OK, manager->GetDataFileReference(code, 0, 1301, &reference));

  AddRow(source, c.rows.front());
  const long id = c.rows.front().front().second.lVal;
  ASSERT_TRUE(Find(source, id));
  const char* contact = c.contacts.front();
  // Changes a contact on a row that is already saved, so this goes through an update and not
  // through a new row.
  ASSERT_EQ(S_OK, Set(source, contact, CComVariant(Contacts("M9"))));
  ASSERT_EQ(S_OK, source->SaveRow());
  // This source has no manager and opens the file by itself. Finding the new contact here shows
  // that the source with the manager wrote to the same file.
  CComPtr<IDataSource> plain = Open();
  ASSERT_TRUE(Find(plain, id));
  EXPECT_EQ(Contacts("M9"), CComBSTR(Get(plain, contact).bstrVal).ToQString());
}

// A second user in another process holds a row: saving or deleting it here
// is refused until it lets go, and what it wrote is what is read here.
TEST_P(DocumentSource, ARowAnotherProcessHoldsIsRefusedUntilItLetsGo) {
  const SourceCase& c = GetParam();
  CComPtr<IDataSource> source = Open();
  Seed(source);
  const long id = c.rows.front().front().second.lVal;
  addontest::Peer peer;
  ASSERT_TRUE(peer.Started());
  // The peer opens the same class on the same folder, so both processes work on one file. Its
  // answers start with ok and the result of the call; find adds 1 or 0 for whether the row is
  // there.
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("openprogid Brackwater.ChangeManagement.%1 %2")
                                                 .arg(QString::fromLatin1(c.coclass), Folder())));
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("mode 1")));
  ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find %1").arg(id)));
  // The peer holds the row from here until unlock; everything in between must fail on this side
  // and succeed on that one.
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));

  CComQIPtr<vyMiddleLayerDataAccess::ISupportLocking> locking(source.p);
  ASSERT_EQ(S_OK, locking->put_LockingMode(1));
  ASSERT_TRUE(Find(source, id));
  EXPECT_NE(S_OK, locking->LockRow());
  // Setting a value is allowed without the lock, as it changes only what this source holds. The
  // refusal comes when SaveRow tries to write it.
  ASSERT_EQ(S_OK, Set(source, "Description", Text("mine")));
  EXPECT_NE(S_OK, source->SaveRow());
  // Goes back to the stored row after the refused save, so that the delete is tried on a row that
  // this source has properly found.
  ASSERT_TRUE(Find(source, id));
  EXPECT_NE(S_OK, source->DeleteRow());
  EXPECT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("describe theirs")));
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("unlock")));

  // The row is found again so that it is read as the peer left it. The text theirs also shows that
  // mine never reached the file.
  ASSERT_TRUE(Find(source, id));
  EXPECT_EQ(Text("theirs"), Get(source, "Description"));
  ASSERT_EQ(S_OK, source->DeleteRow());
  // The peer no longer finds the row, so the deletion reached the shared file and not just this
  // process.
  EXPECT_EQ(QStringLiteral("ok 0 0"), peer.Ask(QStringLiteral("find %1").arg(id)));
  peer.Ask(QStringLiteral("quit"));
}

// The classes built before these four carry the descriptions that the
// registration table gives them too.
class Registration : public AddonTest {};

TEST_F(Registration, TheAddonAndChangeEventClassesCarryTheirDescriptions) {
  // The two spellings of the product part, with and without a space, are what the registry must
  // hold. Making them alike here would break the test.
  const std::pair<const char*, const char*> classes[] = {
      {"AddonDataSource", "Brackwater Change Management AddonDataSource Class"},
      {"AddonBookmark", "Brackwater Change Management AddonBookmark Class"},
      {"ChangeEventDataSource", "Brackwater ChangeManagement ChangeEventDataSource Class"},
      {"ChangeEventBookmark", "Brackwater ChangeManagement ChangeEventBookmark Class"},
  };
  for (const auto& [coclass, description] : classes) {
    const QString progId = QStringLiteral("Brackwater.ChangeManagement.") + QString::fromLatin1(coclass);
    EXPECT_EQ(QString::fromLatin1(description),
              RegGetString(HKEY_CLASSES_ROOT, progId + QStringLiteral(".1"), QString()).value_or(QString()));
  }
}

// Every data source of the component and every bookmark it registers, as a
// fresh registration leaves them: each name leads to its class, and each
// data source is made by CLSID and by ProgID.
TEST_F(Registration, EveryDataSourceAndBookmarkIsReachableByItsNames) {
  // The batch and report totals sources have no entry in the list of bookmarks below, so the two
  // lists are checked in separate loops.
  const std::pair<const char*, CLSID> sources[] = {
      {"AddonDataSource", CLSID_AddonDataSource},
      {"ChangeEventDataSource", CLSID_ChangeEventDataSource},
      {"ChangeEventDetailDataSource", CLSID_ChangeEventDetailDataSource},
      {"ChangeOrderDataSource", CLSID_ChangeOrderDataSource},
      {"CommitmentCODataSource", CLSID_CommitmentCODataSource},
      {"CommitmentCODetailDataSource", CLSID_CommitmentCODetailDataSource},
      {"CEPricingViewDataSource", CLSID_CEPricingViewDataSource},
      {"BatchDataSource", CLSID_BatchDataSource},
      {"ReportTotalsDataSource", CLSID_ReportTotalsDataSource},
  };
  const std::pair<const char*, CLSID> bookmarks[] = {
      {"AddonBookmark", CLSID_AddonBookmark},
      {"ChangeEventBookmark", CLSID_ChangeEventBookmark},
      {"ChangeEventDetailBookmark", CLSID_ChangeEventDetailBookmark},
      {"ChangeOrderBookmark", CLSID_ChangeOrderBookmark},
      {"CommitmentCOBookmark", CLSID_CommitmentCOBookmark},
      {"CommitmentCODetailBookmark", CLSID_CommitmentCODetailBookmark},
      {"CEPricingViewBookmark", CLSID_CEPricingViewBookmark},
  };
  // Uses EXPECT, so one wrong name does not hide the ones after it, and returns the name without a
  // version for the caller to create the object by.
  const auto progIdsLeadTo = [](const char* coclass, const CLSID& clsid) {
    const QString progId = QStringLiteral("Brackwater.ChangeManagement.") + QString::fromLatin1(coclass);
    for (const QString& name : {progId, progId + QStringLiteral(".1")}) {
      CLSID found{};
      EXPECT_EQ(S_OK, CLSIDFromProgID(name, &found)) << name.toStdString();
      EXPECT_EQ(clsid, found) << name.toStdString();
    }
    return progId;
  };
  for (const auto& [coclass, clsid] : sources) {
    const QString progId = progIdsLeadTo(coclass, clsid);
    CComPtr<IUnknown> byClsid;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &byClsid)) << coclass;
    // Creation by ProgID goes through its own lookup, as a client would do it, and does not reuse
    // the CLSID from the table.
    CLSID named{};
    ASSERT_EQ(S_OK, CLSIDFromProgID(progId, &named));
    CComPtr<IUnknown> byProgId;
    EXPECT_EQ(S_OK, CoCreateInstance(named, nullptr, CLSCTX_ALL, &byProgId)) << coclass;
  }
  // Only the names are followed here. Creating the objects would fail for bookmarks without a
  // class object, such as those of change orders and change event details.
  for (const auto& [coclass, clsid] : bookmarks) progIdsLeadTo(coclass, clsid);
}

// A further data source joins all the tests above by a SourceCase added here, provided that
// KeyColumn knows its table.
INSTANTIATE_TEST_SUITE_P(Alterstore, DocumentSource,
                         ::testing::Values(ChangeEventDetail(), ChangeOrder(), CommitmentCO(), CommitmentCODetail()),
                         Printable);

}  // namespace
