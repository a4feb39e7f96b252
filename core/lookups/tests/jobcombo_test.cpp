// The job field: its list read a window at a time, the text forms of a job,
// the lose-focus decisions with their messages, the preferred job, the job
// proxy and the job filter.

#include "core/lookups/findjobdlg.h"
#include "core/lookups/qzjobfilter.h"
#include "core/suite/qzpreferredjob.h"
#include "lookupsfixture.h"
#include "mfc/afxdlg.h"
#include "suite/companysettings.h"
#include "suite/dataaccess/vyValidationFailure.h"
#include "suite/datafolder.h"
#include "suite/jobcostdata/store.h"
#include "suite/rightsstore.h"
#include "suite/vyJobSetup.h"
#include "testsupport/busywait.h"
#include "testsupport/eventwait.h"
#include "testsupport/heldfiles.h"
#include "testsupport/useractions.h"
#include "mfc/datafailure.h"
#include "vycommon/rightsfile.h"
#include "vycommon/xio.h"
#include "vydm/stringmem.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

using namespace lookupstest;

// What the scripted job set-up window does when it is shown.
struct SetUpScript {
  // Zero opens the window straight away; -1, the COM form of true, makes the field ask the user
  // first. These values are static because the class factory creates the set-up object, and a test
  // gets no pointer to it.
  static inline short askFirst = 0;
  // What Prepare answers; a failure here means the window is not shown and no message appears.
  static inline HRESULT prepared = S_OK;
  // The name handed back to the field after the window closes; empty stands for a window that
  // saved nothing.
  static inline QString newName;
  // Counts the calls of SetUpJob, so a test can tell a declined question from a window that saved
  // nothing.
  static inline int shown = 0;
  static inline std::vector<JobRow> adds;  // saved into the master file when shown
  static inline QString folder;
};

// Takes the place of the job set-up component under its class id, so the job field creates it
// through COM as usual. It shows no window: each answer comes from SetUpScript, and SetUpJob saves
// the scripted rows directly. Calls that only pass values in are accepted and ignored.
class CScriptedJobSetup : public CComObjectRootEx<CComSingleThreadModel>,
                          public CComCoClass<CScriptedJobSetup, &Costrail::CLSID_JobSetup>,
                          public Costrail::IJobSetup {
 public:
  VY_COM_INTERFACES(CScriptedJobSetup, VY_COM_ENTRY(Costrail::IJobSetup))
  HRESULT put_Description(BSTR) override { return S_OK; }
  HRESULT CanSetUp() override { return 0; }
  HRESULT get_AskFirst(short* ask) override {
    *ask = SetUpScript::askFirst;
    return S_OK;
  }
  // The rows go through a data file opened here, not through the fixture's own, so the field has
  // to find the new job by reading the master file again. A file or row that cannot be written
  // ends the call with E_FAIL.
  HRESULT SetUpJob() override {
    ++SetUpScript::shown;
    vyioDataFile file;
    if (file.OpenOrCreatePrenamed(QStringLiteral("QZM")) != vyioStatus::Success) return E_FAIL;
    Job cursor(file, 0);
    for (const JobRow& row : SetUpScript::adds) {
      // Clears the record so that no value of the row before is carried into this one.
      cursor.Initialize();
      cursor.Data().JID = row.id;
      cursor.Data().JNUM = row.number;
      cursor.Data().JDESC = row.description;
      // The stored name is made by the same function as the field's text, so job 777777, New Pier,
      // is saved as "New Pier (77-7777)" and can be found by that text.
      cursor.Data().JNAME = qzJobDBCombo::GenerateJobName(row.description, row.number);
      if (cursor.Insert(nullptr) != vyioStatus::Success) return E_FAIL;
    }
    return S_OK;
  }
  HRESULT put_TaskID(short) override { return S_OK; }
  HRESULT put_ControlID(long) override { return S_OK; }
  HRESULT Prepare() override { return SetUpScript::prepared; }
  // The string is allocated anew for each call because under COM rules the caller frees it.
  HRESULT get_NewName(BSTR* name) override {
    *name = SysAllocStringFromQString(SetUpScript::newName);
    return S_OK;
  }
  HRESULT put_JobNumber(BSTR) override { return S_OK; }
};

