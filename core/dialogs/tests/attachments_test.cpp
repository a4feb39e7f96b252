// Editing a document's attachments from the focus row of its data source:
// a stored row's are written by the dialog under the record's lock (only
// shown while another user holds it), a new row's are held and written with
// the row, a row whose record is gone only says so in the status bar.

#include "core/suite/qzattachments.h"
#include "otheruser.h"
#include "testsupport/testenv.h"
#include "vycommon/attachments.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"
#include "vydm/attachmentscolumn.h"
#include "vydm/attachmentsdlg.h"
#include "vydm/bufferedfile.h"
#include "vydm/vywin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace qzdlgtest;

namespace {

// Null when no button has the text. The callers use the result at once, so the text must be one
// the dialog shows.
QPushButton* Button(QDialog* window, const QString& text) {
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (button->text().remove(u'&') == text) return button;  // without its access key's mark
  }
  return nullptr;
}

// What the user does in the dialog, once it is up; counts the dialogs seen.
struct User {
  // Call this before opening the dialog, which blocks its caller: the timer fires from the
  // dialog's own event loop. `act` has to close the dialog, or the call that opened it does not
  // return. The User must outlive the timer, since the lambda keeps `this`.
  void WhenTheDialogIsUp(std::function<void(QDialog*)> act) {
    QTimer::singleShot(0, [this, act] {
      auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(window, nullptr);
      ++dialogs;
      title = window->windowTitle();
      act(window);
    });
  }
  // Types notes and one link, then presses OK.
  void AddNotesAndLink(const QString& notes, const QString& link) {
    // Captures copies, because this function has returned by the time the timer fires.
    WhenTheDialogIsUp([notes, link](QDialog* window) {
      window->findChild<QPlainTextEdit*>()->setPlainText(notes);
      window->findChild<QLineEdit*>()->setText(link);
      Button(window, "Add")->click();
      Button(window, "OK")->click();
    });
  }
  int dialogs = 0;
  QString title;
};

// The notes and links stored for a document, read through a file of its own.
QString StoredAttachments(const QString& number) {
  OtherDocumentUser reader;
  // Tells a record that is gone from one without attachments, which reads as "|".
  if (reader.Find(number) != vyioStatus::Success) return "<missing>";
  vyioAttachments attachments(reader.Cursor());
  (void)attachments.Fetch(false);
  QStringList links;
  for (const auto& link : attachments.FileLinks().Links()) links << link.link;
  // Notes, a bar, then the links joined by commas, as in "See the drawings.|/plans/level1.pdf".
  return attachments.Notes().Text() + "|" + links.join(",");
}

class EditAttachmentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test works in a folder named after itself, set before the writer below opens its files
    // there.
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    DeclareTestDocuments();
    OtherDocumentUser writer;
    for (const char* number : {"S-001", "S-002"}) writer.Add(number);
    vydmQuery* query = objects.NewQuery("Documents");
    query->SetRoot(objects.Table("QZD", kDocumentTable), vyioFileSpec("QZD", 1, 1301), 0);
    for (const char* id : {"DOCNUM", "#ATTACH"}) query->Root()->AddColumn(new vydmTableColumnQueryColumn(id, 1));
    source = std::make_unique<vydmBufferedFileDataSource>(query, nullptr);
    // Puts the focus row on S-001, the row the tests edit unless they move.
    ASSERT_TRUE(source->MoveToTop());
    attach = source->IndexForColumn("#ATTACH");
  }
  void Edit() { EditAttachments(source.get(), "#ATTACH", "Class", "Query", "Test Document"); }
  // Whether the focus row's attachments column says it has some; text that does not parse as a
  // vyBool counts as no.
  bool Marked() const {
    vyBool value;
    return value.SetVal(source->NewValueAsString(attach)) && value.Value();
  }

  // Declared before the source so that it is destroyed after it: the source works on a query this
  // manager made.
  vydmObjectManager objects;
  std::unique_ptr<vydmBufferedFileDataSource> source;
  int attach = -1;
  User user;
};

