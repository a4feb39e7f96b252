// Editing a document's custom fields in the user-defined-record window: a
// new record when the owner had none, the record replaced when it had one,
// Cancel and refused values that store nothing, and a record another user
// changed meanwhile that is never overwritten.

#include "core/suite/qzcustomfields.h"
#include "hqm/messagebox.h"
#include "recordsfixture.h"
#include "vycommon/cursor.h"
#include "vycommon/dictionary.h"
#include "vycommon/textvalues.h"
#include "vycommon/xio.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

constexpr short kCustomTable = 92;
constexpr unsigned short kHelp = 4711;

// A custom-field table with two fields of the user's after its key, in a
// file of its own (the document file's dictionary stays as it is).
constexpr const char* kCustomFile = "CFT";

bool DeclareCustomTable() {
  vyioFileDecl decl;
  decl.code = kCustomFile;
  decl.baseName = "customfields";
  vyioTableDecl table;
  table.number = kCustomTable;
  table.name = "TESTCUSTOM";
  table.columns = {vyioColumnDecl::Long("ECID"), vyioColumnDecl::Alpha("CUSTTEXT", 20).Describe("Custom text"),
                   vyioColumnDecl::Long("CUSTNUM").Describe("Custom number")};
  table.indexes = {{0, {"ECID"}, true}};
  decl.tables = {table};
  return vyioFileKinds::Declare(decl);
}

// What the user does in the window, run once it is up.
void WhenTheWindowIsUp(std::function<void(QDialog*)> act) {
  QTimer::singleShot(0, [act] {
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    act(window);
  });
}

QList<QLineEdit*> Edits(QDialog* window) { return window->findChildren<QLineEdit*>(); }

void Press(QDialog* window, const QString& text) {
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (button->text().remove(u'&') == text) button->click();  // without its access key's mark
  }
}

void Fill(QDialog* window, const QString& text, const QString& number) {
  Edits(window)[0]->setText(text);
  Edits(window)[1]->setText(number);
}

class EditCustomFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(custom_.OpenOrCreatePrenamed(kCustomFile), vyioStatus::Success); }
  short File() { return custom_.FileNum(); }

  // The owner's stored fields as "text|number", or "<none>".
  QString Stored(long owner) {
    vyioDataFile file;
    if (file.OpenPrenamed(kCustomFile) != vyioStatus::Success) return "<no file>";
    vyNum<long> id(owner);
    vyAlpha text;
    vyNum<long> number;
    vyioCursor cursor(file, kCustomTable, 0);
    cursor.AttachColumn("ECID", id);
    cursor.AttachColumn("CUSTTEXT", text);
    cursor.AttachColumn("CUSTNUM", number);
    if (cursor.FetchEQ() != vyioStatus::Success) return "<none>";
    return text.Format() + "|" + number.Format();
  }
  // Another user's write of the owner's fields.
  void StoreAsAnotherUser(long owner, const QString& text, long number, bool insert) {
    vyioDataFile file;
    ASSERT_EQ(file.OpenPrenamed(kCustomFile), vyioStatus::Success);
    vyNum<long> id(owner);
    vyAlpha textValue;
    vyNum<long> numberValue;
    vyioCursor cursor(file, kCustomTable, 0);
    cursor.AttachColumn("ECID", id);
    cursor.AttachColumn("CUSTTEXT", textValue);
    cursor.AttachColumn("CUSTNUM", numberValue);
    if (insert) {
      cursor.Initialize();
      id = owner;
    } else {
      ASSERT_EQ(cursor.FetchEQ(true), vyioStatus::Success);
    }
    textValue = text;
    numberValue = number;
    ASSERT_EQ(insert ? cursor.Insert() : cursor.Update(), vyioStatus::Success);
    if (!insert) (void)cursor.Unlock();
  }
  void Edit(long owner) { EditCustomFields(1, File(), kCustomTable, "ECID", owner, "Custom Fields", kHelp); }

  bool declared_ = DeclareCustomTable();
  DocumentFolder folder_;  // the test's own data folder
  vyioDataFile custom_;
  RecordingSink sink_;
  hqmScopedMessageSink scope_{sink_};
};

