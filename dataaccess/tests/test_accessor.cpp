// The accessor over a data-file cursor: the "no row" tolerance of each move
// and find, the lock sequences of save and delete in both adapters, the
// data-file layer's aborts, and the results of going back to a bookmark.
#include "testsource.h"

#include "com/errorinfo.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"

#include <gmock/gmock.h>

namespace datasourcetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Move = vyCursorOperations::Move;
using Calls = std::vector<std::string>;

using PlainAccessor = CAdaptCursorToDatabaseAccessor<vyioCursor, vyioCursor, CTestBookmark>;

// The status is captured by value, so the script can run long after this call has returned.
ScriptedCursor::Script Answer(vyioStatus::Status status) {
  return [status] { return status; };
}
// Only the pointer to the file name is captured, so the text must outlive the script; the cases
// below pass string literals or a constant array. Without a name the exception carries a null
// QString. The lambda spells out its return type because a body that only throws would be deduced
// as void and would not fit a script that returns a status.
ScriptedCursor::Script Abort(unsigned short code, const char* dataFile = nullptr) {
  return [code, dataFile]() -> vyioStatus::Status {
    throw x_abort_exception(QStringLiteral("The disk refused."), code, QString::fromUtf8(dataFile));
  };
}

// A data file with rows 10, 20, 30 and a cursor on it.
class AccessorTest : public ::testing::Test {
 protected:
  // The data folder is set before the file is opened. The rows go in through the qualified
  // vyioCursor::Insert, which bypasses the overrides of ScriptedCursor, so preparing the data
  // neither runs a script nor counts as a call under test.
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("data")));
    DeclareTestFile();
    ASSERT_EQ(vyioStatus::Success, file_.OpenOrCreatePrenamed(QString::fromLatin1(kFileCode)));
    cursor_ = std::make_unique<ScriptedCursor>(file_, kTable, 0);
    for (long id : {10L, 20L, 30L}) {
      cursor_->Initialize();
      cursor_->SetColumnData(QStringLiteral("TID"), vyNum<long>(id));
      ASSERT_EQ(vyioStatus::Success, cursor_->vyioCursor::Insert(nullptr));
    }
    // Drops whatever was recorded during the setup, so each test starts with an empty call list.
    cursor_->TakeCalls();
  }
  // The cursor was built on file_, so it goes before the file is closed. Clearing the thread's
  // error info keeps a failure in one test from being read by the next.
  void TearDown() override {
    cursor_.reset();
    file_.Close();
    SetErrorInfo(0, nullptr);
  }

  // Attaching may itself make calls on the cursor; they are dropped here so that the lists a test
  // compares hold only what the test did afterwards.
  template <class Accessor>
  Accessor& Attach(Accessor& accessor) {
    accessor.SetCursor(cursor_.get());
    cursor_->TakeCalls();
    return accessor;
  }
  // Finds the row by its key past the accessor and the scripts, then forgets the calls. The
  // assertion returns only from this helper: a missing row marks the test as failed, but the test
  // goes on from wherever the cursor then stands.
  void GoToRow(long id) {
    cursor_->SetColumnData(QStringLiteral("TID"), vyNum<long>(id));
    ASSERT_EQ(vyioStatus::Success, cursor_->vyioCursor::FetchEQ(false));
    cursor_->TakeCalls();
  }

  // Declared before cursor_, since members are destroyed in reverse order and the cursor must not
  // outlive its file.
  vyioDataFile file_;
  std::unique_ptr<ScriptedCursor> cursor_;
};

// One scripted answer and what MoveOrFind must make of it. The call is the name under which the
// script is looked up, so it has to be the cursor method that the move ends in.
struct ToleranceCase {
  Move move;
  const char* call;
  vyioStatus::Status status;
  HRESULT expected;
  VARIANT_BOOL found;
};

