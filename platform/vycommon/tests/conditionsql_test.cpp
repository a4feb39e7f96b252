// Conditions tested in SQL must pick the very records that the C++ check
// (vyioConditionList::Passes) picks, for every operator, connector, invert
// and kind of value; the C++ check is the reference in every case.

#include "testfiles.h"
#include "vycommon/conditions.h"
#include "vycommon/conditionsql.h"
#include "vycommon/openfile.h"
#include "vycommon/sqlitecall.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

using namespace vytestfiles;

namespace {

// A cursor that shows its buffer, so that the test can ask the C++ check.
class ReferenceCursor : public vyioCursor, public vyioConditionList::Row {
 public:
  using vyioCursor::vyioCursor;
  using vyioCursor::OpenFile;
  // Hands Passes the value from the cursor's buffer, so the cursor must stand on a fetched record.
  // For an unknown column it returns false and leaves `value` as it was.
  bool Value(const QString& column, vyioValue& value) const override {
    const int position = PositionOf(column);
    if (position < 0) return false;
    value = BufferValue(position);
    return true;
  }
  // Row wants a plain pointer from a const method, hence the cast; the cursors used in these tests
  // are not const themselves.
  vyioCursor* Cursor() const override { return const_cast<ReferenceCursor*>(this); }
};

struct Cell {
  const char* column;
  const char* sqlValue;  // an SQL literal, so that a value of any storage class can be planted
};

// Rows that differ in case, emptiness, sign, dates and characters beyond
// U+D7FF, and a few values stored in a form that SQLite reads otherwise than
// the C++ check does (a real in an integer column, a text and a blob).
const std::vector<std::vector<Cell>> kFixture = {
    {{"ID", "1"}, {"NAME", "'ann'"}, {"CITY", "'Oslo'"}, {"AGE", "30"}, {"SALARY", "-12.5"}, {"BORN", "19900301"}},
    {{"ID", "2"}, {"NAME", "'Ann'"}, {"CITY", "'oslo'"}, {"AGE", "-5"}, {"SALARY", "0"}, {"BORN", "20240229"}},
    {{"ID", "3"}, {"NAME", "'ANN'"}, {"CITY", "''"}, {"AGE", "0"}, {"SALARY", "1e6"}, {"BORN", "0"}},
    {{"ID", "4"}, {"NAME", "'Æsir'"}, {"CITY", "'Ålesund'"}, {"AGE", "-30"}, {"SALARY", "-0.01"}, {"BORN", "19991231"}},
    {{"ID", "5"}, {"NAME", "'\U0001F600 smile'"}, {"CITY", "'\uFB01ord'"}, {"AGE", "25"}, {"SALARY", "2.5"}},
    {{"ID", "6"}, {"NAME", "'Bob'"}, {"CITY", "'Bergen'"}, {"AGE", "2.5"}, {"SALARY", "3"}, {"BORN", "20000101"}},
    {{"ID", "7"}, {"NAME", "'Cid'"}, {"CITY", "x'4f736c6f'"}, {"AGE", "'12abc'"}, {"SALARY", "' 7 '"}},
    {{"ID", "8"}, {"NAME", "''"}, {"CITY", "'Oslo'"}, {"AGE", "' -5'"}, {"SALARY", "-3"}, {"BORN", "20240301"}},
};

// Compares with a default-built vyioValue, a case of its own beside the empty text that Is(column,
// op, "") passes.
vyioConditionList IsEmptyValue(const char* column, short op) {
  return vyioConditionList(kPeople, column, op, vyioValue());
}
// Fills in the definition field by field, so that the field type and the value are chosen
// separately: the date case gives a text and leaves the number 0, the number case gives an empty
// text.
vyioConditionList Raw(const char* column, short op, vyioFieldType type, const char* text, double number = 0) {
  xc_cond_def def;
  def.column = column;
  def.compare = op;
  def.fieldType = static_cast<short>(type);
  def.text = QString::fromUtf8(text);
  def.number = number;
  vyioConditionList list;
  list.Add(def);
  return list;
}

struct PushCase {
  std::string name;
  std::function<vyioConditionList()> list;
};

void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

// Makes one case for each of the seven operators, named like "TextEmptyNE". `make` gets the
// operator and builds the list only when a test calls it.
std::vector<PushCase> EveryOperator(const char* prefix, const std::function<vyioConditionList(short)>& make) {
  static const std::pair<const char*, short> kOps[] = {{"EQ", XC_EQ}, {"NE", XC_NE}, {"LT", XC_LT},
                                                       {"LE", XC_LE}, {"GT", XC_GT}, {"GE", XC_GE},
                                                       {"CONTAINS", XC_CONTAINS}};
  std::vector<PushCase> cases;
  for (const auto& [name, op] : kOps) {
    // `make` is copied because the case outlives this call. `op = op` is needed because C++17 does
    // not let a lambda capture a structured binding by its plain name.
    cases.push_back(PushCase{std::string(prefix) + name, [make, op = op] { return make(op); }});
  }
  return cases;
}

// Fourteen prefixes times seven operators plus seven single cases give 105 lists, each run through
// both tests of PushedConditionCase. The names become test names, so they must be unique and hold
// no spaces or signs.
std::vector<PushCase> AllCases() {
  std::vector<PushCase> cases;
  auto add = [&](std::vector<PushCase> more) { cases.insert(cases.end(), more.begin(), more.end()); };
  add(EveryOperator("TextCaseKept", [](short op) { return Is("NAME", op, "Ann"); }));
  add(EveryOperator("TextEmpty", [](short op) { return Is("CITY", op, ""); }));
  add(EveryOperator("EmptyValue", [](short op) { return IsEmptyValue("NAME", op); }));
  // UTF-16 and UTF-8 order such texts differently. Row 5's name starts with U+1F600: its first
  // UTF-16 unit, D83D, comes before FB00, but its first UTF-8 byte, F0, comes after the EF that
  // begins U+FB00. A bytewise comparison in SQL would thus contradict one by QString.
  add(EveryOperator("TextBeyondD7FF", [](short op) { return Is("NAME", op, "\uFB00"); }));
  add(EveryOperator("TextSurrogates", [](short op) { return Is("CITY", op, "\U0001F600"); }));
  add(EveryOperator("TextOnRealColumn", [](short op) { return Is("SALARY", op, "3"); }));
  add(EveryOperator("TextOnNumberColumn", [](short op) { return Is("AGE", op, "25"); }));
  add(EveryOperator("NegativeNumber", [](short op) { return Is("AGE", op, -5); }));
  add(EveryOperator("RealNumber", [](short op) { return Is("SALARY", op, -0.01); }));
  add(EveryOperator("NumberOnTextColumn", [](short op) { return Is("NAME", op, 0.0); }));
  add(EveryOperator("IntegerValue", [](short op) {
    return vyioConditionList(kPeople, "AGE", op, vyioValue::FromInteger(25));
  }));
  add(EveryOperator("RawDate", [](short op) { return Raw("BORN", op, vyioFieldType::Date, "20000101"); }));
  add(EveryOperator("RawNumber", [](short op) { return Raw("SALARY", op, vyioFieldType::Number, "", 0); }));
  add(EveryOperator("RawAlpha", [](short op) { return Raw("CITY", op, vyioFieldType::Alpha, "Oslo"); }));
  cases.push_back({"UnknownOperatorFails", [] { return Is("AGE", 42, 1); }});
  cases.push_back({"UnknownColumnFails", [] { return Is("NOPE", XC_EQ, 1); }});
  cases.push_back({"EmptyListPasses", [] { return vyioConditionList(); }});
  // Row 8 tells the readings apart: its city is Oslo but its name is empty, so it fails here,
  // while Oslo or (age below 0 and a name) would let it through.
  cases.push_back({"AndOrLeftToRight", [] {
                     return Is("CITY", XC_EQ, "Oslo").Add(Is("AGE", XC_LT, 0.0), XC_OR).Add(Is("NAME", XC_NE, ""), XC_AND);
                   }});
  // Row 3 tells the readings apart: its age 0 fails the first condition, but without the group its
  // salary of 1e6 would let it in through the Or.
  cases.push_back({"GroupJoinedAsOne", [] {
                     return Is("AGE", XC_GE, 25).Add(Is("CITY", XC_EQ, "").Add(Is("SALARY", XC_GT, 0.0), XC_OR), XC_AND);
                   }});
  // Row 6 is Bob, with the real 2.5 in an integer column. His name alone settles this Or and the
  // And below, whatever SQL can say of the age.
  cases.push_back({"ExactOrUnknown", [] { return Is("NAME", XC_EQ, "Bob").Add(Is("AGE", XC_GT, 10), XC_OR); }});
  cases.push_back({"ExactAndUnknown", [] { return Is("NAME", XC_NE, "Bob").Add(Is("AGE", XC_GT, 10), XC_AND); }});
  return cases;
}

class PushedConditions : public ::testing::Test {
 protected:
  // Rows go in by plain SQL literals, so that texts and a blob can be planted where the column
  // expects something else. They are inserted in ID order into a new table, and the tests rely on
  // row ids rising with the IDs: they compare verdicts sorted by row id with fetches on index 0.
  void SetUp() override {
    ASSERT_EQ(file_.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ReferenceCursor cursor(file_, kPeople, 0);
    for (const auto& row : kFixture) {
      // A column that a row leaves out, such as BORN in rows 5 and 7, is left out of the INSERT
      // too and gets the table's default.
      QByteArray columns, values;
      for (const auto& cell : row) {
        columns += (columns.isEmpty() ? "" : ",") + vyiosql::Quote(cell.column);
        values += (values.isEmpty() ? "" : ",") + QByteArray(cell.sqlValue);
      }
      const QByteArray sql = "INSERT INTO " + cursor.OpenFile()->Qualified(vyiosql::Quote("PEOPLE")) + '(' + columns +
                             ") VALUES(" + values + ')';
      ASSERT_EQ(vyiosql::Exec(cursor.OpenFile()->Db(), sql.constData()), SQLITE_OK) << sql.constData();
    }
  }

  void TearDown() override {
    for (short handle : handles_) xc_term_conditions(handle, true);
  }

  short Set(const vyioConditionList& list) {
    xc_init_def setup;
    setup.fileNum = file_.FileNum();
    setup.table = kPeople;
    const short handle = xc_init_conditions(setup, true);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(xc_put_conditions(handle, list), 0);
    handles_.push_back(handle);
    return handle;
  }

  // The C++ check's verdict on every record, by row id.
  std::map<qint64, bool> Reference(const vyioConditionList& list) {
    // No conditions are attached to this cursor, so it visits every record and Passes alone gives
    // the verdict.
    ReferenceCursor cursor(file_, kPeople, 0);
    std::map<qint64, bool> verdicts;
    for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext())
      verdicts[cursor.CurrentRow()] = list.Passes(cursor, {});
    return verdicts;
  }

