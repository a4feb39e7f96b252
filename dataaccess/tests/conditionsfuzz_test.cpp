// The reader of the correspondence log's conditions XML (the advanced
// search that any automation client may hand the log's filter), fuzzed as
// the data files are: a bounded random mutator over valid conditions XML
// sets the attributes of its conditions to hostile values (counts of
// parentheses far beyond the conditions, negative ones, numbers past the
// integers), drops and repeats conditions and cuts or garbles the text.  The
// reader must answer S_OK or E_INVALIDARG, never crash (groups nested by the
// hundred thousand would run the stack out), and never allocate
// in proportion to a count the text asks for: under the sanitizers no
// single allocation of this program may exceed 256 MiB, so that an input
// that asks for groups by the hundred million ends the program with its
// report.  The inputs are made from a seed (VY_FUZZ_SEED, VY_FUZZ_INPUTS);
// kept inputs go into conditionsfuzzcorpus/ ("read-*.xml" must read,
// "refused-*.xml" must be refused), which the corpus test replays.

#include "dataaccess/corrlog/CorrLogEntrySearchFilter.h"

#include "com/atlbase.h"
#include "core/records/datafiledecls.h"
#include "qzfilespecs.h"
#include "testsupport/fuzzinput.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

// The test program's own COM module.
CComModule theModule;

// Read by the sanitizers' runtime as it starts; the options given in
// ASAN_OPTIONS are read after these and add to them.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=256"; }

namespace {

// ---- making inputs

// One condition as the log window's panel writes it, by attribute.
struct Condition {
  std::map<QByteArray, QByteArray> item{{"Value", ""}, {"Operation", "1"}, {"Connector", "0"}};
  std::map<QByteArray, QByteArray> compare{{"ItemName", "CLSUBJ"}, {"Type", "0"}};
  std::map<QByteArray, QByteArray> parens{{"Open", "0"}, {"Close", "0"}};
};

QByteArray Attributes(const std::map<QByteArray, QByteArray>& attributes) {
  QByteArray text;
  for (const auto& [name, value] : attributes) text += ' ' + name + "=\"" + value + '"';
  return text;
}

QByteArray Xml(const std::vector<Condition>& conditions) {
  QByteArray text = "<C3Condtion><Conditions>";
  for (const Condition& condition : conditions)
    text += "<ConditionItem" + Attributes(condition.item) + "><CompareItem" + Attributes(condition.compare) +
            "/><Parens" + Attributes(condition.parens) + "/></ConditionItem>";
  return text + "</Conditions></C3Condtion>";
}

// Conditions over columns of each kind the log searches, with values that
// read.
struct Column {
  const char* name;
  const char* type;
  const char* value;
};
constexpr Column kColumns[] = {
    {"CLSUBJ", "0", "Roof samples"}, {"CLSUBJ", "0", "%deposit%"}, {"CLDATE", "3", "12/12/2025"},
    {"CLTIME", "4", "6:00:00 AM"},   {"CLID", "1", "42"},           {"CLCOMM", "5", "long text"},
};

const QByteArray kValues[] = {
    "-1", "0", "1", "2", "3", "7", "100000000", "32767", "32768", "65536", "2147483647", "2147483648",
    "-2147483648", "99999999999999999999", "1e9", " 1", "0x10", "", "x", "CLNOSUCH", "13/45/2025", "&amp;", "%",
};

template <class T, size_t N>
const T& Pick(QRandomGenerator& random, const T (&items)[N]) {
  return items[random.bounded(static_cast<quint32>(N))];
}

Condition ValidCondition(QRandomGenerator& random) {
  const Column& column = Pick(random, kColumns);
  Condition condition;
  condition.compare["ItemName"] = column.name;
  condition.compare["Type"] = column.type;
  condition.item["Value"] = column.value;
  condition.item["Operation"] = QByteArray::number(1 + random.bounded(6));
  condition.item["Connector"] = QByteArray::number(random.bounded(3));
  return condition;
}

// Between one and four valid conditions, the first two grouped now and
// then.
std::vector<Condition> ValidConditions(QRandomGenerator& random) {
  std::vector<Condition> conditions(1 + random.bounded(4));
  for (Condition& condition : conditions) condition = ValidCondition(random);
  if (conditions.size() >= 2 && random.bounded(2)) {
    conditions[0].parens["Open"] = "1";
    conditions[1].parens["Close"] = "1";
  }
  return conditions;
}

void MutateAttribute(QRandomGenerator& random, std::vector<Condition>& conditions) {
  Condition& condition = conditions[random.bounded(static_cast<quint32>(conditions.size()))];
  std::map<QByteArray, QByteArray>* const parts[] = {&condition.parens, &condition.parens, &condition.item,
                                                     &condition.compare};
  std::map<QByteArray, QByteArray>& part = *Pick(random, parts);
  auto at = part.begin();
  std::advance(at, random.bounded(static_cast<quint32>(part.size())));
  at->second = Pick(random, kValues);
}

// The text cut short, or with a piece of it repeated or garbled.
QByteArray MutateText(QRandomGenerator& random, QByteArray text) {
  const auto at = static_cast<qsizetype>(random.bounded(static_cast<quint32>(text.size())));
  switch (random.bounded(3)) {
    case 0: return text.left(at);
    case 1: return text.insert(at, text.mid(at, 1 + static_cast<qsizetype>(random.bounded(60))));
    default: return text.replace(at, 1, Pick(random, kValues));
  }
}

QByteArray MakeInput(int seed, int number) {
  QRandomGenerator random(static_cast<quint32>(seed) * 1000003u + static_cast<quint32>(number));
  std::vector<Condition> conditions = ValidConditions(random);
  const quint32 mutations = random.bounded(4);
  for (quint32 i = 0; i < mutations; ++i) {
    if (random.bounded(5) == 0)
      conditions.push_back(conditions[random.bounded(static_cast<quint32>(conditions.size()))]);
    else
      MutateAttribute(random, conditions);
  }
  const QByteArray text = Xml(conditions);
  return random.bounded(6) == 0 ? MutateText(random, text) : text;
}

// ---- running inputs

class ConditionsXmlFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("conditions")));
    qzDeclareDataFiles();
    ASSERT_EQ(file_.OpenOrCreatePrenamed(QStringLiteral("QZD")), vyioStatus::Success);
  }

  HRESULT Read(const QByteArray& xml) {
    input_.Set(xml);
    vyioConditionList conditions;
    return vyCorrLogSearch::XmlConditions(QString::fromUtf8(xml), file_.FileNum(), QZD_CORRESPONDENCE_LOG, &conditions);
  }

  vyioDataFile file_;
  vytest::FuzzInput input_{"conditions XML"};
};

