// The typed values: text form, reading text, emptiness, comparison, cloning
// and the stored form that the data files keep.

#include "vycommon/choice.h"
#include "vycommon/datetime.h"
#include "vycommon/textvalues.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Puts the typed values through what the program does with them: reading text, showing it,
// storing, loading, cloning and comparing. Two tables drive most of it, and their rows hold
// factories instead of values, so each run works on a fresh object seen only through the vyData
// interface. The remaining tests take single topics: the ends of the stored ranges, decimal
// scaling and rounding, enumerations, capitals, and conversion between kinds. The item list for
// the test enumeration has to be specialised between two stretches of the unnamed namespace, ahead
// of the test that uses it.
struct TextCase {
  const char* name;
  // A factory, since gtest copies its parameters and a unique_ptr cannot be copied.
  std::function<std::unique_ptr<vyData>()> make;
  const char* input;
  bool accepted;
  // Compared only when the text is accepted; refused rows leave it empty and are checked against
  // the text shown before.
  const char* shown;  // Format() afterwards
  // Expected after the attempt, refused or not: a refused text leaves a filled value filled
  // (BoolBad) and an empty one empty (SSNumShort).
  bool null;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of TextCase;
// without it a failure would print the raw bytes of the row.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ValueText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValueText, ReadsTextAndShowsIt) {
  const TextCase& c = GetParam();
  auto value = c.make();
  // Taken before SetVal, because a refused text must leave the value as it was: "12x" given to a
  // long of 7 still shows "7".
  const QString before = value->Format();
  EXPECT_EQ(value->SetVal(QString::fromUtf8(c.input)), c.accepted);
  EXPECT_EQ(value->Format(), c.accepted ? QString::fromUtf8(c.shown) : before);
  EXPECT_EQ(value->IsNull(), c.null);
}

// T is named by the caller and A deduced. The arguments are captured by copy, so each call of the
// factory builds a new T from the same starting values.
template <class T, class... A>
std::function<std::unique_ptr<vyData>()> Make(A... args) {
  return [=] { return std::unique_ptr<vyData>(new T(args...)); };
}

