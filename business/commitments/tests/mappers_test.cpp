// The mappers: the prefill records they make of commitment items and of
// change-event details, with their keys in their fixed order.
#include "commitmentsfixture.h"

#include "business/IChangeEventDetail.h"
#include "business/commitments/ICCODPrefiller.h"
#include "dataaccess/Alterstore_i.h"
#include "com/runtime.h"
#include "core/suite/qzjcapcontrols.h"
#include "suite/companysettings.h"
#include "suite/vyComUtils.h"

#include <QStringList>

namespace commitmentstest {
namespace {

using Record = std::vector<std::pair<QString, CComVariant>>;

// Copies one prefill record into key and value pairs in the collection's own order, so a test can
// check order as well as content. A null collection or a failed count gives an empty record
// instead of a crash in the loop.
Record Prefill(ICCODPrefiller* mapper, long index) {
  CComPtr<vyComUtils::IPairCollection> pairs;
  EXPECT_EQ(S_OK, mapper->GetCCODPrefill(index, &pairs)) << ErrorText();
  Record record;
  long count = 0;
  if (!pairs || FAILED(pairs->get_Count(&count))) return record;
  for (long i = 0; i < count; ++i) {
    CComPtr<vyComUtils::IPair> pair;
    EXPECT_EQ(S_OK, pairs->Item(CComVariant(static_cast<LONG>(i)), &pair));
    CComBSTR key;
    CComVariant value;
    EXPECT_EQ(S_OK, pair->get_Key(&key));
    EXPECT_EQ(S_OK, pair->get_Value(&value));
    record.emplace_back(key.ToQString(), value);
  }
  return record;
}

// Repeated keys are kept, so comparing the result with a literal list checks presence, absence,
// order and duplicates at once.
QStringList Keys(const Record& record) {
  QStringList keys;
  for (const auto& [key, value] : record) keys << key;
  return keys;
}

// The first pair with the key wins. A missing key gives an empty variant, so the tests that matter
// also compare the whole key list.
CComVariant ValueOf(const Record& record, const char* key) {
  for (const auto& [name, value] : record) {
    if (name == QLatin1String(key)) return value;
  }
  return CComVariant();
}

class Mappers : public CommitmentsFixture {
 protected:
  // Call this before the mapper is used. The job-cost controls instance is deleted after the
  // write, so one made later cannot have been built from the old settings.
  void Settings(bool extras, bool categories, bool taxes) {
    vysuite::JobCostSettings jobCost = vysuite::JobCostSettings::Read(Folder());
    // The two settings run in opposite senses: extras on is 2 and off is 1, while categories on is
    // 1 and off is 2. Settings(false, true, true) therefore writes 1 to both.
    jobCost.extrasTracking = extras ? 2 : 1;
    jobCost.categoryUsage = categories ? 1 : 2;
    ASSERT_TRUE(jobCost.Write(Folder()));
    qzJCControls::DeleteInstance();
    TrackTaxes(taxes);
  }
  // The change event id is stored first and the caller's values after it, so an empty list still
  // gives a detail that belongs to an event.
  CComPtr<IChangeEventDetail> DetailOf(long changeEvent, std::initializer_list<std::pair<const char*, CComVariant>> values) {
    CComPtr<IChangeEventDetail> detail = NewDetail();
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(detail.p)->New()) << ErrorText();
    StoreValues(detail, {{"ChangeEventID", CComVariant(static_cast<LONG>(changeEvent))}});
    StoreValues(detail, values);
    return detail;
  }
  // Hands the mapper its object factory, which it needs to fetch a detail's change event. The last
  // test creates its mapper directly in order to leave this step out.
  CComPtr<ICEDtoCCODMapper> NewDetailMapper() {
    CComPtr<ICEDtoCCODMapper> mapper;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_CEDtoCCODMapper, nullptr, CLSCTX_ALL, &mapper));
    EXPECT_EQ(S_OK, mapper->SetObjectFactory(FactoryManager()));
    return mapper;
  }
  // An order of 0 stands for an event without a change order: the lump sum test passes it and
  // expects no ChangeOrderNumber row.
  void InsertEvent(long id, EnumCEPricingMethodType pricing, long order) {
    InsertRow(CLSID_ChangeEventDataSource,
              {{"ID", CComVariant(static_cast<LONG>(id))}, {"QZJobID", CComVariant(static_cast<LONG>(1))},
               {"Number", CComVariant(Text("CE"))}, {"PricingMethod", CComVariant(static_cast<LONG>(pricing))},
               {"ChangeOrderID", CComVariant(static_cast<LONG>(order))}});
  }
};