TEST_F(EditCustomFieldsTest, AnOwnerWithoutCustomFieldsGetsTheRecordWhenTheUserConfirms) {
  QStringList labels;
  QString title;
  WhenTheWindowIsUp([&](QDialog* window) {
    title = window->windowTitle();
    for (QLabel* label : window->findChildren<QLabel*>()) labels << label->text();
    ASSERT_EQ(Edits(window).size(), 2);  // the key is not the user's to edit
    Fill(window, "Level 2", "42");
    Press(window, "OK");
  });
  Edit(7);
  EXPECT_EQ(title, "Custom Fields");
  EXPECT_EQ(labels, (QStringList{"Custom text:", "Custom number:"}));
  EXPECT_EQ(Stored(7), "Level 2|42");
  EXPECT_TRUE(sink_.messages.isEmpty());
}

TEST_F(EditCustomFieldsTest, AnExistingRecordShowsItsValuesAndIsReplacedOrKeptOnCancel) {
  StoreAsAnotherUser(8, "Roof", 3, true);
  QStringList shown;
  WhenTheWindowIsUp([&](QDialog* window) {
    for (QLineEdit* edit : Edits(window)) shown << edit->text();
    Fill(window, "Cancelled", "9");
    Press(window, "Cancel");
  });
  Edit(8);
  EXPECT_EQ(shown, (QStringList{"Roof", "3"}));
  EXPECT_EQ(Stored(8), "Roof|3");

  WhenTheWindowIsUp([&](QDialog* window) {
    Fill(window, "Roof and walls", "4");
    Press(window, "OK");
  });
  Edit(8);
  EXPECT_EQ(Stored(8), "Roof and walls|4");
  EXPECT_TRUE(sink_.messages.isEmpty());
}

TEST_F(EditCustomFieldsTest, AValueThatDoesNotFitIsToldAndTheWindowStays) {
  int windowsSeen = 0;
  WhenTheWindowIsUp([&](QDialog* window) {
    ++windowsSeen;
    Fill(window, "Basement", "twelve");
    Press(window, "OK");
    EXPECT_TRUE(window->isVisible());
    Edits(window)[1]->setText("12");
    Press(window, "OK");
  });
  Edit(9);
  EXPECT_EQ(windowsSeen, 1);
  ASSERT_EQ(sink_.messages.size(), 1);
  EXPECT_TRUE(sink_.messages.front().text.contains("twelve")) << sink_.messages.front().text.toStdString();
  EXPECT_EQ(Stored(9), "Basement|12");
}

TEST_F(EditCustomFieldsTest, ARecordAnotherUserStoredMeanwhileIsNotOverwritten) {
  StoreAsAnotherUser(10, "First", 1, true);
  struct Case {
    long owner;
    bool theyAdd;  // the owner had no record when the window opened
  };
  for (const Case& test : {Case{10, false}, Case{11, true}}) {
    sink_.messages.clear();
    WhenTheWindowIsUp([&](QDialog* window) {
      StoreAsAnotherUser(test.owner, "Theirs", 2, test.theyAdd);
      Fill(window, "Mine", "3");
      Press(window, "OK");
    });
    Edit(test.owner);
    EXPECT_EQ(Stored(test.owner), "Theirs|2") << test.owner;
    ASSERT_EQ(sink_.messages.size(), 1) << test.owner;
    EXPECT_EQ(sink_.messages.front().ids, QList<UINT>{kMessageCustomFieldsNotSaved});
  }
}

TEST_F(EditCustomFieldsTest, AFileThatIsNotOpenIsToldAsNotLoaded) {
  EditCustomFields(1, 999, kCustomTable, "ECID", 7, "Custom Fields", kHelp);
  ASSERT_EQ(sink_.messages.size(), 1);
  EXPECT_EQ(sink_.messages.front().ids, QList<UINT>{kMessageCustomFieldsNotLoaded});
  EXPECT_TRUE(sink_.messages.front().text.contains("QZ0612"));
}

}  // namespace