  // The row ids a cursor with the attached sets fetches, in index order.
  std::vector<qint64> Fetched(const std::vector<vyioAttachedCondition>& sets, short index = 0) {
    vyioCursor cursor(file_, kPeople, index);
    for (const auto& set : sets)
      EXPECT_EQ(cursor.AttachCondition(set.handle, set.apply, set.invert,
                                       static_cast<vyioCursor::ConditionConnector>(set.connector)),
                vyioStatus::Success);
    std::vector<qint64> rows;
    for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext()) rows.push_back(cursor.CurrentRow());
    return rows;
  }

  // What the SQL tests say of every record: (may pass, may fail).
  std::map<qint64, std::pair<bool, bool>> SqlVerdicts(const vyioConditionSql& sql) {
    ReferenceCursor cursor(file_, kPeople, 0);
    // IS NOT 0 counts NULL as true, so a test that comes out NULL rules nothing out. The pair
    // (true, false) means surely passes, (false, true) surely fails, and (true, true) leaves the
    // record to the C++ check.
    const QByteArray text = "SELECT \"_vyrow\", (" + sql.MayPass().sql + ") IS NOT 0, (" + sql.MayFail().sql +
                            ") IS NOT 0 FROM " + cursor.OpenFile()->Qualified(vyiosql::Quote("PEOPLE"));
    vyiosql::Statement stmt(cursor.OpenFile()->Db(), text);
    EXPECT_TRUE(stmt.Get()) << text.constData();
    // One running number serves both tests: MayPass stands first in the statement, so its values
    // must be bound first, from 1 on.
    int parameter = 1;
    for (const auto& value : sql.MayPass().values) vyiosql::Bind(stmt.Get(), parameter++, value);
    for (const auto& value : sql.MayFail().values) vyiosql::Bind(stmt.Get(), parameter++, value);
    std::map<qint64, std::pair<bool, bool>> verdicts;
    while (sqlite3_step(stmt.Get()) == SQLITE_ROW)
      verdicts[sqlite3_column_int64(stmt.Get(), 0)] = {sqlite3_column_int(stmt.Get(), 1) != 0,
                                                        sqlite3_column_int(stmt.Get(), 2) != 0};
    return verdicts;
  }