// A tolerated status becomes S_OK with found false. First and Last tolerate both ends of the file,
// as an empty index may report either; Next, GE and GT tolerate only EndOfFile, Previous only
// BeginOfFile, EQ and SeekEQ only NotFound. Other statuses come back as their own error:
// BeginOfFile after Next, for example, is VYIO_E_BEFORE_FIRST.
TEST_F(AccessorTest, EachMoveAndFindToleratesOnlyItsNoRowStatuses) {
  const ToleranceCase cases[] = {
      {Move::First, "FetchFirst", vyioStatus::Success, S_OK, VARIANT_TRUE},
      {Move::First, "FetchFirst", vyioStatus::BeginOfFile, S_OK, VARIANT_FALSE},
      {Move::First, "FetchFirst", vyioStatus::EndOfFile, S_OK, VARIANT_FALSE},
      {Move::First, "FetchFirst", vyioStatus::NotFound, VYIO_E_NO_SUCH_ROW, VARIANT_FALSE},
      {Move::Last, "FetchLast", vyioStatus::BeginOfFile, S_OK, VARIANT_FALSE},
      {Move::Last, "FetchLast", vyioStatus::EndOfFile, S_OK, VARIANT_FALSE},
      {Move::Last, "FetchLast", vyioStatus::RecordLocked, vyioStatus::ConvertToHRESULT(vyioStatus::RecordLocked),
       VARIANT_FALSE},
      {Move::Next, "FetchNext", vyioStatus::EndOfFile, S_OK, VARIANT_FALSE},
      {Move::Next, "FetchNext", vyioStatus::BeginOfFile, VYIO_E_BEFORE_FIRST, VARIANT_FALSE},
      {Move::Previous, "FetchPrev", vyioStatus::BeginOfFile, S_OK, VARIANT_FALSE},
      {Move::Previous, "FetchPrev", vyioStatus::EndOfFile, VYIO_E_AFTER_LAST, VARIANT_FALSE},
      {Move::EQ, "FetchEQ", vyioStatus::NotFound, S_OK, VARIANT_FALSE},
      {Move::EQ, "FetchEQ", vyioStatus::EndOfFile, VYIO_E_AFTER_LAST, VARIANT_FALSE},
      {Move::GE, "FetchGE", vyioStatus::EndOfFile, S_OK, VARIANT_FALSE},
      {Move::GE, "FetchGE", vyioStatus::NotFound, VYIO_E_NO_SUCH_ROW, VARIANT_FALSE},
      {Move::GT, "FetchGT", vyioStatus::EndOfFile, S_OK, VARIANT_FALSE},
      {Move::GT, "FetchGT", vyioStatus::BeginOfFile, VYIO_E_BEFORE_FIRST, VARIANT_FALSE},
      {Move::SeekEQ, "SeekEQ", vyioStatus::NotFound, S_OK, VARIANT_FALSE},
      {Move::SeekEQ, "SeekEQ", vyioStatus::EndOfFile, VYIO_E_AFTER_LAST, VARIANT_FALSE},
      {Move::SeekEQ, "SeekEQ", vyioStatus::Success, S_OK, VARIANT_TRUE},
  };
  for (const ToleranceCase& c : cases) {
    cursor_->script = {{c.call, Answer(c.status)}};
    // Starts as true so that a move which finds nothing must write false itself, on its error
    // paths too.
    VARIANT_BOOL found = VARIANT_TRUE;
    EXPECT_EQ(c.expected, vyCursorOperations::MoveOrFind(cursor_.get(), c.move, &found)) << c.call << " " << c.status;
    EXPECT_EQ(c.found, found) << c.call << " " << c.status;
  }
}