// Empty is not the same as refused: "" is accepted and makes a long null though it shows "0", and
// a bool counts as null when false. ShortOverflow needs 40000 because a short ends at 32767. The
// leap day rows cover both century rules: 2000 divides by 400 and has a 29 February, 1900 does
// not.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, ValueText,
    ::testing::Values(
        TextCase{"LongNumber", Make<vyNum<long>>(0L), " 1,234 ", true, "1234", false},
        TextCase{"LongEmpty", Make<vyNum<long>>(5L), "", true, "0", true},
        TextCase{"LongNotANumber", Make<vyNum<long>>(7L), "12x", false, "", false},
        TextCase{"ShortOverflow", Make<vyNum<short>>(short(3)), "40000", false, "", false},
        TextCase{"ShortNegative", Make<vyNum<short>>(short(3)), "-12", true, "-12", false},
        TextCase{"DoubleTwoDecimals", Make<vyDouble>(0.0, short(2)), "$1,234.5", true, "1234.50", false},
        TextCase{"DoubleBad", Make<vyDouble>(1.0, short(1)), "abc", false, "", false},
        TextCase{"Currency", Make<vyCurrency>(0.0), "12.345", true, "12.35", false},
        TextCase{"AlphaKeepsCase", Make<vyAlpha>(QString()), "Main St.", true, "Main St.", false},
        TextCase{"AlphaEmpty", Make<vyAlpha>(QString("x")), "", true, "", true},
        TextCase{"PhoneTen", Make<vyPhone>(QString()), "(555) 123-4567", true, "(555) 123-4567", false},
        TextCase{"PhoneSeven", Make<vyPhone>(QString()), "5551234", true, "555-1234", false},
        TextCase{"PhoneOther", Make<vyPhone>(QString()), "+44 20 7946 0000", true, "+44 20 7946 0000", false},
        TextCase{"SSNum", Make<vySSNum>(qint64(0)), "123-45-6789", true, "123-45-6789", false},
        TextCase{"SSNumShort", Make<vySSNum>(qint64(0)), "12345", false, "", true},
        TextCase{"BoolYes", Make<vyBool>(false), "yes", true, "Yes", false},
        TextCase{"BoolZero", Make<vyBool>(true), "0", true, "No", true},
        TextCase{"BoolBad", Make<vyBool>(true), "maybe", false, "", false},
        TextCase{"DateUs", Make<vyDate>(), "2/9/2024", true, "02/09/2024", false},
        TextCase{"DateIso", Make<vyDate>(), "2024-12-31", true, "12/31/2024", false},
        TextCase{"DateImpossible", Make<vyDate>(), "2/30/2024", false, "", true},
        TextCase{"DateLeapDay", Make<vyDate>(), "2/29/2000", true, "02/29/2000", false},
        TextCase{"DateLeapDayOfACentury", Make<vyDate>(), "1900-02-29", false, "", true},
        TextCase{"DateLeapDayOfACommonYear", Make<vyDate>(), "2/29/2023", false, "", true},
        TextCase{"DateDay31OfA30DayMonth", Make<vyDate>(), "4/31/2024", false, "", true},
        TextCase{"DateLastOfAll", Make<vyDate>(), "12/31/9999", true, "12/31/9999", false},
        TextCase{"DateYear0", Make<vyDate>(), "1/1/0000", false, "", true},
        TextCase{"DateMonth13", Make<vyDate>(), "13/1/2024", false, "", true},
        TextCase{"DateDay0", Make<vyDate>(), "1/0/2024", false, "", true},
        TextCase{"DateEmpty", Make<vyDate>(3, 4, 2020), "", true, "", true},
        TextCase{"TimePm", Make<vyTime>(), "1:05 PM", true, "13:05:00", false},
        TextCase{"TimeMidnightAm", Make<vyTime>(), "12:00:30 am", true, "00:00:30", false},
        TextCase{"TimeBad", Make<vyTime>(), "25:00", false, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every value comes back unchanged from its stored form, and its clone is
// an equal value of the same kind.
TEST(Values, StoreLoadAndCloneKeepTheValue) {
  // Declared before the values so that it is destroyed after them; the vyChoice below is given its
  // address.
  const vyChoiceItems items{{1, "Open"}, {3, "Closed"}};
  std::vector<std::unique_ptr<vyData>> values;
  // Too large for 32 bits, so a stored form that narrowed the number would show up here.
  values.push_back(std::make_unique<vyNum<long>>(-9000000000L));
  values.push_back(std::make_unique<vyNum<short>>(short(-7)));
  values.push_back(std::make_unique<vyDouble>(123.45, 2));
  values.push_back(std::make_unique<vyCurrency>(-0.5));
  values.push_back(std::make_unique<vyAlpha>(QString::fromUtf8("Zürich ☂")));
  values.push_back(std::make_unique<vyText>(QString("line 1\nline 2")));
  values.push_back(std::make_unique<vyPhone>(QString("5551234567")));
  values.push_back(std::make_unique<vyBool>(true));
  values.push_back(std::make_unique<vyDate>(12, 31, 9999));
  values.push_back(std::make_unique<vyTime>(23, 59, 59, 99));
  values.push_back(std::make_unique<vyChoice>(short(3), &items));
  values.push_back(std::make_unique<vySSNum>(qint64(987654321)));
  for (const auto& value : values) {
    SCOPED_TRACE(value->Format().toStdString());
    vyioValue stored;
    value->Store(stored);
    auto copy = value->Clone();
    EXPECT_TRUE(copy->Eq(*value));
    // typeid on a reference to a polymorphic class gives the dynamic type, so this catches a Clone
    // that returns another kind with an equal value, which Eq alone could let through.
    const vyData& copied = *copy;
    const vyData& original = *value;
    EXPECT_EQ(typeid(copied), typeid(original));
    // Emptied first, so that the equality checked after the next Load can only come from the
    // stored form and not from what Clone copied.
    copy->Load(vyioValue());  // empty
    EXPECT_TRUE(copy->IsNull());
    copy->Load(stored);
    EXPECT_TRUE(copy->Eq(*value));
    EXPECT_EQ(copy->Format(), value->Format());
    // The second way a value travels: through a vyioXval into SetVal, again starting from an
    // emptied clone.
    vyioXval xval(*value);
    auto again = value->Clone();
    again->Load(vyioValue());
    EXPECT_TRUE(again->SetVal(xval));
    EXPECT_TRUE(again->Eq(*value)) << again->Format().toStdString();
  }
}

// A damaged file may hold any integer where a date or a time is stored:
// one outside the stored range reads as no value (never as another value,
// never overflowing), and the ends of the range still read.
TEST(Values, ADateOrTimeStoredOutsideItsRangeReadsAsNone) {
  constexpr qint64 kSmallest = std::numeric_limits<qint64>::min();
  constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
  // Times end at 24 * 3600 * 100 = 8640000, which still reads as 23:59:59, while one more reads as
  // none. Dates are packed as year, month and day digits, so 10101 is year 1, month 01, day 01.
  const struct {
    std::function<std::unique_ptr<vyData>()> make;
    qint64 stored;
    const char* shown;  // empty: no value
  } cases[] = {
      {[] { return std::make_unique<vyTime>(); }, kSmallest, ""},
      {[] { return std::make_unique<vyTime>(); }, kLargest, ""},
      {[] { return std::make_unique<vyTime>(); }, -1, ""},
      {[] { return std::make_unique<vyTime>(); }, 24LL * 3600 * 100 + 1, ""},
      {[] { return std::make_unique<vyTime>(); }, 24LL * 3600 * 100, "23:59:59"},
      {[] { return std::make_unique<vyTime>(); }, 1, "00:00:00"},
      {[] { return std::make_unique<vyDate>(); }, kSmallest, ""},
      {[] { return std::make_unique<vyDate>(); }, kLargest, ""},
      // 2^32 + 2024 as the year: cut to an int, it would read 01/01/2024.
      {[] { return std::make_unique<vyDate>(); }, 42949693200101, ""},
      {[] { return std::make_unique<vyDate>(); }, 99991231, "12/31/9999"},
      {[] { return std::make_unique<vyDate>(); }, 10101, "01/01/0001"},
  };
  for (const auto& c : cases) {
    auto value = c.make();
    value->Load(vyioValue::FromInteger(c.stored));
    EXPECT_EQ(value->Format(), QString::fromLatin1(c.shown)) << c.stored;
    // The empty text doubles as the mark for no value, so one column states both expectations.
    EXPECT_EQ(value->IsNull(), *c.shown == '\0') << c.stored;
  }
}

TEST(Values, DoublesAreStoredInUnitsOfTheirLastDecimal) {
  vyDouble amount(123.45, 2);
  vyioValue stored;
  amount.Store(stored);
  EXPECT_DOUBLE_EQ(stored.AsReal(), 12345.0);
  // The number of decimals is not part of the stored form: the same 12345 reads as 12345 with none
  // and as 123.45 with two. A reader must therefore be built with the decimals the writer had.
  vyDouble raw(0.0, 0);  // read without decimals: the stored units
  raw.Load(stored);
  EXPECT_DOUBLE_EQ(raw.Value(), 12345.0);
  vyDouble scaled(0.0, 2);
  scaled.Load(stored);
  EXPECT_DOUBLE_EQ(scaled.Value(), 123.45);
}

// An amount whose half cent a double holds just below the half (1.005 is
// 1.00499999...) is stored, shown and edited as the decimal it stands for:
// halves go away from zero for both signs.
TEST(Values, HalfCentsRoundAsTheDecimalTheyStandFor) {
  // Multiplying and rounding is not enough: 1.005 * 100 gives 100.49999999999999, which would
  // round to 100, not 101. With 1e9 the double lies about 5e-9 under the half, far more than for
  // small amounts, so a tiny fixed allowance would miss it. 1.0049 guards the other side, where
  // nothing may be raised, and -0.004 must show no minus sign.
  const struct {
    double amount;
    double cents;
    const char* shown;
  } halves[] = {{0.005, 1, "0.01"},        {1.005, 101, "1.01"},       {2.675, 268, "2.68"},
                {1.015, 102, "1.02"},      {10.075, 1008, "10.08"},    {1e9 + 0.005, 100000000001, "1000000000.01"},
                {-0.005, -1, "-0.01"},     {-1.005, -101, "-1.01"},    {-2.675, -268, "-2.68"},
                {-1.015, -102, "-1.02"},   {-10.075, -1008, "-10.08"}, {-(1e9 + 0.005), -100000000001, "-1000000000.01"},
                {1.0049, 100, "1.00"},     {-0.004, 0, "0.00"}};
  for (const auto& half : halves) {
    SCOPED_TRACE(half.amount);
    const vyCurrency amount(half.amount);
    vyioValue stored;
    amount.Store(stored);
    // Exact comparison is right here, since whole cents of this size are held exactly by a double.
    EXPECT_EQ(stored.AsReal(), half.cents);
    EXPECT_EQ(vyioXval(amount).number, half.cents);
    EXPECT_EQ(amount.Format(), QString::fromLatin1(half.shown));
    vyCurrency loaded;
    loaded.Load(stored);
    EXPECT_EQ(loaded.Format(), QString::fromLatin1(half.shown));
  }
}

struct OrderCase {
  const char* name;
  // Two separate factories, so a row can compare values of different kinds.
  std::function<std::unique_ptr<vyData>()> low;
  std::function<std::unique_ptr<vyData>()> high;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class ValueOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ValueOrder, LowSortsBeforeHigh) {
  auto low = GetParam().low();
  auto high = GetParam().high();
  EXPECT_TRUE(low->Lt(*high));
  EXPECT_TRUE(high->Gt(*low));
  EXPECT_FALSE(low->Eq(*high));
  // Asked the other way round too, since an Lt that answers true to everything would pass the
  // first check.
  EXPECT_FALSE(high->Lt(*low));
  EXPECT_TRUE(*low < *high);
  EXPECT_TRUE(*low != *high);
}

// The mixed rows need comparison by value: as text "9" sorts after "10", and 9.5 in its stored
// units is 95, above 10. "B" sorts before "a" by character code, and the date row fails if month
// is compared before year.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, ValueOrder,
    ::testing::Values(OrderCase{"Long", Make<vyNum<long>>(-2L), Make<vyNum<long>>(10L)},
                      OrderCase{"ShortAgainstLong", Make<vyNum<short>>(short(9)), Make<vyNum<long>>(10L)},
                      OrderCase{"DoubleAgainstLong", Make<vyDouble>(9.5, short(1)), Make<vyNum<long>>(10L)},
                      OrderCase{"AlphaCaseKept", Make<vyAlpha>(QString("B")), Make<vyAlpha>(QString("a"))},
                      OrderCase{"EmptyAlphaFirst", Make<vyAlpha>(QString()), Make<vyAlpha>(QString(" "))},
                      OrderCase{"Date", Make<vyDate>(12, 31, 2023), Make<vyDate>(1, 1, 2024)},
                      OrderCase{"NoDateFirst", Make<vyDate>(), Make<vyDate>(1, 1, 1900)},
                      OrderCase{"Time", Make<vyTime>(9, 59, 59, 99), Make<vyTime>(10, 0)},
                      OrderCase{"Bool", Make<vyBool>(false), Make<vyBool>(true)}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Colour : short { Red = 1, Green = 2 };

}  // namespace

// An explicit specialisation cannot be written inside the unnamed namespace, which is why that is
// closed above and reopened below. It must also come before the first use of hqmVYEnum<Colour>
// that would instantiate the general template.
template <>
const vyChoiceItems* hqmVYEnumItems<Colour>() {
  // Static, so the returned pointer stays valid after the call.
  static const vyChoiceItems items{{1, "Red"}, {2, "Green"}};
  return &items;
}

namespace {

TEST(Values, EnumerationShowsItsItemAndClonesItsOwnKind) {
  hqmVYEnum<Colour> colour(Colour::Green);
  EXPECT_EQ(colour.Format(), "Green");
  // Item names are matched without regard to case: "red" finds "Red", number 1.
  EXPECT_TRUE(colour.SetVal(QString("red")));
  EXPECT_EQ(colour.Enum(), Colour::Red);
  auto clone = colour.Clone();
  // A clone made as a plain vyChoice could still show "Red"; the cast is what proves the kind is
  // kept.
  ASSERT_NE(dynamic_cast<hqmVYEnum<Colour>*>(clone.get()), nullptr);
  EXPECT_EQ(clone->Format(), "Red");
  vyChoice plain(7);
  EXPECT_EQ(plain.Format(), "7");  // a choice without items shows its number
}

TEST(Values, InitCapsRaisesEachWordsFirstLetter) {
  EXPECT_EQ(vyString::InitCaps("change order request"), "Change Order Request");
  // A hyphen starts a new word but an apostrophe does not, a word that begins with a digit keeps
  // its letters, and capitals already there are not lowered.
  EXPECT_EQ(vyString::InitCaps("RFI o'neil 2nd-floor"), "RFI O'neil 2nd-Floor");
  EXPECT_EQ(vyAlpha("meeting minutes").InitCaps().Format(), "Meeting Minutes");
}

TEST(Values, ValuesOfOtherKindsAreTakenThroughTheirNumberOrText) {
  vyNum<long> number;
  // Rounded, not cut: 41.6 becomes 42. The source's one decimal must be allowed for as well, or
  // its 416 units would come through.
  EXPECT_TRUE(number.SetVal(vyDouble(41.6, 1)));
  EXPECT_EQ(number.Value(), 42);
  vyAlpha text;
  EXPECT_TRUE(text.SetVal(vyDate(7, 4, 2021)));
  EXPECT_EQ(text.Format(), "07/04/2021");
  vyNum<short> small;
  // 100000 does not fit a short; cut to 16 bits it would become -31072. It is refused instead and
  // the target keeps its 0.
  EXPECT_FALSE(small.SetVal(vyNum<long>(100000)));
  EXPECT_EQ(small.Value(), 0);
}

}  // namespace
