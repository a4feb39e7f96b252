// The correspondence-log entry as its callers use it, through the factory
// manager of a real data folder: a new entry gets a log id, every property
// is saved and read back (by a fresh process and straight from the data
// file), an entry is loaded by its "ID" pair, its edit holds its row against
// a second process, a stale save is refused, the job and contact rules give
// failures 101 and 102, the custom lists come from the data folder's lookup
// lists, and the container walks a job's entries in the log's order or
// sorted by a column of the log window, either way.
#include "business/corrlog/ICorrLogEntry.h"
#include "corrlog/view/CLDataSource.h"
#include "corrlog/view/PropertyTypeInfoCache.h"
#include "entrytext.h"
#include "jobcostfolder.h"

#include "business/framework/MiddleLayerMessages.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "core/records/jobrecords.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyPropertyTypeInfo.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyObjectRowReader.h"
#include "testsupport/testenv.h"
#include "vycommon/conditions.h"
#include "vycommon/datafile.h"
#include "vycommon/status.h"
#include "vydm/podatasource.h"
#include "vyDataAccess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>

// The test program's own COM module.
CComModule theModule;

namespace {

using sharedtest::ErrorText;
using sharedtest::ObjectId;
using vyMiddleLayerBusiness::INamedProperty;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectIterator;
using vyMiddleLayerBusiness::IPersistentObjectSet;

// SetUp puts both jobs into the master file. Entries under kOtherJob prove that a filter keeps to
// kJob, and the job rule test moves its entry there once kJob is deleted.
constexpr long kJob = 7;
constexpr long kOtherJob = 8;
// The status Begin and End give when the set has an entry to start on; Walk takes any other value
// as an empty set.
constexpr long kFound = 0;

// The contact ids must match the [contacts] rows that SetUp loads, because the contact rule fails
// an entry that names a contact the address book lacks.
const char kOwner[] = R"(<Contacts><ContactList><Contact Id="OWNER-1" Name="Harbour Owner"/></ContactList></Contacts>)";
const char kArchitect[] =
    R"(<Contacts><ContactList><Contact Id="ARCH-2" Name="Quay Architects"/><Contact Id="OWNER-1" Name="Harbour Owner"/></ContactList></Contacts>)";
// GHOST-9 is left out of the [contacts] rows in SetUp on purpose: an entry naming it must fail
// with kCorrLogContactDeleted.
const char kGhost[] = R"(<Contacts><ContactList><Contact Id="GHOST-9" Name="Nobody Known"/></ContactList></Contacts>)";

// Reads the literal as UTF-8, so that "Façade" and the dash in the test subjects arrive whole. The
// temporary string lives until the end of the full expression, long enough for the call it is
// passed to.
CComBSTR Text(const char* text) { return CComBSTR(QString::fromUtf8(text)); }

// Gives each test a data folder with two contacts, two jobs and the lookup lists, and the helpers
// that look at an entry from three sides: through its interfaces, from a second process, and from
// the data file with SQLite. Comparing the sides shows that a value really reached the file and
// was not merely remembered by the object.
class CorrLogEntries : public sharedtest::JobCostFolder {
 protected:
  void SetUp() override {
    JobCostFolder::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be asked for
    // here before the folder is used.
    if (HasFatalFailure()) return;
    ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyAddressBook.so"))));
    // OWNER-1 and ARCH-2 are the ids used in kOwner and kArchitect. Renaming one here without the
    // other makes every filled entry fail the contact rule.
    const vysuite::jc::FixtureResult loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(
        QStringLiteral("[contacts]\nID | Name\nOWNER-1 | Harbour Owner\nARCH-2 | Quay Architects\n"));
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
    AddJobs({kJob, kOtherJob});
    QFile lists(QDir(Folder()).filePath(QString::fromLatin1(vyMiddleLayer::kLookupListFile)));
    ASSERT_TRUE(lists.open(QIODevice::WriteOnly));
    // The section numbers are the list ids that Status (646), Urgency (600), Type (647) and
    // SentVia (648) report through their type info. The lookup list test expects these texts in
    // this order.
    lists.write("[646]\n1=Open\n2=Answered\n[600]\n1=Normal\n2=Urgent\n[647]\n1=Letter\n2=Drawing\n"
                "[648]\n1=Courier\n2=E-mail\n");
  }

  // Creates the master file when the folder has none yet; the job rule opens it with OpenPrenamed
  // and fails, rather than answering no, when it cannot be opened. One cursor serves all the jobs,
  // initialized before each so that every insert starts from a fresh record.
  static void AddJobs(std::initializer_list<long> ids) {
    vyioDataFile file;
    ASSERT_EQ(vyioStatus::Success, file.OpenOrCreatePrenamed(QStringLiteral("QZM")));
    Job cursor(file, 0);
    for (long id : ids) {
      cursor.Initialize();
      cursor.Data().JID = id;
      cursor.Data().JNUM = QStringLiteral("J-%1").arg(id);
      cursor.Data().JDESC = QStringLiteral("Harbour Offices %1").arg(id);
      ASSERT_EQ(vyioStatus::Success, cursor.Insert(nullptr));
    }
  }
  // Delete takes no key, so the job is fetched first to place the cursor on its record. The
  // entries of the job stay in the log, which is the state the job rule has to notice.
  static void DeleteJob(long id) {
    vyioDataFile file;
    ASSERT_EQ(vyioStatus::Success, file.OpenPrenamed(QStringLiteral("QZM")));
    Job cursor(file, 0);
    cursor.Data().JID = id;
    ASSERT_EQ(vyioStatus::Success, cursor.FetchEQ(true));
    ASSERT_EQ(vyioStatus::Success, cursor.Delete());
  }