// The fixture fills the master file with the standard jobs and offers a parent window and a
// one-row form for a job field. A test makes the field with MakeCombo, types and leaves with
// Leave, and then compares the decision, the messages in the sink and the text shown. Tests of
// quick add either register the scripted set-up object with ScriptJobSetUp or let the
// application's own window open. Changes to settings, rights and record security are stored
// outside the field, so they outlast it until they are put back.
class JobComboTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    AddJobs(StandardJobs());
    // The script is static and would otherwise carry over from the test that ran before.
    SetUpScript::askFirst = 0;
    SetUpScript::prepared = S_OK;
    SetUpScript::newName.clear();
    SetUpScript::shown = 0;
    SetUpScript::adds.clear();
    parentWidget = std::make_unique<QWidget>();
    parentWidget->resize(420, 160);
    parent.Attach(parentWidget.get());
    form = std::make_unique<vydmStringMemDataSource>(1, QStringList{"JOBID", "TITLE"}, QStringList{"", ""}, "Form");
    form->MoveToTop();
    exchange = std::make_unique<vydmDEXProxy>(form.get(), 0);
  }
  void TearDown() override {
    // The field goes first because it points to the parent window and to the exchange proxy. The
    // parent is detached before its widget is deleted, so that the CWnd is not left tied to a dead
    // window.
    combo.reset();
    for (DWORD cookie : cookies) CoRevokeClassObject(cookie);
    cookies.clear();
    parent.Detach();
    parentWidget.reset();
    LookupsTest::TearDown();
  }

  void ScriptJobSetUp() {
    CComObject<CComClassFactory>* factory = nullptr;
    ASSERT_EQ(CComObject<CComClassFactory>::CreateInstance(&factory), S_OK);
    // CreateInstance returns the factory with a reference count of zero; this pointer takes the
    // first reference and keeps it alive during registration, after which COM holds its own.
    CComPtr<IUnknown> hold(static_cast<IClassFactory*>(factory));
    factory->SetCreator(&CreateComObject<CScriptedJobSetup>, &theModule);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(Costrail::CLSID_JobSetup, hold, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    // TearDown revokes the registration by this cookie; a factory left registered would serve the
    // tests that expect the real set-up window.
    cookies.push_back(cookie);
  }

  // The new field is built before the assignment destroys the old one, so tests that make several
  // call combo.reset() first and never have two on the same parent.
  qzJobDBCombo& MakeCombo() {
    combo = std::make_unique<qzJobDBCombo>(&parent, 1201, vydmControlAttribs(10, 10, 300, 24), task, &objects, 6, 0,
                                           exchange.get());
    combo->ConstructDBCombo();
    return *combo;
  }
  // Gives a job of the master file a record security id, switches record
  // security on for the master file, and takes `denied` from the user.
  void SecureJob(const QString& number, const QString& securityId, const QString& denied) {
    // The job is found by its number as stored, without the dash: 101234, not 10-1234.
    Job job(master, 1);
    job.Data().JNUM = number;
    ASSERT_EQ(job.FetchEQ(true), vyioStatus::Success);
    job.Data().JSECID = securityId;
    ASSERT_EQ(job.Update(nullptr), vyioStatus::Success);
    // The id on the job has no effect until record security is switched on for the file. The job
    // is then hidden only if the denied id is the job's own: with NORTH on the job, denying NORTH
    // hides it and denying SOUTH does not.
    ASSERT_EQ(xio_rls_set_enabled_def(xio_rls_enabled_def(QStringLiteral("QZM"), 1, 1)), vyioStatus::Success);
    const vysuite::RightsStore rights(Folder());
    ASSERT_TRUE(rights.Deny(vysuite::CurrentUserName(), vyioRights::kRecordSecurityKind, denied));
  }
  // Switches the check off for the file and removes the entries of both ids used here. The
  // security id itself stays on the job's record.
  void UnsecureJobs() {
    ASSERT_EQ(xio_rls_set_enabled_def(xio_rls_enabled_def(QStringLiteral("QZM"), 1, 0)), vyioStatus::Success);
    for (const char* id : {"NORTH", "SOUTH"})
      ASSERT_TRUE(vysuite::RightsStore(Folder()).Remove(vyioRights::kRecordSecurityKind, QLatin1String(id)));
  }

  // Types a text into the field and leaves it.
  int Leave(const QString& text, const QString& entryType = QStringLiteral("change order")) {
    // Setting the text does not move the focus, so the decision is called directly; its answer,
    // kJobAccepted or kJobRefused, is what most tests compare.
    combo->GetQZDBCombo()->Edit()->setText(text);
    return combo->OnJobComboLoseFocus(nullptr, true, entryType);
  }

  std::unique_ptr<QWidget> parentWidget;
  CWnd parent;
  vydmObjectManager objects;
  std::unique_ptr<vydmStringMemDataSource> form;
  std::unique_ptr<vydmDEXProxy> exchange;
  std::unique_ptr<qzJobDBCombo> combo;
  std::vector<DWORD> cookies;
};

TEST_F(JobComboTest, JobTextsSplitIntoDescriptionAndNumber) {
  EXPECT_EQ(qzJobDBCombo::GenerateJobName("Harbour Bridge", "101234"), "Harbour Bridge (10-1234)");
  EXPECT_EQ(qzJobDBCombo::GetDescriptionFromControl("  Harbour Bridge (10-1234) "), "Harbour Bridge");
  EXPECT_EQ(qzJobDBCombo::GetDescriptionFromControl("No number"), "No number");
  // The last pair of parentheses holds the number, so "(b)" stays part of the description, and the
  // spaces around the number are dropped.
  EXPECT_EQ(qzJobDBCombo::GetJobNumberFromControl("A (b) Bridge ( 10-1234 )"), "10-1234");
  EXPECT_EQ(qzJobDBCombo::GetJobNumberFromControl("Bridge ()"), "");
  EXPECT_EQ(qzJobDBCombo::GetJobNumberFromControl("Bridge (1234567890123)"), "");  // 13 characters
  qzJobDBCombo& field = MakeCombo();
  EXPECT_EQ(field.GenerateDisplayName("Harbour Bridge", "101234"), "Harbour Bridge (10-1234)");
  // Affects only what this field displays; the static GenerateJobName keeps giving the full form.
  field.SetDisplayColumnAsNumberOnly(true);
  EXPECT_EQ(field.GenerateDisplayName("Harbour Bridge", "101234"), "10-1234");
}

