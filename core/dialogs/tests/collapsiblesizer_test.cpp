// The collapsible section: its header laid out from the left, the toggle
// button that hides and shows the section's controls and shrinks the band,
// the state remembered for the user; the label and separator bands.

#include "core/dialogs/qzcollapsiblesizer.h"
#include "core/dialogs/qzwindowhelpers.h"
#include "mfc/afxdlg.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

constexpr UINT kSectionTemplate = 4200;
constexpr UINT kLineA = 2001, kHeaderText = 2002, kLineB = 2003, kToggle = 2004;
// The section's controls have consecutive ids, 2010 to 2012, so AddItemRange and the visibility
// loops can walk them by number. A control added to the section needs an id inside this range.
constexpr UINT kFirstItem = 2010, kLastItem = 2012;
const QString kStateKey = "Software\\Brackwater\\QZ\\Sections";
// Key and value name travel in one path: the part after the last backslash, Details, is the value
// read back under kStateKey.
const QString kStatePath = kStateKey + "\\Details";

// No control here has the id kToggle; the section supplies that button itself. The header controls
// all start at x 0, so the checks on their order can pass only once a layout has moved them.
vyDialogTemplate SectionTemplate() {
  vyDialogTemplate dialog;
  dialog.size = QSize(240, 160);
  dialog.items = {
      {kLineA, vyControlKind::Frame, QRect(0, 0, 10, 1), "", WS_VISIBLE, {}},
      {kHeaderText, vyControlKind::Text, QRect(0, 0, 40, 8), "Details", WS_VISIBLE, {}},
      {kLineB, vyControlKind::Frame, QRect(0, 0, 10, 1), "", WS_VISIBLE, {}},
      {kFirstItem, vyControlKind::Edit, QRect(10, 20, 80, 12), "", WS_VISIBLE | WS_TABSTOP, {}},
      {kFirstItem + 1, vyControlKind::Edit, QRect(10, 36, 80, 12), "", WS_VISIBLE | WS_TABSTOP, {}},
      {kLastItem, vyControlKind::CheckBox, QRect(10, 52, 80, 12), "Closed", WS_VISIBLE | WS_TABSTOP, {}},
  };
  return dialog;
}

// Constructed at namespace scope, so the template is registered before a test asks CDialog::Create
// for its id.
const vyDialogTemplates::Registration registration(kSectionTemplate, SectionTemplate());

class SectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A state left by an earlier test or run would otherwise be there for RestoreState to find.
    RegDeleteTree(HKEY_CURRENT_USER, kStateKey);
    ASSERT_TRUE(dialog.Create(kSectionTemplate));
    dialog.ShowWindow(SW_SHOW);
    root = std::make_unique<ccSizer>(&dialog, ccSizer::GRAV_FILL, 0, nullptr);
  }
  // A section of the root sizer, which owns it.
  qzCollapsibleSizer* MakeSection() {
    // The returned pointer is good only while this root lives: replacing root deletes the section
    // too.
    auto* section = new qzCollapsibleSizer(&dialog, ccSizer::GRAV_TOP, 120, root.get(), ccSizer::NO_SCROLL, kStatePath);
    section->AddItemRange(kFirstItem, kLastItem);
    section->SetupSectionHeader(kLineA, kHeaderText, kLineB, kToggle, 30);
    return section;
  }
  CDialog dialog;
  // Declared after the dialog and so destroyed before it: the sizers hold a pointer to the dialog
  // and must go first.
  std::unique_ptr<ccSizer> root;
};

