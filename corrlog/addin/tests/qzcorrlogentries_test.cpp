// qzCorrLog's entries: the entry map, saving with validation, cloning and
// deleting, over scripted entries made through the suite's object factory.
#include "corrlog/addin/AddinSettings.h"
#include "corrlog/addin/qzCorrLog.h"
#include "corrlogsuite.h"
#include "scriptedentry.h"

#include "corrlog/view/EntryDetails.h"
#include "mfc/afxmsg.h"

#include "com/bstr.h"
#include "core/contacts/xmldocuments.h"
#include "suite/jobcostdata/store.h"
#include "suite/suitesecurity.h"
#include "suite/tests/jobcostsample.h"
#include "suite/tests/suitetest.h"
#include "suite/vyDataFolderUI.h"
#include "win/eventlog.h"
#include "win/registry.h"

#include <algorithm>
#include <memory>

namespace {

using scripted::Store;

// SaveLogEntry returns this together with qzError_VALIDATION_ERROR, which tells a refused entry
// apart from a save that was tried and failed.
constexpr HRESULT kValidationFailed = static_cast<HRESULT>(0x80440343);
// Despite its name, this code is also what the tests expect when an entry is neither held nor in
// the store, so that loading it fails.
constexpr HRESULT kSaveFailed = static_cast<HRESULT>(0x8044033C);

// Gives each test a logged-in log over an empty scripted store. The log under test is real; the
// entries behind it are scripted, so a test steers them through Store() and reads back which calls
// reached them.
class CorrLogEntriesTest : public suitetest::SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    corrlogtest::LoadSampleJobs(Folder());
    corrlogtest::LogInSilentlyTo(Folder());
    // The store is shared by all tests, so leftovers such as failOn, invalid or createResult from
    // an earlier one are cleared here, before the log exists.
    Store() = {};
    // Has to be in place before the first entry is created, because the log gets its entries
    // through this class.
    entryClass_ = std::make_unique<scripted::ScriptedEntryClass>();
    ASSERT_EQ(S_OK, CqzCorrLog::CreateInstance(&log_));
    // Starting at -1 shows that Login itself wrote the success code.
    long error = -1;
    log_->Login(nullptr, &error);
    ASSERT_EQ(qzError_SUCCESS, error);
  }
  void TearDown() override {
    // The log goes first, since it may still hold scripted entries whose class is withdrawn by the
    // next line.
    log_.Release();
    entryClass_.reset();
    SuiteTest::TearDown();
  }

  // Uses EXPECT because a fatal ASSERT needs a function returning void; on failure the caller gets
  // lid_Invalid.
  long NewEntry() {
    long id = lid_Invalid;
    EXPECT_EQ(S_OK, log_->NewLogEntry(kEntryFromEmail, &id));
    return id;
  }
  // The pointer is null when the call fails, and the failure is recorded here, so tests expecting
  // a failure call GetLogEntry directly.
  CComPtr<ICorrLogEntry> Entry(long id) {
    CComPtr<ICorrLogEntry> entry;
    EXPECT_EQ(S_OK, log_->GetLogEntry(id, &entry));
    return entry;
  }
  // A saved entry in the store, not open in the map.
  long SavedEntry() {
    // Saving takes the entry out of the map, which is why the id returned here is known to the
    // store but not open. The dialog test relies on the subject set here.
    const long id = NewEntry();
    Entry(id)->put_Subject(CComBSTR(QStringLiteral("Site visit")));
    long error = qzError_SUCCESS;
    EXPECT_EQ(S_OK, log_->SaveLogEntry(id, &error, nullptr));
    return id;
  }
  // Counts exact matches of "id:method": for entry 12, "12:Save" is counted, while "112:Save" and
  // "12:put_Subject" are not.
  long Calls(const std::string& call) const {
    return std::count(Store().calls.begin(), Store().calls.end(), call);
  }

  std::unique_ptr<scripted::ScriptedEntryClass> entryClass_;
  CComPtr<IqzCorrLog> log_;
};