TEST_F(JobComboTest, TheListHidesClosedJobsShowsNamesOnlyAndIsNarrowEnoughForThem) {
  qzJobDBCombo& field = MakeCombo();
  vydmGridWnd* grid = field.GetDropDownGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->NumColumns(), 1);  // "JNAME"; the other query columns are hidden
  EXPECT_FALSE(grid->ImplWindow()->horizontalHeader()->isVisible());  // one column: no headings
  EXPECT_EQ(field.ShownColumns().size(), 1u);
  // With one column shown, the list is exactly as wide as that column needs.
  EXPECT_EQ(field.ListWidth(), qzDBComboBase::ColumnWidth(*field.ShownColumns()[0], true));
  vydmBufferedFileDataSource* list = field.GetDataBuffer();
  EXPECT_FALSE(list->HasFocusRow());
  // The list starts without a current row, so the loop below, which reads before it fetches, needs
  // this move to succeed first.
  ASSERT_TRUE(list->MoveToTop());
  QStringList names;
  do names << list->ColValue(list->IndexForColumn("JNAME"));
  while (list->FetchNext());
  EXPECT_EQ(names, QStringList({"Airport Apron (AB-9000)", "City Hall (12-3400)", "Harbour Bridge (10-1234)",
                                "Harbour Tunnel (10-1300)", "Long Number Depot (12-3456789012)"}));
  EXPECT_EQ(names.size(), 5);  // the closed Civic Library is not listed
  EXPECT_FALSE(names.join(",").contains("Civic Library"));
}

// One visit to the field. The prepare step changes files before the field is made, and set then
// adjusts the new field; answers are given to the message boxes in turn, and messages are the ids
// expected in that order.
struct LoseFocusCase {
  const char* name;
  QString text;
  std::function<void(qzJobDBCombo&)> set;
  std::function<void(const QString& folder)> prepare;
  // 1 answers yes and 2 answers no.
  QList<int> answers;
  QList<UINT> messages;
  int result;
  QString shown;  // the field's text after an accepted job
};

TEST_F(JobComboTest, LeavingTheFieldTakesOrRefusesTheJobWithTheRightMessage) {
  const auto none = [](qzJobDBCombo&) {};
  const auto noFolder = [](const QString&) {};
  // Switching quick add off makes an unknown job end in a message; otherwise the field would go on
  // to the right to add a job and the set-up window.
  const auto noQuickAdd = [](qzJobDBCombo& f) { f.SetAllowQuickAdd(false); };
  // The text is tried as a name, in any case, and also as a number with or without its
  // description. "Bridge (101300)" names no job, but 101300 does, so the field takes job 2 and
  // corrects the text to "Harbour Tunnel (10-1300)". The record security cases differ only in the
  // id denied and the number typed, and show that the "hidden" message appears only for a job that
  // exists.
  const std::vector<LoseFocusCase> cases = {
      {"required and empty", "", none, noFolder, {}, {kMessageJobRequired}, kJobRefused, ""},
      {"not required and empty", "  ", [](qzJobDBCombo& f) { f.SetRequired(false); }, noFolder, {}, {}, kJobAccepted, ""},
      {"by its name", "harbour bridge (10-1234)", none, noFolder, {}, {}, kJobAccepted, "Harbour Bridge (10-1234)"},
      {"by its number", "10-1234", none, noFolder, {}, {}, kJobAccepted, "Harbour Bridge (10-1234)"},
      {"wrong description, right number", "Bridge (101300)", none, noFolder, {}, {}, kJobAccepted,
       "Harbour Tunnel (10-1300)"},
      {"twelve-character number", "12-3456789012", none, noFolder, {}, {}, kJobAccepted,
       "Long Number Depot (12-3456789012)"},
      {"not on file, no quick add", "99-9999", noQuickAdd, noFolder, {}, {kMessageJobNotOnFile}, kJobRefused, ""},
      {"hidden by record security, no quick add", "10-1234", noQuickAdd,
       [this](const QString&) { SecureJob("101234", "NORTH", "NORTH"); }, {}, {kMessageJobHiddenBySecurity},
       kJobRefused, ""},
      {"not on file under record security", "99-9999", noQuickAdd,
       [this](const QString&) { SecureJob("101234", "NORTH", "NORTH"); }, {}, {kMessageJobNotOnFile}, kJobRefused,
       ""},
      {"secured by an id the user holds", "10-1234", noQuickAdd,
       [this](const QString&) { SecureJob("101234", "NORTH", "SOUTH"); }, {}, {}, kJobAccepted,
       "Harbour Bridge (10-1234)"},
      {"longer than a number, no quick add", "Nowhere Near Any Job", noQuickAdd, noFolder, {},
       {kMessageJobNotOnFile}, kJobRefused, ""},
      {"right to add missing", "99-9999", none,
       [](const QString& folder) {
         (void)vysuite::RightsStore(folder).Deny(vysuite::CurrentUserName(), "XS_TASK", "QZ:4010");
       },
       {}, {kMessageNoRightToAddJob}, kJobRefused, ""},
      {"only dual jobs", "Harbour Tunnel (10-1300)", [](qzJobDBCombo& f) { f.SetShowOnlyDualJobs(true); }, noFolder, {},
       {kMessageJobNotDual}, kJobRefused, ""},
      {"module's change-order method required", "City Hall (12-3400)",
       [](qzJobDBCombo& f) { f.SetRequireNewCOMethod(true); }, noFolder, {}, {kMessageJobNotModuleCOMethod},
       kJobRefused, ""},
      {"closed and prohibited", "Civic Library (12-3000)", none,
       [](const QString& folder) {
         // Reads all the settings and changes one, so that writing them back leaves the others as
         // they were.
         vysuite::JobCostSettings settings = vysuite::JobCostSettings::Read(folder);
         settings.prohibitClosedJobs = true;
         (void)settings.Write(folder);
       },
       {}, {kMessageClosedJobProhibited}, kJobRefused, ""},
      {"closed, allowed, user says no", "12-3000", none, noFolder, {2}, {kMessageClosedJobAsk}, kJobRefused, ""},
      {"closed, allowed, user says yes", "12-3000", none, noFolder, {1}, {kMessageClosedJobAsk}, kJobAccepted,
       "Civic Library (12-3000)"},
  };
  for (const LoseFocusCase& test : cases) {
    SCOPED_TRACE(test.name);
    // The old field goes before the files change, so nothing it has read can influence the next
    // case.
    combo.reset();
    test.prepare(Folder());
    qzJobDBCombo& field = MakeCombo();
    test.set(field);
    // Cleared after the set-up steps, so that the ids compared below come from leaving the field
    // alone.
    sink.messages.clear();
    sink.answers = test.answers;
    EXPECT_EQ(Leave(test.text), test.result);
    EXPECT_EQ(sink.Ids(), test.messages);
    // An empty field that is not required is accepted without a job; it has no text to compare and
    // no job index.
    if (test.result == kJobAccepted && !test.shown.isEmpty()) {
      EXPECT_EQ(field.GetQZDBCombo()->CtrlValue(), test.shown);
      EXPECT_FALSE(field.GetJobIndex().isEmpty());
    }
    // Put the company's settings back.
    vysuite::JobCostSettings settings = vysuite::JobCostSettings::Read(Folder());
    // Done after every case: a prohibition left on would refuse the two closed jobs that follow
    // instead of asking about them, and a denied right or job would change later cases in the same
    // way.
    settings.prohibitClosedJobs = false;
    (void)settings.Write(Folder());
    (void)vysuite::RightsStore(Folder()).GrantEveryRight(vysuite::CurrentUserName());
    UnsecureJobs();
  }
}