  // New gives the entry its log id, today's date and the other starting values, so the entry has
  // an id before it is saved. The checks are EXPECT because a fatal ASSERT cannot be used in a
  // function that returns a value; a caller may therefore get null.
  CComPtr<ICorrLogEntry> NewEntry() {
    CComPtr<ICorrLogEntry> entry = NewObject<ICorrLogEntry>(CLSID_CorrLogEntry);
    EXPECT_TRUE(entry);
    if (entry) EXPECT_EQ(S_OK, Persistent(entry)->New()) << ErrorText();
    return entry;
  }
  // Makes a separate object on each call, loaded from the data file by its "ID" pair. Two calls
  // with one id stand for two users who have read the same entry.
  CComPtr<ICorrLogEntry> LoadedEntry(long id) {
    CComPtr<ICorrLogEntry> entry = NewObject<ICorrLogEntry>(CLSID_CorrLogEntry);
    EXPECT_TRUE(entry);
    if (entry) EXPECT_EQ(S_OK, Persistent(entry)->Load(ObjectId(id))) << ErrorText();
    return entry;
  }
  // Asks the entry for its persistence interface; the returned pointer holds a reference of its
  // own, so it can be used directly in an expression.
  static CComPtr<IPersistentObject> Persistent(ICorrLogEntry* entry) { return CComQIPtr<IPersistentObject>(entry); }
  static long Id(ICorrLogEntry* entry) {
    LONG id = 0;
    EXPECT_EQ(S_OK, entry->get_ID(&id));
    return id;
  }
  // An entry of the job with every property given.
  CComPtr<ICorrLogEntry> FilledEntry(long job, DATE date) {
    CComPtr<ICorrLogEntry> entry = NewEntry();
    if (!entry) return entry;
    // The links go in as a string collection: one file path and one web address. Together with the
    // notes below they make both AttachmentsExist and FileLinksExist true.
    CComPtr<vyComUtils::IStringCollection> links;
    EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &links));
    long index = -1;
    EXPECT_EQ(S_OK, links->Add(Text("/jobs/harbour/drawings/A-101.pdf"), &index));
    EXPECT_EQ(S_OK, links->Add(Text("https://example.com/harbour"), &index));
    // A braced list is evaluated from left to right, so the puts run in the order written and all
    // of them run before the first is checked. Dates are day numbers and times are parts of a day:
    // 46100.0 is 3/19/2026, 46110.0 is 3/29/2026 and 0.5 is noon.
    const std::vector<HRESULT> puts{
        entry->put_JobID(job),
        entry->put_Date(date),
        entry->put_Time(0.5),
        entry->put_FileName(Text("Letter to owner.docx")),
        entry->put_From(Text(kOwner)),
        entry->put_To(Text(kArchitect)),
        entry->put_Cc(Text(kOwner)),
        entry->put_Subject(Text("Façade samples – second round")),
        entry->put_Status(Text("Answered")),
        entry->put_DueBy(46100.0),
        entry->put_Urgency(Text("Urgent")),
        entry->put_CompletedOn(46110.0),
        entry->put_Resolution(Text("Samples approved")),
        entry->put_Type(Text("Letter")),
        entry->put_SentVia(Text("Courier")),
        entry->put_Comments(Text("Two boxes, signed for")),
        entry->put_SpecSection(Text("04 20 00")),
        entry->put_EntryType(kEntryFromWordDocument),
        entry->put_Notes(Text("Call before delivery.")),
        entry->put_FileLinks(links),
        entry->put_DocumentPath(Text("/home/site/Letter to owner.docx")),
    };
    // The index in the message counts the list above from 0, so "put 8" is the status.
    for (size_t i = 0; i < puts.size(); ++i) EXPECT_EQ(S_OK, puts[i]) << "put " << i << ": " << ErrorText();
    return entry;
  }

  // Starts the peer on an entry ("read", "hold" or "ask") and answers its
  // first line; with `all`, every line it printed.
  QByteArray StartPeer(QProcess& peer, long id, const char* mode) {
    // The peer program is looked for in the component folder and gets the data folder, the entry's
    // id and the mode as its arguments, so it works on the same data file as the test.
    const QString program = QDir(vytest::ComponentFolder()).filePath(QStringLiteral("corrlog_entrypeer"));
    peer.start(program, {Folder(), QString::number(id), QString::fromLatin1(mode)});
    EXPECT_TRUE(peer.waitForStarted(10000));
    // The wait ends as soon as the peer has printed something, not when it exits. In "hold" mode
    // the peer is still running and holding the row when this function returns.
    EXPECT_TRUE(peer.waitForReadyRead(30000)) << peer.readAllStandardError().toStdString();
    return peer.readLine().trimmed();
  }
  // Waits for the peer to end before reading, so its output is complete. Leaving out empty parts
  // drops the one after the last line break, and the list can then be compared directly with the
  // lines of EntryText.
  QStringList PeerReads(long id) {
    QProcess peer;
    peer.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("corrlog_entrypeer")),
               {Folder(), QString::number(id), QStringLiteral("read")});
    EXPECT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(0, peer.exitCode()) << peer.readAllStandardError().toStdString();
    return QString::fromUtf8(peer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  }
  // The answer is "locked" when the peer could take the row and "in use" when someone else holds
  // it. Waiting for the peer to end keeps its own lock from disturbing the steps that follow.
  QByteArray PeerAsks(long id) {
    QProcess peer;
    const QByteArray answer = StartPeer(peer, id, "ask");
    EXPECT_TRUE(peer.waitForFinished(30000));
    return answer;
  }

  // One column of an entry's row, read with the SQLite library itself.
  QString StoredColumn(long id, const char* column) const {
    // This text stays when the query finds no row, so a deleted entry can be told from one whose
    // column is empty. The column name is placed in the SQL itself because SQLite binds values,
    // not names; the id is bound.
    QString value = QStringLiteral("<no row>");
    OnStoredRow(QStringLiteral("SELECT %1 FROM CORRLOG WHERE CLID = ?").arg(QString::fromLatin1(column)), id,
                SQLITE_OPEN_READONLY, [&](sqlite3_stmt* statement) {
                  // SQLite owns this text and frees it with the statement, so it is copied into
                  // the QString while the row is still current.
                  value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                });
    return value;
  }
  // A statement on an entry's row (its id bound), run by another writer of
  // the data file: the SQLite library itself.
  void ChangeStored(const QString& sql, long id) const {
    // Going round the entry means that no rule is checked and the row's stamps stay as they were.
    // An UPDATE or DELETE yields no row, so the callback has nothing to do.
    OnStoredRow(sql, id, SQLITE_OPEN_READWRITE, [](sqlite3_stmt*) {});
  }
  // Opens the data file on its own connection, runs one statement with the id as its first
  // parameter and calls read at most once, with the first row. A statement that finds nothing is
  // not a failure: the caller sees it by read not having run.
  template <class Read>
  void OnStoredRow(const QString& sql, long id, int mode, Read&& read) const {
    // The test finds the data file by its extension and goes on only if there is exactly one,
    // since with several it could not tell which holds the log.
    const QStringList files = QDir(Folder()).entryList({QStringLiteral("*.qzd")}, QDir::Files);
    ASSERT_EQ(1, files.size());
    sqlite3* db = nullptr;
    const QByteArray path = QDir(Folder()).filePath(files.first()).toUtf8();
    // Neither mode used here includes the create flag, so a wrong path is reported as an error
    // instead of making an empty database.
    EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(path.constData(), &db, mode, nullptr));
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
      sqlite3_bind_int64(statement, 1, id);
      const int step = sqlite3_step(statement);
      if (step == SQLITE_ROW) read(statement);
      EXPECT_TRUE(step == SQLITE_ROW || step == SQLITE_DONE) << sqlite3_errmsg(db);
    } else {
      // A statement that does not compile is recorded without leaving the function, so that the
      // clean-up below still runs.
      ADD_FAILURE() << sqlite3_errmsg(db);
    }
    // The statement must be finalized before the close, because SQLite refuses to close a
    // connection that still has one. Finalizing the null statement of a failed prepare does
    // nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }

  // Validates without saving. The answer is 0 for a valid entry, the code of the failure for one
  // that is not, and -1 when the entry is called invalid but no failure object came back. The
  // description is filled in only when there is a failure.
  static long FailureCode(ICorrLogEntry* entry, QString* description = nullptr) {
    CComPtr<IValidationFailure> failure;
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(S_OK, Persistent(entry)->IsValid(&failure, &valid)) << ErrorText();
    if (valid == VARIANT_TRUE) return 0;
    long code = -1;
    EXPECT_TRUE(failure);
    if (!failure) return code;
    EXPECT_EQ(S_OK, failure->get_Code(&code));
    CComBSTR text;
    (void)failure->get_Description(&text);
    if (description) *description = text.ToQString();
    return code;
  }
};

TEST_F(CorrLogEntries, ANewEntryIsSavedWholeAndReadBackByAnotherProcessAndFromTheFile) {
  // The date is 12/9/2025 as a day number; the whole day keeps the time of day out of it, which
  // has a property of its own.
  CComPtr<ICorrLogEntry> entry = FilledEntry(kJob, 46000.0);
  ASSERT_TRUE(entry);
  const long id = Id(entry);
  // The id is there before the save: it is taken when the entry is made, not when its row is
  // written.
  EXPECT_GT(id, 0);
  VARIANT_BOOL persisted = VARIANT_TRUE;
  ASSERT_EQ(S_OK, Persistent(entry)->IsPersisted(&persisted));
  EXPECT_EQ(VARIANT_FALSE, persisted);
  // The entry's text is taken before the save, so the comparisons below hold the stored values
  // against what was put, not against what the save may have left in the object.
  const QStringList written = corrlogtest::EntryText(entry);
  ASSERT_EQ(S_OK, Persistent(entry)->Save()) << ErrorText();
  ASSERT_EQ(S_OK, Persistent(entry)->IsPersisted(&persisted));
  EXPECT_EQ(VARIANT_TRUE, persisted);

  // -1 is how VARIANT_TRUE prints. The flags already answer for an entry that has no row yet, from
  // the notes and links FilledEntry gave it.
  EXPECT_TRUE(written.contains(QStringLiteral("AttachmentsExist=-1"))) << written.join(u'\n').toStdString();
  EXPECT_TRUE(written.contains(QStringLiteral("FileLinksExist=-1")));
  // The peer has never seen the object, so its lines can come only from the data folder. The next
  // check loads a second object in this process, which must give the same text.
  EXPECT_EQ(written, PeerReads(id));
  EXPECT_EQ(written, corrlogtest::EntryText(LoadedEntry(id)));

  // The columns are read without the framework, so an error made the same way in writing and in
  // reading would still show here.
  EXPECT_EQ(QString::number(kJob), StoredColumn(id, "CLJOBID"));
  EXPECT_EQ(QStringLiteral("Façade samples – second round"), StoredColumn(id, "CLSUBJ"));
  EXPECT_EQ(QStringLiteral("Answered"), StoredColumn(id, "CLSTAT"));
  EXPECT_EQ(QString::fromLatin1(kArchitect), StoredColumn(id, "CLTO"));
  EXPECT_EQ(QString::number(kEntryFromWordDocument), StoredColumn(id, "CLETYPE"));
}