// All three settings are on, which gives ten rows: the five of the next test plus Extra, Category,
// TaxGroup, UnitCost and UnitDescription. The two tests also use different commitments, so
// together they do not tie each extra row to one setting.
TEST_F(Mappers, ACommitmentItemRecordCarriesItsRowsInOrderAsTheSettingsSay) {
  Settings(true, true, true);
  CComPtr<ICItoCCODMapper> mapper;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CItoCCODMapper, nullptr, CLSCTX_ALL, &mapper));
  ASSERT_EQ(S_OK, mapper->AddCommitmentItem(Text("PO-2"), 1)) << ErrorText();
  ASSERT_EQ(S_OK, mapper->AddCommitmentItem(Text("PO-2"), 7));  // no such item: nothing added
  CComQIPtr<ICCODPrefiller> prefiller(mapper.p);
  long count = 0;
  ASSERT_EQ(S_OK, prefiller->GetCount(&count));
  // A count of 1 shows that the unknown item 7 returned S_OK without adding a record. The check is
  // fatal because record 0 is read next.
  ASSERT_EQ(1, count);
  const Record record = Prefill(prefiller, 0);
  EXPECT_EQ((QStringList{"CommitmentItem", "CommitmentItemID", "QZJobID", "Extra", "CostCode", "Category",
                         "Description", "TaxGroup", "UnitCost", "UnitDescription"}),
            Keys(record));
  // The item number is a 2-byte integer while the ids are read as 4-byte ones, so readers must
  // take iVal for the first and lVal for the others.
  EXPECT_EQ(VT_I2, ValueOf(record, "CommitmentItem").vt);
  EXPECT_EQ(1, ValueOf(record, "QZJobID").lVal);
  EXPECT_EQ(903, ValueOf(record, "CommitmentItemID").lVal);
  EXPECT_DOUBLE_EQ(4.0, ValueOf(record, "UnitCost").dblVal);
  // Indexes start at 0, so the count itself, here 1, is the first index out of range.
  EXPECT_EQ(E_INVALIDARG, [&] {
    CComPtr<vyComUtils::IPairCollection> none;
    return prefiller->GetCCODPrefill(count, &none);
  }());
}

TEST_F(Mappers, WithEverySettingOffACommitmentItemRecordHasFiveRows) {
  Settings(false, false, false);
  CComPtr<ICItoCCODMapper> mapper;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CItoCCODMapper, nullptr, CLSCTX_ALL, &mapper));
  ASSERT_EQ(S_OK, mapper->AddCommitmentItem(Text("SC-1"), 2)) << ErrorText();
  // Adding the same item again is not folded into the first: the count becomes 2, and the record
  // read below at index 1 belongs to this second call.
  ASSERT_EQ(S_OK, mapper->AddCommitmentItem(Text("SC-1"), 2));
  CComQIPtr<ICCODPrefiller> prefiller(mapper.p);
  long count = 0;
  ASSERT_EQ(S_OK, prefiller->GetCount(&count));
  EXPECT_EQ(2, count);
  EXPECT_EQ((QStringList{"CommitmentItem", "CommitmentItemID", "QZJobID", "CostCode", "Description"}),
            Keys(Prefill(prefiller, 1)));
}