// The same tolerance without scripts: the statuses come from the real file. Stepping on from row
// 30 or back from row 10 is a success that found nothing.
TEST_F(AccessorTest, MovesAndFindsOnRealRowsEndWithFoundFalse) {
  TestAccessor accessor;
  Attach(accessor);
  VARIANT_BOOL found = VARIANT_FALSE;
  ASSERT_EQ(S_OK, accessor.MoveLast(&found));
  EXPECT_EQ(VARIANT_TRUE, found);
  EXPECT_EQ(S_OK, accessor.MoveNext(&found));
  EXPECT_EQ(VARIANT_FALSE, found);
  ASSERT_EQ(S_OK, accessor.MoveFirst(&found));
  EXPECT_EQ(S_OK, accessor.MovePrevious(&found));
  EXPECT_EQ(VARIANT_FALSE, found);

  // 25 lies between the rows 20 and 30, so the exact finds miss while FindGE still has 30 to land
  // on. The key is set once for the three finds, which rely on it staying in the column.
  cursor_->SetColumnData(QStringLiteral("TID"), vyNum<long>(25));
  EXPECT_EQ(S_OK, accessor.FindEQ(&found));
  EXPECT_EQ(VARIANT_FALSE, found);
  EXPECT_EQ(S_OK, accessor.Contains(&found));
  EXPECT_EQ(VARIANT_FALSE, found);
  EXPECT_EQ(S_OK, accessor.FindGE(&found));
  EXPECT_EQ(VARIANT_TRUE, found);
  // 31 is beyond the largest key, so even FindGE runs off the end.
  cursor_->SetColumnData(QStringLiteral("TID"), vyNum<long>(31));
  EXPECT_EQ(S_OK, accessor.FindGE(&found));
  EXPECT_EQ(VARIANT_FALSE, found);
}

TEST_F(AccessorTest, MovesOnAnEmptyIndexFindNothing) {
  // Delete removes the row the cursor stands on, so each row is looked up first.
  for (long id : {10L, 20L, 30L}) {
    GoToRow(id);
    ASSERT_EQ(vyioStatus::Success, cursor_->vyioCursor::Delete());
  }
  TestAccessor accessor;
  Attach(accessor);
  VARIANT_BOOL found = VARIANT_TRUE;
  EXPECT_EQ(S_OK, accessor.MoveFirst(&found));
  EXPECT_EQ(VARIANT_FALSE, found);
  // Set back to true, or the false left by MoveFirst would hide a MoveLast that writes nothing.
  found = VARIANT_TRUE;
  EXPECT_EQ(S_OK, accessor.MoveLast(&found));
  EXPECT_EQ(VARIANT_FALSE, found);
}

// No cursor is attached here. The accessor has to notice that itself and answer E_FAIL instead of
// following a null pointer.
TEST_F(AccessorTest, WithoutACursorEveryRowOperationFails) {
  TestAccessor accessor;
  VARIANT_BOOL found = VARIANT_TRUE;
  EXPECT_EQ(E_FAIL, accessor.MoveFirst(&found));
  EXPECT_EQ(E_FAIL, accessor.Save());
  EXPECT_EQ(E_FAIL, accessor.LockRow());
  EXPECT_EQ(E_FAIL, accessor.IsLocked(&found));
}

// One save or delete and the exact cursor calls it must make. With locking false the case runs on
// PlainAccessor and mode is ignored; with locking true it runs on TestAccessor in that mode.
// newRow puts AddNew in front, and an empty script leaves the cursor's own behaviour in place.
struct SaveCase {
  const char* name;
  bool locking;
  long mode;
  bool newRow;
  std::map<std::string, ScriptedCursor::Script> script;
  Calls calls;
  HRESULT expected;
};

// Runs one case on a fresh accessor, so no new-row state carries over. The body is a generic
// lambda because the two accessors are different types, and only one of them has a locking mode.
HRESULT RunSave(const SaveCase& c, ScriptedCursor& cursor, bool deleting) {
  auto run = [&](auto& accessor) {
    accessor.SetCursor(&cursor);
    if (c.newRow) {
      accessor.AddNew();
      cursor.SetColumnData(QStringLiteral("TID"), vyNum<long>(40));
    }
    // The calls are dropped and the script is installed only now, so attaching and AddNew neither
    // show up in the list nor use up a scripted failure.
    cursor.TakeCalls();
    cursor.script = c.script;
    return deleting ? accessor.Delete() : accessor.Save();
  };
  if (!c.locking) {
    PlainAccessor accessor;
    return run(accessor);
  }
  TestAccessor accessor;
  // The mode is set while no cursor is attached; it must be accepted then and still hold once the
  // cursor arrives.
  EXPECT_EQ(S_OK, accessor.SetLockingMode(c.mode));
  return run(accessor);
}

