// The advanced search conditions of a condition set written as the
// conditions XML that the entry container reads.

#include "corrlog/view/ConditionsXml.h"
#include "testsupport/testenv.h"
#include "vycommon/conditions.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QRegularExpression>

namespace {

constexpr short kLog = 1;

// Gives each test its own folder with a data file of one table and an empty condition set over it,
// held in handle_. SetUp goes from folder to declaration to open file to set, as each step uses
// what the one before made. TearDown ends the set while file_ still exists, since members are
// destroyed after it has run.
class ConditionsXmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    vyioFileDecl decl;
    decl.code = "CLX";
    decl.baseName = "conditions";
    vyioTableDecl table;
    table.number = kLog;
    table.name = "LOG";
    table.columns = {vyioColumnDecl::Long("CLID"), vyioColumnDecl::Date("CLDATE")};
    table.indexes = {{0, {"CLID"}, true}};
    decl.tables = {table};
    vyioFileKinds::Declare(decl);
    ASSERT_EQ(file_.OpenOrCreatePrenamed("CLX"), vyioStatus::Success);
    xc_init_def setup;
    setup.fileNum = file_.FileNum();
    setup.table = kLog;
    handle_ = xc_init_conditions(setup, true);
    ASSERT_NE(handle_, 0);
  }
  void TearDown() override { (void)xc_term_conditions(handle_, true); }

  vyioDataFile file_;
  short handle_ = 0;
};

// Fills the fields that are written as CompareItem attributes. The negative fileType shows that
// the sign survives: the XML must hold -2.
xc_item_def Item(const char* name, short type) {
  xc_item_def item;
  item.classType = XC_CLASS_FIELD;
  item.classNum = 3;
  item.itemName = QString::fromLatin1(name);
  item.itemNum = 17;
  item.applAbbr = QStringLiteral("QZD");
  item.fileType = -2;
  item.fileNum = 4;
  item.recType = 26;
  item.type = type;
  item.section = 5;
  return item;
}

// CLDATE at or after February 29, 2024, with an opening paren. The connector is left unset, and
// the XML is expected to give 0 for it. The parts are month, day and year in that order, and
// valueText carries the same day as text.
xc_cond_def DateCondition() {
  xc_cond_def condition;
  condition.compareItem = Item("CLDATE", XC_ITEM_DATE);
  condition.valueItem.type = XC_ITEM_DATE;
  condition.value.parts[0] = 2;  // month
  condition.value.parts[1] = 29;
  condition.value.parts[2] = 2024;
  condition.valueText = QStringLiteral("2/29/2024");
  condition.operation = XC_GE;
  condition.open = 1;
  return condition;
}

// Closes the paren that DateCondition opens, so the two balance when chosen in that order. The
// ampersand and the quotes cannot stand raw in a double-quoted attribute, so they show whether the
// writer escapes them.
xc_cond_def SubjectCondition() {
  xc_cond_def condition;
  condition.compareItem = Item("CLSUBJ", XC_ITEM_ALPHA);
  condition.value.text = QStringLiteral("Roof & \"gutters\"");
  condition.valueText = condition.value.text;
  condition.operation = XC_EQ;
  condition.connector = XC_OR;
  condition.protect = 1;
  condition.close = 1;
  return condition;
}

// The attribute names of the first element of that name, in the order written.
QStringList AttributeOrder(const QString& xml, const QString& element) {
  // Works on the raw text because a DOM attribute map has no order. The space after the name keeps
  // longer tag names from matching, and the match ends at the first closing bracket, so a value
  // holding a raw one would cut the list short. A Parens tag with Open="1" Close="0" gives Open,
  // Close.
  const QRegularExpression tag(QStringLiteral("<%1 ([^>]*)/?>").arg(element));
  const QRegularExpressionMatch match = tag.match(xml);
  QStringList names;
  const QRegularExpression attribute(QStringLiteral("(\\w+)=\""));
  for (auto it = attribute.globalMatch(match.captured(1)); it.hasNext();) names << it.next().captured(1);
  return names;
}

TEST_F(ConditionsXmlTest, ASetWithoutConditionsGivesAnEmptyText) {
  const CComBSTR xml = ConditionsToXml(handle_);
  // CComBSTR's ! is true for a null string, so this asks for an allocated string of length 0, not
  // a null one.
  EXPECT_FALSE(!xml);
  EXPECT_EQ(xml.Length(), 0u);
  EXPECT_EQ(ConditionsToXml(9999).Length(), 0u);
}