TEST_F(CorrLogEntries, EachNewEntryGetsItsOwnLogIdAndATodaysDate) {
  CComPtr<ICorrLogEntry> first = NewEntry();
  CComPtr<ICorrLogEntry> second = NewEntry();
  ASSERT_TRUE(first && second);
  // Neither entry has been saved, so the ids differ because each New takes one for itself and not
  // because a row was written in between.
  EXPECT_NE(Id(first), Id(second));
  DATE date = 0, time = 0;
  ASSERT_EQ(S_OK, first->get_Date(&date));
  ASSERT_EQ(S_OK, first->get_Time(&time));
  // 40000 is 7/6/2009, low enough to hold whenever the test runs; an unset date of 0 would fail
  // it.
  EXPECT_GT(date, 40000.0);
  // Going through a whole number drops any part of a day, so the two sides are equal only for a
  // date without a time. The time is checked to be the part below one day.
  EXPECT_EQ(date, static_cast<double>(static_cast<long long>(date)));
  EXPECT_LT(time, 1.0);
  LONG type = 0;
  ASSERT_EQ(S_OK, first->get_EntryType(&type));
  EXPECT_EQ(kEntryFromLogWindow, type);
}

TEST_F(CorrLogEntries, LoadingAnUnknownIdFails) {
  CComPtr<ICorrLogEntry> entry = NewObject<ICorrLogEntry>(CLSID_CorrLogEntry);
  ASSERT_TRUE(entry);
  // This test saves nothing, so no row has this id. Load must report that instead of leaving an
  // empty entry that looks loaded.
  EXPECT_TRUE(FAILED(Persistent(entry)->Load(ObjectId(424242))));
}

// The peer holds the row: this process hears it is in use, cannot change
// the entry, and can once the peer lets go.  While this process edits, the
// peer hears the same.
TEST_F(CorrLogEntries, AnEntryBeingEditedIsInUseForEveryoneElse) {
  CComPtr<ICorrLogEntry> saved = FilledEntry(kJob, 46000.0);
  ASSERT_EQ(S_OK, Persistent(saved)->Save()) << ErrorText();
  const long id = Id(saved);
  {
    QProcess holder;
    // Waiting for the peer's "locked" settles who comes first: without it BeginEdit below could
    // take the row before the peer does.
    ASSERT_EQ(QByteArray("locked"), StartPeer(holder, id, "hold"));
    CComPtr<ICorrLogEntry> entry = LoadedEntry(id);
    // BeginEdit finds the row held, closes its own data source and leaves the entry read-only.
    // That is why the put on the next line is refused.
    EXPECT_EQ(VYIO_E_ROW_IN_USE, entry->BeginEdit());
    EXPECT_TRUE(FAILED(entry->put_Subject(Text("Changed while held"))));
    // The end of its input tells the peer to let go. The test waits for the process to finish, so
    // the row is free for certain before the second BeginEdit.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    // The same object tries again: BeginEdit first takes the read-only mark off, then locks the
    // row, so a refused edit does not spoil the entry for later.
    ASSERT_EQ(S_OK, entry->BeginEdit()) << ErrorText();
    ASSERT_EQ(S_OK, entry->put_Subject(Text("Changed once free"))) << ErrorText();
    // The entry still holds the row through its locking data source here, so the peer must be
    // turned away. The save that follows writes through that same data source and then closes it.
    EXPECT_EQ(QByteArray("in use"), PeerAsks(id));
    ASSERT_EQ(S_OK, Persistent(entry)->Save()) << ErrorText();
  }
  EXPECT_EQ(QByteArray("locked"), PeerAsks(id));
  EXPECT_EQ(QStringLiteral("Changed once free"), StoredColumn(id, "CLSUBJ"));
}

TEST_F(CorrLogEntries, CancellingAnEditLetsTheRowGoAndBringsTheStoredValuesBack) {
  CComPtr<ICorrLogEntry> saved = FilledEntry(kJob, 46000.0);
  ASSERT_EQ(S_OK, Persistent(saved)->Save()) << ErrorText();
  const long id = Id(saved);
  CComPtr<ICorrLogEntry> entry = LoadedEntry(id);
  ASSERT_EQ(S_OK, entry->BeginEdit()) << ErrorText();
  // The put changes only the object; nothing is written before a save, so the stored subject is
  // still there for CancelEdit to load.
  ASSERT_EQ(S_OK, entry->put_Subject(Text("Not kept")));
  ASSERT_EQ(S_OK, entry->CancelEdit()) << ErrorText();
  CComBSTR subject;
  ASSERT_EQ(S_OK, entry->get_Subject(&subject));
  EXPECT_EQ(QStringLiteral("Façade samples – second round"), subject.ToQString());
  // Loading alone is not enough: CancelEdit also clears the changed mark of each property. The
  // variable starts as true so that a call that leaves it alone would fail the check.
  VARIANT_BOOL dirty = VARIANT_TRUE;
  ASSERT_EQ(S_OK, Persistent(entry)->IsDirty(&dirty));
  EXPECT_EQ(VARIANT_FALSE, dirty);
  // The entry is still alive at this point, so the row is free because CancelEdit released it and
  // not because the object went away.
  EXPECT_EQ(QByteArray("locked"), PeerAsks(id));
}

// Two users read the same entry; the second save would overwrite the first
// user's change unseen, and is refused.
TEST_F(CorrLogEntries, ASaveOverAnotherUsersChangeIsRefused) {
  CComPtr<ICorrLogEntry> saved = FilledEntry(kJob, 46000.0);
  ASSERT_EQ(S_OK, Persistent(saved)->Save()) << ErrorText();
  const long id = Id(saved);
  // Both are loaded before either writes, so they carry the same stamps of the row. The first save
  // changes those stamps, and the second entry's copy is then out of date.
  CComPtr<ICorrLogEntry> first = LoadedEntry(id);
  CComPtr<ICorrLogEntry> second = LoadedEntry(id);
  // The stamps tell seconds apart: the first user writes in a later second.
  QThread::msleep(1100);
  ASSERT_EQ(S_OK, first->put_Subject(Text("First user's change")));
  // There is no BeginEdit in this test: a save without one locks the row just for the write, which
  // leaves the stamps to find the conflict.
  ASSERT_EQ(S_OK, Persistent(first)->Save()) << ErrorText();
  ASSERT_EQ(S_OK, second->put_Subject(Text("Second user's change")));
  // The refusal has its own result code, and the row must still hold the first user's subject: the
  // check comes before anything of the second save is written.
  EXPECT_EQ(kConcurrencyConflict, Persistent(second)->Save());
  EXPECT_EQ(QStringLiteral("First user's change"), StoredColumn(id, "CLSUBJ"));
}

TEST_F(CorrLogEntries, AMissingJobOrContactFailsTheEntryWithItsCode) {
  CComPtr<ICorrLogEntry> entry = FilledEntry(kJob, 46000.0);
  ASSERT_TRUE(entry);
  // The untouched entry passes, so each failure below comes from the one value changed for it.
  EXPECT_EQ(0, FailureCode(entry));
  struct Case {
    const char* property;
    const char* contacts;
  };
  for (const Case& c : {Case{"FromXML", kGhost}, Case{"ToXML", kGhost}, Case{"CcXML", kGhost}}) {
    SCOPED_TRACE(c.property);
    CComQIPtr<INamedProperty> named(entry.p);
    // The contacts are put by property name, since the validators are tied to these names. The put
    // itself succeeds although the contact is unknown: a single value is not checked, the whole
    // entry is.
    ASSERT_EQ(S_OK, named->PutProperty(Text(c.property), CComVariant(Text(c.contacts)))) << ErrorText();
    QString description;
    EXPECT_EQ(kCorrLogContactDeleted, FailureCode(entry, &description));
    EXPECT_TRUE(description.contains(QStringLiteral("(QZ0627)"))) << description.toStdString();
    // Save runs the same validation before it writes and answers E_FAIL, so an entry with an
    // unknown contact never gets a row.
    EXPECT_EQ(E_FAIL, Persistent(entry)->Save());
    // A known contact goes back in, otherwise the next round would fail on this property and prove
    // nothing about its own.
    ASSERT_EQ(S_OK, named->PutProperty(Text(c.property), CComVariant(Text(kOwner))));
  }
  // By now every contact is good again, so the missing job is the one rule left to fail. The entry
  // was made while the job still existed, as when another user deletes it meanwhile.
  DeleteJob(kJob);
  QString description;
  EXPECT_EQ(kCorrLogJobDeleted, FailureCode(entry, &description));
  EXPECT_TRUE(description.contains(QStringLiteral("Cannot Save Correspondence Log"))) << description.toStdString();
  EXPECT_EQ(E_FAIL, Persistent(entry)->Save());
  // Moving the same entry to a job that exists is enough to save it: the refused saves above left
  // it unharmed.
  ASSERT_EQ(S_OK, entry->put_JobID(kOtherJob));
  EXPECT_EQ(0, FailureCode(entry));
  EXPECT_EQ(S_OK, Persistent(entry)->Save()) << ErrorText();
}