// Another program holds the master file past the wait: the look-up of the
// job typed, however many reads of the file it makes, waits one wait in
// all (at its real length, so that a wait at each read shows), takes no
// job and says in a box that the file is busy, naming it; once the file
// is free the same look-up takes the job.
TEST_F(JobComboTest, TheLookUpOfAJobTypedWaitsForAHeldMasterFileOneWaitInAll) {
  // Without quick add, a job that cannot be read cannot lead on to the set-up window and blur the
  // result.
  MakeCombo().SetAllowQuickAdd(false);
  {
    const vytest::RealBusyWait realWait;
    // The file is held only inside this block; leaving it releases the file before the second
    // look-up.
    const vytest::OtherProgramsHold held(master.Path(), vytest::Hold::Exclusive);
    ASSERT_TRUE(held.Holds());
    vytest::user::ModalSeen box;
    // Arranged before the look-up because the box is modal and nothing after it would run until
    // someone pressed OK.
    vytest::user::AnswerNextModal(QStringLiteral("OK"), &box);
    // Starts as accepted, so a look-up that never ran fails the check below.
    int answer = kJobAccepted;
    QElapsedTimer clock;
    clock.start();
    vytest::RunAsAnActOfTheEventLoop([&] { answer = Leave(QStringLiteral("10-1234")); });
    const qint64 took = clock.elapsed();
    EXPECT_NE(answer, kJobAccepted) << "the job was taken from a held file";
    EXPECT_GE(took, kVyioBusyWaitMs) << "it did not wait";
    // Two reads that each waited would take at least twice kVyioBusyWaitMs, so the time must lie
    // from one wait up to, but not including, two.
    EXPECT_LT(took, 2 * kVyioBusyWaitMs) << "it waited more than once";
    // The box may come up after the look-up has returned, so the test waits for it and only then
    // reads its title and text.
    ASSERT_TRUE(vytest::user::WaitFor([&] { return box.shown > 0; })) << "no box said the busy file";
    EXPECT_EQ(box.title, QString::fromLatin1(kFileBusyCaption));
    EXPECT_TRUE(box.text.contains(master.Path())) << box.text.toStdString();
  }
  // The same field is used again, which also shows that the failed look-up left nothing behind in
  // it.
  EXPECT_EQ(Leave(QStringLiteral("10-1234")), kJobAccepted);
}