// The plain adapter locks around an update and ends with Unlock(1) whether the update worked or
// not. The locking adapter in mode 0 gives back with Unlock(0) after success but Unlock(1) after
// failure; in mode 1 it takes no lock for an update and locks a row it has inserted. A lock that
// fails stops the save before Update, with nothing to unlock, and a failed insert is not followed
// by Lock.
TEST_F(AccessorTest, SaveTakesAndGivesBackLocksAsItsAdapterAndModeSay) {
  const HRESULT missing = VYIO_E_NO_SUCH_ROW;
  const HRESULT locked = vyioStatus::ConvertToHRESULT(vyioStatus::RecordLocked);
  const SaveCase cases[] = {
      {"plain update", false, 0, false, {}, {"Lock", "Update", "Unlock(1)"}, S_OK},
      {"plain insert", false, 0, true, {}, {"Insert"}, S_OK},
      {"plain lock fails", false, 0, false, {{"Lock", Answer(vyioStatus::RecordLocked)}}, {"Lock"}, locked},
      {"plain update fails", false, 0, false, {{"Update", Answer(vyioStatus::NotFound)}},
       {"Lock", "Update", "Unlock(1)"}, missing},
      {"locking mode 0 update", true, 0, false, {}, {"Lock", "Update", "Unlock(0)"}, S_OK},
      {"locking mode 0 update fails", true, 0, false, {{"Update", Answer(vyioStatus::NotFound)}},
       {"Lock", "Update", "Unlock(1)"}, missing},
      {"locking mode 0 insert", true, 0, true, {}, {"Insert"}, S_OK},
      {"locking mode 1 update", true, 1, false, {}, {"Update"}, S_OK},
      {"locking mode 1 insert keeps the new row locked", true, 1, true, {}, {"Insert", "Lock"}, S_OK},
      {"locking insert fails", true, 1, true, {{"Insert", Answer(vyioStatus::DuplicateKey)}}, {"Insert"},
       vyioStatus::ConvertToHRESULT(vyioStatus::DuplicateKey)},
  };
  // The cases share one cursor and one file, so each must leave both as it found them: script
  // cleared, locks released, table lock mode back to 0.
  for (const SaveCase& c : cases) {
    GoToRow(20);
    EXPECT_EQ(c.expected, RunSave(c, *cursor_, false)) << c.name;
    EXPECT_EQ(c.calls, cursor_->TakeCalls()) << c.name;
    cursor_->script.clear();
    cursor_->vyioCursor::Unlock(vyioCursor::UnlockAll);
    cursor_->vyioCursor::TableLockMode(0);
    cursor_->SetColumnData(QStringLiteral("TID"), vyNum<long>(40));
    // The insert cases write row 40 each time. It is removed if it is there, so that the next
    // insert does not meet the row of an earlier case.
    if (cursor_->vyioCursor::FetchEQ(false) == vyioStatus::Success) cursor_->vyioCursor::Delete();
  }
}

