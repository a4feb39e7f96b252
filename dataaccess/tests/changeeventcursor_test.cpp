// The change-event cursor: the RFI a change event is linked to is released
// in the same transaction as the delete, and the Cc names are mirrored in
// "CECC".
#include "com/errorinfo.h"
#include "core/datafiles/qzfiletransaction.h"
#include "dataaccess/change/ChangeEventCursor.h"
#include "core/contacts/xmldocuments.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The requests live in the same data file as the change events; RID is their key and RCEID links
// back to the event.
constexpr short kRequestTable = 4;

// A change-event cursor whose address book knows two names.
class TestChangeEventCursor : public CChangeEventCursor {
 public:
  using CChangeEventCursor::CChangeEventCursor;

 protected:
  // Fixed names make the content of CECC predictable: C1 and C2 give "Ann, Bo". An id that isn't
  // known gives an empty name.
  CString ContactName(const CString& id) override {
    if (id == QStringLiteral("C1")) return QStringLiteral("Ann");
    if (id == QStringLiteral("C2")) return QStringLiteral("Bo");
    return {};
  }
};

// Drives the cursor directly on the file, without the COM data source. The cursor under test and
// the helper cursors share file_, but the helpers that look at requests or contacts make their own
// objects, so they don't move cursor_ off its row.
class ChangeEventCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    vyioSetBusyTimeout(50);  // another writer is waited for only briefly
    vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("changeevents")));
    ASSERT_EQ(vyioStatus::Success, file_.OpenOrCreatePrenamed(QStringLiteral("QZD")));
    cursor_ = std::make_unique<TestChangeEventCursor>(file_, nullptr, CChangeEventCursor::kTable, 0,
                                                      CChangeEventCursor::kDocumentKind, QStringLiteral("CEID"),
                                                      QStringLiteral("CEJOBID"), QString());
  }
  void TearDown() override {
    // The cursor works on file_, so it goes before the file is closed. The busy timeout is set
    // back because it isn't a member of the fixture and would outlast this test.
    cursor_.reset();
    file_.Close();
    SetErrorInfo(0, nullptr);
    vyioSetBusyTimeout(5000);
  }

  // A requestId of 0 means no linked RFI. Only the event's side of the link is written here; a
  // complete pair also needs InsertRequest with the same two ids the other way round.
  void InsertChangeEvent(long id, long requestId) {
    cursor_->Initialize();
    cursor_->SetColumnData(QStringLiteral("CEID"), vyNum<long>(id));
    cursor_->SetColumnData(QStringLiteral("CEJOBID"), vyNum<long>(7));
    cursor_->SetColumnData(QStringLiteral("CERFIID"), vyNum<long>(requestId));
    ASSERT_EQ(vyioStatus::Success, cursor_->Insert(nullptr));
  }
  void InsertRequest(long id, long changeEventId) {
    vyioCursor requests(file_, kRequestTable, 0);
    requests.Initialize();
    requests.SetColumnData(QStringLiteral("RID"), vyNum<long>(id));
    requests.SetColumnData(QStringLiteral("RCEID"), vyNum<long>(changeEventId));
    ASSERT_EQ(vyioStatus::Success, requests.Insert(nullptr));
  }
  // The key column is filled first and then searched for. False asks for a read without a lock, in
  // contrast to the holder in the lock test, which passes true.
  vyioStatus::Status GoTo(long id) {
    cursor_->SetColumnData(QStringLiteral("CEID"), vyNum<long>(id));
    return cursor_->FetchEQ(false);
  }
  long RequestLink(long requestId) {
    vyioCursor requests(file_, kRequestTable, 0);
    requests.SetColumnData(QStringLiteral("RID"), vyNum<long>(requestId));
    EXPECT_EQ(vyioStatus::Success, requests.FetchEQ(false));
    // Starts at -1 so that a 0 in the result must have come from the file.
    vyNum<long> link(-1);
    requests.GetColumnData(QStringLiteral("RCEID"), link);
    return link.Value();
  }
  // Reads through a manager made for this call, so it shows the contacts that were written rather
  // than those the cursor holds. The ids are copied out before Release.
  QStringList StoredCc(long id) {
    qzDocumentContactManager manager(file_);
    qzDocumentContacts* contacts =
        manager.GetDocumentContacts(static_cast<qzDocContact::DocumentType>(CChangeEventCursor::kDocumentKind), id);
    contacts->Fetch();
    QStringList ids;
    qzDocumentContactIterator* list = contacts->GetContacts(qzDocContact::ContactCc);
    for (bool more = list->First(); more; more = list->Next()) ids << list->ContactID();
    contacts->Release();
    return ids;
  }
  // Builds the contact XML that the cursor takes as input and passes its result back. The cursor
  // must stand on the row meant, so callers use GoTo first.
  HRESULT Put(qzDocContact::ContactType type, std::initializer_list<std::pair<const char*, const char*>> contacts) {
    CContactsXML document;
    for (const auto& [id, name] : contacts) document.AddContact(QString::fromLatin1(id), QString::fromLatin1(name));
    return cursor_->PutDocumentContact(type, SysAllocStringFromQString(document.GetXML().value_or(QString())));
  }
  // Takes the names from the cursor's current row, not from the file; to check what was stored, a
  // test must call Update and GoTo before it.
  QString CcNames() {
    vyText names;
    cursor_->GetColumnData(QStringLiteral("CECC"), names);
    return names.Value();
  }

  vyioDataFile file_;
  std::unique_ptr<TestChangeEventCursor> cursor_;
};