TEST_F(JobComboTest, TheMessagesNameTheEntryAndTheHelpOfTheJobField) {
  MakeCombo();
  // The entry type is put in title case and made plural. Terminology codes are replaced, so <16>
  // reads Job; "entry" becomes "Entries" and "box" becomes "Boxes", while "survey", with a vowel
  // before its y, just takes an s.
  const struct {
    const char* entryType;
    const char* entries;  // as the closed job's question names them
  } kCases[] = {
      {"<16> change order", "Job Change Orders"},
      {"correspondence log entry", "Correspondence Log Entries"},
      {"punch list box", "Punch List Boxes"},
      {"daily survey", "Daily Surveys"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.entryType);
    sink.messages.clear();
    // Answering no leaves the closed job untaken, so every case starts from the same position.
    sink.answers = {2};
    EXPECT_EQ(Leave("12-3000", c.entryType), kJobRefused);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].style, hqmStyleYesNo);
    EXPECT_EQ(sink.messages[0].majorHelpId, 605);
    EXPECT_EQ(sink.messages[0].minorHelpId, 607);
    EXPECT_TRUE(sink.messages[0].body.contains("12-3000")) << sink.messages[0].body.toStdString();
    EXPECT_TRUE(sink.messages[0].body.contains(QStringLiteral("create %1 for").arg(QLatin1String(c.entries))))
        << sink.messages[0].body.toStdString();
  }
}

TEST_F(JobComboTest, ARefusedChangeOrderMethodGoesToTheCallBackInsteadOfTheMessage) {
  qzJobDBCombo& field = MakeCombo();
  field.SetRequireNewCOMethod(true);
  // The failure's code is 1, so a zero left here would mean the call-back did not run.
  long code = 0;
  field.SetControlValidationFailureCB(
      [&code](vydmCallbackInfo*, CComPtr<IValidationFailure> failure) { failure->get_Code(&code); }, 1);
  // City Hall is the job that the table of cases above refuses with kMessageJobNotModuleCOMethod;
  // with a call-back set, the failure object takes the place of that message.
  EXPECT_EQ(Leave("12-3400"), kJobRefused);
  EXPECT_TRUE(sink.messages.isEmpty());
  EXPECT_EQ(code, 1);
}

// The cases follow the quick-add path one step further each time: preparing fails, the user
// declines, the window opens but saves nothing, the job is saved and taken. The checks after the
// loop look at the field left by the last case, so the accepted one must stay last.
TEST_F(JobComboTest, QuickAddAsksFirstShowsTheSetUpWindowAndTakesTheNewJob) {
  struct Case {
    const char* name;
    HRESULT prepared;
    short askFirst;
    QList<int> answers;
    QString newName;
    QList<UINT> messages;
    int shown;
    int result;
  };
  const std::vector<Case> cases = {
      {"set-up cannot prepare", E_FAIL, 0, {}, "", {}, 0, kJobRefused},
      {"user declines", S_OK, -1, {2}, "", {kMessageAddJobAsk}, 0, kJobRefused},
      {"window saves nothing", S_OK, 0, {}, "", {}, 1, kJobRefused},
      {"user adds the job", S_OK, -1, {1}, "New Pier (77-7777)", {kMessageAddJobAsk}, 1, kJobAccepted},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // One registration serves all the cases, since the script is read when the object is called
    // and not when it is registered.
    if (cookies.empty()) ScriptJobSetUp();
    SetUpScript::askFirst = test.askFirst;
    SetUpScript::prepared = test.prepared;
    SetUpScript::newName = test.newName;
    SetUpScript::shown = 0;
    SetUpScript::adds.clear();
    // Only a case with a new name saves a row, so the name handed back and the file always agree.
    // The number is stored without the dash that the typed text has.
    if (!test.newName.isEmpty()) SetUpScript::adds = {{70, "777777", "New Pier"}};
    combo.reset();
    MakeCombo();
    sink.messages.clear();
    sink.answers = test.answers;
    EXPECT_EQ(Leave("New Pier (77-7777)"), test.result);
    EXPECT_EQ(sink.Ids(), test.messages);
    EXPECT_EQ(SetUpScript::shown, test.shown);
  }
  EXPECT_EQ(combo->GetQZDBCombo()->CtrlValue(), "New Pier (77-7777)");
  // 70 is the id of the scripted row, so the field has read the saved job and not merely kept the
  // typed text.
  EXPECT_EQ(combo->GetJobIndex(), "70");
}

TEST_F(JobComboTest, AnAcceptedJobBecomesThePreferredJobAndPrefillsNewRows) {
  qzJobDBCombo& field = MakeCombo();
  EXPECT_EQ(Leave("10-1300"), kJobAccepted);
  qzPreferredJob* preferred = qzPreferredJob::Instance();
  // Whether the last job is kept for prefilling is a setting, so these values are compared only
  // when it is on.
  if (preferred->UsePrefill()) {
    EXPECT_EQ(preferred->JobIndex(), 2);
    EXPECT_EQ(preferred->JobDescription(), "Harbour Tunnel");
    EXPECT_EQ(preferred->JobNumber(), "101300");
  }
  EXPECT_EQ(field.GetQZDBCombo()->CtrlValue(), "Harbour Tunnel (10-1300)");
  // The display changes but not the job: the field then shows 10-1234 alone and still has index 1.
  field.SetDisplayColumnAsNumberOnly(true);
  EXPECT_EQ(Leave("10-1234"), kJobAccepted);
  EXPECT_EQ(field.GetQZDBCombo()->CtrlValue(), "10-1234");
  EXPECT_EQ(field.GetJobIndex(), "1");
}

