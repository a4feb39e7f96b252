// What a detail hands to its transaction handler: the old and new value of
// each job-cost value its setters change, and all of them at once when it is
// added, changed or deleted; a subtotal line gives nothing, and a value the
// handler refuses is not taken for one it kept.
#include "childdoubles.h"
#include "detailtesthelpers.h"

#include "com/bstr.h"

#include <QRegularExpression>
#include <functional>

namespace changeeventtest {
namespace {

QString AsText(const VARIANT* value) {
  if (!value || value->vt == VT_EMPTY) return QStringLiteral("-");
  CComVariant text(*value);
  if (FAILED(text.ChangeType(VT_BSTR))) return QStringLiteral("?");
  return CComBSTR(text.bstrVal).ToQString();
}

// A handler that writes down what it is told: "store <property>/<group>
// <old> <new>", the switches and the drops; it refuses one property type
// when told to, and runs a hook inside every store.
class CRecordingHandler : public CScriptedTransactionHandler {
 public:
  HRESULT StoreTransactionData(LONG id, EnumTransactionItemType item, EnumTransactionPropertyType type,
                               EnumTransactionGroupType group, VARIANT* oldValue, VARIANT* newValue) override {
    EXPECT_EQ(TRAN_ITEMTYPE_DETAIL, item);
    ids.push_back(id);
    calls << QStringLiteral("store %1/%2 %3 %4").arg(type).arg(group).arg(AsText(oldValue), AsText(newValue));
    if (duringStore) duringStore();
    return type == refused ? E_INVALIDARG : S_OK;
  }
  HRESULT SetIgnoreOldData(LONG value) override {
    calls << QStringLiteral("ignore old %1").arg(value);
    return S_OK;
  }
  HRESULT SetIgnoreNewData(LONG value) override {
    calls << QStringLiteral("ignore new %1").arg(value);
    return S_OK;
  }
  HRESULT DeleteEstimateTransactions(LONG id) override {
    calls << QStringLiteral("estimates dropped %1").arg(id);
    return S_OK;
  }
  HRESULT DeleteRevenueTransactions(LONG id) override {
    calls << QStringLiteral("revenue dropped %1").arg(id);
    return S_OK;
  }

  // The stores of these groups, without the unit-price contract-item flag,
  // which is stored whatever its value.
  QStringList Stores(std::initializer_list<EnumTransactionGroupType> groups) const {
    QStringList found;
    for (const QString& call : calls) {
      for (EnumTransactionGroupType group : groups) {
        const QString prefix = QStringLiteral("/%1 ").arg(group);
        if (call.startsWith(QLatin1String("store ")) && call.contains(prefix) &&
            !call.startsWith(QStringLiteral("store %1/").arg(TRAN_PROPTYPE_UNIT_PRICE_CONTRACTITEM))) {
          found << call;
        }
      }
    }
    return found;
  }
  QStringList Switches() const { return calls.filter(QStringLiteral("ignore")); }

  QStringList calls;
  std::vector<LONG> ids;
  EnumTransactionPropertyType refused = TRAN_PROPTYPE_UNKNOWN;
  std::function<void()> duringStore;
};

struct Handler {
  Handler() {
    EXPECT_EQ(S_OK, CComObject<CRecordingHandler>::CreateInstance(&object));
    held = object->GetUnknown();
  }
  CRecordingHandler* operator->() const { return object; }
  ICETransactionHandler* Interface() const { return object; }