// Records come out in the order their items went in; a list of item
// numbers adds its 2-byte numbers in turn and passes over other values.
TEST_F(Mappers, CommitmentItemRecordsKeepTheOrderTheirItemsWereAddedIn) {
  Settings(false, false, false);
  CComPtr<ICItoCCODMapper> mapper;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CItoCCODMapper, nullptr, CLSCTX_ALL, &mapper));
  CComPtr<vyComUtils::IPairCollection> numbers;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &numbers));
  // A collection keeps one pair per key, so each number goes under its own.
  const std::pair<const char*, CComVariant> entries[] = {
      {"First", CComVariant(short{2})}, {"Second", CComVariant(1L)}, {"Third", CComVariant(short{1})}};
  // The entries are a 2-byte 2, a 4-byte 1 and a 2-byte 1. The middle one is passed over because
  // of its type, not its value, so the list adds items 2 and 1.
  for (const auto& [key, number] : entries) {
    CComPtr<vyComUtils::IPair> pair;
    ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
    ASSERT_EQ(S_OK, pair->put_Key(Text(key)));
    ASSERT_EQ(S_OK, pair->put_Value(number));
    long index = 0;
    ASSERT_EQ(S_OK, numbers->Add(pair, &index));
  }
  ASSERT_EQ(S_OK, mapper->AddCommitmentItems(Text("SC-1"), numbers)) << ErrorText();
  ASSERT_EQ(S_OK, mapper->AddCommitmentItem(Text("PO-2"), 1)) << ErrorText();
  CComQIPtr<ICCODPrefiller> prefiller(mapper.p);
  long count = 0;
  ASSERT_EQ(S_OK, prefiller->GetCount(&count));
  // Two records from the list and one from the single add make three; had the 4-byte number been
  // accepted, there would be four.
  ASSERT_EQ(3, count);
  QStringList items;
  for (long index = 0; index < count; ++index) {
    const Record record = Prefill(prefiller, index);
    items << QStringLiteral("%1:%2").arg(ValueOf(record, "CommitmentItem").iVal).arg(ValueOf(record, "CommitmentItemID").lVal);
  }
  // Item 2 ahead of item 1 shows that records are not sorted by number. The last two share item
  // number 1 but come from different commitments, which is why the id is part of the text.
  EXPECT_EQ((QStringList{"2:902", "1:901", "1:903"}), items);
}

// The detail has a quantity of 3, a unit price of 4 and a price of 12, and no material fields.
// Only the price comes out, as PreTaxAmount; there is no Units or UnitCost row. Categories are on
// and extras off, hence Category without Extra.
TEST_F(Mappers, ATimeAndMaterialDetailFallsBackToItsPriceAndUnitPrice) {
  Settings(false, true, true);
  // The detail knows only its event, 11. The event points to order 31, and that row supplies the
  // number CO-3, so all three must be in place before the record is built.
  InsertEvent(11, CE_PRICINGMETHODTYPE_TIMEANDMATERIAL, 31);
  InsertRow(CLSID_ChangeOrderDataSource,
            {{"ID", CComVariant(static_cast<LONG>(31))}, {"Number", CComVariant(Text("CO-3"))}});
  CComPtr<ICEDtoCCODMapper> mapper = NewDetailMapper();
  ASSERT_EQ(S_OK, mapper->AddChangeEventDetail(DetailOf(
                      11, {{"ID", CComVariant(static_cast<LONG>(501))}, {"QZJobID", CComVariant(static_cast<LONG>(1))},
                           {"CostCode", CComVariant(Text("01-100"))}, {"Description", CComVariant(Text("Footings"))},
                           {"Category", CComVariant(Text("M"))}, {"Quantity", CComVariant(3.0)},
                           {"UnitPrice", CComVariant(4.0)}, {"Price", CComVariant(12.0)},
                           {"QuoteNumber", CComVariant(Text("Q-9"))}})));
  CComQIPtr<ICCODPrefiller> prefiller(mapper.p);
  const Record record = Prefill(prefiller, 0);
  EXPECT_EQ((QStringList{"ChangeRequestDetailID", "ChangeOrderNumber", "QZJobID", "CostCode", "Description", "Category",
                         "PreTaxAmount", "ReferenceNumber"}),
            Keys(record));
  // The CComBSTR makes its own copy of the string while the temporary variant that owns the
  // original is still alive.
  EXPECT_EQ(QStringLiteral("CO-3"), CComBSTR(ValueOf(record, "ChangeOrderNumber").bstrVal).ToQString());
  EXPECT_DOUBLE_EQ(12.0, ValueOf(record, "PreTaxAmount").dblVal);
  EXPECT_EQ(QStringLiteral("Q-9"), CComBSTR(ValueOf(record, "ReferenceNumber").bstrVal).ToQString());
}