TEST_F(JobComboTest, SetComboValueShowsTheJobAndTheQueriesReadIt) {
  qzJobDBCombo& field = MakeCombo();
  // The value is the job's id, not its number: 4 is City Hall, whose number is 12-3400.
  field.SetComboValue("4");
  EXPECT_EQ(field.GetQZDBCombo()->CtrlValue(), "City Hall (12-3400)");
  EXPECT_TRUE(field.GetDataBuffer()->HasFocusRow());
  EXPECT_EQ(field.GetJobIndex(), "4");
  EXPECT_FALSE(field.IsJobClosed());
  EXPECT_TRUE(field.IsJobDual());
  // Jobs 4 and 1 differ in their change-order method, and an empty id answers false.
  EXPECT_FALSE(field.DoesJobUseQZCOMethod("4"));
  EXPECT_TRUE(field.DoesJobUseQZCOMethod("1"));
  EXPECT_FALSE(field.DoesJobUseQZCOMethod(""));
  EXPECT_TRUE(field.JobExistsInQZ("12-3400"));
  EXPECT_FALSE(field.JobExistsInQZ("12-3401"));
  field.SetComboValue("3");  // closed: shown, but not in the list
  EXPECT_EQ(field.GetQZDBCombo()->CtrlValue(), "Civic Library (12-3000)");
  // No row is in focus because the list leaves closed jobs out; the text and IsJobClosed still
  // work, as they do not depend on the list.
  EXPECT_FALSE(field.GetDataBuffer()->HasFocusRow());
  EXPECT_TRUE(field.IsJobClosed());
  field.SetComboValue("");
  EXPECT_EQ(field.GetQZDBCombo()->CtrlValue(), "");
  EXPECT_FALSE(field.GetDataBuffer()->HasFocusRow());
}

TEST_F(JobComboTest, TheJobProxyShowsNamesAndDeletedJobs) {
  qzJobDBCombo& field = MakeCombo();
  qzJobProxy proxy(form.get(), 0);
  // The proxy gets its names through the field, so it is tied to one before any look-up.
  proxy.SetJobCombo(&field);
  EXPECT_EQ(proxy.LookupDisplayValue("5"), "Airport Apron (AB-9000)");
  // An id that is not in the master file shows the deleted text, while an empty id means no job
  // and shows nothing.
  EXPECT_EQ(proxy.LookupDisplayValue("99"), "<Deleted Job>");
  EXPECT_EQ(proxy.LookupDisplayValue(""), "");
}

TEST_F(JobComboTest, TheOpenListIsPicturedAndTypingMovesItToTheName) {
  qzJobDBCombo& field = MakeCombo();
  parentWidget->show();
  vydmDBComboBox* box = field.GetQZDBCombo();
  box->DropDownGrid(true);
  ASSERT_TRUE(box->IsDroppedDown());
  // The text grows as a user would type it. "Harbour" alone fits both the Bridge and the Tunnel;
  // the T settles it.
  for (const QString& typed : {QStringLiteral("H"), QStringLiteral("Harbour"), QStringLiteral("Harbour T")}) {
    box->Edit()->setText(typed);
    // In Qt setText does not send textEdited, which stands for typing by the user, so the signal
    // is sent by hand.
    emit box->Edit()->textEdited(typed);
  }
  vydmBufferedFileDataSource* list = field.GetDataBuffer();
  ASSERT_TRUE(list->HasFocusRow());
  EXPECT_EQ(list->ColValue(list->IndexForColumn("JNAME")), "Harbour Tunnel (10-1300)");
  QWidget* popup = field.GetDropDownGrid()->ImplWindow()->window();
  // The list is a window of its own and may reach past the parent's right edge. The picture is as
  // wide as the further of the two edges, and tall enough for the parent with the list below it.
  QPixmap picture(std::max(parentWidget->width(), popup->x() + popup->width() - parentWidget->x()),
                  parentWidget->height() + popup->height());
  picture.fill(Qt::white);
  parentWidget->render(&picture);
  popup->render(&picture, QPoint(box->GetSafeHwnd()->x(), box->GetSafeHwnd()->y() + box->GetSafeHwnd()->height()));
  EXPECT_TRUE(picture.save(QDir(ScreenshotFolder()).filePath("job-combo-open.png")));
  box->DropDownGrid(false);
}