QByteArray OneCondition(const char* open, const char* close) {
  Condition condition;
  condition.parens = {{"Open", open}, {"Close", close}};
  return Xml({condition});
}

// Three conditions with the parentheses of each (open, close) as given.
QByteArray ThreeConditions(const std::vector<std::pair<const char*, const char*>>& parens) {
  std::vector<Condition> conditions(3);
  for (size_t i = 0; i < conditions.size(); ++i) conditions[i].parens = {{"Open", parens[i].first}, {"Close", parens[i].second}};
  return Xml(conditions);
}

// Conditions each opening a group inside the one before, all closed by the
// last: groups nested `depth` deep.
QByteArray Nested(int depth) {
  std::vector<Condition> conditions(static_cast<size_t>(depth));
  for (Condition& condition : conditions) condition.parens["Open"] = "1";
  conditions.back().parens["Close"] = QByteArray::number(depth);
  return Xml(conditions);
}

}  // namespace

TEST_F(ConditionsXmlFuzz, ParenthesesOutsideTheConditionsOrNestedTooDeepAreRefused) {
  const struct {
    const char* name;
    QByteArray xml;
    HRESULT expected;
  } cases[] = {
      {"one group", OneCondition("1", "1"), S_OK},
      {"a group inside a group", ThreeConditions({{"2", "0"}, {"0", "1"}, {"1", "2"}}), S_OK},
      {"a negative open", OneCondition("-1", "0"), E_INVALIDARG},
      {"a negative close", OneCondition("0", "-1"), E_INVALIDARG},
      {"more opened than there are conditions", OneCondition("2", "2"), E_INVALIDARG},
      {"more closed than there are conditions", ThreeConditions({{"1", "0"}, {"1", "0"}, {"2", "4"}}), E_INVALIDARG},
      {"more open at a time than there are conditions", ThreeConditions({{"3", "0"}, {"1", "2"}, {"0", "2"}}),
       E_INVALIDARG},
      {"a close before its open", ThreeConditions({{"0", "1"}, {"1", "0"}, {"0", "0"}}), E_INVALIDARG},
      {"an open never closed", ThreeConditions({{"1", "0"}, {"0", "0"}, {"0", "0"}}), E_INVALIDARG},
      {"the most an integer holds", OneCondition("2147483647", "2147483647"), E_INVALIDARG},
      {"groups nested as deep as they may", Nested(vyCorrLogSearch::kMostNestedGroups), S_OK},
      {"groups nested one deeper", Nested(vyCorrLogSearch::kMostNestedGroups + 1), E_INVALIDARG},
      {"a hundred thousand groups each inside the one before", Nested(100000), E_INVALIDARG},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.xml), c.expected) << c.name;
}

TEST_F(ConditionsXmlFuzz, RandomConditionsAreReadOrRefusedAndNeverCrash) {
  const auto [seed, inputs] = vytest::FuzzRun::FromEnvironment(400);
  int read = 0;
  int refused = 0;
  for (int n = 0; n < inputs; ++n) {
    const QByteArray xml = MakeInput(seed, n);
    const HRESULT answer = Read(xml);
    EXPECT_TRUE(answer == S_OK || answer == E_INVALIDARG) << xml.constData();
    ++(answer == S_OK ? read : refused);
  }
  // Some inputs must be read whole, or the fuzzing tests nothing.
  EXPECT_GT(read, inputs / 4);
  std::printf("conditions XML fuzz: seed %d, %d inputs run, 0 crashes; %d read, %d refused\n", seed, inputs, read,
              refused);
}

TEST_F(ConditionsXmlFuzz, KeptInputsStillHold) {
  const QDir corpus(QStringLiteral(CONDITIONS_FUZZ_CORPUS));
  const QStringList kept = corpus.entryList({"*.xml"}, QDir::Files, QDir::Name);
  ASSERT_FALSE(kept.isEmpty());
  for (const QString& name : kept) {
    QFile file(corpus.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const HRESULT answer = Read(file.readAll());
    EXPECT_EQ(answer, name.startsWith(QStringLiteral("read-")) ? S_OK : E_INVALIDARG) << name.toStdString();
  }
}