// The commitment number PO-2 is what marks this detail as material. Fields the test does not
// supply, such as CostCode and the quote number behind ReferenceNumber, still get their rows.
TEST_F(Mappers, ALumpSumDetailOfAMaterialCommitmentTakesTheMaterialFields) {
  Settings(false, false, false);
  InsertEvent(12, CE_PRICINGMETHODTYPE_LUMPSUM, 0);
  CComPtr<ICEDtoCCODMapper> mapper = NewDetailMapper();
  ASSERT_EQ(S_OK, mapper->AddChangeEventDetail(DetailOf(
                      12, {{"ID", CComVariant(static_cast<LONG>(502))}, {"CommittmentNumber", CComVariant(Text("PO-2"))},
                           {"MaterialQuantity", CComVariant(5.0)}, {"MaterialUnitCost", CComVariant(2.0)},
                           {"MaterialUnitOfMeasure", CComVariant(Text("kg"))}, {"MaterialCostAmount", CComVariant(10.0)},
                           {"Quantity", CComVariant(9.0)}})));
  CComQIPtr<ICCODPrefiller> prefiller(mapper.p);
  const Record record = Prefill(prefiller, 0);
  EXPECT_EQ((QStringList{"ChangeRequestDetailID", "QZJobID", "CostCode", "Description", "Units", "UnitCost",
                         "UnitDescription", "Amount", "ReferenceNumber"}),
            Keys(record));
  // The detail also stores a plain Quantity of 9, so a result of 5 proves that the units come from
  // MaterialQuantity.
  EXPECT_DOUBLE_EQ(5.0, ValueOf(record, "Units").dblVal);
  EXPECT_DOUBLE_EQ(2.0, ValueOf(record, "UnitCost").dblVal);
  EXPECT_DOUBLE_EQ(10.0, ValueOf(record, "Amount").dblVal);
}

TEST_F(Mappers, WithoutAnObjectFactoryTheDetailMapperCannotFetchItsChangeEvent) {
  CComPtr<ICEDtoCCODMapper> mapper;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CEDtoCCODMapper, nullptr, CLSCTX_ALL, &mapper));
  // The add succeeds without a factory, since the change event is fetched only when a record is
  // asked for. That is where the error shows up.
  ASSERT_EQ(S_OK, mapper->AddChangeEventDetail(DetailOf(11, {})));
  CComQIPtr<ICCODPrefiller> prefiller(mapper.p);
  CComPtr<vyComUtils::IPairCollection> record;
  EXPECT_EQ(E_FAIL, prefiller->GetCCODPrefill(0, &record));
  EXPECT_EQ(std::string("The object factory is not set."), ErrorText());
  // With one detail added, index 1 is out of range. Getting E_INVALIDARG rather than E_FAIL shows
  // that the index is checked before the factory is needed.
  EXPECT_EQ(E_INVALIDARG, prefiller->GetCCODPrefill(1, &record));
}

}  // namespace
}  // namespace commitmentstest