TEST_F(JobComboTest, AJobFilterShowsOneJobsRowsAndJobZeroTakesTheCurrentRowsJob) {
  vydmBufferedFileDataSource* sections = nullptr;
  vydmObjectManager own;
  vydmQuery* query = own.NewQuery("Sections");
  const vyioFileSpec spec(QStringLiteral("QZM"), 1, 1301);
  query->SetRoot(own.Table("QZM", 1), spec, 0);
  for (const char* column : {"JID", "JNAME"}) query->Root()->AddColumn(new vydmTableColumnQueryColumn(column, 1));
  sections = new vydmBufferedFileDataSource(query, &task);
  // Owns the source from here on. The filter is declared later and so is destroyed first, while
  // its source still exists.
  std::unique_ptr<vydmBufferedFileDataSource> hold(sections);
  // An automatic new row would count as a row, and the checks for one row and for none would no
  // longer hold.
  sections->SetAutoNewRow(false);
  ASSERT_TRUE(sections->MoveToTop());
  // Job 0 below takes its job from the current row, so the second row, job 2, is made current
  // before the filter exists.
  sections->FetchNext();  // job 2 current
  qzJobFilter filter(sections, "JID");
  EXPECT_EQ(filter.GetJob(), -1);
  filter.SetJob(0);
  // The filter keeps the job it found and not the 0 it was given, so moving through the rows later
  // does not change it.
  EXPECT_EQ(filter.GetJob(), 2);
  ASSERT_TRUE(sections->MoveToTop());
  EXPECT_EQ(sections->NumRows(), 1);
  filter.SetJob(5);
  ASSERT_TRUE(sections->MoveToTop());
  EXPECT_EQ(sections->ColValue(0), "5");
  // With the rows narrowed to one job, a new row has to be given that job as well.
  EXPECT_TRUE(sections->NeedNewRowPrefills());
  // No row has job -1, so the source becomes empty and moving to the top fails.
  filter.SetJob(-1);
  EXPECT_FALSE(sections->MoveToTop());
  (void)sections->DetachRange();
}

}  // namespace

namespace {

// The combo made for a grid cell brings its own find button and has to place it in two ways:
// beside the combo at first, and inside the cell's width once it is moved. The proxy's read-only
// state reaches the button too.
TEST_F(JobComboTest, TheGridCellsComboHasAFindButtonBesideItThatOpensTheList) {
  combo = std::make_unique<qzJobDBCombo>(&parent, 1202, vydmControlAttribs(10, 10, 300, 24), task, &objects, 6, 0,
                                         exchange.get());
  qzJobProxy proxy(form.get(), 0);
  auto* cell = dynamic_cast<qzDBSingleButtonComboBase*>(combo->ConstructDBComboForGrid(&proxy, 1203));
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->FindButton(), nullptr);
  EXPECT_EQ(qzDBSingleButtonComboBase::BtnWidth(), 23);
  // The combo covers 10 to 310 across, and the button stands 5 pixels further on at 315.
  EXPECT_EQ(cell->FindButton()->GetSafeHwnd()->geometry(), QRect(315, 10, 23, 23));
  EXPECT_EQ(cell->FindButton()->ToolTipText(), "Find");
  cell->Move(0, 40, 200, 60);
  // Here both share the cell: the button takes the last 23 of the 200 pixels and starts at 177, as
  // high as the cell, and the combo keeps the 177 before it.
  EXPECT_EQ(cell->FindButton()->GetSafeHwnd()->geometry(), QRect(177, 40, 23, 60));
  EXPECT_EQ(cell->GetSafeHwnd()->geometry().width(), 177);
  proxy.SetReadOnly(true);
  EXPECT_FALSE(cell->FindButton()->IsWindowEnabled());
  proxy.SetReadOnly(false);
  EXPECT_TRUE(cell->FindButton()->IsWindowEnabled());
  bool opened = false;
  // Queued before the click, because the dialog is modal and the click returns only once it is
  // closed.
  QTimer::singleShot(0, [&opened] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    auto* dialog = dynamic_cast<FindJobDlg*>(CWnd::FromHandlePermanent(box));
    ASSERT_NE(dialog, nullptr);
    opened = true;
    dialog->OnCancel();
  });
  QTest::mouseClick(cell->FindButton()->GetSafeHwnd(), Qt::LeftButton);
  EXPECT_TRUE(opened);
  combo.reset();  // before the proxy it calls back
}

TEST_F(JobComboTest, WithoutAButtonIdTheCellsComboTakesTheWholeWidth) {
  combo = std::make_unique<qzJobDBCombo>(&parent, 1202, vydmControlAttribs(10, 10, 300, 24), task, &objects, 6, 0,
                                         exchange.get());
  auto* cell = dynamic_cast<qzDBSingleButtonComboBase*>(combo->ConstructDBComboForGrid(nullptr, 0));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->FindButton(), nullptr);
  // Has nothing to act on without a button and must do no harm.
  cell->DisableFindButton(true);
  cell->Move(0, 40, 200, 60);
  // No 23 pixels are set aside when there is no button, so the combo keeps all 200.
  EXPECT_EQ(cell->GetSafeHwnd()->geometry().width(), 200);
}

}  // namespace