TEST_F(CorrLogEntries, TheCustomListsComeFromTheDataFoldersLookupLists) {
  CComPtr<ICorrLogEntry> entry = NewEntry();
  CComQIPtr<vyMiddleLayer::ISupportPropertyTypeInfo> types(entry.p);
  ASSERT_TRUE(types);
  struct Case {
    // A list of 0 with no texts stands for a property that has no lookup list. The two flags
    // belong here because they are worked out from stored values and not chosen from a list.
    const char* property;
    short list;
    QStringList texts;
  };
  const Case cases[] = {{"Status", 646, {QStringLiteral("Open"), QStringLiteral("Answered")}},
                        {"Urgency", 600, {QStringLiteral("Normal"), QStringLiteral("Urgent")}},
                        {"Type", 647, {QStringLiteral("Letter"), QStringLiteral("Drawing")}},
                        {"SentVia", 648, {QStringLiteral("Courier"), QStringLiteral("E-mail")}},
                        {"Subject", 0, {}},
                        {"AttachmentsExist", 0, {}},
                        {"FileLinksExist", 0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    CComPtr<vyMiddleLayer::IPropertyTypeInfo> info;
    ASSERT_EQ(S_OK, types->GetPropertyTypeInfo(Text(c.property), &info)) << ErrorText();
    // Starts at -1 so that a call which does not set it cannot pass for the 0 of a property
    // without a list.
    short list = -1;
    ASSERT_EQ(S_OK, info->get_LookupId(&list));
    EXPECT_EQ(c.list, list);
    CComPtr<vyComUtils::IStringCollection> choices;
    ASSERT_EQ(S_OK, info->get_List(&choices));
    QStringList texts;
    // The count stays 0 when no collection comes back, so a property without a list passes with a
    // null collection as well as with an empty one.
    long count = 0;
    if (choices) ASSERT_EQ(S_OK, choices->get_Count(&count));
    for (long i = 0; i < count; ++i) {
      CComBSTR text;
      ASSERT_EQ(S_OK, choices->Item(i, &text));
      texts << text.ToQString();
    }
    EXPECT_EQ(c.texts, texts);
  }
}

// The log window's filter: the job, then an optional searched property and
// value, then optional conditions XML.
CComPtr<vyMiddleLayer::IFilterItemCollection> LogFilter(long job, const char* property = nullptr,
                                                        const CComVariant& value = CComVariant(),
                                                        const QString& conditions = QString()) {
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  EXPECT_EQ(S_OK, CoCreateInstance(vyMiddleLayer::CLSID_FilterItemCollection, nullptr, CLSCTX_ALL, &filter));
  // Adds one item to the filter. The job goes in with join type 0 and the items after it with 1,
  // and the searches below expect each added item to narrow the result further.
  auto add = [&](const char* name, long join, const VARIANT& itemValue) {
    CComPtr<vyMiddleLayer::IFilterItem> item;
    EXPECT_EQ(S_OK, CoCreateInstance(vyMiddleLayer::CLSID_FilterItem, nullptr, CLSCTX_ALL, &item));
    long index = -1;
    EXPECT_EQ(S_OK, item->put_JoinType(join));
    EXPECT_EQ(S_OK, item->put_PropertyName(Text(name)));
    EXPECT_EQ(S_OK, item->put_Operation(0));
    EXPECT_EQ(S_OK, item->put_Value(itemValue));
    EXPECT_EQ(S_OK, filter->Add(item, &index));
  };
  add("JobID", 0, CComVariant(static_cast<LONG>(job)));
  if (property) add(property, 1, value);
  // A null string means that no conditions were given; an empty one would still be added. The name
  // "#C3CONDITION#" is no property of the entry: it marks the value as conditions XML.
  if (!conditions.isNull()) add("#C3CONDITION#", 1, CComVariant(conditions));
  return filter;
}

// The ids of a set's entries in the set's order (from its last to its
// first when `backwards`).
std::vector<long> Walk(IPersistentObjectSet* set, bool backwards = false) {
  std::vector<long> walked;
  long status = -1;
  CComPtr<IPersistentObjectIterator> at;
  EXPECT_EQ(S_OK, backwards ? set->End(&status, &at) : set->Begin(&status, &at)) << ErrorText();
  // A set without entries gives no iterator to read, so it is reported as an empty walk and
  // compared like any other result.
  if (status != kFound || !at) return walked;
  // The iterator already stands on an entry after Begin or End, so the entry is read first and the
  // move comes last. The walk ends when a move reports that there was nothing further.
  for (VARIANT_BOOL moved = VARIANT_TRUE; moved == VARIANT_TRUE;) {
    CComPtr<IPersistentObject> object;
    EXPECT_EQ(S_OK, at->get_Object(&object)) << ErrorText();
    if (!object) break;
    LONG id = 0;
    EXPECT_EQ(S_OK, CComQIPtr<ICorrLogEntry>(object.p)->get_ID(&id));
    walked.push_back(id);
    EXPECT_EQ(S_OK, backwards ? at->Previous(&moved) : at->Next(&moved));
  }
  return walked;
}

std::vector<long> WalkBack(IPersistentObjectSet* set) { return Walk(set, true); }

// One condition of the conditions XML over a column of the log.
QString ConditionXml(const char* column, short type, short operation, short connector, const char* value,
                     int open = 0, int close = 0) {
  // A type of 0 goes with a text and 3 with a date in the conditions below; the connector is 0 on
  // the first one, 1 for "and", 2 for "or". The value goes in as it stands and before the other
  // arguments, so it must hold neither XML characters nor a marker such as "%2", which a later
  // argument would replace.
  return QStringLiteral("<ConditionItem Value=\"%1\" ValueStr=\"%1\" Operation=\"%2\" Connector=\"%3\" Protect=\"0\">"
                        "<CompareItem ClassType=\"1\" ClassNum=\"0\" ItemName=\"%4\" ItemNum=\"0\" ApplAbbr=\"QZD\" "
                        "FileType=\"0\" FileNum=\"0\" RecType=\"26\" Type=\"%5\" Section=\"0\"/>"
                        "<ValueItem ClassType=\"0\" ClassNum=\"0\" ItemName=\"\" ItemNum=\"0\" ApplAbbr=\"\" "
                        "FileType=\"0\" FileNum=\"0\" RecType=\"0\" Type=\"%5\" Section=\"0\"/>"
                        "<Parens Open=\"%6\" Close=\"%7\"/></ConditionItem>")
      .arg(QString::fromUtf8(value))
      .arg(operation)
      .arg(connector)
      .arg(QString::fromLatin1(column))
      .arg(type)
      .arg(open)
      .arg(close);
}

QString ConditionsXml(const QStringList& conditions) {
  // The accepted searches below use this spelling of the outer element, so it has to be kept as it
  // is. The conditions follow each other directly, each bringing its own connector.
  return QStringLiteral("<C3Condtion><Conditions>") + conditions.join(QString()) +
         QStringLiteral("</Conditions></C3Condtion>");
}

TEST_F(CorrLogEntries, TheContainerWalksOneJobsEntriesByDate) {
  std::vector<long> ids;
  // The entries are saved out of date order and with one of the other job between them, so neither
  // the order of saving nor an ignored filter could give the expected walk.
  for (const auto& [job, date] : std::vector<std::pair<long, DATE>>{
           {kJob, 46002.0}, {kOtherJob, 46000.0}, {kJob, 46001.0}, {kJob, 46003.0}}) {
    CComPtr<ICorrLogEntry> entry = FilledEntry(job, date);
    ASSERT_EQ(S_OK, Persistent(entry)->Save()) << ErrorText();
    ids.push_back(Id(entry));
  }
  CComPtr<IPersistentObjectSet> set;
  ASSERT_EQ(S_OK, CreateObject(CLSID_CorrLogEntryContainer, IIDOf<IPersistentObjectSet>, reinterpret_cast<void**>(&set)));
  CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(set.p);
  CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(set.p);
  ASSERT_TRUE(sorting && filtering);
  CComPtr<vyComUtils::IStringCollection> order;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &order));
  long index = -1;
  // The names rank from first to last: job, then date, then id, which settles the order of entries
  // made on one day.
  for (const char* name : {"JobID", "Date", "ID"}) ASSERT_EQ(S_OK, order->Add(Text(name), &index));
  ASSERT_EQ(S_OK, sorting->put_Sort(order)) << ErrorText();
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  ASSERT_EQ(S_OK, CoCreateInstance(vyMiddleLayer::CLSID_FilterItemCollection, nullptr, CLSCTX_ALL, &filter));
  CComPtr<vyMiddleLayer::IFilterItem> item;
  ASSERT_EQ(S_OK, CoCreateInstance(vyMiddleLayer::CLSID_FilterItem, nullptr, CLSCTX_ALL, &item));
  // Join type and operation are left at their starting values here, unlike in LogFilter, and the
  // item must still mean "equals".
  ASSERT_EQ(S_OK, item->put_PropertyName(Text("JobID")));
  ASSERT_EQ(S_OK, item->put_Value(CComVariant(static_cast<LONG>(kJob))));
  ASSERT_EQ(S_OK, filter->Add(item, &index));
  ASSERT_EQ(S_OK, filtering->put_Filter(filter)) << ErrorText();
  long status = -1;
  CComPtr<IPersistentObjectIterator> at;
  ASSERT_EQ(S_OK, set->Begin(&status, &at)) << ErrorText();
  ASSERT_EQ(kFound, status);
  std::vector<long> walked;
  for (VARIANT_BOOL moved = VARIANT_TRUE; moved == VARIANT_TRUE;) {
    CComPtr<IPersistentObject> object;
    ASSERT_EQ(S_OK, at->get_Object(&object)) << ErrorText();
    walked.push_back(Id(CComQIPtr<ICorrLogEntry>(object.p)));
    ASSERT_EQ(S_OK, at->Next(&moved));
  }
  // By date the job's entries are 46001 (ids[2]), 46002 (ids[0]) and 46003 (ids[3]); ids[1]
  // belongs to the other job and is left out.
  EXPECT_EQ((std::vector<long>{ids[2], ids[0], ids[3]}), walked);
}