// Deleting a row that was never saved makes no cursor call in either adapter, but the plain one
// reports E_FAIL and the locking one S_OK. A failed delete gives its lock back with Unlock(1);
// after a successful one there is no Unlock, since the locked row is gone.
TEST_F(AccessorTest, DeleteTakesAndGivesBackLocksAsItsAdapterAndModeSay) {
  const HRESULT locked = vyioStatus::ConvertToHRESULT(vyioStatus::RecordLocked);
  const SaveCase cases[] = {
      {"plain new row", false, 0, true, {}, {}, E_FAIL},
      {"plain delete fails", false, 0, false, {{"Delete", Answer(vyioStatus::RecordLocked)}},
       {"Lock", "Delete", "Unlock(1)"}, locked},
      {"plain lock fails", false, 0, false, {{"Lock", Answer(vyioStatus::RecordLocked)}}, {"Lock"}, locked},
      {"locking new row", true, 0, true, {}, {}, S_OK},
      {"locking mode 1", true, 1, false, {{"Delete", Answer(vyioStatus::Success)}}, {"Delete"}, S_OK},
      {"locking mode 0 delete fails", true, 0, false, {{"Delete", Answer(vyioStatus::RecordLocked)}},
       {"Lock", "Delete", "Unlock(1)"}, locked},
      {"plain delete", false, 0, false, {}, {"Lock", "Delete"}, S_OK},
  };
  // Order matters: the case that really deletes row 20 comes last, because the ones before it need
  // that row to stand on.
  for (const SaveCase& c : cases) {
    // New-row cases start from row 10, so a delete that wrongly hit the row under the cursor would
    // be noticed when row 10 is looked up at the end.
    GoToRow(c.newRow ? 10 : 20);
    EXPECT_EQ(c.expected, RunSave(c, *cursor_, true)) << c.name;
    EXPECT_EQ(c.calls, cursor_->TakeCalls()) << c.name;
    cursor_->script.clear();
    cursor_->vyioCursor::Unlock(vyioCursor::UnlockAll);
  }
  GoToRow(10);  // the new rows were dropped without touching the file
  cursor_->SetColumnData(QStringLiteral("TID"), vyNum<long>(20));
  EXPECT_EQ(vyioStatus::NotFound, cursor_->vyioCursor::FetchEQ(false));  // the last case deleted it
}

// Save has to clear the new-row state after an insert. If it did not, the second save would insert
// key 40 again instead of updating it.
TEST_F(AccessorTest, ASecondSaveAfterAnInsertUpdatesTheSameRow) {
  TestAccessor accessor;
  Attach(accessor);
  ASSERT_EQ(S_OK, accessor.AddNew());
  EXPECT_TRUE(accessor.IsNewRow());
  cursor_->SetColumnData(QStringLiteral("TID"), vyNum<long>(40));
  ASSERT_EQ(S_OK, accessor.Save());
  EXPECT_FALSE(accessor.IsNewRow());
  cursor_->SetColumnData(QStringLiteral("TNAME"), vyAlpha("second"));
  ASSERT_EQ(S_OK, accessor.Save());
  // Insert belongs to the first save, the other three to the second, which follows the mode 0
  // sequence since no mode was set.
  EXPECT_THAT(cursor_->TakeCalls(), ElementsAre("Insert", "Lock", "Update", "Unlock(0)"));
}

// On an attached cursor, mode 1 is passed on at once as TableLockMode(1). The inserted row then
// stays locked until the caller gives it up with UnlockRow.
TEST_F(AccessorTest, LockingModeOneLeavesTheInsertedRowLockedForTheCaller) {
  TestAccessor accessor;
  Attach(accessor);
  ASSERT_EQ(S_OK, accessor.SetLockingMode(1));
  EXPECT_THAT(cursor_->TakeCalls(), ElementsAre("TableLockMode(1)"));
  ASSERT_EQ(S_OK, accessor.AddNew());
  cursor_->SetColumnData(QStringLiteral("TID"), vyNum<long>(40));
  ASSERT_EQ(S_OK, accessor.Save());
  VARIANT_BOOL locked = VARIANT_FALSE;
  ASSERT_EQ(S_OK, accessor.IsLocked(&locked));
  EXPECT_EQ(VARIANT_TRUE, locked);
  ASSERT_EQ(S_OK, accessor.UnlockRow());
  ASSERT_EQ(S_OK, accessor.IsLocked(&locked));
  EXPECT_EQ(VARIANT_FALSE, locked);

  long mode = -1;
  ASSERT_EQ(S_OK, accessor.GetLockingMode(&mode));
  EXPECT_EQ(1, mode);
  EXPECT_EQ(E_FAIL, accessor.GetLockingMode(nullptr));
  EXPECT_EQ(E_FAIL, accessor.IsLocked(nullptr));
  cursor_->TakeCalls();
  // Going back to mode 0 makes no recorded call on the cursor, unlike going to mode 1.
  EXPECT_EQ(S_OK, accessor.SetLockingMode(0));
  EXPECT_THAT(cursor_->TakeCalls(), IsEmpty());
  // A mode outside the range is refused and must not disturb the one in force, which is read back
  // as 0 below.
  EXPECT_EQ(E_INVALIDARG, accessor.SetLockingMode(2));
  ASSERT_EQ(S_OK, accessor.GetLockingMode(&mode));
  EXPECT_EQ(0, mode);
}