namespace {

// The job set-up window as the user meets it after the quick-add question:
// its fields start from what was typed, a bad entry keeps it open with the
// reason, and Save writes the job to the master file.
struct SetUpWindowVisit {
  // The two start texts are read before the first entry is tried, so they show what the window
  // made of the text typed in the field.
  QString startNumber;
  QString startDescription;
  QStringList problems;  // shown for each entry tried before the last
  bool opened = false;
};

// Recognises the window by its object name; another modal window, or none, gives null.
QDialog* ActiveSetUpWindow() {
  auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  return window && window->objectName() == QLatin1String("JobSetupWindow") ? window : nullptr;
}

// No scripted object is registered here, so the application's own set-up window opens. The
// callback tries four bad entries and then a good one, and the test follows the new job into the
// field, the master file and the job costing table.
TEST_F(JobComboTest, QuickAddSavesTheJobTheUserSetsUpInTheJobSetUpWindow) {
  MakeCombo();
  sink.answers = {1};  // yes, add the job
  SetUpWindowVisit visit;
  QTimer::singleShot(0, [&visit] {
    QDialog* window = ActiveSetUpWindow();
    ASSERT_NE(window, nullptr);
    visit.opened = true;
    auto* number = window->findChild<QLineEdit*>(QStringLiteral("JobNumber"));
    auto* description = window->findChild<QLineEdit*>(QStringLiteral("JobDescription"));
    auto* problem = window->findChild<QLabel*>(QStringLiteral("Problem"));
    auto* buttons = window->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(number && description && problem && buttons);
    visit.startNumber = number->text();
    visit.startDescription = description->text();
    // The order matters, because the first accepted entry closes the window. In turn they lack a
    // description, repeat a number on file, lack a number and exceed the length: 12-345678901 has
    // 11 characters without its dash, one over the limit of 10.
    const struct {
      QString number, description;
    } tries[] = {{"77-7777", ""},
                 {"10-1234", "Pier"},
                 {"", "Pier"},
                 {"12-345678901", "Pier"},
                 {"77-7777", "New Pier"}};
    for (const auto& entry : tries) {
      number->setText(entry.number);
      description->setText(entry.description);
      buttons->button(QDialogButtonBox::Save)->click();
      // A window still visible after Save has refused the entry, so its reason is noted; the
      // accepted entry adds none, which leaves four.
      if (window->isVisible()) visit.problems << problem->text();
      if (entry.number == QLatin1String("10-1234")) EXPECT_TRUE(SaveScreenshot(window, "job-setup-window.png"));
    }
    // If the last entry is refused as well, closing the window lets Leave return and the test fail
    // instead of hanging.
    if (window->isVisible()) window->reject();
  });
  // Typed without a dash, the number is split off the text and shown in the window as 77-7777.
  EXPECT_EQ(Leave("New Pier (777777)"), kJobAccepted);
  EXPECT_TRUE(visit.opened);
  EXPECT_EQ(sink.Ids(), QList<UINT>{kMessageAddJobAsk});
  EXPECT_EQ(visit.startNumber, "77-7777");
  EXPECT_EQ(visit.startDescription, "New Pier");
  EXPECT_EQ(visit.problems, QStringList({"Enter the job's description.", "Job 10-1234 is on file already.",
                                         "Enter the job number.",
                                         "A job number has at most 10 characters."}));  // job costing's
  EXPECT_EQ(combo->GetQZDBCombo()->CtrlValue(), "New Pier (77-7777)");
  EXPECT_EQ(combo->GetJobIndex(), "7");  // after the highest id on file

  // Reads the job back from the file by number, apart from what the field shows.
  Job jobs(master, 1);
  jobs.Initialize();
  jobs.Data().JNUM = QStringLiteral("777777");
  ASSERT_EQ(jobs.FetchEQ(false), vyioStatus::Success);
  EXPECT_EQ(jobs.Data().JID.Value(), 7);
  EXPECT_EQ(jobs.Data().JNAME.Value(), "New Pier (77-7777)");
  EXPECT_EQ(jobs.Data().JSTATUS.Enum(), JobData::JobStatusOpen);
  EXPECT_TRUE(jobs.Data().JDUAL.Value());
  // Job costing keeps its own record of the job under the undashed number; without it the job
  // could not count as dual.
  const auto jobCostJob = vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kJobs))
                              .Find({{QStringLiteral("JobID"), vyioValue::FromText(QStringLiteral("777777"))}});
  ASSERT_TRUE(jobCostJob.has_value());
  EXPECT_EQ(jobCostJob->Text(QStringLiteral("Name")), "New Pier");
  EXPECT_TRUE(jobCostJob->Flag(QStringLiteral("Dual")));

  // A new field limited to dual jobs takes the job without a message, where Harbour Tunnel, not in
  // job costing, was refused.
  combo.reset();
  MakeCombo().SetShowOnlyDualJobs(true);
  sink.messages.clear();
  EXPECT_EQ(Leave("New Pier (77-7777)"), kJobAccepted) << "a quick-added job is in job costing too";
  EXPECT_TRUE(sink.Ids().isEmpty());
}

TEST_F(JobComboTest, ACancelledJobSetUpWindowAddsNoJob) {
  MakeCombo();
  // Yes to the question whether to add the job; the refusal must come from the cancelled window
  // and not from this answer.
  sink.answers = {1};
  bool opened = false;
  QTimer::singleShot(0, [&opened] {
    QDialog* window = ActiveSetUpWindow();
    ASSERT_NE(window, nullptr);
    opened = true;
    window->reject();
  });
  EXPECT_EQ(Leave("88-8888"), kJobRefused);
  EXPECT_TRUE(opened);
  // The number is looked up in the file itself, since a refusal by the field would not show
  // whether a record had been written.
  Job jobs(master, 1);
  jobs.Initialize();
  jobs.Data().JNUM = QStringLiteral("888888");
  EXPECT_NE(jobs.FetchEQ(false), vyioStatus::Success);
}

}  // namespace
