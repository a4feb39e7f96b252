// The key-field edit formatter: each kind follows its own key format in the
// data folder's control file, and an edit line over a column stores the key
// without its punctuation and refuses a key longer than its width.

#include "vycommon/paths.h"
#include "vydm/controls.h"
#include "vydm/fldcodeformatter.h"
#include "vydm/stringmem.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

namespace {

constexpr short kExtraKind = 15;
constexpr short kContractKind = 303;
constexpr short kContractItemKind = 304;

class FldCodeFormatterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    QSettings control(QDir(vyPath::DataFolder()).filePath("control.xcf"), QSettings::IniFormat);
    control.setValue("keyformat303/width", 6);
    control.setValue("keyformat303/capitals", true);
    control.setValue("keyformat303/punctuation", "##-####");
    control.setValue("keyformat304/width", 4);
    control.setValue("keyformat304/rightjustify", true);
  }
};

TEST_F(FldCodeFormatterTest, EachKindFollowsItsOwnKeyFormat) {
  const vyFldCodeEditFormatter extra(kExtraKind, 0);
  const vyFldCodeEditFormatter contract(kContractKind, 0);
  const vyFldCodeEditFormatter item(kContractItemKind, 0);
  struct Case {
    const vyFldCodeEditFormatter& formatter;
    QString stored;
    QString shown;
  };
  const std::vector<Case> cases = {
      {extra, "Ex-7 b", "Ex-7 b"},   // no format of its own: plain text
      {contract, "ab1234", "AB-1234"},
      {contract, "ab1", "AB-1"},     // a short key stops where it ends
      {contract, "", ""},
      {item, "12", "  12"},          // right-justified to the width
      {item, " 7 ", "   7"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(test.formatter.Format(test.stored), test.shown) << test.stored.toStdString();
  }
  EXPECT_EQ(extra.Width(), 25);
  EXPECT_EQ(contract.Unformat(" ab-1234 "), "AB1234");
  EXPECT_EQ(item.Unformat("  12"), "12");
  EXPECT_TRUE(contract.IsValid("AB-1234"));
  EXPECT_FALSE(contract.IsValid("AB-12345"));  // seven characters of key
  EXPECT_TRUE(item.IsValid("1234"));
  EXPECT_FALSE(item.IsValid("12345"));
}

TEST_F(FldCodeFormatterTest, AnEditLineStoresTheKeyWithoutItsPunctuation) {
  QWidget parent;
  CWnd parentWnd;
  parentWnd.Attach(&parent);
  vydmStringMemDataSource form(0, {"CONTRACT"}, {""}, "FormNode");
  form.SetAutoNewRow(false);
  form.AppendRow({"xy0001"});
  form.MoveToTop();
  vyFldCodeEditFormatter formatter(kContractKind, 0);
  vydmEditLine line(&parentWnd, 801, vydmControlAttribs(5, 5, 120, 22), vydmDEXProxy(&form, 0), &formatter);
  EXPECT_EQ(line.GetWindowText(), "XY-0001");
  parent.show();
  line.SetFocus();
  auto* edit = qobject_cast<QLineEdit*>(line.GetSafeHwnd());
  edit->selectAll();
  QTest::keyClicks(edit, "cd-2002");
  EXPECT_EQ(form.NewValueAsString(0), "CD2002");
  EXPECT_EQ(line.SendMessage(vyWM_VERIFY, 0, 0), 0);
  QTest::keyClicks(edit, "9");
  EXPECT_EQ(line.SendMessage(vyWM_VERIFY, 0, 0), 1);  // one character too many
}

}  // namespace