// One exception thrown from a cursor call, with the result and the description the caller must
// get. The defaults fit an abort that names no file and keeps its own text.
struct AbortCase {
  const char* call;
  unsigned short code;
  HRESULT expected;
  // The file the failing call was made on, and what the error info says.
  const char* dataFile = nullptr;
  const char* described = "The disk refused.";
};

// A file another program held past the wait is named and said to be busy,
// not in the storage engine's words; any other abort keeps its own text.
constexpr char kBusyMaster[] =
    "The data file \"/company/master.qzm\" is busy: another program is writing it, or a write of this program's still "
    "holds it; try again once it is done.";

// X_ABORT_WRITE_REFUSED has its own result only when it comes from Insert, Update or Delete; from
// FetchNext it is a plain VYIO_E_ABORT, like the other codes here. The description is replaced
// only for X_ABORT_BUSY: the disk abort names the same file and still keeps its text.
TEST_F(AccessorTest, AbortsOfTheDataFileLayerBecomeHresultsWithTheirText) {
  const AbortCase cases[] = {
      {"Insert", X_ABORT_WRITE_REFUSED, VYIO_E_ABORT_WRITE_REFUSED},
      {"Update", X_ABORT_WRITE_REFUSED, VYIO_E_ABORT_WRITE_REFUSED},
      {"Delete", X_ABORT_WRITE_REFUSED, VYIO_E_ABORT_WRITE_REFUSED},
      {"Insert", X_ABORT_STORAGE, VYIO_E_ABORT},
      {"Update", X_ABORT_DAMAGED, VYIO_E_ABORT},
      {"FetchNext", X_ABORT_WRITE_REFUSED, VYIO_E_ABORT},
      {"FetchNext", X_ABORT_BUSY, VYIO_E_ABORT, "/company/master.qzm", kBusyMaster},
      {"Update", X_ABORT_BUSY, VYIO_E_ABORT, "/company/master.qzm", kBusyMaster},
      {"FetchNext", X_ABORT_DISK, VYIO_E_ABORT, "/company/master.qzm"},
  };
  // Pins the number itself, so a changed constant fails here even though the cases compare against
  // its name. The cast is needed because the literal is unsigned and HRESULT is signed.
  EXPECT_EQ(static_cast<HRESULT>(0x80440338u), VYIO_E_ABORT_WRITE_REFUSED);
  for (const AbortCase& c : cases) {
    GoToRow(20);
    TestAccessor accessor;
    Attach(accessor);
    cursor_->script = {{c.call, Abort(c.code, c.dataFile)}};
    HRESULT hr = S_OK;
    VARIANT_BOOL found = VARIANT_FALSE;
    // Insert and Update are both reached through Save; only AddNew decides which of them the
    // accessor calls. Anything that is not one of the three writes is driven through MoveNext.
    if (std::string(c.call) == "Insert") {
      accessor.AddNew();
      hr = accessor.Save();
    } else if (std::string(c.call) == "Update") {
      hr = accessor.Save();
    } else if (std::string(c.call) == "Delete") {
      hr = accessor.Delete();
    } else {
      hr = accessor.MoveNext(&found);
    }
    EXPECT_EQ(c.expected, hr) << c.call << " " << c.code;
    const TakenError error = TakeError();
    EXPECT_TRUE(error.present);
    EXPECT_EQ(QString::fromUtf8(c.described), error.description);
    // Only the description is filled in; the interface id and the source stay empty.
    EXPECT_EQ(GUID_NULL, error.guid);
    EXPECT_TRUE(error.source.isEmpty());
    cursor_->script.clear();
    // Whatever lock the aborted call left behind is released, so the next case starts without it.
    cursor_->vyioCursor::Unlock(vyioCursor::UnlockAll);
  }
}