TEST_F(CorrLogEntriesTest, NewEntriesAreHeldByIdUntilClosed) {
  const long first = NewEntry();
  const long second = NewEntry();
  EXPECT_NE(first, second);
  // An open entry is the same object for every call with its id.
  EXPECT_TRUE(Entry(first).IsEqualObject(Entry(first)));
  LONG type = 0;
  Entry(first)->get_EntryType(&type);
  EXPECT_EQ(kEntryFromEmail, type);

  EXPECT_EQ(S_OK, log_->CloseLogEntry(first));
  // Closed and never saved: there is nothing left to load.
  CComPtr<ICorrLogEntry> gone;
  // GetLogEntry falls back to loading when the id is not in the map, so the error seen here comes
  // from that failed load.
  EXPECT_EQ(kSaveFailed, log_->GetLogEntry(first, &gone));
  EXPECT_TRUE(Entry(second));

  // A saved entry that is not open loads afresh on every call.
  const long saved = SavedEntry();
  // Both pointers live until the end of the statement, so two loaded objects cannot happen to
  // share an address. Objects that differ therefore prove that nothing was held between the calls.
  EXPECT_FALSE(Entry(saved).IsEqualObject(Entry(saved)));
  // Opening puts the entry into the map, so the same comparison now gives the opposite answer.
  EXPECT_EQ(S_OK, log_->OpenLogEntry(saved));
  EXPECT_TRUE(Entry(saved).IsEqualObject(Entry(saved)));
}

TEST_F(CorrLogEntriesTest, EntryMethodsNeedALoginAndAValidId) {
  // This second log never logs in, although log_ is logged in; the right to use entries belongs to
  // the single log object.
  CComPtr<IqzCorrLog> other;
  ASSERT_EQ(S_OK, CqzCorrLog::CreateInstance(&other));
  long id = 0;
  long error = 0;
  CComPtr<ICorrLogEntry> entry;
  EXPECT_EQ(E_ACCESSDENIED, other->NewLogEntry(1, &id));
  EXPECT_EQ(E_ACCESSDENIED, other->OpenLogEntry(1));
  EXPECT_EQ(E_ACCESSDENIED, other->GetLogEntry(1, &entry));
  EXPECT_EQ(E_ACCESSDENIED, other->SaveLogEntry(1, &error, nullptr));
  EXPECT_EQ(E_ACCESSDENIED, other->CloneLogEntry(1, &id));
  EXPECT_EQ(E_ACCESSDENIED, other->DeleteLogEntry(1));
  EXPECT_EQ(E_ACCESSDENIED, other->CloseLogEntry(1));

  // From here on the logged-in log is used, so the refusals come from the arguments alone.
  EXPECT_EQ(E_POINTER, log_->NewLogEntry(1, nullptr));
  EXPECT_EQ(E_POINTER, log_->GetLogEntry(1, nullptr));
  EXPECT_EQ(E_INVALIDARG, log_->GetLogEntry(lid_Invalid, &entry));
  EXPECT_EQ(E_INVALIDARG, log_->CloseLogEntry(lid_Invalid));
  EXPECT_EQ(E_INVALIDARG, log_->SaveLogEntry(lid_Invalid, &error, nullptr));
  EXPECT_EQ(E_INVALIDARG, log_->DeleteLogEntry(lid_Invalid));
}

TEST_F(CorrLogEntriesTest, SavingValidatesSavesAndDropsTheEntry) {
  // Unchanged and saved: dropped without a save.
  const long saved = SavedEntry();
  ASSERT_EQ(S_OK, log_->OpenLogEntry(saved));
  // SavedEntry has already caused one save, so the count is compared with this value and not with
  // zero.
  const long savesBefore = Calls(std::to_string(saved) + ":Save");
  long error = qzError_SUCCESS;
  EXPECT_EQ(S_OK, log_->SaveLogEntry(saved, &error, nullptr));
  EXPECT_EQ(savesBefore, Calls(std::to_string(saved) + ":Save"));

  // Invalid: refused with the reason and kept, so that it can be corrected,
  // also when the caller did not ask for the reason.
  const long id = NewEntry();
  // Makes the scripted entries fail validation until the flag is cleared below.
  Store().invalid = true;
  CComBSTR reason;
  EXPECT_EQ(kValidationFailed, log_->SaveLogEntry(id, &error, &reason));
  EXPECT_EQ(qzError_VALIDATION_ERROR, error);
  EXPECT_EQ(QStringLiteral("The job no longer exists."), QStringFromBSTR(reason));
  // Reset so that the second refusal has to write the error again, this time with no place for the
  // reason.
  error = qzError_SUCCESS;
  EXPECT_EQ(kValidationFailed, log_->SaveLogEntry(id, &error, nullptr));
  EXPECT_EQ(qzError_VALIDATION_ERROR, error);
  // Validation comes before the save, so a refused entry never reaches Save.
  EXPECT_EQ(0, Calls(std::to_string(id) + ":Save"));
  Store().invalid = false;
  error = qzError_SUCCESS;
  // This also proves that the entry was kept: it was never saved, so had it been dropped there
  // would be nothing to load and the call would fail.
  EXPECT_EQ(S_OK, log_->SaveLogEntry(id, &error, nullptr));
  EXPECT_EQ(qzError_SUCCESS, error);
  EXPECT_EQ(1u, Store().saved.count(id));

  // A failing save keeps the entry for another try.
  const long failing = NewEntry();
  // The scripted entry fails the method named in failOn; here validation passes and the save
  // itself goes wrong.
  Store().failOn = "Save";
  EXPECT_EQ(kSaveFailed, log_->SaveLogEntry(failing, &error, nullptr));
  // A failed save is reported through qzError_DELETED, next to the failing result.
  EXPECT_EQ(qzError_DELETED, error);
  Store().failOn.clear();
  error = qzError_SUCCESS;
  EXPECT_EQ(S_OK, log_->SaveLogEntry(failing, &error, nullptr));
  EXPECT_EQ(1u, Store().saved.count(failing));

  // A state that cannot be read is reported, and the entry stays open.
  const long unreadable = NewEntry();
  // Whether a save is needed is decided by IsDirty, so its failure must stop the call instead of
  // passing for "unchanged".
  Store().failOn = "IsDirty";
  EXPECT_EQ(E_FAIL, log_->SaveLogEntry(unreadable, &error, nullptr));
  Store().failOn.clear();
  // The entry was never saved, so getting the same object twice is possible only if the map still
  // holds it.
  EXPECT_TRUE(Entry(unreadable).IsEqualObject(Entry(unreadable)));
}