TEST_F(CorrLogEntries, TheLogWindowsSearchNarrowsAJobsEntries) {
  struct Made {
    long job;
    DATE date;
    const char* subject;
  };
  // 46000 is 12/9/2025.
  const Made made[] = {{kJob, 46001.0, "Roof samples"},        {kJob, 46002.0, "50% deposit"},
                       {kJob, 46003.0, "Gutter SAMPLES"},      {kOtherJob, 46001.0, "Roof samples"},
                       {kJob, 46004.0, "Window schedule"}};
  std::vector<long> ids;
  for (const Made& entry : made) {
    CComPtr<ICorrLogEntry> filled = FilledEntry(entry.job, entry.date);
    ASSERT_EQ(S_OK, filled->put_Subject(Text(entry.subject)));
    // ids grows after each save, so it holds four ids while the fifth entry is being filled. That
    // entry alone gets 6:00 AM; the others keep the noon of FilledEntry, which lets the search by
    // time find just one.
    if (ids.size() == 4) {
      ASSERT_EQ(S_OK, filled->put_Time(0.25));  // 6:00:00 AM
    }
    ASSERT_EQ(S_OK, Persistent(filled)->Save()) << ErrorText();
    ids.push_back(Id(filled));
  }
  CComPtr<IPersistentObjectSet> set;
  ASSERT_EQ(S_OK, CreateObject(CLSID_CorrLogEntryContainer, IIDOf<IPersistentObjectSet>, reinterpret_cast<void**>(&set)));
  CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(set.p);
  ASSERT_TRUE(filtering);

  // 12/11/2025 is day 46002, two days after 46000, and so the date of the "50% deposit" entry.
  DATE secondDay = 0;
  ASSERT_TRUE(VyDateFromParts(2025, 12, 11, 0, 0, 0, &secondDay));
  DATE sixOClock = 0;
  ASSERT_EQ(S_OK, VarDateFromStr(reinterpret_cast<const OLECHAR*>(u"6:00:00 AM"), 0, 0, &sixOClock));
  struct Search {
    const char* name;
    CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
    std::vector<long> expected;
  };
  // Per-cent signs stand for any text: "%samples%" finds "Roof samples" and "Gutter SAMPLES",
  // while "Roof" without them must equal the whole subject and finds nothing. In the first
  // conditions the subject gives ids[0], and 12/12/2025 (46003) or later gives ids[2] and ids[4].
  // In the grouped ones the dates strictly between 46000 and 46003 leave ids[0] and ids[1], and
  // both subjects hold an "s". The roof entry of the other job must never appear.
  const Search searches[] = {
      {"job alone", LogFilter(kJob), {ids[0], ids[1], ids[2], ids[4]}},
      {"text held, case aside", LogFilter(kJob, "Subject", CComVariant("%samples%")), {ids[0], ids[2]}},
      {"escaped per-cent", LogFilter(kJob, "Subject", CComVariant("%50%#ESC#%")), {ids[1]}},
      {"a text without per-cents equals", LogFilter(kJob, "Subject", CComVariant("Roof")), {}},
      {"a list value", LogFilter(kJob, "Status", CComVariant("Answered")), {ids[0], ids[1], ids[2], ids[4]}},
      {"a day", LogFilter(kJob, "Date", CComVariant::FromDate(secondDay)), {ids[1]}},
      {"a second of the day", LogFilter(kJob, "Time", CComVariant::FromDate(sixOClock)), {ids[4]}},
      {"conditions: subject or a later day",
       LogFilter(kJob, nullptr, CComVariant(),
                 ConditionsXml({ConditionXml("CLSUBJ", 0, XC_EQ, 0, "Roof samples"),
                                ConditionXml("CLDATE", 3, XC_GE, 2, "12/12/2025")})),
       {ids[0], ids[2], ids[4]}},
      {"search and grouped conditions",
       LogFilter(kJob, "Subject", CComVariant("%s%"),
                 ConditionsXml({ConditionXml("CLDATE", 3, XC_GT, 0, "12/9/2025", 1),
                                ConditionXml("CLDATE", 3, XC_LT, 1, "12/12/2025", 0, 1)})),
       {ids[0], ids[1]}},
  };
  // All the searches run on one container, so each put_Filter has to replace the filter before it
  // completely, conditions included.
  for (const Search& search : searches) {
    ASSERT_EQ(S_OK, filtering->put_Filter(search.filter)) << search.name << ": " << ErrorText();
    EXPECT_EQ(search.expected, Walk(set)) << search.name;
  }

  // A filter that cannot be applied is refused, saying why, and the one
  // before stays.
  ASSERT_EQ(S_OK, filtering->put_Filter(LogFilter(kJob, "Subject", CComVariant("%samples%")))) << ErrorText();
  // Each case breaks one thing: a column the log lacks, a parenthesis left open, two opened by one
  // condition even though both are closed, a date that cannot be read, and XML that stops halfway.
  // The messages count the conditions from 1.
  const struct {
    QString conditions;
    const char* why;
  } bad[] = {
      {ConditionsXml({ConditionXml("NOSUCH", 0, XC_EQ, 0, "x")}), "condition 1 is on \"NOSUCH\", which the log does not hold"},
      {ConditionsXml({ConditionXml("CLSUBJ", 0, XC_EQ, 0, "x", 1)}), "1 of their parentheses is never closed"},
      {ConditionsXml({ConditionXml("CLSUBJ", 0, XC_EQ, 0, "x", 2, 2)}), "condition 1 opens 2 parentheses"},
      {ConditionsXml({ConditionXml("CLDATE", 3, XC_EQ, 0, "not a date")}),
       "the value \"not a date\" of condition 1 does not read as its field's"},
      {QStringLiteral("<C3Condtion><Conditions>"), "they could not be read"},
  };
  for (const auto& refused : bad) {
    EXPECT_TRUE(FAILED(filtering->put_Filter(LogFilter(kJob, nullptr, CComVariant(), refused.conditions))))
        << refused.conditions.toStdString();
    // The error text is taken right after the refused call, before another call can replace it.
    const QString said = QString::fromStdString(ErrorText());
    EXPECT_TRUE(said.contains(QStringLiteral("The search cannot use these conditions: ") + refused.why))
        << said.toStdString();
  }
  EXPECT_TRUE(FAILED(filtering->put_Filter(LogFilter(kJob, "Notes", CComVariant("%x%")))));
  // After six refused filters the walk still gives the two "samples" entries, so a filter is
  // checked in full before it takes the place of the current one.
  EXPECT_EQ((std::vector<long>{ids[0], ids[2]}), Walk(set));
}

// Makes the list put_Sort takes: property names in order of rank, with "#DESCENDING" as an
// optional last item that turns the whole order round, not just one column.
CComPtr<vyComUtils::IStringCollection> SortNames(std::initializer_list<const char*> names) {
  CComPtr<vyComUtils::IStringCollection> sort;
  EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &sort));
  long index = -1;
  for (const char* name : names) EXPECT_EQ(S_OK, sort->Add(Text(name), &index));
  return sort;
}