// GoToBookmark answers S_OK in three situations and tells them apart by the result: 0 when the row
// is there, 1 for a bookmark that was never set, 2 when the row is gone.
TEST_F(AccessorTest, GoingBackToABookmarkTellsWhetherTheRowIsThereOrGone) {
  TestAccessor accessor;
  Attach(accessor);
  GoToRow(20);
  CTestBookmark middle;
  ASSERT_EQ(S_OK, accessor.CreateBookmark(nullptr, &middle));
  GoToRow(30);
  CTestBookmark last;
  ASSERT_EQ(S_OK, accessor.CreateBookmark(nullptr, &last));
  // A second cursor that is never moved to a row, used to make a bookmark that marks none.
  vyioCursor nowhere(file_, kTable, 0);
  const vyioBookmark unset(nowhere, true);

  long result = -1;
  GoToRow(10);
  ASSERT_EQ(S_OK, accessor.GoToBookmark(middle.Mark(), &result));
  EXPECT_EQ(0, result);
  EXPECT_EQ(QByteArray("20"), middle.Mark().PrimaryKey());

  ASSERT_EQ(S_OK, accessor.GoToBookmark(unset, &result));  // the cursor stays on a row
  EXPECT_EQ(1, result);

  // Row 20 still exists at this point; the script alone makes the return to it report NotFound,
  // and that must become result 2 and not an error.
  cursor_->script = {{"FetchCurrent", Answer(vyioStatus::NotFound)}};
  ASSERT_EQ(S_OK, accessor.GoToBookmark(middle.Mark(), &result));
  EXPECT_EQ(2, result);
  cursor_->script.clear();

  // Now the marked rows are really deleted, while both bookmarks live on and must be recognised as
  // pointing to nothing.
  for (long id : {20L, 30L}) {
    GoToRow(id);
    ASSERT_EQ(vyioStatus::Success, cursor_->vyioCursor::Delete());
  }
  GoToRow(10);
  ASSERT_EQ(S_OK, accessor.GoToBookmark(middle.Mark(), &result));  // a row follows the gone one
  EXPECT_EQ(2, result);
  ASSERT_EQ(S_OK, accessor.GoToBookmark(last.Mark(), &result));  // no row follows
  EXPECT_EQ(2, result);
  EXPECT_EQ(E_POINTER, accessor.GoToBookmark(last.Mark(), nullptr));
}

// With three rows the middle one is one of two steps from the start, hence 0.5. The ends are
// compared exactly, the middle with the tolerance for doubles.
TEST_F(AccessorTest, RelativePositionsRunFromZeroOnTheFirstRowToOneOnTheLast) {
  TestAccessor accessor;
  Attach(accessor);
  double position = -1;
  GoToRow(10);
  ASSERT_EQ(S_OK, accessor.GetRelativePosition(&position));
  EXPECT_EQ(0.0, position);
  GoToRow(30);
  ASSERT_EQ(S_OK, accessor.GetRelativePosition(&position));
  EXPECT_EQ(1.0, position);
  GoToRow(20);
  ASSERT_EQ(S_OK, accessor.GetRelativePosition(&position));
  EXPECT_DOUBLE_EQ(0.5, position);

  // Setting a position also writes back the one reached, so 0.5 lands on the middle row and reads
  // 0.5 again. Values beyond 1 are refused.
  ASSERT_EQ(S_OK, accessor.SetRelativePosition(0.0, &position));
  EXPECT_EQ(0.0, position);
  ASSERT_EQ(S_OK, accessor.SetRelativePosition(1.0, &position));
  EXPECT_EQ(1.0, position);
  ASSERT_EQ(S_OK, accessor.SetRelativePosition(0.5, &position));
  EXPECT_DOUBLE_EQ(0.5, position);
  EXPECT_EQ(E_INVALIDARG, accessor.SetRelativePosition(1.5, &position));
}

}  // namespace
}  // namespace datasourcetest