TEST_F(CorrLogEntriesTest, SavingAnEntryNotOpenLoadsItAndSavesOnlyWhenNeeded) {
  const long saved = SavedEntry();
  long error = qzError_SUCCESS;
  // The entry is loaded for this call, found unchanged and let go without another save.
  EXPECT_EQ(S_OK, log_->SaveLogEntry(saved, &error, nullptr));
  EXPECT_EQ(1, Calls(std::to_string(saved) + ":Save"));  // the first save only
  EXPECT_EQ(kSaveFailed, log_->SaveLogEntry(424242, &error, nullptr));  // nothing to load
  // A failed load leaves the error argument as it was, so a caller has to look at the returned
  // result as well.
  EXPECT_EQ(qzError_SUCCESS, error);
}

TEST_F(CorrLogEntriesTest, CloneCopiesTheCopyablePropertiesInOrder) {
  const long source = NewEntry();
  auto entry = Entry(source);
  // These four stand for the groups that matter: plain values, text, recipients, and the file
  // name, which must not be copied.
  entry->put_JobID(2);
  entry->put_Subject(CComBSTR(QStringLiteral("Pour schedule")));
  entry->put_To(CComBSTR(QStringLiteral("<Contacts/>")));
  entry->put_FileName(CComBSTR(QStringLiteral("letter.docx")));
  // Drops the calls made while preparing the source, leaving those of the cloning itself.
  Store().calls.clear();

  long clone = lid_Invalid;
  ASSERT_EQ(S_OK, log_->CloneLogEntry(source, &clone));
  EXPECT_NE(source, clone);
  std::vector<std::string> writes;
  // Keeps the property writes made on the clone. For clone 12, "12:put_JobID" has its colon at 2,
  // and skipping the five characters ":put_" leaves "JobID".
  for (const auto& call : Store().calls)
    if (call.rfind(std::to_string(clone) + ":put_", 0) == 0) writes.push_back(call.substr(call.find(':') + 5));
  // The order is part of the check, since the copy stops at the first write that fails and what
  // was written before it depends on the order.
  EXPECT_EQ((std::vector<std::string>{"JobID", "Comments", "Subject", "Urgency", "SpecSection", "Status", "DueBy",
                                      "SentVia", "EntryType", "Type", "To", "Cc", "From"}),
            writes);
  CComBSTR subject;
  Entry(clone)->get_Subject(&subject);
  EXPECT_EQ(QStringLiteral("Pour schedule"), QStringFromBSTR(subject));
  CComBSTR fileName;
  Entry(clone)->get_FileName(&fileName);
  // FileName is missing from the writes above, so the clone has no file of its own yet.
  EXPECT_EQ(nullptr, fileName.m_str);

  // The first failing write ends the copy with its result.
  Store().failOn = "put_Status";
  long failed = lid_Invalid;
  EXPECT_EQ(E_FAIL, log_->CloneLogEntry(source, &failed));
  // No id is handed out for a half-copied entry.
  EXPECT_EQ(lid_Invalid, failed);
}