  // Tells OfList the quoted SQL name of a column, found without regard to case. A name outside the
  // list, such as NOPE, gives an empty result.
  static QByteArray ColumnOf(const QString& column) {
    for (const char* known : {"ID", "NAME", "CITY", "AGE", "SALARY", "BORN"})
      if (column.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return vyiosql::Quote(known);
    return {};
  }

  DataFolder folder_;
  vyioDataFile file_;
  std::vector<short> handles_;
};

class PushedConditionCase : public PushedConditions, public ::testing::WithParamInterface<PushCase> {};

// A quoted name, a schema's or a column's, reads back as the name it was.
TEST(SqlNames, AQuotedNameReadsBackAsItWas) {
  // A quote inside a name must stay distinct from the enclosing ones; the name made of two quotes
  // alone tests this hardest.
  for (const char* name : {"f0", "f12", "PEOPLE", "a\"b", "\"\"", ""}) {
    EXPECT_EQ(vyiosql::Unquote(vyiosql::Quote(QString::fromUtf8(name))), QString::fromUtf8(name)) << name;
  }
}

TEST_P(PushedConditionCase, SqlNeverContradictsTheCxxCheck) {
  const vyioConditionList list = GetParam().list();
  const auto reference = Reference(list);
  // Without this count, a walk that ended early would let the loop below succeed on too few
  // records.
  ASSERT_EQ(reference.size(), kFixture.size());
  const auto sql = SqlVerdicts(vyioConditionSql::OfList(list, false, ColumnOf));
  for (const auto& [row, passes] : reference) {
    const auto [mayPass, mayFail] = sql.at(row);
    // Saying "may" to both is allowed here. What fails is ruling out the true verdict, such as a
    // passing record that SQL says cannot pass: a fetch relying on that would lose it.
    EXPECT_TRUE(passes ? mayPass : mayFail) << "row " << row;
  }
}

TEST_P(PushedConditionCase, FetchesPickWhatTheCxxCheckPicks) {
  const vyioConditionList list = GetParam().list();
  const auto reference = Reference(list);
  const short handle = Set(list);
  // The inverted run must give exactly the records that the plain run leaves out, so a value that
  // SQL reads differently cannot drop out of both.
  for (bool invert : {false, true}) {
    std::vector<qint64> expected;
    for (const auto& [row, passes] : reference)
      if (passes != invert) expected.push_back(row);
    EXPECT_EQ(Fetched({{handle, true, invert, XC_AND}}), expected) << (invert ? "inverted" : "plain");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperatorAndType, PushedConditionCase, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(PushedConditions, PlainValuesAreDecidedWhollyInSql) {
  // Text on text columns and numbers on number columns need no C++ check.
  for (const auto& list : {Is("NAME", XC_LT, "ann"), Is("CITY", XC_GE, ""), Is("BORN", XC_GT, 19991231),
                           Is("SALARY", XC_LE, -0.01), Is("NAME", XC_EQ, "\U0001F600 smile")}) {
    const auto reference = Reference(list);
    const auto sql = SqlVerdicts(vyioConditionSql::OfList(list, false, ColumnOf));
    for (const auto& [row, passes] : reference) {
      if (row == 7) continue;  // its city is a blob, its age and salary texts
      // Stricter than the test for contradictions: exactly one of the pair may be true, so an
      // undecided answer fails. AGE is not among the lists, as rows 6 and 8 also hold a real and a
      // text there.
      EXPECT_EQ(sql.at(row), std::make_pair(passes, !passes)) << "row " << row;
    }
  }
}

TEST_F(PushedConditions, SetsJoinWithTheirConnectorsInvertAndApplyFlags) {
  const vyioConditionList oslo = Is("CITY", XC_EQ, "Oslo");
  const vyioConditionList young = Is("AGE", XC_LT, 26);
  const vyioConditionList named = Is("NAME", XC_GT, "B");
  const short sets[] = {Set(oslo), Set(young), Set(named)};
  const std::map<qint64, bool> verdicts[] = {Reference(oslo), Reference(young), Reference(named)};
  // The bits of mask choose the flags: 0 to 2 invert the sets, 3 and 4 join sets 1 and 2 with Or,
  // and 7 switches set 1 off. Mask 17, bits 0 and 4, reads ((not Oslo) and young) or named.
  for (int mask = 0; mask < 1 << 8; ++mask) {
    std::vector<vyioAttachedCondition> attached;
    for (int i = 0; i < 3; ++i) {
      const bool invert = (mask >> i) & 1;
      const short connector = i > 0 && ((mask >> (2 + i)) & 1) ? XC_OR : XC_AND;
      const bool apply = i != 1 || !((mask >> 7) & 1);
      attached.push_back({sets[i], apply, invert, connector});
    }
    std::vector<qint64> expected;
    for (const auto& [row, unused] : verdicts[0]) {
      bool result = true;
      bool first = true;
      for (int i = 0; i < 3; ++i) {
        if (!attached[i].apply) continue;
        const bool passes = verdicts[i].at(row) != attached[i].invert;
        // Folds from left to right. The first applied set ignores its connector, and with set 1
        // off, set 2 joins set 0's result by its own. A switched-off set has to be skipped before
        // this: counted as passing, it would make an Or true for every record.
        result = first ? passes : attached[i].connector == XC_OR ? result || passes : result && passes;
        first = false;
      }
      if (result) expected.push_back(row);
    }
    EXPECT_EQ(Fetched(attached), expected) << "mask " << mask;
  }
}

TEST_F(PushedConditions, EachOpenOfTheFileFetchesWithItsOwnConditions) {
  // What one open of the file prepared is kept for the next: it must serve
  // only fetches with the same conditions.
  const vyioConditionList lists[] = {Is("CITY", XC_EQ, "Oslo"), Is("AGE", XC_LT, 26), Is("CITY", XC_EQ, "Oslo")};
  // The third list repeats the first, so the same conditions return after others were used in
  // between.
  for (const auto& list : lists) {
    // The records stay in the file while it is closed; the condition set is made anew for each
    // open.
    file_.Close();
    ASSERT_EQ(file_.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    std::vector<qint64> expected;
    for (const auto& [row, passes] : Reference(list))
      if (passes) expected.push_back(row);
    EXPECT_EQ(Fetched({{Set(list), true, false, XC_AND}}), expected);
    // A fetch without conditions must not pick up what the limited walk just prepared: all eight
    // records have to come back.
    EXPECT_EQ(Fetched({}).size(), kFixture.size());
  }
}

TEST_F(PushedConditions, ChangedConditionsReachAWalkUnderWay) {
  const short handle = Set(Is("CITY", XC_EQ, "Oslo"));
  vyioCursor cursor(file_, kPeople, 0);
  vyNum<long> id;
  cursor.AttachColumn("ID", id);
  ASSERT_EQ(cursor.AttachCondition(handle), vyioStatus::Success);
  ASSERT_EQ(cursor.FetchFirst(), vyioStatus::Success);
  EXPECT_EQ(id.Value(), 1);
  // The new list applies from the current position on. After record 1 the next ages below 0 are -5
  // in 2 and -30 in 4; the 0 of record 3 is skipped.
  ASSERT_EQ(xc_put_conditions(handle, Is("AGE", XC_LT, 0.0)), 0);
  ASSERT_EQ(cursor.FetchNext(), vyioStatus::Success);
  EXPECT_EQ(id.Value(), 2);
  ASSERT_EQ(cursor.FetchNext(), vyioStatus::Success);
  EXPECT_EQ(id.Value(), 4);
  // With the set ended, the walk goes on from 4 without a limit, and 5 comes next although its age
  // of 25 fails the last list.
  ASSERT_EQ(xc_term_conditions(handle, true), 0);
  ASSERT_EQ(cursor.FetchNext(), vyioStatus::Success);
  EXPECT_EQ(id.Value(), 5);
}

}  // namespace