TEST_F(ConditionsXmlTest, EachConditionIsOneItemWithCompareValueAndParensInOrder) {
  ASSERT_EQ(xc_set_chosen_conditions(handle_, {DateCondition(), SubjectCondition()}), 0);
  const QString xml = ConditionsToXml(handle_).ToQString();
  EXPECT_TRUE(xml.startsWith(QStringLiteral("<C3Condtion><Conditions><ConditionItem "))) << xml.toStdString();

  QDomDocument document;
  ASSERT_TRUE(document.setContent(xml));
  const QDomElement root = document.documentElement();
  EXPECT_EQ(root.tagName(), QStringLiteral("C3Condtion"));
  EXPECT_EQ(root.childNodes().count(), 1);
  const QDomNodeList items = root.firstChildElement(QStringLiteral("Conditions")).childNodes();
  ASSERT_EQ(items.count(), 2);
  for (int i = 0; i < items.count(); ++i) {
    const QDomNodeList children = items.at(i).childNodes();
    ASSERT_EQ(children.count(), 3);
    EXPECT_EQ(children.at(0).nodeName(), QStringLiteral("CompareItem"));
    EXPECT_EQ(children.at(1).nodeName(), QStringLiteral("ValueItem"));
    EXPECT_EQ(children.at(2).nodeName(), QStringLiteral("Parens"));
  }
  const QDomElement date = items.at(0).toElement();
  EXPECT_EQ(date.attribute(QStringLiteral("Value")), QStringLiteral("2/29/2024"));
  // Operations and connectors are written as numbers: XC_GE comes out as 6, the unset connector as
  // 0, and XC_OR further down as 2.
  EXPECT_EQ(date.attribute(QStringLiteral("Operation")), QStringLiteral("6"));
  EXPECT_EQ(date.attribute(QStringLiteral("Connector")), QStringLiteral("0"));
  const QDomElement compare = date.firstChildElement(QStringLiteral("CompareItem"));
  EXPECT_EQ(compare.attribute(QStringLiteral("ItemName")), QStringLiteral("CLDATE"));
  EXPECT_EQ(compare.attribute(QStringLiteral("FileType")), QStringLiteral("-2"));
  EXPECT_EQ(compare.attribute(QStringLiteral("RecType")), QStringLiteral("26"));
  EXPECT_EQ(date.firstChildElement(QStringLiteral("Parens")).attribute(QStringLiteral("Open")), QStringLiteral("1"));
  const QDomElement subject = items.at(1).toElement();
  EXPECT_EQ(subject.attribute(QStringLiteral("Value")), QStringLiteral("Roof & \"gutters\""));
  EXPECT_EQ(subject.attribute(QStringLiteral("Connector")), QStringLiteral("2"));
  EXPECT_EQ(subject.attribute(QStringLiteral("Protect")), QStringLiteral("1"));
  EXPECT_EQ(subject.firstChildElement(QStringLiteral("Parens")).attribute(QStringLiteral("Close")), QStringLiteral("1"));

  EXPECT_EQ(AttributeOrder(xml, QStringLiteral("ConditionItem")),
            (QStringList{"Value", "ValueStr", "Operation", "Connector", "Protect"}));
  EXPECT_EQ(AttributeOrder(xml, QStringLiteral("CompareItem")),
            (QStringList{"ClassType", "ClassNum", "ItemName", "ItemNum", "ApplAbbr", "FileType", "FileNum", "RecType",
                         "Type", "Section"}));
  EXPECT_EQ(AttributeOrder(xml, QStringLiteral("Parens")), (QStringList{"Open", "Close"}));
  // Written again from the start: the set is read from its first condition.
  EXPECT_EQ(ConditionsToXml(handle_).ToQString(), xml);
}

struct ValueCase {
  short type;
  VARTYPE expected;
};