// Delete answers S_OK in all three cases here, so the store and the recorded calls have to show
// what really happened.
TEST_F(CorrLogEntriesTest, DeleteRemovesOnlyEntriesNeverSaved) {
  const long saved = SavedEntry();
  ASSERT_EQ(S_OK, log_->OpenLogEntry(saved));
  EXPECT_EQ(S_OK, log_->DeleteLogEntry(saved));
  EXPECT_EQ(1u, Store().saved.count(saved));
  // A saved entry survives even while it is open; its Delete method is not called.
  EXPECT_EQ(0, Calls(std::to_string(saved) + ":Delete"));

  const long fresh = NewEntry();
  EXPECT_EQ(S_OK, log_->DeleteLogEntry(fresh));
  EXPECT_EQ(1, Calls(std::to_string(fresh) + ":Delete"));
  EXPECT_EQ(S_OK, log_->DeleteLogEntry(fresh));  // no longer open: nothing to do
  EXPECT_EQ(1, Calls(std::to_string(fresh) + ":Delete"));
}

TEST_F(CorrLogEntriesTest, FailedCreationIsLoggedAndReturned) {
  // The log may already hold events from before, so the test looks for exactly one more.
  const qsizetype before = ReadEventLog().size();
  Store().createResult = E_OUTOFMEMORY;
  // An arbitrary value that must still be there after the failure.
  long id = 7;
  EXPECT_EQ(E_OUTOFMEMORY, log_->NewLogEntry(kEntryFromEmail, &id));
  EXPECT_EQ(7, id);
  const auto events = ReadEventLog();
  ASSERT_EQ(before + 1, events.size());
  EXPECT_TRUE(events.last().text.endsWith(QStringLiteral("Exception in qzCorrLog::NewLogEntry")));
}

TEST_F(CorrLogEntriesTest, LogoutDropsEveryOpenEntry) {
  long error = -1;
  // SetUp has logged in once already, so the count is 2 here and the single Logout brings it to 1.
  log_->Login(nullptr, &error);  // a second login
  const long id = NewEntry();
  ASSERT_EQ(S_OK, log_->Logout());
  long count = 0;
  log_->get_LoginCount(&count);
  EXPECT_EQ(1, count);
  CComPtr<ICorrLogEntry> entry;
  // One login remains, so the call is not refused with E_ACCESSDENIED; it gets as far as the load,
  // which finds nothing.
  EXPECT_EQ(kSaveFailed, log_->GetLogEntry(id, &entry));  // no longer held, never saved
}

// The user's answers in the options dialog and the entry form.
class AnsweringHost : public EntryDetailsHost {
 public:
  LoggedEntryOption ChooseOption(ICorrLogEntry*, vyCorrLog::ICorrLogPermissions* permissions, CWnd*) override {
    permissionsGiven = permissions != nullptr;
    return option;
  }
  HRESULT CreateEntry(CComPtr<ICorrLogEntry>& entry) override {
    // Goes through the registered class, so entries made for the dialog are scripted ones too.
    return CoCreateInstance(CLSID_CorrLogEntry, nullptr, CLSCTX_INPROC_SERVER, &entry);
  }
  int RunEntryForm(ICorrLogEntry* entry, CWnd*, bool) override {
    // Holding a reference lets a test compare the entry shown with the one the log holds
    // afterwards.
    formEntry = entry;
    return formResult;
  }

  LoggedEntryOption option = LoggedEntryOption::kNone;
  int formResult = IDOK;
  bool permissionsGiven = false;
  CComPtr<ICorrLogEntry> formEntry;
};

class CorrLogDialogTest : public CorrLogEntriesTest {
 protected:
  void SetUp() override {
    CorrLogEntriesTest::SetUp();
    // The host is set on the class, not through the interface, hence the cast. The log is released
    // in TearDown, before host_ is destroyed with the fixture.
    static_cast<CqzCorrLog*>(log_.p)->UseEntryDetailsHost(&host_);
  }
  AnsweringHost host_;
};