TEST_F(CorrLogEntries, TheLogWindowSortsAJobsEntriesByAnyColumnEitherWay) {
  struct Made {
    long job;
    DATE date;
    const char* subject;
    const char* status;
  };
  // "Anchors" would come first by subject and its date is the earliest, but it belongs to the
  // other job: were the filter lost when a sort is put, it would show at once.
  const Made made[] = {{kJob, 46002.0, "Bricks", "Open"},
                       {kJob, 46001.0, "Cladding", "Answered"},
                       {kOtherJob, 46000.0, "Anchors", "Open"},
                       {kJob, 46003.0, "Awnings", "Answered"}};
  std::vector<long> ids;
  for (const Made& entry : made) {
    CComPtr<ICorrLogEntry> filled = FilledEntry(entry.job, entry.date);
    ASSERT_EQ(S_OK, filled->put_Subject(Text(entry.subject)));
    ASSERT_EQ(S_OK, filled->put_Status(Text(entry.status)));
    ASSERT_EQ(S_OK, Persistent(filled)->Save()) << ErrorText();
    ids.push_back(Id(filled));
  }
  CComPtr<IPersistentObjectSet> set;
  ASSERT_EQ(S_OK, CreateObject(CLSID_CorrLogEntryContainer, IIDOf<IPersistentObjectSet>, reinterpret_cast<void**>(&set)));
  CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(set.p);
  ASSERT_TRUE(sorting);
  // The filter is put once and every sort below is put on top of it, so a new sort must leave the
  // filter in place.
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayer::ISupportFiltering>(set.p)->put_Filter(LogFilter(kJob))) << ErrorText();

  struct Sort {
    std::initializer_list<const char*> names;
    std::vector<long> expected;
  };
  // By subject the order is Awnings (ids[3]), Bricks (ids[0]), Cladding (ids[1]). By date
  // descending it is 46003, 46002, 46001, which again gives ids[3], ids[0], ids[1].
  const Sort sorts[] = {
      {{"JobID", "Subject", "ID"}, {ids[3], ids[0], ids[1]}},
      {{"JobID", "Subject", "ID", "#DESCENDING"}, {ids[1], ids[0], ids[3]}},
      {{"JobID", "Date", "ID", "#DESCENDING"}, {ids[3], ids[0], ids[1]}},
      // Equal statuses keep the order of their ids, reversed with the rest.
      {{"JobID", "Status", "ID"}, {ids[1], ids[3], ids[0]}},
      {{"JobID", "Status", "ID", "#DESCENDING"}, {ids[0], ids[3], ids[1]}},
  };
  for (const Sort& sort : sorts) {
    const QString named = QStringList(sort.names.begin(), sort.names.end()).join(',');
    ASSERT_EQ(S_OK, sorting->put_Sort(SortNames(sort.names))) << named.toStdString() << ": " << ErrorText();
    EXPECT_EQ(sort.expected, Walk(set)) << named.toStdString();
    // Walking from the end must give exactly the reverse, also among equal statuses, where the id
    // decides.
    EXPECT_EQ(std::vector<long>(sort.expected.rbegin(), sort.expected.rend()), WalkBack(set)) << named.toStdString();
  }

  // A sort the log cannot give is refused, and the one before stays.
  EXPECT_TRUE(FAILED(sorting->put_Sort(SortNames({"JobID", "AttachmentsExist", "ID"}))));
  // This differs from the accepted descending sort by subject in the missing "ID": without it,
  // entries with equal subjects would have no fixed order.
  EXPECT_TRUE(FAILED(sorting->put_Sort(SortNames({"JobID", "Subject", "#DESCENDING"}))));
  CComPtr<vyComUtils::IStringCollection> kept;
  ASSERT_EQ(S_OK, sorting->get_Sort(&kept));
  long count = 0;
  ASSERT_EQ(S_OK, kept->get_Count(&count));
  // Stops the test here if the count is wrong, because the next step reads the item at index 3.
  ASSERT_EQ(4, count);
  CComBSTR last;
  ASSERT_EQ(S_OK, kept->Item(3, &last));
  EXPECT_EQ(QStringLiteral("#DESCENDING"), last.ToQString());
  // The last accepted sort was by status, descending: Open (ids[0]) first, then the two answered
  // entries with the higher id, ids[3], ahead of ids[1].
  EXPECT_EQ((std::vector<long>{ids[0], ids[3], ids[1]}), Walk(set));
}

TEST_F(CorrLogEntries, TheGridsSourceSortsThroughTheContainerAndKeepsItsSortWhenRefused) {
  std::vector<QString> ids;
  for (const char* subject : {"Bricks", "Cladding", "Awnings"}) {
    CComPtr<ICorrLogEntry> entry = FilledEntry(kJob, 46000.0);
    ASSERT_EQ(S_OK, entry->put_Subject(Text(subject)));
    ASSERT_EQ(S_OK, Persistent(entry)->Save()) << ErrorText();
    ids.push_back(QString::number(Id(entry)));
  }
  CComPtr<IPersistentObjectSet> set;
  ASSERT_EQ(S_OK, CreateObject(CLSID_CorrLogEntryContainer, IIDOf<IPersistentObjectSet>, reinterpret_cast<void**>(&set)));
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayer::ISupportFiltering>(set.p)->put_Filter(LogFilter(kJob))) << ErrorText();
  CCLDataSource source(set);
  // Without the extra row for a new entry, NumRows counts just the saved entries and the lists
  // compared below need no allowance for it.
  source.SetAutoNewRow(false);
  QStringList told;
  // The three callbacks write into one list, so it records their order as well as whether they
  // ran.
  source.SetBeforeSortCallback([&] { told << QStringLiteral("before"); });
  source.SetAfterSortCallback([&] { told << QStringLiteral("after"); });
  source.SetListingSortedCallback([&] { told << QStringLiteral("sorted"); });
  ASSERT_TRUE(source.MoveToTop());
  const auto shown = [&] {
    std::vector<QString> rows;
    for (int row = 0; row < source.NumRows(); ++row) rows.push_back(source.RowValue(row, 0));
    return rows;
  };

  const short subject = static_cast<short>(source.IndexForColumn(QStringLiteral("Subject")));
  // false asks for a descending sort: Cladding (ids[1]), Bricks (ids[0]), Awnings (ids[2]). No
  // message box may appear when the sort succeeds.
  EXPECT_TRUE(vytest::BoxesDuring([&] { source.Sort(subject, false); }).isEmpty());
  EXPECT_EQ((std::vector<QString>{ids[1], ids[0], ids[2]}), shown());
  EXPECT_EQ(QStringLiteral("Subject"), source.GetSortColumn());
  EXPECT_FALSE(source.GetSortAscending());
  EXPECT_EQ((QStringList{"before", "sorted", "after"}), told);

  // A column the log cannot sort by: message 114, the sort stays.
  const short attachments = static_cast<short>(source.IndexForColumn(QStringLiteral("AttachmentsExist")));
  const QStringList boxes = vytest::BoxesDuring([&] { source.Sort(attachments, true); });
  ASSERT_EQ(1, boxes.size());
  EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Unable to apply sort."))) << boxes[0].toStdString();
  EXPECT_EQ(QStringLiteral("Subject"), source.GetSortColumn());
  EXPECT_FALSE(source.GetSortAscending());
  // Three calls from the first sort and three from this one: the callbacks run for a refused sort
  // too, so whatever "before" starts is ended by "after".
  EXPECT_EQ(6, told.size());
  ASSERT_TRUE(source.MoveToTop());
  EXPECT_EQ((std::vector<QString>{ids[1], ids[0], ids[2]}), shown());

  // A row whose changes cannot be saved (its job does not exist) stops the
  // sort, and the changes stay.
  (void)source.SetNewValueToFocusRowObjectProperty(source.IndexForColumn(QStringLiteral("JobID")),
                                                   QStringLiteral("999"));
  // Job 999 was never added, so the row cannot pass the job rule when the sort tries to save it.
  // This line makes sure there is a change to save at all.
  ASSERT_TRUE(source.IsRowChanged());
  told.clear();
  EXPECT_TRUE(vytest::BoxesDuring([&] { source.Sort(subject, true); }).isEmpty());
  // The sort stops before its first callback, and without a box. The direction is still descending
  // although ascending was asked for, and the user's change is still in the row.
  EXPECT_TRUE(told.isEmpty());
  EXPECT_FALSE(source.GetSortAscending());
  EXPECT_TRUE(source.IsRowChanged());
}