TEST_F(EditAttachmentsTest, AStoredRowsAttachmentsAreWrittenByTheDialog) {
  EXPECT_FALSE(Marked());
  user.AddNotesAndLink("See the drawings.", "/plans/level1.pdf");
  Edit();
  EXPECT_EQ(user.title, "Test Document Attachments");
  EXPECT_EQ(StoredAttachments("S-001"), "See the drawings.|/plans/level1.pdf");
  EXPECT_TRUE(Marked());  // the column was read again
  // The neighbouring record stays empty, so only the focus row's was written.
  EXPECT_EQ(StoredAttachments("S-002"), "|");

  // Cancel writes nothing; the dialog shows what is stored.
  QStringList shown;
  user.WhenTheDialogIsUp([&shown](QDialog* window) {
    shown << window->findChild<QPlainTextEdit*>()->toPlainText();
    shown << window->findChild<QListWidget*>()->item(0)->text();
    // Typed before Cancel so that a wrongful write would show up as "Not kept" in the last check.
    window->findChild<QPlainTextEdit*>()->setPlainText("Not kept");
    Button(window, "Cancel")->click();
  });
  Edit();
  EXPECT_EQ(shown, (QStringList{"See the drawings.", "/plans/level1.pdf"}));
  EXPECT_EQ(StoredAttachments("S-001"), "See the drawings.|/plans/level1.pdf");
}

TEST_F(EditAttachmentsTest, ANewRowsAttachmentsAreHeldAndWrittenWithTheRow) {
  // Past the stored rows lies the new row, which has no record yet for the dialog to write to.
  source->MoveToBottom();
  ASSERT_TRUE(source->IsNewRow());
  user.AddNotesAndLink("Held", "/specs/section9.pdf");
  Edit();
  EXPECT_TRUE(Marked());
  EXPECT_TRUE(source->IsRowChanged());
  // The edit waits in the column, and the row counts as changed though no other column was
  // touched.
  EXPECT_TRUE(source->AttachmentsColumn(attach)->SaveNeeded());
  // The new record needs its number before the save, and StoredAttachments finds it by that
  // number.
  source->SetNewValue(source->IndexForColumn("DOCNUM"), "S-003");
  ASSERT_EQ(source->SaveRow(), 0);
  EXPECT_EQ(StoredAttachments("S-003"), "Held|/specs/section9.pdf");
  EXPECT_TRUE(Marked());
  // Saving the row clears the pending state, while the mark stays because the record now has
  // attachments.
  EXPECT_FALSE(source->AttachmentsColumn(attach)->SaveNeeded());
}

TEST_F(EditAttachmentsTest, WhileAnotherUserHoldsTheRecordTheAttachmentsAreOnlyShown) {
  OtherDocumentUser holder;
  // The second argument asks for the lock. `holder` lives to the end of the test, so the record is
  // still held while the dialog is up.
  ASSERT_EQ(holder.Find("S-001", true), vyioStatus::Success);
  // Starts true so that the test fails if the dialog never comes up to set it.
  bool editable = true;
  user.WhenTheDialogIsUp([&editable](QDialog* window) {
    // Either way of changing something counts as editable, so both the Add button and the notes
    // must be closed to the user.
    editable = Button(window, "Add")->isEnabled() || !window->findChild<QPlainTextEdit*>()->isReadOnly();
    Button(window, "OK")->click();
  });
  Edit();
  EXPECT_EQ(user.dialogs, 1);
  EXPECT_FALSE(editable);
  // OK was pressed, yet nothing may have been written to the held record.
  EXPECT_EQ(StoredAttachments("S-001"), "|");
}

TEST_F(EditAttachmentsTest, AColumnThatAllowsNoChangeOnlyShows) {
  // No other user holds the record here, so the column's own setting is the one reason for
  // refusing changes.
  source->AttachmentsColumn(attach)->SetUpdateAllowed(false);
  bool editable = true;
  user.WhenTheDialogIsUp([&editable](QDialog* window) {
    editable = Button(window, "Add")->isEnabled();
    Button(window, "OK")->click();
  });
  Edit();
  EXPECT_FALSE(editable);
}

TEST_F(EditAttachmentsTest, ARowWhoseRecordIsGoneOnlySaysSo) {
  // Removed after SetUp loaded the row, so the source still has S-001 in focus while its record is
  // gone.
  OtherDocumentUser().Remove("S-001");
  Edit();
  EXPECT_EQ(user.dialogs, 0);
  // The user learns of it from the status bar text alone, without a dialog.
  EXPECT_EQ(vydmGlobalData::StatusText(), kAttachmentsNeedSavedRow);
}

TEST_F(EditAttachmentsTest, AnotherColumnOrNoSourceShowsNothing) {
  // DOCNUM is a column of the source but holds no attachments, so AttachmentsColumn gives null for
  // it and there is nothing to edit.
  EditAttachments(source.get(), "DOCNUM", "", "", "Test Document");
  EditAttachments(nullptr, "#ATTACH", "", "", "Test Document");
  EXPECT_EQ(user.dialogs, 0);
  EXPECT_EQ(source->AttachmentsColumn(source->IndexForColumn("DOCNUM")), nullptr);
}

}  // namespace