TEST_F(CorrLogDialogTest, ANewEntryIsShownAndStaysUnderItsId) {
  const long id = NewEntry();
  // Runs once without a place for the error and once with one, since the caller may leave it out.
  // Deleting the null pointer of the first round does nothing.
  for (long* useError : {static_cast<long*>(nullptr), static_cast<long*>(new long(-1))}) {
    long pid = id;
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(S_OK, log_->DisplayLogEntryDialog(&pid, &ok, useError));
    EXPECT_EQ(VARIANT_TRUE, ok);
    EXPECT_EQ(id, pid);
    if (useError) EXPECT_EQ(qzError_SUCCESS, *useError);
    delete useError;
  }
  // The form got the very object held in the map, not a copy, so edits made there are seen by a
  // later save.
  EXPECT_TRUE(host_.formEntry.IsEqualObject(Entry(id)));
  long error = qzError_SUCCESS;
  EXPECT_EQ(S_OK, log_->SaveLogEntry(id, &error, nullptr));  // nothing is saved by the showing
  EXPECT_EQ(1u, Store().saved.count(id));
}

TEST_F(CorrLogDialogTest, ALoggedEntryIsAdoptedOrReplacedByTheUsersChoice) {
  // Changing the logged entry: the entry shown is adopted under its id.
  const long logged = SavedEntry();
  host_.option = LoggedEntryOption::kChangeLogged;
  long pid = logged;
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(S_OK, log_->DisplayLogEntryDialog(&pid, &ok, nullptr));
  EXPECT_TRUE(host_.permissionsGiven);
  EXPECT_EQ(VARIANT_TRUE, ok);
  EXPECT_EQ(logged, pid);
  EXPECT_TRUE(host_.formEntry.IsEqualObject(Entry(logged)));
  // Lets the adopted entry go, so that the next case again starts from an entry that is saved but
  // not open.
  ASSERT_EQ(S_OK, log_->CloseLogEntry(logged));

  // A new entry for the item: pid moves to it, and the old id is let go.
  host_.option = LoggedEntryOption::kNewEntry;
  // pid goes in as the logged entry's id and comes back as the id of the new one.
  pid = logged;
  ASSERT_EQ(S_OK, log_->DisplayLogEntryDialog(&pid, &ok, nullptr));
  EXPECT_EQ(VARIANT_TRUE, ok);
  EXPECT_NE(logged, pid);
  EXPECT_TRUE(host_.formEntry.IsEqualObject(Entry(pid)));
  CComBSTR subject;
  Entry(pid)->get_Subject(&subject);
  // The new entry takes over the subject that SavedEntry gave the logged one.
  EXPECT_EQ(QStringLiteral("Site visit"), QStringFromBSTR(subject));
  EXPECT_FALSE(Entry(logged).IsEqualObject(Entry(logged)));  // not held any more

  // Cancelled: nothing adopted.
  host_.formResult = IDCANCEL;
  host_.option = LoggedEntryOption::kChangeLogged;
  long cancelled = logged;
  long useError = -1;
  // Cancelling is not an error: the result and useError report success, and ok alone, still true
  // from the call before, turns false.
  EXPECT_EQ(S_OK, log_->DisplayLogEntryDialog(&cancelled, &ok, &useError));
  EXPECT_EQ(VARIANT_FALSE, ok);
  EXPECT_EQ(qzError_SUCCESS, useError);
  EXPECT_FALSE(Entry(logged).IsEqualObject(Entry(logged)));
}

TEST_F(CorrLogDialogTest, AnEntryThatCannotBeShownIsAnError) {
  long pid = 424242;  // never saved
  VARIANT_BOOL ok = VARIANT_TRUE;
  long useError = -1;
  // The failure is reported twice, as the result and as a general COM error in useError.
  EXPECT_EQ(static_cast<HRESULT>(0x8044033C), log_->DisplayLogEntryDialog(&pid, &ok, &useError));
  EXPECT_EQ(qzError_COM_ERROR, useError);
  EXPECT_EQ(E_POINTER, log_->DisplayLogEntryDialog(nullptr, &ok, &useError));
}