TEST_F(CorrLogEntries, AWindowedSourceReadsOnlyTheRowsOfItsWindow) {
  std::vector<QString> ids;
  for (int i = 0; i < 25; ++i) {
    // Each entry is a day later than the one before, so the order of ids is the order of dates and
    // a window can be compared with a plain slice of ids.
    CComPtr<ICorrLogEntry> entry = FilledEntry(kJob, 46000.0 + i);
    ASSERT_EQ(S_OK, Persistent(entry)->Save()) << ErrorText();
    ids.push_back(QString::number(Id(entry)));
  }
  CComPtr<IPersistentObjectSet> set;
  ASSERT_EQ(S_OK, CreateObject(CLSID_CorrLogEntryContainer, IIDOf<IPersistentObjectSet>, reinterpret_cast<void**>(&set)));
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayer::ISupportFiltering>(set.p)->put_Filter(LogFilter(kJob))) << ErrorText();
  vydmPOBufferedDataSource source(set, {QStringLiteral("ID"), QStringLiteral("Subject")}, IIDOf<ICorrLogEntry>);
  source.SetWindowed(true);
  source.SetAutoNewRow(false);
  source.SetWindowSize(10);
  auto window = [&] {
    std::vector<QString> shown;
    for (int row = 0; row < source.NumRows(); ++row) shown.push_back(source.RowValue(row, 0));
    return shown;
  };
  ASSERT_TRUE(source.MoveToTop());
  EXPECT_EQ(window(), std::vector<QString>(ids.begin(), ids.begin() + 10));
  EXPECT_FALSE(source.CanMoveUp());
  ASSERT_TRUE(source.PageDown());
  EXPECT_EQ(window(), std::vector<QString>(ids.begin() + 10, ids.begin() + 20));
  ASSERT_TRUE(source.MoveToBottom());
  // The last window is a full one: of 25 rows it shows 15 to 24, not just the five that would be
  // left after two pages of ten.
  EXPECT_EQ(window(), std::vector<QString>(ids.begin() + 15, ids.end()));
  EXPECT_FALSE(source.CanMoveDown(false));
  ASSERT_TRUE(source.PageUp());
  // A page up counts from the window shown, not from fixed page limits: from row 15 it goes back
  // ten rows to 5.
  EXPECT_EQ(window(), std::vector<QString>(ids.begin() + 5, ids.begin() + 15));
  CComQIPtr<ICorrLogEntry> first(source.RowObject(0));
  ASSERT_TRUE(first);
  EXPECT_EQ(QString::number(Id(first)), ids[5]);
  // The index counts within the window, whose ten rows are 0 to 9, so 10 is just past the end and
  // gives null instead of an entry from the next page.
  EXPECT_EQ(source.RowObject(10), nullptr);
}

// A new container hears the page size of a grid's source before the
// source's first walk and hands it to its data source; the page read is the
// same.
TEST_F(CorrLogEntries, ANewContainerTakesThePageSizeBeforeItsFirstWalk) {
  std::vector<QString> ids;
  for (int i = 0; i < 3; ++i) {
    CComPtr<ICorrLogEntry> entry = FilledEntry(kJob, 46000.0 + i);
    ASSERT_EQ(S_OK, Persistent(entry)->Save()) << ErrorText();
    ids.push_back(QString::number(Id(entry)));
  }
  CComPtr<IPersistentObjectSet> set;
  ASSERT_EQ(S_OK, CreateObject(CLSID_CorrLogEntryContainer, IIDOf<IPersistentObjectSet>, reinterpret_cast<void**>(&set)));
  CComQIPtr<vyMiddleLayerDataAccess::IRowReadAhead> readAhead(set.p);
  ASSERT_TRUE(readAhead);
  // Nothing has walked the container yet and no filter is set, so the size must be accepted at
  // this early point and still be in force for the first read.
  EXPECT_EQ(S_OK, readAhead->SetReadAhead(3));
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayer::ISupportFiltering>(set.p)->put_Filter(LogFilter(kJob))) << ErrorText();
  vydmPOBufferedDataSource source(set, {QStringLiteral("ID")}, IIDOf<ICorrLogEntry>);
  source.SetWindowed(true);
  source.SetAutoNewRow(false);
  source.SetWindowSize(2);
  // With three entries and a window of two, the bottom shows the last two and leaves one above,
  // which CanMoveUp must report.
  ASSERT_TRUE(source.MoveToBottom());
  ASSERT_EQ(2, source.NumRows());
  EXPECT_EQ(source.RowValue(0, 0), ids[1]);
  EXPECT_EQ(source.RowValue(1, 0), ids[2]);
  EXPECT_TRUE(source.CanMoveUp());
}

// A text that begins with U+FFFE, a byte-order mark read the other way
// round, is shown as it is stored, not with every character turned round.
TEST_F(CorrLogEntries, ASourceShowsATextThatBeginsLikeATurnedByteOrderMarkAsStored) {
  const std::vector<QString> subjects{QString(QChar(0xFFFE)) + QStringLiteral("Site visit"),
                                      QStringLiteral("Minutes")};
  for (const QString& subject : subjects) {
    CComPtr<ICorrLogEntry> entry = FilledEntry(kJob, 46000.0);
    // The string is made from the QString directly, so the leading U+FFFE reaches the entry
    // without passing through the UTF-8 helper.
    ASSERT_EQ(S_OK, entry->put_Subject(CComBSTR(subject)));
    ASSERT_EQ(S_OK, Persistent(entry)->Save()) << ErrorText();
  }
  CComPtr<IPersistentObjectSet> set;
  ASSERT_EQ(S_OK, CreateObject(CLSID_CorrLogEntryContainer, IIDOf<IPersistentObjectSet>, reinterpret_cast<void**>(&set)));
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayer::ISupportFiltering>(set.p)->put_Filter(LogFilter(kJob))) << ErrorText();
  vydmPOBufferedDataSource source(set, {QStringLiteral("Subject")}, IIDOf<ICorrLogEntry>);
  source.SetAutoNewRow(false);
  ASSERT_TRUE(source.MoveToTop());
  QStringList shown;
  for (int row = 0; row < source.NumRows(); ++row) shown << source.RowValue(row, 0);
  EXPECT_EQ(shown, QStringList(subjects.begin(), subjects.end()));
}

