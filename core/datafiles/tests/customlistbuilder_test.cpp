// The custom-list drop-down: its choices come from the column's list in the
// data file's dictionary, a pick becomes the row's new value, and moving to
// another row shows that row's value.

#include "core/datafiles/customlistbuilder.h"
#include "testsupport/testenv.h"
#include "vycommon/cursor.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"
#include "vydm/bufferedfile.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

constexpr short kTable = 1;

TEST(CustomListBuilderTest, ChoicesFromTheColumnsListAndPicksIntoTheRow) {
  vyPath::SetDataFolder(vytest::MakeTestFolder("customlist"));
  vyioFileDecl decl;
  decl.code = "CLB";
  decl.baseName = "customlist";
  vyioTableDecl table;
  table.number = kTable;
  table.name = "ITEMS";
  // STATUS is a choice column: its pairs hold a code and a text, and the checks below expect the
  // texts in this order, so "2" is the entry shown as Pending.
  table.columns = {vyioColumnDecl::Alpha("CODE", 8),
                   vyioColumnDecl::Choice("STATUS", {{"1", "Open"}, {"2", "Pending"}, {"3", "Closed"}}),
                   vyioColumnDecl::Alpha("NOTE", 20)};
  table.indexes = {{0, {"CODE"}, true}};
  decl.tables = {table};
  ASSERT_TRUE(vyioFileKinds::Declare(decl));
  {
    // The block ends the cursor and the file before the data source below is built on the same
    // file.
    vyioDataFile file;
    ASSERT_EQ(file.OpenOrCreatePrenamed("CLB"), vyioStatus::Success);
    vyAlpha code;
    vyAlpha note;
    vyioCursor cursor(file, kTable, 0);
    cursor.AttachColumn("CODE", code);
    // STATUS is not attached, so neither row is given a choice here; the check after FetchNext
    // relies on the second row not reading Pending.
    cursor.AttachColumn("NOTE", note);
    for (const char* text : {"A", "B"}) {
      cursor.Initialize();
      code = QString::fromLatin1(text);
      note = "x";
      ASSERT_EQ(cursor.Insert(), vyioStatus::Success);
    }
  }
  vydmObjectManager objects;
  vydmQuery* query = objects.NewQuery("Items");
  query->SetRoot(objects.Table("CLB", kTable), vyioFileSpec("CLB", 1, 0), 0);
  for (const char* id : {"CODE", "STATUS", "NOTE"}) query->Root()->AddColumn(new vydmTableColumnQueryColumn(id, 1));
  vydmBufferedFileDataSource source(query, nullptr);
  source.SetAutoNewRow(false);
  // The source must stand on a row before the list is built, since a pick goes into the current
  // row.
  ASSERT_TRUE(source.MoveToTop());

  QWidget parent;
  CWnd parentWnd;
  parentWnd.Attach(&parent);
  // The column is named in lower case here and in upper case in the table, so the lookup must not
  // depend on case. The list is declared last and so is destroyed before the source, query and
  // parent it points to.
  CustomListBuilder list(&parentWnd, 3001, "status", &source, query->Root(), vydmControlAttribs(5, 5, 120, 24));
  EXPECT_EQ(list.GetDlgCtrlID(), 3001u);
  EXPECT_EQ(list.Parent(), &parentWnd);
  EXPECT_EQ(list.Choices(), (QStringList{"Open", "Pending", "Closed"}));
  ASSERT_TRUE(list.Choose("Pending"));
  EXPECT_EQ(source.NewValueAsString(source.IndexForColumn("STATUS")), "Pending");
  EXPECT_TRUE(source.IsRowChanged());
  // Drops the pick first, so that the move to the next row starts without a pending change.
  source.CancelChanges();
  source.FetchNext();
  EXPECT_NE(list.ImplWindow()->currentText(), "Pending");
  // A text that is not among the choices must be refused.
  EXPECT_FALSE(list.Choose("Unknown"));
}

}  // namespace
