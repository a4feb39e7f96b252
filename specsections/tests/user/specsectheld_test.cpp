// Standard Specification Section Setup while another program keeps its
// writes out of the master file: its read left open, its BEGIN IMMEDIATE or
// its BEGIN EXCLUSIVE, held by a process of its own past the wait.  A save
// or a deletion it refuses says so in one box of the window's own, whose
// first sentence says what was refused and why, naming the file and whose
// program holds it; the section stays as it was, in the grid and in the
// file, the keys go back to the grid, and the same act goes through once
// the other lets go.
#include "specsections/specsectsetup.h"

#include "specsections/tests/sectionfolder.h"
#include "testsupport/busywait.h"
#include "testsupport/heldfiles.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "vydm/gridcontrols.h"
#include "win/module.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

extern "C" void alloc_spec_sect_setup(vyTask* task, HMODULE* resources);

namespace user = vytest::user;

// Named, as the files of a unity build share their anonymous namespace.
namespace specsectheldtest {

using sectiontest::Sections;

const QString kSteel = QStringLiteral("05 12 00");

class SpecSectHeldTest : public ::testing::Test {
 protected:
  SpecSectHeldTest() : scope_(sink_) {}
  void SetUp() override {
    sectiontest::MakeSectionFolder({{QStringLiteral("03 30 00"), QStringLiteral("Cast-in-Place Concrete")},
                                    {kSteel, QStringLiteral("Structural Steel Framing")}});
    HMODULE module = GetModuleHandleFromAddress(reinterpret_cast<const void*>(&alloc_spec_sect_setup));
    alloc_spec_sect_setup(&task_, &module);
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* frame = dynamic_cast<qzSpecSectFrame*>(CWnd::FromHandlePermanent(widget))) frame_ = frame;
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(user::ShowActive(frame_->GetSafeHwnd()));
  }
  void TearDown() override {
    if (frame_) frame_->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  qzSpecSectDlg& Content() { return *frame_->FramedDialog().Content(); }
  vydmBufferedFileDataSource& Source() { return *Content().Data()->GetDataSource(); }
  QTableView* View() { return Content().Grid()->ImplWindow(); }
  QWidget* Button(PGButtonType type) { return Content().Bar()->ButtonOfType(type)->GetSafeHwnd(); }
  bool GridHasFocus() {
    QWidget* focus = user::FocusWidget();
    return focus && (focus == View() || View()->isAncestorOf(focus));
  }
  // Types `description` over the description of the section in row `row`.
  void ChangeDescription(int row, const QString& description) {
    user::Click(View()->viewport(), View()->visualRect(View()->model()->index(row, 1)).center());
    ASSERT_TRUE(user::WaitFor([this] { return GridHasFocus(); }));
    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::Type(description);
  }
  static QString MasterFile() { return QDir(vyPath::DataFolder()).filePath(QStringLiteral("master.qzm")); }
  static QString OnFile(const QString& value) {
    for (const auto& [onFile, description] : sectiontest::ReadSections())
      if (onFile == value) return description;
    return {};
  }

  // Presses `button` (its question, where it asks one, answered Yes) while
  // another program holds the master file in a hold of `kind`, and checks
  // that one box, the window's own `title`, says first that the section
  // could not be `act` ("written", "deleted") and why, naming the file and
  // the holder, and that the keys are back in the grid.
  void RefusedWhileHeld(PGButtonType button, vytest::Hold kind, const QString& title, const QString& act,
                        bool realWait = false) {
    const vytest::BusyWaitOf wait(realWait ? kVyioBusyWaitMs : 0);
    const vytest::OtherProcessHolds held(MasterFile(), kind);
    ASSERT_TRUE(held.Holds());
    sink_.messages.clear();
    sink_.answers = {hqmAnswerYes};
    const user::UnansweredBoxes unanswered;  // a box of another's, which no step answers
    QElapsedTimer clock;
    clock.start();
    user::Click(Button(button));
    QList<hqmMessage> said;
    ASSERT_TRUE(user::WaitFor([&] {
      said.clear();
      for (const hqmMessage& message : sink_.messages)
        if (message.title == title) said << message;
      return !said.isEmpty();
    })) << "the refused act said nothing in its box: " << sink_.Said().toStdString()
        << unanswered.Texts().join(u'\n').toStdString();
    const std::chrono::milliseconds took(clock.elapsed());
    ASSERT_TRUE(user::WaitForNoModal());
    EXPECT_EQ(said.size(), 1) << sink_.Said().toStdString();
    const QString first = QStringLiteral("Specification section %1 could not be %2: the data file \"%3\" is busy: %4; ")
                              .arg(kSteel, act, MasterFile(), held.HoldsIt());
    EXPECT_TRUE(said.first().body.startsWith(first)) << said.first().body.toStdString();
    EXPECT_EQ(sink_.messages.size(), button == pgDelete ? 2 : 1) << sink_.Said().toStdString();
    if (realWait) {
      EXPECT_GE(took, std::chrono::milliseconds(kVyioBusyWaitMs)) << "said before the wait was over";
      EXPECT_LT(took, std::chrono::milliseconds(2 * kVyioBusyWaitMs)) << "the act waited more than once";
    }
    EXPECT_TRUE(user::WaitFor([this] { return GridHasFocus(); })) << "the keys are not back in the grid";
  }

  vytest::ScriptedSink sink_;

 private:
  hqmScopedMessageSink scope_;
  vyTask task_{3550, QStringLiteral("Standard Specification Section Setup")};
  qzSpecSectFrame* frame_ = nullptr;
};

const struct {
  vytest::Hold kind;
  bool realWait;
} kHolds[] = {{vytest::Hold::Read, true}, {vytest::Hold::Immediate, false}, {vytest::Hold::Exclusive, false}};

// A changed description saved with Save: refused, it stays as typed in
// the grid, the file keeps the one before, and Save saves it once the
// other lets go.
TEST_F(SpecSectHeldTest, ASaveAnotherProgramKeepsOutIsSaidInOneBoxAndTheSectionStaysAsTyped) {
  const QString typed = QStringLiteral("Structural Steel Framing and Decking");
  ASSERT_NO_FATAL_FAILURE(ChangeDescription(1, typed));
  for (const auto& hold : kHolds) {
    SCOPED_TRACE(vytest::HoldWords(hold.kind));
    ASSERT_NO_FATAL_FAILURE(
        RefusedWhileHeld(pgSave, hold.kind, QStringLiteral("Specification Section Not Saved"), QStringLiteral("written")));
    EXPECT_TRUE(Source().IsRowChanged());
    EXPECT_EQ(Source().NewValueAsString(Source().IndexForColumn(QStringLiteral("SSDESC"))), typed);
    EXPECT_EQ(OnFile(kSteel), QStringLiteral("Structural Steel Framing"));
  }
  sink_.messages.clear();
  user::Click(Button(pgSave));
  EXPECT_TRUE(user::WaitFor([&] { return OnFile(kSteel) == typed; })) << sink_.Said().toStdString();
  EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.Said().toStdString();
}

// Delete (and Yes) on a section: refused, the section stays in the grid and
// in the file, and Delete deletes it once the other lets go.  The read's
// case waits the whole wait a person's program waits, once.
TEST_F(SpecSectHeldTest, ADeletionAnotherProgramKeepsOutIsSaidInOneBoxAndTheSectionStays) {
  user::Click(View()->viewport(), View()->visualRect(View()->model()->index(1, 0)).center());
  ASSERT_TRUE(user::WaitFor([this] { return GridHasFocus() && Source().FocusRow() == 1; }));
  for (const auto& hold : kHolds) {
    SCOPED_TRACE(vytest::HoldWords(hold.kind));
    ASSERT_NO_FATAL_FAILURE(
        RefusedWhileHeld(pgDelete, hold.kind, QStringLiteral("Specification Section Not Deleted"),
                         QStringLiteral("deleted"), hold.realWait));
    EXPECT_EQ(Content().Grid()->CellText(1, 0), kSteel);
    EXPECT_EQ(OnFile(kSteel), QStringLiteral("Structural Steel Framing"));
  }
  sink_.messages.clear();
  sink_.answers = {hqmAnswerYes};
  user::Click(Button(pgDelete));
  EXPECT_TRUE(user::WaitFor([&] { return OnFile(kSteel).isEmpty(); })) << sink_.Said().toStdString();
}

}  // namespace specsectheldtest