TEST_F(ChangeEventCursor, OnlyCECCIsTheCcNamesColumn) {
  const struct {
    const char* column;
    // The comparison is exact: "cecc" in small letters is not the column.
    bool names;
  } cases[] = {{"CECC", true}, {"cecc", false}, {"CEID", false}, {"", false}};
  for (const auto& c : cases) {
    const CComBSTR column(QString::fromLatin1(c.column));
    EXPECT_EQ(c.names, cursor_->IsContactNamesColumn(column)) << c.column;
  }
  EXPECT_EQ(QStringLiteral("CECC"), cursor_->ContactNamesColumn(qzDocContact::ContactCc));
  for (const long kind : {1L, 3L, 13L, 14L, 15L, 16L}) {
    EXPECT_TRUE(cursor_->ContactNamesColumn(static_cast<qzDocContact::ContactType>(kind)).isEmpty()) << kind;
  }
}

TEST_F(ChangeEventCursor, CcContactsFillCECCOtherKindsLeaveIt) {
  InsertChangeEvent(1, 0);
  ASSERT_EQ(vyioStatus::Success, GoTo(1));
  ASSERT_EQ(S_OK, Put(qzDocContact::ContactCc, {{"C1", "Ann"}, {"C2", "Bo"}}));
  EXPECT_EQ(QStringLiteral("Ann, Bo"), CcNames());
  // Writing another kind of contact must neither clear nor extend the Cc names.
  ASSERT_EQ(S_OK, Put(qzDocContact::ContactTo, {{"C2", "Bo"}}));
  EXPECT_EQ(QStringLiteral("Ann, Bo"), CcNames());
  ASSERT_EQ(vyioStatus::Success, cursor_->Update(nullptr));
  // Fetching the row again replaces the cursor's copy, so the check that follows proves that
  // Update wrote the names.
  ASSERT_EQ(vyioStatus::Success, GoTo(1));
  EXPECT_EQ(QStringLiteral("Ann, Bo"), CcNames());
  EXPECT_EQ(QStringList({"C1", "C2"}), StoredCc(1));
}

// With a link of 0 there is no request to release, and the delete must still go through. A Cc
// contact is saved first so that there is something for the delete to clear away.
TEST_F(ChangeEventCursor, DeleteWithoutRFIDeletesTheEventAndItsContacts) {
  InsertChangeEvent(2, 0);
  ASSERT_EQ(vyioStatus::Success, GoTo(2));
  ASSERT_EQ(S_OK, Put(qzDocContact::ContactCc, {{"C1", "Ann"}}));
  ASSERT_EQ(vyioStatus::Success, cursor_->Update(nullptr));
  ASSERT_EQ(vyioStatus::Success, GoTo(2));
  ASSERT_EQ(vyioStatus::Success, cursor_->Delete());
  EXPECT_EQ(vyioStatus::NotFound, GoTo(2));
  EXPECT_TRUE(StoredCc(2).isEmpty());
}

TEST_F(ChangeEventCursor, DeleteReleasesTheLinkedRFI) {
  InsertRequest(30, 3);
  InsertChangeEvent(3, 30);
  ASSERT_EQ(vyioStatus::Success, GoTo(3));
  ASSERT_EQ(vyioStatus::Success, cursor_->Delete());
  EXPECT_EQ(vyioStatus::NotFound, GoTo(3));
  // The link goes from 3 to 0 while the request itself stays: RequestLink also expects to find the
  // row.
  EXPECT_EQ(0, RequestLink(30));
}

// An event whose RFI was deleted meanwhile would otherwise stay for ever.
TEST_F(ChangeEventCursor, AnEventWhoseRFIIsGoneCanStillBeDeleted) {
  InsertChangeEvent(4, 404);
  ASSERT_EQ(vyioStatus::Success, GoTo(4));
  ASSERT_EQ(vyioStatus::Success, cursor_->Delete());
  EXPECT_EQ(vyioStatus::NotFound, GoTo(4));
}

TEST_F(ChangeEventCursor, TheRFIReleaseBelongsToTheCallersTransaction) {
  InsertRequest(50, 5);
  InsertChangeEvent(5, 50);
  ASSERT_EQ(vyioStatus::Success, GoTo(5));
  {
    // The transaction takes its group from file_, the file the cursor works on, so the delete
    // falls inside it.
    qzFileTransaction transaction(file_.TransactionGroup());
    ASSERT_EQ(vyioStatus::Success, transaction.Start());
    ASSERT_EQ(vyioStatus::Success, cursor_->Delete());
    ASSERT_EQ(vyioStatus::Success, transaction.Rollback());
  }
  // After the rollback both the event and the link of 5 are back. If Delete committed the release
  // by itself, the link would be 0 here.
  EXPECT_EQ(vyioStatus::Success, GoTo(5));
  EXPECT_EQ(5, RequestLink(50));
}

TEST_F(ChangeEventCursor, ALockedRFIStopsTheDeleteWithTheLockStatus) {
  InsertRequest(60, 6);
  InsertChangeEvent(6, 60);
  vyioDataFile other;
  // A second file object acts as the other user; its locking fetch keeps request 60 held until the
  // test ends.
  ASSERT_EQ(vyioStatus::Success, other.OpenPrenamed(QStringLiteral("QZD")));
  vyioCursor holder(other, kRequestTable, 0);
  holder.SetColumnData(QStringLiteral("RID"), vyNum<long>(60));
  ASSERT_EQ(vyioStatus::Success, holder.FetchEQ(true));

  ASSERT_EQ(vyioStatus::Success, GoTo(6));
  // The status of the failed release is passed on unchanged, and the event and its link both stay
  // as they were. The last check works while the lock is still held because RequestLink reads
  // without one.
  EXPECT_EQ(vyioStatus::RecordLocked, cursor_->Delete());
  EXPECT_EQ(vyioStatus::Success, GoTo(6));
  EXPECT_EQ(6, RequestLink(60));
}

}  // namespace