TEST(ConditionValueTest, TheCompareItemsTypeDecidesTheValuesType) {
  // Codes 0 and 5 give text, 2 a short integer, 3 and 4 a date, and 1, 6 and 9 a double. Code 10
  // has no value type and gives an empty variant.
  const ValueCase cases[] = {{0, VT_BSTR}, {5, VT_BSTR}, {2, VT_I2},  {3, VT_DATE}, {4, VT_DATE},
                             {1, VT_R8},   {6, VT_R8},   {9, VT_R8},  {10, VT_EMPTY}};
  for (const ValueCase& test : cases) {
    xc_cond_def condition;
    condition.compareItem.type = test.type;
    condition.value.parts[0] = 1;
    condition.value.parts[1] = 2;
    condition.value.parts[2] = 2000;
    EXPECT_EQ(ConditionValue(condition).vt, test.expected) << "type " << test.type;
  }
}

// A DATE counts days from December 30, 1899, with the time of day as the fraction. February 29,
// 2024 at midnight is 45351.0, and 13:30:15 without a day is 48615 / 86400, about 0.563, hence the
// check for less than 1.
TEST(ConditionValueTest, ADateIsThatDayAtMidnightAndATimeHasNoDay) {
  DATE leapDay = 0;
  ASSERT_TRUE(VyDateFromParts(2024, 2, 29, 0, 0, 0, &leapDay));
  EXPECT_EQ(ConditionValue(DateCondition()).date, leapDay);

  xc_cond_def time;
  time.compareItem.type = XC_ITEM_TIME;
  time.value.parts[0] = 13;
  time.value.parts[1] = 30;
  time.value.parts[2] = 15;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const CComVariant value = ConditionValue(time);
  ASSERT_TRUE(VyPartsFromDate(value.date, &year, &month, &day, &hour, &minute, &second));
  EXPECT_LT(value.date, 1.0);  // day 0
  EXPECT_EQ((std::vector<int>{hour, minute, second}), (std::vector<int>{13, 30, 15}));

  xc_cond_def real;
  real.compareItem.type = XC_ITEM_NUMBER;
  real.value.real = 12.5;
  EXPECT_EQ(ConditionValue(real).dblVal, 12.5);
}

TEST_F(ConditionsXmlTest, AValueOfAnUnknownTypeLeavesValueEmpty) {
  xc_cond_def condition = SubjectCondition();
  condition.compareItem.type = 10;
  ASSERT_EQ(xc_set_chosen_conditions(handle_, {condition}), 0);
  QDomDocument document;
  ASSERT_TRUE(document.setContent(ConditionsToXml(handle_).ToQString()));
  const QDomElement item = document.documentElement().firstChildElement().firstChildElement();
  // attribute() gives an empty string for a missing attribute as well, so its presence is checked
  // first.
  EXPECT_TRUE(item.hasAttribute(QStringLiteral("Value")));
  EXPECT_EQ(item.attribute(QStringLiteral("Value")), QString());
}

// The bool argument of the getters says whether the node may create what it lacks. A node got with
// false can be read and counted but refuses to set attributes or add children, and a lookup that
// finds nothing gives an unbound node.
TEST(ConditionsXmlNodeTest, AttributesAreSetOnlyOnABoundNodeThatMayCreate) {
  CC3ConditionsXML xml;
  EXPECT_FALSE(xml.GetConditions(false).IsBound());  // not created yet
  ASSERT_TRUE(xml.Create());
  EXPECT_FALSE(xml.GetConditions(false).IsBound());
  CConditionNode& condition = xml.AppendCondition();
  ASSERT_TRUE(condition.IsBound());
  EXPECT_EQ(xml.GetConditions(false).Count(), 1);
  EXPECT_TRUE(condition.SetOperation(1));
  EXPECT_FALSE(condition.SetValueStr(QString(QChar(0x0001))));  // XML cannot carry it
  CConditionNode& reread = xml.GetConditions(false).SelectItem(0, false);
  ASSERT_TRUE(reread.IsBound());
  EXPECT_FALSE(reread.SetProtect(1));  // bound, but not allowed to create
  EXPECT_FALSE(reread.GetParens(false).IsBound());
  // Index 1 is past the single item, and even with creation allowed no item is added.
  EXPECT_FALSE(xml.GetConditions(false).SelectItem(1, true).IsBound());
  // The refused calls leave no trace: ValueStr, Protect and Parens are absent, and Operation alone
  // was written.
  EXPECT_EQ(xml.Xml(), QStringLiteral("<C3Condtion><Conditions><ConditionItem Operation=\"1\"/></Conditions></C3Condtion>"));
}

}  // namespace