// Recipients matched through the sample address book.
class CorrLogRecipientsTest : public CorrLogEntriesTest {
 protected:
  void SetUp() override {
    CorrLogEntriesTest::SetUp();
    // One address shared by a person and a company is the case that separates the rules: To and Cc
    // list both, while From takes one.
    corrlogtest::SetContactEmail(Folder(), "P-010", "ada@harbour.example");  // a person
    corrlogtest::SetContactEmail(Folder(), "C-001", "ada@harbour.example");  // and her company, same address
    corrlogtest::SetContactEmail(Folder(), "C-003", "office@bright.example");
  }
  // The key carries the display name and the value the address, the form in which
  // PutEntryRecipients takes a person.
  static CComPtr<vyComUtils::IPair> Pair(const char* name, const char* address) {
    CComPtr<vyComUtils::IPair> pair;
    EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
    pair->put_Key(CComBSTR(QString::fromUtf8(name)));
    pair->put_Value(CComVariant(QString::fromUtf8(address)));
    return pair;
  }
  // A recipient list (display name, address).
  static CComPtr<vyComUtils::IPairCollection> List(std::initializer_list<std::pair<const char*, const char*>> people) {
    // People are added in the order given, and the tests compare the resulting contacts in order
    // as well.
    CComPtr<vyComUtils::IPairCollection> list;
    EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &list));
    for (const auto& [name, address] : people) {
      long index = -1;
      list->Add(Pair(name, address), &index);
    }
    return list;
  }
  // Turns the stored XML back into (id, name) pairs, reading by index until GetContact finds no
  // more. Text that does not parse is shown in the failure message.
  static std::vector<std::pair<QString, QString>> Contacts(const CComBSTR& xmlText) {
    CContactsXML xml;
    EXPECT_TRUE(xml.LoadXML(QStringFromBSTR(xmlText))) << QStringFromBSTR(xmlText).toStdString();
    std::vector<std::pair<QString, QString>> contacts;
    QString id;
    QString name;
    for (int i = 0; xml.GetContact(i, &id, &name); ++i) contacts.emplace_back(id, name);
    return contacts;
  }
  using Expected = std::vector<std::pair<QString, QString>>;
};

TEST_F(CorrLogRecipientsTest, RecipientsBecomeContactsOfTheAddressBook) {
  const long id = NewEntry();
  auto to = List({{"Ada Lindqvist", "ada@harbour.example"}, {"Zed Unknown", "zed@nowhere.example"}});
  auto cc = List({{"Bright front desk", "office@bright.example"}, {"Bo", ""}});
  // One call sets the sender and both lists: nobody in the address book for the sender, a mix of
  // known and unknown for To and Cc.
  ASSERT_EQ(S_OK, log_->PutEntryRecipients(id, Pair("Stranger", "someone@else.example"), to, cc));

  auto entry = Entry(id);
  CComBSTR toXml;
  CComBSTR ccXml;
  CComBSTR fromXml;
  entry->get_To(&toXml);
  entry->get_Cc(&ccXml);
  entry->get_From(&fromXml);
  // One address, a person and a company: both are listed.
  EXPECT_EQ((Expected{{"P-010", "Ada Lindqvist"}, {"C-001", "Harbour Holdings"}, {"", "Zed Unknown"}}),
            Contacts(toXml));
  // A match brings the address book's name, so "Bright front desk" becomes "Bright Electric".
  // Without one, as for Bo's empty address, the id is empty and the given name stays.
  EXPECT_EQ((Expected{{"C-003", "Bright Electric"}, {"", "Bo"}}), Contacts(ccXml));
  EXPECT_EQ((Expected{{"", "Stranger"}}), Contacts(fromXml));
}

TEST_F(CorrLogRecipientsTest, TheSenderIsTheFirstPersonOrElseTheFirstCompany) {
  const long id = NewEntry();
  auto none = List({});
  ASSERT_EQ(S_OK, log_->PutEntryRecipients(id, Pair("Ada", "ada@harbour.example"), none, none));
  CComBSTR fromXml;
  Entry(id)->get_From(&fromXml);
  // The address belongs to P-010 and C-001; the person wins and the company is left out.
  EXPECT_EQ((Expected{{"P-010", "Ada Lindqvist"}}), Contacts(fromXml));

  ASSERT_EQ(S_OK, log_->PutEntryRecipients(id, Pair("Front desk", "office@bright.example"), none, none));
  Entry(id)->get_From(&fromXml);
  // Only a company has this address, so it becomes the sender.
  EXPECT_EQ((Expected{{"C-003", "Bright Electric"}}), Contacts(fromXml));

  // An address is matched as it is, never as a pattern.
  ASSERT_EQ(S_OK, log_->PutEntryRecipients(id, Pair("Any", "%"), none, none));
  Entry(id)->get_From(&fromXml);
  EXPECT_EQ((Expected{{"", "Any"}}), Contacts(fromXml));

  CComPtr<IqzCorrLog> loggedOut;
  ASSERT_EQ(S_OK, CqzCorrLog::CreateInstance(&loggedOut));
  // The missing login is reported even though the sender is null.
  EXPECT_EQ(E_ACCESSDENIED, loggedOut->PutEntryRecipients(id, nullptr, none, none));
}

}  // namespace