// The grid's source reads a page's values in one pass, without an object
// per row; a source with a column the entries lack reads every row through
// its entry.  Both show the same, also after another writer changed and
// deleted rows, and a row's entry is made only when the row is edited.
TEST_F(CorrLogEntries, APageReadInOnePassShowsWhatTheRowsEntriesShow) {
  std::vector<long> ids;
  for (int i = 0; i < 7; ++i) {
    // Every other one with no more than its job, date and subject: no
    // contacts, notes or file links.
    CComPtr<ICorrLogEntry> entry = i % 2 == 0 ? FilledEntry(kJob, 46000.0 + i) : NewEntry();
    if (i % 2 == 1) {
      ASSERT_EQ(S_OK, entry->put_JobID(kJob));
      // A new entry starts with today's date; giving it its own day keeps the plain entries in
      // turn with the filled ones.
      ASSERT_EQ(S_OK, entry->put_Date(46000.0 + i));
      ASSERT_EQ(S_OK, entry->put_Subject(Text("Plain")));
    }
    ASSERT_EQ(S_OK, Persistent(entry)->Save()) << ErrorText();
    ids.push_back(Id(entry));
  }
  // A row of the other job in the same file: it must appear in neither source, whichever way the
  // rows are read.
  CComPtr<ICorrLogEntry> elsewhere = FilledEntry(kOtherJob, 46000.0);
  ASSERT_EQ(S_OK, Persistent(elsewhere)->Save()) << ErrorText();
  auto container = [&] {
    CComPtr<IPersistentObjectSet> set;
    EXPECT_EQ(S_OK, CreateObject(CLSID_CorrLogEntryContainer, IIDOf<IPersistentObjectSet>, reinterpret_cast<void**>(&set)));
    if (set) EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayer::ISupportFiltering>(set.p)->put_Filter(LogFilter(kJob))) << ErrorText();
    return set;
  };
  const QStringList& columns = PropertyTypeInfoCache::EntryGridProperties();
  CComPtr<IPersistentObjectSet> set = container();
  CComPtr<IPersistentObjectSet> otherSet = container();
  ASSERT_TRUE(set && otherSet);
  vydmPOBufferedDataSource onePass(set, columns, IIDOf<ICorrLogEntry>);
  // The extra column goes at the end, so the indexes of the real columns are the same in both
  // sources and one index serves for both.
  vydmPOBufferedDataSource throughEntries(otherSet, QStringList(columns) << QStringLiteral("NoSuchProperty"),
                                          IIDOf<ICorrLogEntry>);
  for (vydmPOBufferedDataSource* source : {&onePass, &throughEntries}) {
    source->SetWindowed(true);
    source->SetAutoNewRow(false);
    source->SetWindowSize(4);
  }
  auto rows = [&](const vydmPOBufferedDataSource& source) {
    std::vector<QStringList> shown;
    // The loop runs over the shared columns and so leaves out "NoSuchProperty", which the one-pass
    // source does not have.
    for (int row = 0; row < source.NumRows(); ++row) {
      QStringList values;
      for (int column = 0; column < columns.size(); ++column) values << source.RowValue(row, column);
      shown.push_back(values);
    }
    return shown;
  };
  auto same = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(rows(onePass), rows(throughEntries));
    EXPECT_EQ(onePass.CanMoveUp(), throughEntries.CanMoveUp());
    EXPECT_EQ(onePass.CanMoveDown(false), throughEntries.CanMoveDown(false));
  };
  const int id = onePass.IndexForColumn(QStringLiteral("ID"));
  const int subject = onePass.IndexForColumn(QStringLiteral("Subject"));
  ASSERT_TRUE(onePass.MoveToTop() && throughEntries.MoveToTop());
  same("first page");
  // Row 0 was filled and has notes; row 1 is a plain entry without file links. Checking one flag
  // each way shows that the agreement of the two sources is not just two equal blanks.
  EXPECT_EQ(onePass.RowValue(0, onePass.IndexForColumn(QStringLiteral("AttachmentsExist"))), QStringLiteral("true"));
  EXPECT_EQ(onePass.RowValue(1, onePass.IndexForColumn(QStringLiteral("FileLinksExist"))), QStringLiteral("false"));
  // Both sources turn a value into text the same way: the text itself is checked.
  EXPECT_EQ(onePass.RowValue(0, onePass.IndexForColumn(QStringLiteral("Date"))), QStringLiteral("12/9/2025"));
  ASSERT_TRUE(onePass.PageDown() && throughEntries.PageDown());
  same("next page");
  ASSERT_TRUE(onePass.MoveToBottom() && throughEntries.MoveToBottom());
  same("last page");

  ChangeStored(QStringLiteral("UPDATE CORRLOG SET CLSUBJ = 'Changed elsewhere' WHERE CLID = ?"), ids[1]);
  ChangeStored(QStringLiteral("DELETE FROM CORRLOG WHERE CLID = ?"), ids[2]);
  // Moving to the top reads the page again, which is how the changes made behind the sources'
  // backs get in.
  ASSERT_TRUE(onePass.MoveToTop() && throughEntries.MoveToTop());
  same("read again");
  EXPECT_EQ(onePass.RowValue(1, subject), QStringLiteral("Changed elsewhere"));
  // With ids[2] deleted the rows after it move up by one, so row 2 is now ids[3].
  EXPECT_EQ(onePass.RowValue(2, id), QString::number(ids[3]));

  // A row deleted elsewhere after it was read cannot be saved, and its
  // edit reaches no other row (not the one after it, where the row's place
  // now leads).
  ChangeStored(QStringLiteral("DELETE FROM CORRLOG WHERE CLID = ?"), ids[3]);
  onePass.SetFocus(2);
  (void)onePass.SetNewValueToFocusRowObjectProperty(subject, QStringLiteral("Lost"));
  EXPECT_EQ(vydmPOBufferedDataSource::kObjectWriteFailed, onePass.SaveRow());
  // Drops the edit that could not be saved, so that moving the focus below does not try to save it
  // again.
  onePass.CancelChanges();
  EXPECT_EQ(StoredColumn(ids[3], "CLSUBJ"), QStringLiteral("<no row>"));
  // ids[4] is the entry that now stands where the deleted row stood. It still has the subject from
  // FilledEntry, so the lost edit was not written over it.
  EXPECT_EQ(StoredColumn(ids[4], "CLSUBJ"), QStringLiteral("Façade samples – second round"));

  // A row edited in the grid is saved through its entry.
  onePass.SetFocus(1);
  // Asking for the row's object makes its entry. It needs the factory manager before the edit,
  // since the entry gets the objects it works with through it.
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(onePass.RowObject(1));
  ASSERT_TRUE(needs);
  ASSERT_EQ(S_OK, needs->SetFactoryManager(FactoryManager()));
  EXPECT_EQ(S_OK, onePass.SetNewValueToFocusRowObjectProperty(subject, QStringLiteral("Revised drawings")));
  ASSERT_EQ(0, onePass.SaveRow()) << ErrorText();
  EXPECT_EQ(onePass.RowValue(1, subject), QStringLiteral("Revised drawings"));
  EXPECT_EQ(StoredColumn(ids[1], "CLSUBJ"), QStringLiteral("Revised drawings"));
}

TEST_F(CorrLogEntries, ARowEditedInTheSourceIsSavedOnItsEntryAndReadBackElsewhere) {
  std::vector<long> ids;
  for (int i = 0; i < 2; ++i) {
    CComPtr<ICorrLogEntry> entry = FilledEntry(kJob, 46000.0 + i);
    ASSERT_EQ(S_OK, Persistent(entry)->Save()) << ErrorText();
    ids.push_back(Id(entry));
  }
  CComPtr<IPersistentObjectSet> set;
  ASSERT_EQ(S_OK, CreateObject(CLSID_CorrLogEntryContainer, IIDOf<IPersistentObjectSet>, reinterpret_cast<void**>(&set)));
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayer::ISupportFiltering>(set.p)->put_Filter(LogFilter(kJob))) << ErrorText();
  vydmPOBufferedDataSource source(set, {QStringLiteral("ID"), QStringLiteral("JobID"), QStringLiteral("Date"),
                                        QStringLiteral("Subject")},
                                  IIDOf<ICorrLogEntry>);
  source.SetWindowed(true);
  // A new row has no stored entry to load, so the source needs this function to make one when the
  // row is saved.
  source.SetObjectMaker([this](IPersistentObject** made) {
    return CreateObject(CLSID_CorrLogEntry, IIDOf<IPersistentObject>, reinterpret_cast<void**>(made));
  });
  const int subject = source.IndexForColumn(QStringLiteral("Subject"));
  // What the suite's business initializer does for the objects a container
  // makes: this folder has none.
  auto giveManager = [&](int row) {
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(source.RowObject(row));
    ASSERT_TRUE(needs);
    ASSERT_EQ(S_OK, needs->SetFactoryManager(FactoryManager()));
  };

  ASSERT_TRUE(source.MoveToTop());
  giveManager(0);
  EXPECT_EQ(S_OK, source.SetNewValueToFocusRowObjectProperty(subject, QStringLiteral("Revised drawings")));
  ASSERT_EQ(0, source.SaveRow()) << ErrorText();
  EXPECT_TRUE(PeerReads(ids[0]).contains(QStringLiteral("Subject=Revised drawings")));

  // A new row: its entry is made, given the row's values and saved.
  ASSERT_TRUE(source.MoveToBottom());
  // This source keeps its row for a new entry, unlike those above that switch it off, so the
  // bottom is that empty row and not the last saved one.
  ASSERT_TRUE(source.IsNewRow());
  // The job is filled in by hand: the container's filter chooses which rows are shown but gives a
  // new one no values.
  EXPECT_EQ(S_OK, source.SetNewValueToFocusRowObjectProperty(source.IndexForColumn(QStringLiteral("JobID")),
                                                             QString::number(kJob)));
  EXPECT_EQ(S_OK, source.SetNewValueToFocusRowObjectProperty(subject, QStringLiteral("Site meeting")));
  ASSERT_EQ(0, source.SaveRow()) << ErrorText();
  // Column 0 is the ID, which the row gets back from its saved entry. It is larger than the ids
  // handed out before it.
  const long made = source.ColValue(0).toLong();
  EXPECT_GT(made, ids[1]);
  EXPECT_TRUE(PeerReads(made).contains(QStringLiteral("Subject=Site meeting")));

  // A save the entry refuses keeps what was typed.
  ASSERT_TRUE(source.MoveToTop());
  EXPECT_TRUE(FAILED(source.SetNewValueToFocusRowObjectProperty(source.IndexForColumn(QStringLiteral("Date")),
                                                                QStringLiteral("not a date"))));
  // The text that is no date stays pending in the row, so the save fails as well. LastWriteResult
  // keeps the reason, and the user can still correct what was typed.
  EXPECT_EQ(vydmPOBufferedDataSource::kObjectWriteFailed, source.SaveRow());
  EXPECT_TRUE(FAILED(source.LastWriteResult()));
  EXPECT_TRUE(source.IsRowChanged());
  EXPECT_EQ(source.NewValueAsString(source.IndexForColumn(QStringLiteral("Date"))), QStringLiteral("not a date"));
  source.CancelChanges();

  // Deleting a saved row deletes its entry.
  ASSERT_TRUE(source.FetchNext());
  EXPECT_EQ(source.ColValue(0).toLong(), ids[1]);
  giveManager(source.FocusRow());
  ASSERT_EQ(0, source.DeleteRow()) << ErrorText();
  // A fresh object has to fail to load the id, which shows that the row is gone from the data file
  // and not just from the window.
  CComPtr<ICorrLogEntry> gone = NewObject<ICorrLogEntry>(CLSID_CorrLogEntry);
  EXPECT_TRUE(FAILED(Persistent(gone)->Load(ObjectId(ids[1]))));
}

}  // namespace