  CComObject<CRecordingHandler>* object = nullptr;
  CComPtr<IUnknown> held;
};

class DetailTransactions : public DetailRulesFixture {
 protected:
  // A new amount line priced by that method, holding those values as a
  // load would, saved when `saved` says so.
  CComPtr<IChangeEventDetail> Line(LONG pricing, std::initializer_list<std::pair<const char*, CComVariant>> values,
                                   bool saved = false) {
    CComPtr<IChangeEventDetail> detail = NewDetail();
    MakeNew(detail);
    Store(detail, {{"PricingMethod", CComVariant(pricing)}});
    Store(detail, values);
    DetailObject(detail)->SetPersisted(saved);
    return detail;
  }
  static LONG IdOf(IChangeEventDetail* detail) {
    LONG id = 0;
    EXPECT_EQ(S_OK, detail->get_ID(&id));
    return id;
  }
};

TEST_F(DetailTransactions, AnAddedLineGivesEachCostTypesValuesUnderItsGroup) {
  struct Type {
    const char* name;
    EnumTransactionGroupType group;
  } types[] = {{"Labor", TRAN_GROUPTYPE_LABOR},         {"Material", TRAN_GROUPTYPE_MATERIAL},
               {"Equipment", TRAN_GROUPTYPE_EQUIPMENT}, {"Subcontract", TRAN_GROUPTYPE_SUBCONTRACT},
               {"Other", TRAN_GROUPTYPE_OTHER},         {"Overhead", TRAN_GROUPTYPE_OVERHEAD}};
  for (const Type& type : types) {
    SCOPED_TRACE(type.name);
    const QByteArray name(type.name);
    CComPtr<IChangeEventDetail> detail = Line(kLumpSum, {{(name + "Category").constData(), CComVariant(Text("CAT"))},
                                                        {(name + "Quantity").constData(), CComVariant(2.0)},
                                                        {(name + "CostAmount").constData(), CComVariant(10.006)},
                                                        {(name + "UnitCost").constData(), CComVariant(5.003)},
                                                        {(name + "PriceAmount").constData(), CComVariant(12.5)},
                                                        {(name + "UnitPrice").constData(), CComVariant(6.25)}});
    Handler handler;
    ASSERT_EQ(S_OK, detail->SetTransactionHandler(handler.Interface())) << ErrorText();
    // Category, quantity, cost, unit cost and price, as the detail holds
    // them (the handler rounds); the unit price is not job costing's.
    const int g = type.group;
    EXPECT_EQ(QStringList({QStringLiteral("store 2/%1 CAT CAT").arg(g), QStringLiteral("store 11/%1 2 2").arg(g),
                           QStringLiteral("store 4/%1 10.006 10.006").arg(g),
                           QStringLiteral("store 7/%1 5.003 5.003").arg(g),
                           QStringLiteral("store 3/%1 12.5 12.5").arg(g)}),
              handler->Stores({type.group}));
    EXPECT_TRUE(handler->Stores({TRAN_GROUPTYPE_ALL, TRAN_GROUPTYPE_TIME_MAT, TRAN_GROUPTYPE_PRODUCTION}).isEmpty());
    // New entries only; the switches are down again afterwards.
    EXPECT_EQ(QStringList({QStringLiteral("ignore old 1"), QStringLiteral("ignore old 0"),
                           QStringLiteral("ignore new 0")}),
              handler->Switches());
    for (LONG id : handler->ids) EXPECT_EQ(IdOf(detail), id);
  }
}

// The line's own values go under time and material, the production units
// under production, the coding under the whole line; the line quantity of
// a lump-sum line belongs to the whole line too.
TEST_F(DetailTransactions, TheLinesOwnValuesGoUnderTheGroupOfTheirPricing) {
  struct Case {
    LONG pricing;
    EnumTransactionGroupType quantityGroup;
  } cases[] = {{kTimeAndMaterial, TRAN_GROUPTYPE_TIME_MAT}, {kLumpSum, TRAN_GROUPTYPE_ALL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pricing);
    CComPtr<IChangeEventDetail> detail =
        Line(c.pricing, {{"CostCode", CComVariant(Text("01-100"))},
                         {"Extra", CComVariant(Text("E1"))},
                         {"ProductionUnits", CComVariant(4.0)},
                         {"Category", CComVariant(Text("TM"))},
                         {"Quantity", CComVariant(3.0)},
                         {"CostAmount", CComVariant(7.5)},
                         {"UnitCost", CComVariant(2.5)},
                         {"Price", CComVariant(9.0)},
                         {"UnitPrice", CComVariant(3.0)}});
    Handler handler;
    ASSERT_EQ(S_OK, detail->SetTransactionHandler(handler.Interface())) << ErrorText();
    EXPECT_EQ(QStringList({QStringLiteral("store 1/1 01-100 01-100"), QStringLiteral("store 6/1 E1 E1"),
                           QStringLiteral("store 10/8 4 4"), QStringLiteral("store 2/11 TM TM"),
                           QStringLiteral("store 11/%1 3 3").arg(c.quantityGroup),
                           QStringLiteral("store 4/11 7.5 7.5"), QStringLiteral("store 7/11 2.5 2.5"),
                           QStringLiteral("store 3/11 9 9")}),
              handler->Stores({TRAN_GROUPTYPE_ALL, TRAN_GROUPTYPE_PRODUCTION, TRAN_GROUPTYPE_TIME_MAT}));
  }
}

TEST_F(DetailTransactions, ZeroAmountsAndEmptyCodingGiveNothing) {
  CComPtr<IChangeEventDetail> detail = Line(kLumpSum, {});
  Handler handler;
  ASSERT_EQ(S_OK, detail->SetTransactionHandler(handler.Interface())) << ErrorText();
  EXPECT_TRUE(handler->Stores({TRAN_GROUPTYPE_ALL, TRAN_GROUPTYPE_LABOR, TRAN_GROUPTYPE_MATERIAL,
                               TRAN_GROUPTYPE_EQUIPMENT, TRAN_GROUPTYPE_SUBCONTRACT, TRAN_GROUPTYPE_OTHER,
                               TRAN_GROUPTYPE_OVERHEAD, TRAN_GROUPTYPE_PRODUCTION, TRAN_GROUPTYPE_TIME_MAT})
                  .isEmpty());
}

TEST_F(DetailTransactions, ASubtotalLineGivesNothingForAnyReason) {
  for (bool saved : {false, true}) {
    CComPtr<IChangeEventDetail> detail =
        Line(kLumpSum, {{"DetailType", CComVariant(static_cast<LONG>(DT_SUBTOTAL))},
                        {"LaborCostAmount", CComVariant(10.0)},
                        {"CostCode", CComVariant(Text("01-100"))}},
             saved);
    Handler handler;
    ASSERT_EQ(S_OK, detail->SetTransactionHandler(handler.Interface()));
    for (EnumTransactionPopuateFor purpose : {TRAN_POPULATE_FOR_DELETE, TRAN_POPULATE_FOR_ADD, TRAN_POPULATE_FOR_CHANGE}) {
      EXPECT_EQ(S_OK, detail->PopulateTransactionMap(purpose));
    }
    EXPECT_EQ(S_OK, detail->ReverseTransactionData());
    EXPECT_EQ(QStringList(), handler->calls) << saved;
  }
}

// What each reason gives, for a line never saved and for a saved one.
TEST_F(DetailTransactions, TheReasonAndWhetherTheLineIsSavedSayWhatItGives) {
  const QString store = QStringLiteral("store 4/2 10 10");
  const QString downAgain[] = {QStringLiteral("ignore old 0"), QStringLiteral("ignore new 0")};
  struct Case {
    bool saved;
    EnumTransactionPopuateFor purpose;
    bool reverse;  // through ReverseTransactionData
    QStringList calls;
  };
  for (const Case& c : std::initializer_list<Case>{
           {false, TRAN_POPULATE_FOR_ADD, false, {QStringLiteral("ignore old 1"), store, downAgain[0], downAgain[1]}},
           {true, TRAN_POPULATE_FOR_ADD, false, {}},
           {false, TRAN_POPULATE_FOR_DELETE, false, {QStringLiteral("estimates dropped ID"), QStringLiteral("revenue dropped ID")}},
           {true, TRAN_POPULATE_FOR_DELETE, false, {QStringLiteral("ignore new 1"), store, downAgain[0], downAgain[1]}},
           {true, TRAN_POPULATE_FOR_DELETE, true, {QStringLiteral("ignore new 1"), store, downAgain[0], downAgain[1]}},
           {false, TRAN_POPULATE_FOR_CHANGE, false, {}},
           {true, TRAN_POPULATE_FOR_CHANGE, false,
            {QStringLiteral("ignore new 0"), QStringLiteral("ignore old 0"), store, downAgain[0], downAgain[1]}},
       }) {
    SCOPED_TRACE(testing::Message() << "saved " << c.saved << ", reason " << c.purpose << ", reverse " << c.reverse);
    CComPtr<IChangeEventDetail> detail = Line(kLumpSum, {{"LaborCostAmount", CComVariant(10.0)}});
    Handler handler;
    ASSERT_EQ(S_OK, detail->SetTransactionHandler(handler.Interface()));
    DetailObject(detail)->SetPersisted(c.saved);
    handler->calls.clear();
    ASSERT_EQ(S_OK, c.reverse ? detail->ReverseTransactionData() : detail->PopulateTransactionMap(c.purpose));
    QStringList expected = c.calls;
    expected.replaceInStrings(QStringLiteral("ID"), QString::number(IdOf(detail)));
    EXPECT_EQ(expected, handler->calls.filter(QRegularExpression(QStringLiteral("^(ignore|estimates|revenue)|^store 4/"))));
  }
}

TEST_F(DetailTransactions, WithoutAHandlerNothingIsGatheredOrReversed) {
  CComPtr<IChangeEventDetail> detail = Line(kLumpSum, {{"LaborCostAmount", CComVariant(10.0)}}, true);
  EXPECT_EQ(S_OK, detail->PopulateTransactionMap(TRAN_POPULATE_FOR_DELETE));
  EXPECT_EQ(S_OK, detail->ReverseTransactionData());
  // A handler let go takes nothing more.
  Handler handler;
  ASSERT_EQ(S_OK, detail->SetTransactionHandler(handler.Interface()));
  ASSERT_EQ(S_OK, detail->SetTransactionHandler(nullptr));
  EXPECT_EQ(S_OK, detail->put_LaborCostAmount(20.0)) << ErrorText();
  EXPECT_EQ(S_OK, detail->ReverseTransactionData());
  EXPECT_EQ(QStringList(), handler->calls);
}

// A setter that runs while the detail gathers does not start a second
// gathering: the gathering asked for inside returns at once.
TEST_F(DetailTransactions, AGatheringAskedForWhileOneRunsReturnsAtOnce) {
  CComPtr<IChangeEventDetail> detail =
      Line(kLumpSum, {{"LaborCostAmount", CComVariant(10.0)}, {"MaterialCostAmount", CComVariant(4.0)}}, true);
  Handler handler;
  ASSERT_EQ(S_OK, detail->SetTransactionHandler(handler.Interface()));
  std::vector<HRESULT> nested;
  handler->duringStore = [&] {
    const qsizetype before = handler->calls.size();
    nested.push_back(detail->PopulateTransactionMap(TRAN_POPULATE_FOR_DELETE));
    EXPECT_EQ(before, handler->calls.size());
  };
  ASSERT_EQ(S_OK, detail->PopulateTransactionMap(TRAN_POPULATE_FOR_CHANGE));
  handler->duringStore = nullptr;
  EXPECT_LE(2u, nested.size());
  for (HRESULT hr : nested) EXPECT_EQ(S_OK, hr);
  // Once it is over, a gathering runs again.
  handler->calls.clear();
  ASSERT_EQ(S_OK, detail->PopulateTransactionMap(TRAN_POPULATE_FOR_CHANGE));
  EXPECT_EQ(2, handler->Stores({TRAN_GROUPTYPE_LABOR, TRAN_GROUPTYPE_MATERIAL}).size());
}

// A reversal the handler refuses would leave a deleted line's estimate in
// job costing: the gathering says so, after giving every other value, and
// leaves the switches and the totaller as they were.
TEST_F(DetailTransactions, AValueTheHandlerRefusesIsTheGatheringsResult) {
  CComPtr<RecordingTotaller> totaller = NewTotaller();
  CComPtr<IChangeEventDetail> detail =
      Line(kLumpSum, {{"LaborCostAmount", CComVariant(10.0)}, {"LaborPriceAmount", CComVariant(14.0)}}, true);
  ASSERT_EQ(S_OK, detail->SetTotaller(totaller));
  Handler handler;
  ASSERT_EQ(S_OK, detail->SetTransactionHandler(handler.Interface()));
  handler->refused = TRAN_PROPTYPE_COST_AMOUNT;
  EXPECT_EQ(E_INVALIDARG, detail->ReverseTransactionData());
  EXPECT_EQ(QStringList({QStringLiteral("store 4/2 10 10"), QStringLiteral("store 3/2 14 14")}),
            handler->Stores({TRAN_GROUPTYPE_LABOR}));
  EXPECT_EQ(QStringList({QStringLiteral("ignore new 1"), QStringLiteral("ignore old 0"), QStringLiteral("ignore new 0")}),
            handler->Switches());
  EXPECT_FALSE(totaller->Suspended());
  // The next gathering starts afresh.
  handler->refused = TRAN_PROPTYPE_UNKNOWN;
  EXPECT_EQ(S_OK, detail->ReverseTransactionData());
}

// A setter hands over the value it had and the one it is given, before it
// stores, also when the value does not change; both zero is nothing.  A
// refused value is not stored.
TEST_F(DetailTransactions, ASetterHandsOverTheOldAndNewValueBeforeItStores) {
  using Put = std::function<HRESULT(IChangeEventDetail*)>;
  struct Case {
    const char* what;
    LONG pricing;
    Put put;
    const char* row;     // "<property>/<group>" of what it gives
    const char* values;  // "<old> <new>"; empty: nothing
  } cases[] = {
      {"labor cost", kLumpSum, [](IChangeEventDetail* d) { return d->put_LaborCostAmount(25.0); }, "4/2", "10 25"},
      {"same labor cost", kLumpSum, [](IChangeEventDetail* d) { return d->put_LaborCostAmount(10.0); }, "4/2", "10 10"},
      {"material price from zero", kLumpSum, [](IChangeEventDetail* d) { return d->put_MaterialPriceAmount(3.0); },
       "3/3", "0 3"},
      {"overhead quantity", kLumpSum, [](IChangeEventDetail* d) { return d->put_OverheadQuantity(2.0); }, "11/7", "0 2"},
      {"equipment unit cost", kLumpSum, [](IChangeEventDetail* d) { return d->put_EquipmentUnitCost(1.5); }, "7/4",
       "0 1.5"},
      {"zero to zero", kLumpSum, [](IChangeEventDetail* d) { return d->put_OtherCostAmount(0.0); }, "4/6", ""},
      {"unit price", kLumpSum, [](IChangeEventDetail* d) { return d->put_LaborUnitPrice(4.0); }, "", ""},
      {"lump-sum quantity", kLumpSum, [](IChangeEventDetail* d) { return d->put_Quantity(2.0); }, "11/1", "0 2"},
      {"time-and-material quantity", kTimeAndMaterial, [](IChangeEventDetail* d) { return d->put_Quantity(2.0); },
       "11/11", "0 2"},
      {"price", kTimeAndMaterial, [](IChangeEventDetail* d) { return d->put_Price(8.0); }, "3/11", "0 8"},
      {"production units", kTimeAndMaterial, [](IChangeEventDetail* d) { return d->put_ProductionUnits(5.0); }, "10/8",
       "0 5"},
      {"same cost code", kLumpSum, [](IChangeEventDetail* d) { return d->put_CostCode(Text("01-100")); }, "1/1",
       "01-100 01-100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CComPtr<IChangeEventDetail> detail =
        Line(c.pricing, {{"LaborCostAmount", CComVariant(10.0)}, {"CostCode", CComVariant(Text("01-100"))}});
    Handler handler;
    ASSERT_EQ(S_OK, detail->SetTransactionHandler(handler.Interface()));
    handler->calls.clear();
    ASSERT_EQ(S_OK, c.put(detail)) << ErrorText();
    // What the setter's prefills put afterwards records under its own row.
    const QString row = QStringLiteral("store %1 ").arg(QLatin1String(c.row));
    const QString values = QLatin1String(c.values);
    if (*c.row == 0) {
      EXPECT_EQ(QStringList(), handler->calls.filter(QRegularExpression(QStringLiteral("^store (4|7|3|11)/"))));
    } else {
      EXPECT_EQ(values.isEmpty() ? QStringList() : QStringList({row + values}),
                handler->calls.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(row))));
    }
  }
  CComPtr<IChangeEventDetail> detail = Line(kLumpSum, {{"LaborCostAmount", CComVariant(10.0)}});
  Handler handler;
  ASSERT_EQ(S_OK, detail->SetTransactionHandler(handler.Interface()));
  handler->refused = TRAN_PROPTYPE_COST_AMOUNT;
  EXPECT_EQ(E_INVALIDARG, detail->put_LaborCostAmount(25.0));
  EXPECT_DOUBLE_EQ(10.0, Amount(detail, "LaborCostAmount"));
}

}  // namespace
}  // namespace changeeventtest