TEST_F(SectionTest, TheToggleButtonHidesAndShowsTheSection) {
  qzCollapsibleSizer* section = MakeSection();
  root->LayoutTree();
  ASSERT_NE(section->Button(), nullptr);
  EXPECT_EQ(section->Button()->GetDlgCtrlID(), kToggle);
  EXPECT_EQ(section->Button()->BitmapId(), qzSectionOpenBitmap);
  // Header from the left: the button, line A, the text, line B.
  const int button = dialog.GetDlgItem(kToggle)->GetSafeHwnd()->x();
  const int lineA = dialog.GetDlgItem(kLineA)->GetSafeHwnd()->x();
  const int text = dialog.GetDlgItem(kHeaderText)->GetSafeHwnd()->x();
  const int lineB = dialog.GetDlgItem(kLineB)->GetSafeHwnd()->x();
  EXPECT_LT(button, lineA);
  EXPECT_LT(lineA, text);
  EXPECT_LT(text, lineB);
  EXPECT_EQ(dialog.GetDlgItem(kLineA)->GetSafeHwnd()->height(), 2);

  std::vector<bool> told;
  // The callback gets the state after the toggle, so a close and a reopen leave false, then true
  // in the vector.
  section->SetAfterToggleCallback([&](bool expanded) { told.push_back(expanded); });
  // The callback writes the header text for the new state and returns true; the header control
  // shows it by the time the click returns.
  section->SetTextCallback([](bool expanded, CString& header) {
    header = expanded ? "Details" : "Details (hidden)";
    return true;
  });
  QTest::mouseClick(section->Button()->GetSafeHwnd(), Qt::LeftButton);
  EXPECT_FALSE(section->IsExpanded());
  EXPECT_EQ(section->GetSize(), section->GetCollapsedSize());
  EXPECT_EQ(section->Button()->BitmapId(), qzSectionClosedBitmap);
  for (UINT id = kFirstItem; id <= kLastItem; ++id) EXPECT_FALSE(dialog.GetDlgItem(id)->IsWindowVisible());
  EXPECT_EQ(dialog.GetDlgItem(kHeaderText)->GetWindowText(), "Details (hidden)");
  QTest::mouseClick(section->Button()->GetSafeHwnd(), Qt::LeftButton);
  EXPECT_TRUE(section->IsExpanded());
  // Reopening gives back the 120 passed to the constructor, not the collapsed size.
  EXPECT_EQ(section->GetSize(), 120);
  for (UINT id = kFirstItem; id <= kLastItem; ++id) EXPECT_TRUE(dialog.GetDlgItem(id)->IsWindowVisible());
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

TEST_F(SectionTest, AClosedSectionStaysClosedForTheUser) {
  MakeSection()->ToggleSizerState();
  // make_unique builds the new root first; the assignment then destroys the old one, whose section
  // writes its state on the way out. The registry can therefore be read on the next line.
  root = std::make_unique<ccSizer>(&dialog, ccSizer::GRAV_FILL, 0, nullptr);  // the section goes, and says how it was
  EXPECT_EQ(RegGetNumber(HKEY_CURRENT_USER, kStateKey, "Details"), 0u);
  qzCollapsibleSizer* again = MakeSection();
  // A new section starts open whatever is stored; the remembered state takes effect only with
  // RestoreState, called here once the items are in so that they are hidden as well.
  EXPECT_TRUE(again->IsExpanded());
  again->RestoreState();
  EXPECT_FALSE(again->IsExpanded());
  EXPECT_FALSE(dialog.GetDlgItem(kFirstItem)->IsWindowVisible());
}

TEST_F(SectionTest, AnEmptyRangeAddsNothing) {
  qzCollapsibleSizer section(&dialog, ccSizer::GRAV_TOP, 50, nullptr, ccSizer::NO_SCROLL, "");
  // Both ends belong to the range, so 3 to 5 gives three ids, while a first id above the last
  // gives none.
  section.AddItemRange(5, 3);
  EXPECT_TRUE(section.Items().empty());
  section.AddItemRange(3, 5);
  EXPECT_EQ(section.Items(), (std::vector<unsigned>{3, 4, 5}));
}

TEST_F(SectionTest, SeparatorBandHasTheLabelBetweenItsLines) {
  auto* band = new ccSizer(&dialog, ccSizer::GRAV_TOP, 20, root.get());
  SeparatorSizer(&dialog, band, kLineA, kHeaderText, kLineB);
  root->LayoutTree();
  QWidget* left = dialog.GetDlgItem(kLineA)->GetSafeHwnd();
  QWidget* label = dialog.GetDlgItem(kHeaderText)->GetSafeHwnd();
  QWidget* right = dialog.GetDlgItem(kLineB)->GetSafeHwnd();
  EXPECT_EQ(left->x(), 0);
  EXPECT_EQ(left->width(), vyDialogUnitsX(36));
  // Line width and gap are converted separately, as rounded conversions of 36 and 3 units need not
  // add up to that of 39.
  EXPECT_EQ(label->x(), vyDialogUnitsX(36) + vyDialogUnitsX(3));
  EXPECT_GT(right->x(), label->x() + label->width());
  EXPECT_EQ(right->geometry().right(), dialog.GetClientRect().right());
  EXPECT_EQ(left->height(), 2);
}

}  // namespace
