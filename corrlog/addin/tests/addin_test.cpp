// The Excel add-in played through Excel's object model as a user plays it:
// the bar and its job combo, the messages of the log's error codes, and the
// road of a workbook from "Add to Log" to its saved entry.
#include "corrlog/addin/AddinSettings.h"
#include "corrlog/addin/qzAddin.h"
#include "corrlog/addin/qzExcelAddin.h"
#include "scriptedcorrlog.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "office/excel.h"
#include "suite/vySaveNotice.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "win/eventlog.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/resources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

// Runs the add-in against an Excel object model and scripted log classes, then checks the recorded
// calls, the messages shown, the workbook's properties and the state of the bar. The
// ExcelAddinTest fixture gives each test a fresh script, folder, application and add-in, and a
// test then connects, with or without a login already in place. Clicks and job choices go through
// the controls' own Execute, and what the log was asked to do is read back as one string such as
// "New:4 Form:100". The registry and the current folder belong to the whole process, so the
// fixture puts them back afterwards. The three tests at the end stand outside the fixture and do
// their own setting up and cleaning.
CComModule theModule;

namespace {

using office::CommandBar;
using office::CommandBarControl;
using office::CommandBars;
using office::DocumentProperties;
using scripted::Phrase;
using scripted::Script;


}  // namespace

// Applications of other programs, for host detection.
#define OTHER_APPLICATION(Name, guid)                                \
  struct Name : IDispatch {};                                        \
  template <> inline constexpr IID IIDOf<Name> = MakeGuid(guid);     \
  VY_DISPATCH_TABLE(Name)
// These stand at global scope, between two unnamed namespaces, because IIDOf can't be specialized
// from inside an unnamed namespace nested in its own.
OTHER_APPLICATION(WordApplication, "00020970-0000-0000-C000-000000000046")
OTHER_APPLICATION(OutlookApplication, "00063001-0000-0000-C000-000000000046")
OTHER_APPLICATION(UnknownApplication, "0A572D66-43FD-415B-B9E6-234D411E9503")
#undef OTHER_APPLICATION

namespace {

template <class I>
class COtherApplication : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<I> {
 public:
  VY_COM_INTERFACES(COtherApplication, VY_COM_ENTRY2(IDispatch, I))
};

template <class I>
CComPtr<IDispatch> MakeOther() {
  // CreateInstance hands back an object with no reference counted yet. The CComPtr built in the
  // return takes the first one, so the object goes away with the caller's last pointer.
  CComObject<COtherApplication<I>>* made = nullptr;
  CComObject<COtherApplication<I>>::CreateInstance(&made);
  return CComPtr<IDispatch>(static_cast<IDispatch*>(made));
}

class ExcelAddinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted::ResetScript();
    // The scripted classes are in place before the add-in is created and, in TearDown, go only
    // after it has been released, so the add-in finds them for its whole life.
    classes_ = std::make_unique<scripted::ScriptedClasses>();
    folder_ = vytest::MakeTestFolder(QStringLiteral("addin"));
    Script().jobFolderRoot = folder_ + QStringLiteral("/Jobs");
    // The add-in can move the process's current folder to a job's folder, so the folder in force
    // before the test is kept for TearDown.
    cwd_ = QDir::currentPath();
    ASSERT_EQ(S_OK, excel::CreateApplication(&excel_));
    excel_->put_DefaultFilePath(0, CComBSTR(folder_));
    excel_->get_Workbooks(&books_);
    excel_->get_CommandBars(&bars_);
    CComObject<CqzAddin>* addin = nullptr;
    ASSERT_EQ(S_OK, CComObject<CqzAddin>::CreateInstance(&addin));
    // A new object starts with no references, so addinHold_ takes one at once. addin_ is a plain
    // pointer for calling the class's own methods and is good only while addinHold_ holds.
    addin_ = addin;
    addinHold_ = addin->GetUnknown();
  }
  void TearDown() override {
    // Shutdown comes first, while Excel, its bars and the scripted classes are all still there,
    // because the add-in works on them as it leaves; it may show a bar again that it had hidden.
    addin_->OnBeginShutdown(nullptr);
    addinHold_.Release();
    books_.Release();
    bars_.Release();
    excel_.Release();
    classes_.reset();
    QDir::setCurrent(cwd_);
    // A setting left behind would reach the next test: with HideExcelToolbar still at 1, its bar
    // would start closed.
    RegDeleteTree(HKEY_CURRENT_USER, QString::fromLatin1(kToolbarSettingsKey));
    RegDeleteTree(HKEY_CURRENT_USER, QStringLiteral("Software\\Microsoft\\Office"));
  }

  void Connect() { ASSERT_EQ(S_OK, addin_->OnConnection(excel_, office::ext_cm_Startup, nullptr, nullptr)); }
  // Jobs and login are scripted before Connect because connecting fills the combo. Position 1 is
  // "Select Job", so with the default list Hall is at 2, Bridge at 3 and Depot at 4, which are the
  // numbers the tests pass to Choose.
  void ConnectLoggedIn(std::vector<std::pair<long, QString>> jobs = {{7, QStringLiteral("Hall (1042)")},
                                                                    {8, QStringLiteral("Bridge (2001)")},
                                                                    {9, QStringLiteral("Depot (3003)")}}) {
    Script().jobs = std::move(jobs);
    Script().loginCount = 1;
    Connect();
  }
  // The cast holds because the fixture connects an Excel application. Before a connection has
  // succeeded HostAddin is null, and so is the result.
  CqzExcelAddin* Host() { return static_cast<CqzExcelAddin*>(addin_->HostAddin()); }
  // The bar is looked up anew on every call, so a test sees the bar that exists now and not one
  // deleted or replaced earlier.
  CComPtr<CommandBar> Bar() {
    CComPtr<CommandBar> bar;
    Host()->FindBrackwaterBar(QString::fromLatin1(kLogBarName), bars_, &bar);
    return bar;
  }
  // Gives null when the bar or the control is missing. Items, ListIndex, Click and Choose use the
  // result unchecked, so they need a bar that has its controls.
  CComPtr<CommandBarControl> Control(long type) {
    CComPtr<CommandBarControl> control;
    if (CComPtr<CommandBar> bar = Bar()) bar->FindControl(type, nullptr, &control);
    return control;
  }
  QStringList Items() {
    QStringList items;
    CComPtr<CommandBarControl> combo = Control(office::msoControlDropdown);
    long count = 0;
    combo->get_ListCount(&count);
    // Combo positions count from 1, so the loop includes count itself. An empty combo leaves count
    // at 0 and gives an empty list.
    for (long i = 1; i <= count; ++i) {
      CComBSTR text;
      combo->get_List(i, &text);
      items << text.ToQString();
    }
    return items;
  }
  long ListIndex() {
    long index = 0;
    Control(office::msoControlDropdown)->get_ListIndex(&index);
    return index;
  }
  bool BarVisible() {
    VARIANT_BOOL visible = VARIANT_FALSE;
    Bar()->get_Visible(&visible);
    // VARIANT_TRUE is -1, not 1, so the value is compared with VARIANT_FALSE.
    return visible != VARIANT_FALSE;
  }
  static CComPtr<DocumentProperties> Properties(excel::_Workbook* book) {
    CComPtr<IDispatch> dispatch;
    book->get_CustomDocumentProperties(&dispatch);
    return CComQIPtr<DocumentProperties>(dispatch);
  }
  // A property's value as text; "missing" when there is none.
  static QString Property(excel::_Workbook* book, const char* name) {
    CComPtr<office::DocumentProperty> property;
    if (FAILED(Properties(book)->get_Item(CComVariant(QString::fromLatin1(name)), &property))) return u"missing"_qs;
    CComVariant value, text;
    property->get_Value(&value);
    // The value is turned into text whatever its own type, so a test can compare a number and a
    // string in the same way, for example with "100" or "-1".
    VariantChangeType(&text, &value, 0, VT_BSTR);
    return QStringFromBSTR(text.bstrVal);
  }
  static bool Saved(excel::_Workbook* book) {
    VARIANT_BOOL saved = VARIANT_FALSE;
    book->get_Saved(0, &saved);
    return saved != VARIANT_FALSE;
  }
  // Saving gives the workbook a path inside the test folder. A workbook just added is the active
  // one, so the next Click or Choose acts on it without naming it.
  CComPtr<excel::_Workbook> SavedBook(const QString& name) {
    CComPtr<excel::_Workbook> book;
    books_->Add(&book);
    book->SaveAs(CComBSTR(folder_ + u'/' + name));
    return book;
  }
  // A failed ASSERT leaves only this helper and not the test that called it, so the test runs on
  // with the failure recorded. Choose behaves the same way.
  void Click() { ASSERT_EQ(S_OK, Control(office::msoControlButton)->Execute()); }
  void Choose(long index) {
    CComPtr<CommandBarControl> combo = Control(office::msoControlDropdown);
    // The position is set before Execute, so the handler that Execute sets off finds the new
    // choice in the combo.
    ASSERT_EQ(S_OK, combo->put_ListIndex(index));
    ASSERT_EQ(S_OK, combo->Execute());
  }
  // Turns the texts shown back into phrase ids, in the order shown and with repeats kept: two
  // refusals with one text give {1720, 1720}. An id outside the list leaves no trace here, so a
  // test for another message must look at its text. Phrases that come back empty are skipped, or
  // they would match an empty message.
  std::vector<UINT> MessageIds() {
    std::vector<UINT> ids;
    for (const scripted::ShownMessage& message : Script().messages) {
      for (UINT id : {1701u, 1704u, 1705u, 1706u, 1719u, 1720u, 1726u, 1727u})
        if (!Phrase(id).isEmpty() && message.text == Phrase(id)) ids.push_back(id);
    }
    return ids;
  }

  std::unique_ptr<scripted::ScriptedClasses> classes_;
  QString folder_;
  QString cwd_;
  CComPtr<excel::_Application> excel_;
  CComPtr<excel::Workbooks> books_;
  CComPtr<CommandBars> bars_;
  CqzAddin* addin_ = nullptr;
  CComPtr<IUnknown> addinHold_;
};

TEST_F(ExcelAddinTest, TheHostIsKnownByTheTypeOfItsApplication) {
  HostKind kind{};
  ASSERT_EQ(S_OK, GetHostKind(excel_, &kind));
  EXPECT_EQ(HostKind::Excel, kind);
  ASSERT_EQ(S_OK, GetHostKind(MakeOther<WordApplication>(), &kind));
  EXPECT_EQ(HostKind::Word, kind);
  ASSERT_EQ(S_OK, GetHostKind(MakeOther<OutlookApplication>(), &kind));
  EXPECT_EQ(HostKind::Outlook, kind);
  EXPECT_EQ(E_NOTIMPL, GetHostKind(MakeOther<UnknownApplication>(), &kind));

  // A refused application must leave no half-made host add-in behind, and the same add-in object
  // must still connect to Excel afterwards.
  EXPECT_EQ(E_NOTIMPL, addin_->OnConnection(MakeOther<UnknownApplication>(), office::ext_cm_Startup, nullptr, nullptr));
  EXPECT_EQ(nullptr, addin_->HostAddin());
  Connect();
  ASSERT_NE(nullptr, Host());
  EXPECT_EQ(S_OK, addin_->OnDisconnection(office::ext_dm_UserClosed, nullptr));
  EXPECT_NE(nullptr, addin_->HostAddin());  // only shutdown ends the host add-in
  EXPECT_EQ(E_NOTIMPL, addin_->OnStartupComplete(nullptr));
}

TEST_F(ExcelAddinTest, TheBarIsFoundOrMadeAgainWhenAControlIsMissing) {
  Connect();
  ASSERT_TRUE(Bar());
  CComPtr<CommandBarControl> button;
  ASSERT_EQ(S_OK, Bar()->FindControl(office::msoControlButton, CComBSTR(QString::fromLatin1(kLogButtonTag)), &button));
  CComBSTR caption;
  button->get_Caption(&caption);
  EXPECT_EQ(QStringLiteral("Add to Log"), caption.ToQString());
  // Keeping a reference to the old bar also keeps its address in use. A new bar can't then turn up
  // at the same address, so comparing pointers really tells the two apart.
  CComPtr<CommandBar> first = Bar();

  // Found whole: the same bar serves.
  addin_->OnBeginShutdown(nullptr);
  Connect();
  EXPECT_EQ(first.p, Bar().p);

  // Without its combo the bar is deleted and made again.
  addin_->OnBeginShutdown(nullptr);
  Control(office::msoControlDropdown)->Delete();
  Connect();
  EXPECT_NE(first.p, Bar().p);
  EXPECT_TRUE(Control(office::msoControlDropdown));
  long count = 0;
  // A count of one shows that the incomplete bar was deleted and not just joined by a second one.
  bars_->get_Count(&count);
  EXPECT_EQ(1, count);

  // Two bars of the name: the last is found, the first removed.
  CComPtr<CommandBar> second;
  bars_->Add(CComBSTR(QString::fromLatin1(kLogBarName)), 99, VARIANT_FALSE, &second);
  EXPECT_EQ(second.p, Bar().p);
  Host()->_RemoveBrackwaterBar(bars_);
  EXPECT_EQ(second.p, Bar().p);
  bars_->get_Count(&count);
  EXPECT_EQ(1, count);
}

TEST_F(ExcelAddinTest, BarStateFollowsTheUserAndThePersistedSetting) {
  // A bar the user closed earlier stays closed.
  HKEY key = nullptr;
  // The setting is written before Connect because the bar's state at connection is taken from it.
  RegCreateKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(kToolbarSettingsKey), &key);
  RegSetValueEx(key, QStringLiteral("HideExcelToolbar"), DWORD{1});
  RegCloseKey(key);
  Connect();
  EXPECT_FALSE(BarVisible());
  EXPECT_EQ(kBarClosedByUser, Host()->BarState());
  addin_->OnBeginShutdown(nullptr);
  EXPECT_FALSE(BarVisible());  // disconnecting leaves a closed bar closed

  // The bar itself was left hidden by the step before. Its return after this change shows that the
  // setting decides at connection, not the bar's last visibility.
  RegCreateKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(kToolbarSettingsKey), &key);
  RegSetValueEx(key, QStringLiteral("HideExcelToolbar"), DWORD{0});
  RegCloseKey(key);
  Connect();
  EXPECT_TRUE(BarVisible());
  EXPECT_EQ(kBarShown, Host()->BarState());
  // The add-in hides the bar for an embedded workbook: not the user's choice.
  CComPtr<excel::_Workbook> embedded;
  books_->AddEmbedded(&embedded);
  EXPECT_FALSE(BarVisible());
  EXPECT_EQ(kBarHiddenByAddin, Host()->BarState());
  addin_->OnBeginShutdown(nullptr);
  EXPECT_TRUE(BarVisible());  // shown again at disconnection

  Connect();
  CComPtr<excel::_Workbook> book = SavedBook(u"state.xls"_qs);
  // The bar is hidden here as it was for the embedded workbook, yet the state differs: a bar that
  // goes away without the add-in's doing counts as closed by the user, and only that choice is to
  // be remembered.
  Bar()->CloseByUser();
  EXPECT_EQ(kBarClosedByUser, Host()->BarState());
  book->Save();  // Excel's save event keeps the user's choice
  EXPECT_EQ(DWORD{1}, RegGetNumber(HKEY_CURRENT_USER, QString::fromLatin1(kToolbarSettingsKey),
                                   QStringLiteral("HideExcelToolbar")));
}

TEST_F(ExcelAddinTest, TheJobComboShowsTheLoginPromptOrTheJobs) {
  Connect();
  CComPtr<CommandBarControl> combo = Control(office::msoControlDropdown);
  EXPECT_EQ(QStringList{QString::fromLatin1(kClickToStart)}, Items());
  VARIANT_BOOL enabled = VARIANT_TRUE;
  combo->get_Enabled(&enabled);
  EXPECT_EQ(VARIANT_FALSE, enabled);
  long width = 0;
  combo->get_Width(&width);
  // The prompt's width is counted from its length, six units a character. The short job names
  // further down give the fixed minimum width instead.
  EXPECT_EQ(6 * QString::fromLatin1(kClickToStart).size(), width);

  addin_->OnBeginShutdown(nullptr);
  ConnectLoggedIn();
  EXPECT_EQ((QStringList{u"Select Job"_qs, u"Hall (1042)"_qs, u"Bridge (2001)"_qs, u"Depot (3003)"_qs}), Items());
  EXPECT_EQ(1, ListIndex());
  combo = Control(office::msoControlDropdown);
  combo->get_Width(&width);
  EXPECT_EQ(kJobComboMinWidth, width);
  const auto& jobs = Host()->Jobs();
  ASSERT_EQ(3u, jobs.size());
  // Position 1 belongs to "Select Job", so the first job sits at 2 and the third at 4.
  EXPECT_EQ(2, jobs[0].comboIndex);
  EXPECT_EQ(4, jobs[2].comboIndex);

  // An entry of a closed job: the job is named and appended.
  Script().closedJobs[44] = u"Old Yard (0044)"_qs;
  long id = 0;
  CComPtr<IqzCorrLog> log;
  Host()->_Login(QString(), false);
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_qzCorrLog, nullptr, CLSCTX_ALL, &log));
  log->NewLogEntry(4, &id);
  // Job 44 isn't among the three open jobs, so its name has to come from closedJobs. It is
  // appended after the prompt and those three, which makes its position 5.
  scripted::Entry(id)->put_JobID(44);
  // Naming the base class picks the overload that takes an entry's id and calls it without virtual
  // dispatch.
  Host()->qzApplicationAddin::_UpdateJobCombo(combo, id);
  EXPECT_EQ(u"Old Yard (0044)"_qs, Items().back());
  EXPECT_EQ(5, ListIndex());
  // A job nobody can name leaves "Select Job".
  scripted::Entry(id)->put_JobID(45);
  Host()->qzApplicationAddin::_UpdateJobCombo(combo, id);
  EXPECT_EQ(1, ListIndex());
}

TEST_F(ExcelAddinTest, ErrorCodesShowTheirMessageStyleAndHelp) {
  Connect();
  // The phrases come from this module. Were it absent, expected and shown text could both be empty
  // and still compare equal, which is also why each row checks that its text isn't empty.
  ASSERT_NE(nullptr, GetModuleHandleA("Phrasebank"));
  // Several codes share one text: 2 and 8 give 1701, while 5, 6, 7 and 19 give 1704. The help id
  // is either the text's own id or 0, so a new row has to state which of the two applies.
  struct Row {
    long error;
    UINT text;
    unsigned short style;
    unsigned short help;
  } rows[] = {{2, 1701, 16, 1701}, {8, 1701, 16, 1701}, {3, 1702, 16, 1702}, {4, 1703, 16, 1703},
              {5, 1704, 16, 1704}, {6, 1704, 16, 1704}, {7, 1704, 16, 1704}, {19, 1704, 16, 1704},
              {9, 1705, 16, 1705}, {10, 1706, 16, 1706}, {11, 1720, 16, 0},   {12, 1716, 16, 1716},
              {13, 1722, 16, 0},   {14, 1723, 48, 0},    {15, 1726, 16, 0},   {16, 1724, 48, 0},
              {18, 1727, 16, 0}};
  for (const Row& row : rows) {
    // Cleared for each row, so that message 0 belongs to this code and the count of one proves
    // that nothing else was shown.
    Script().messages.clear();
    DisplayErrorMessage(row.error, u"workbook"_qs);
    ASSERT_EQ(1u, Script().messages.size()) << row.error;
    EXPECT_EQ(Phrase(row.text), Script().messages[0].text) << row.error;
    EXPECT_FALSE(Script().messages[0].text.isEmpty()) << row.error;
    EXPECT_EQ(row.style, Script().messages[0].style) << row.error;
    EXPECT_EQ(row.help, Script().messages[0].helpId) << row.error;
  }
  Script().messages.clear();
  DisplayErrorMessage(qzError_VALIDATION_ERROR, u"The job is closed."_qs);
  // Success shows nothing, so the single message counted below is the one for the validation
  // error, with the given text added to its fixed opening.
  DisplayErrorMessage(qzError_SUCCESS, u"nothing"_qs);
  ASSERT_EQ(1u, Script().messages.size());
  EXPECT_EQ(u"Unable to save Log Entry.  The job is closed."_qs, Script().messages[0].text);
}

TEST_F(ExcelAddinTest, SavingAnEntryShowsTheSaveNotice) {
  ConnectLoggedIn();
  CComPtr<IqzCorrLog> log;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_qzCorrLog, nullptr, CLSCTX_ALL, &log));
  long id = 0;
  log->NewLogEntry(4, &id);
  QString validation;
  ASSERT_EQ(S_OK, Host()->SaveLogEntry(id, &validation));
  ASSERT_EQ(1u, Script().notices.size());
  // The scripted notice records title, text and the last argument joined by bars. The check that
  // follows makes sure the title phrase really was found.
  EXPECT_EQ(Phrase(8007) + u'|' + Phrase(1717) + QStringLiteral("|2"), Script().notices[0]);
  EXPECT_FALSE(Phrase(8007).isEmpty());
}

TEST_F(ExcelAddinTest, ALoginThatFailsShowsWhyAndLogsOutButACancelDoesNeither) {
  Connect();
  CComPtr<excel::_Workbook> book = SavedBook(u"login.xls"_qs);
  // A cancelled login is the user's own choice, so it gives no message and no logout. The second
  // click below shows that it can be tried again, because Login is recorded once more.
  Script().loginError = qzError_CANCEL;
  Click();
  EXPECT_EQ("Login", scripted::Calls());
  EXPECT_TRUE(Script().messages.empty());
  Script().calls.clear();
  Script().loginError = qzError_NO_JOBS;
  Click();
  EXPECT_EQ("Login Logout", scripted::Calls());
  EXPECT_EQ(std::vector<UINT>{1706}, MessageIds());
  // The login comes before any entry is made, so a failed one leaves the workbook without a stamp.
  EXPECT_EQ(u"missing"_qs, Property(book, kLogIDProperty));
}

TEST_F(ExcelAddinTest, AddToLogStampsTheWorkbookAndItsEntryIsSavedOnSaveAsOrClose) {
  Connect();
  CComPtr<excel::_Workbook> book = SavedBook(u"costs.xls"_qs);
  // The jobs are scripted only after Connect, so the combo has nothing but its prompt until the
  // click logs in. ListIndex 2 further down shows that the combo was filled and set to Hall by
  // then.
  Script().jobs = {{7, u"Hall (1042)"_qs}};
  Script().formJob = 7;
  Click();  // logs in, makes an entry, shows the form, stamps the workbook
  EXPECT_EQ("Login New:4 Form:100", scripted::Calls());
  EXPECT_EQ(u"-1"_qs, Property(book, kLogStatusProperty));
  EXPECT_EQ(u"100"_qs, Property(book, kLogIDProperty));
  EXPECT_EQ(u"7"_qs, Property(book, kLogJobIDProperty));
  EXPECT_EQ(u"/data/Main"_qs, Property(book, kDataFolderProperty));
  EXPECT_TRUE(Saved(book));  // the stamp was saved silently, as nothing else was pending
  EXPECT_EQ(2, ListIndex());

  // A plain save does not log; the Save As dialog does, under the name the
  // workbook has when the dialog opens.
  Script().calls.clear();
  book->Edit(CComBSTR(u"more"));
  book->Save();
  EXPECT_EQ("", scripted::Calls());
  const QString moved = folder_ + QStringLiteral("/costs-final.xls");
  book->SaveAs(CComBSTR(moved));
  EXPECT_EQ("Save:100", scripted::Calls());
  CComBSTR path;
  scripted::Entry(100)->get_DocumentPath(&path);
  EXPECT_EQ(folder_ + QStringLiteral("/costs.xls"), path.ToQString());
  EXPECT_EQ(1u, Script().notices.size());

  // Closed under another name than its logged entry's, the workbook gets an
  // entry of its own; the saved one keeps its path.
  Script().calls.clear();
  EXPECT_EQ(S_OK, book->Close(VARIANT_FALSE, nullptr));
  // Entry 100 was saved for costs.xls, but the workbook is now costs-final.xls. So 100 is cloned
  // as 101, then closed without being saved again, and 101 is saved with the new path.
  EXPECT_EQ("Clone:100 Close:100 Save:101", scripted::Calls());
  path.Empty();
  scripted::Entry(101)->get_DocumentPath(&path);
  EXPECT_EQ(moved, path.ToQString());

  // The properties travel in the file; a copy elsewhere loses them at open.
  const QString copy = folder_ + QStringLiteral("/copy.xls");
  ASSERT_TRUE(QFile::copy(moved, copy));
  CComPtr<excel::_Workbook> opened;
  ASSERT_EQ(S_OK, books_->Open(CComBSTR(copy), VARIANT_FALSE, &opened));
  EXPECT_EQ(u"missing"_qs, Property(opened, kLogIDProperty));
  // Taking the properties away must not leave the workbook marked as changed, or Excel would ask
  // to save a file the user only opened.
  EXPECT_TRUE(Saved(opened));
}

TEST_F(ExcelAddinTest, CancellingTheFormDropsANewEntryAndKeepsAnOldOne) {
  ConnectLoggedIn();
  CComPtr<excel::_Workbook> book = SavedBook(u"cancel.xls"_qs);
  Script().formConfirms = false;
  Click();
  // Entry 100 was made for this click alone, so cancelling closes it and the workbook never gets
  // its id.
  EXPECT_EQ("New:4 Form:100 Close:100", scripted::Calls());
  EXPECT_EQ(u"missing"_qs, Property(book, kLogIDProperty));

  Script().formConfirms = true;
  Script().formJob = 8;
  Click();
  Script().calls.clear();
  Script().formConfirms = false;
  Click();
  // The confirmed click made entry 101. This time the form opens on that entry, so no New is
  // recorded, and cancelling neither closes it nor takes its id from the workbook.
  EXPECT_EQ("Form:101", scripted::Calls());
  EXPECT_EQ(u"101"_qs, Property(book, kLogIDProperty));
}

TEST_F(ExcelAddinTest, ChoosingJobsMakesChangesOrClearsTheEntry) {
  ConnectLoggedIn();
  CComPtr<excel::_Workbook> book = SavedBook(u"jobs.xls"_qs);
  Choose(1);  // "Select Job" without an entry: nothing
  EXPECT_EQ("", scripted::Calls());
  Choose(3);  // Bridge: a new entry of that job
  EXPECT_EQ("New:4", scripted::Calls());
  EXPECT_EQ(u"8"_qs, Property(book, kLogJobIDProperty));
  Choose(3);  // the same job: nothing
  // The calls aren't cleared between these steps, so an unchanged string means that the second
  // choice of the same job did nothing.
  EXPECT_EQ("New:4", scripted::Calls());

  // A saved entry keeps its job: another job gives a clone.
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(scripted::Entry(100))->Save();
  Choose(4);
  EXPECT_EQ("New:4 Clone:100 Close:100", scripted::Calls());
  EXPECT_EQ(u"101"_qs, Property(book, kLogIDProperty));
  EXPECT_EQ(u"9"_qs, Property(book, kLogJobIDProperty));

  // "Select Job" asks 1719; No keeps the entry, Yes clears it.
  Script().answer = 7;  // IDNO
  Choose(1);
  ASSERT_EQ(1u, Script().messages.size());
  EXPECT_EQ(Phrase(1719), Script().messages[0].text);
  EXPECT_EQ(36, Script().messages[0].style);
  // After No the combo goes back from "Select Job" to position 4, Depot, the job of entry 101 that
  // the workbook still has.
  EXPECT_EQ(4, ListIndex());
  Script().answer = 6;  // IDYES
  Choose(1);
  EXPECT_EQ(u"missing"_qs, Property(book, kLogIDProperty));
  // Entry 101 was never saved, so Yes must remove it from the log as well as from the workbook's
  // properties.
  EXPECT_EQ(nullptr, scripted::Entry(101));
}

TEST_F(ExcelAddinTest, ExcelRefusesLongPathsReadOnlyAndEmbeddedWorkbooks) {
  ConnectLoggedIn();
  // 255 characters are refused, 254 accepted.
  const QString deep = folder_ + u'/' + QString(200, u'd');
  QDir().mkpath(deep);
  const auto bookOfLength = [&](qsizetype length) {
    // The 5 stands for the slash and ".xls". With a test folder of 40 characters, deep has 241, so
    // a length of 254 leaves 8 letters x: 241 + 1 + 8 + 4 = 254. The test folder can have at most
    // 48 characters, or the number of letters turns negative and the wanted length is missed.
    const QString name = deep + u'/' + QString(length - deep.size() - 5, u'x') + QStringLiteral(".xls");
    // SavedBook puts the test folder and a slash in front, so both are cut off here first.
    return SavedBook(name.mid(folder_.size() + 1));
  };
  CComPtr<excel::_Workbook> tooLong = bookOfLength(255);
  Click();
  EXPECT_EQ(std::vector<UINT>{1727}, MessageIds());
  EXPECT_EQ("", scripted::Calls());
  tooLong->Close(VARIANT_FALSE, nullptr);
  CComPtr<excel::_Workbook> longest = bookOfLength(254);
  Script().messages.clear();
  Click();
  EXPECT_TRUE(Script().messages.empty());
  EXPECT_EQ("New:4 Form:100", scripted::Calls());
  longest->Close(VARIANT_FALSE, nullptr);

  // Read-only: the click is refused; a chosen job is refused and undone.
  Script().calls.clear();
  Script().messages.clear();
  CComPtr<excel::_Workbook> readOnly;
  // Spells out the path of the 254-character workbook again, so a refusal here comes from its
  // being read-only and not from its length.
  ASSERT_EQ(S_OK, books_->Open(CComBSTR(folder_ + u'/' + deep.mid(folder_.size() + 1) + u'/' +
                                         QString(254 - deep.size() - 5, u'x') + QStringLiteral(".xls")),
                               VARIANT_TRUE, &readOnly));
  Click();
  Choose(2);
  EXPECT_EQ((std::vector<UINT>{1720, 1720}), MessageIds());
  EXPECT_EQ(1, ListIndex());  // the workbook's own (no) job shows again
  EXPECT_EQ("", scripted::Calls());

  // Embedded: the bar hides, and the click and the combo are refused.
  Script().messages.clear();
  CComPtr<excel::_Workbook> embedded;
  books_->AddEmbedded(&embedded);
  EXPECT_FALSE(BarVisible());
  // The add-in has hidden the bar for this workbook. The test shows the controls again by hand, so
  // that the click and the choice reach the handlers and the refusal itself is tested.
  Control(office::msoControlButton)->put_Visible(VARIANT_TRUE);
  Bar()->put_Visible(VARIANT_TRUE);
  Click();
  Choose(2);
  EXPECT_EQ((std::vector<UINT>{1726, 1726}), MessageIds());
  EXPECT_EQ("", scripted::Calls());
}

TEST_F(ExcelAddinTest, ANewLoggedWorkbookSavesFromTheCloseDialogInItsJobFolder) {
  ConnectLoggedIn();
  CComPtr<excel::_Workbook> book;
  books_->Add(&book);
  // The workbook has never been saved and so has no path yet. Its job's number, 1042, names the
  // folder under jobFolderRoot that the save is expected to start in.
  Choose(2);  // Hall (1042)
  ASSERT_EQ(u"100"_qs, Property(book, kLogIDProperty));
  book->Edit(CComBSTR(u"numbers"));

  // Excel asks where to save: the current folder is the job's by then.
  QString folderAtSave;
  {
    // Watch the folder when the Save As dialog runs, through Excel's own event.
    CComPtr<IUnknown> sink;
    CreateDispEventSink(excel::DIID_AppEvents,
                        [&](DISPID id, DISPPARAMS&) {
                          if (id == excel::kWorkbookBeforeSave) folderAtSave = QDir::currentPath();
                        },
                        &sink);
    CComQIPtr<IConnectionPointContainer> container(excel_);
    CComPtr<IConnectionPoint> point;
    container->FindConnectionPoint(excel::DIID_AppEvents, &point);
    DWORD cookie = 0;
    point->Advise(sink, &cookie);
    const QString target = Script().jobFolderRoot + QStringLiteral("/1042/new.xls");
    ASSERT_EQ(S_OK, book->Close(VARIANT_TRUE, CComBSTR(target)));
    // The sink writes to a local variable of this test, while Excel lives on until TearDown. Left
    // connected, it could be called after that variable is gone.
    point->Unadvise(cookie);
  }
  // Both sides are resolved to canonical paths, because the current folder may be reported with
  // its symbolic links already followed.
  EXPECT_EQ(QDir(Script().jobFolderRoot + QStringLiteral("/1042")).canonicalPath(), QDir(folderAtSave).canonicalPath());
  EXPECT_EQ(QDir(folder_).canonicalPath(), QDir::current().canonicalPath());  // restored at deactivation
  // There is no Clone here, unlike at a close under a new name: entry 100 hadn't been saved
  // before, so it takes the path chosen in the dialog.
  EXPECT_EQ("New:4 Save:100", scripted::Calls());
  CComBSTR path;
  scripted::Entry(100)->get_DocumentPath(&path);
  EXPECT_EQ(Script().jobFolderRoot + QStringLiteral("/1042/new.xls"), path.ToQString());
}

TEST_F(ExcelAddinTest, AJobFolderThatIsTheDefaultFolderLeavesTheCurrentFolder) {
  Script().jobFolderRoot = QFileInfo(folder_).path();
  // Makes the job's folder and Excel's default folder the same place. If the test folder is
  // /tmp/addin, the root is /tmp and the job is "addin (addin)", so its folder is /tmp/addin
  // again, the default set in SetUp.
  ConnectLoggedIn({{7, QFileInfo(folder_).fileName() + QStringLiteral(" (") + QFileInfo(folder_).fileName() + u')'}});
  const QString before = QDir::currentPath();
  CComPtr<excel::_Workbook> book;
  books_->Add(&book);
  Choose(2);
  Host()->_SetDefaultFilePath(100);
  EXPECT_EQ(before, QDir::currentPath());
}

TEST_F(ExcelAddinTest, AttachmentsOpenedFromOutlooksSecureFolderLoseTheirEntry) {
  ConnectLoggedIn();
  CComPtr<excel::_Workbook> book = SavedBook(u"attached.xls"_qs);
  // Choosing a job stamps the workbook. The file on disk carries the stamp although the close
  // below saves nothing, and the copies made from it rely on that.
  Choose(2);
  book->Close(VARIANT_FALSE, nullptr);

  // Outlook's secure folder: private to the user, gone after the test.
  const QString secure = vytest::MakeTestFolder(u"secure"_qs);
  QFile::setPermissions(secure, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(QFile::copy(folder_ + QStringLiteral("/attached.xls"), secure + QStringLiteral("/attached.xls")));
  HKEY key = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Microsoft\\Office\\14.0\\Outlook\\Security"_qs, &key);
  RegSetValueEx(key, u"OutlookSecureTempFolder"_qs, QString());
  RegCloseKey(key);

  // An empty setting is no folder: the workbook keeps its entry.
  CComPtr<excel::_Workbook> kept;
  // Opened from its own folder, the file keeps entry 100, so the loss seen further down comes from
  // where the copy lies and not from the file.
  ASSERT_EQ(S_OK, books_->Open(CComBSTR(folder_ + QStringLiteral("/attached.xls")), VARIANT_FALSE, &kept));
  EXPECT_EQ(u"100"_qs, Property(kept, kLogIDProperty));
  EXPECT_TRUE(BarVisible());
  kept->Close(VARIANT_FALSE, nullptr);

  RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Microsoft\\Office\\14.0\\Outlook\\Security"_qs, &key);
  RegSetValueEx(key, u"OutlookSecureTempFolder"_qs, secure);
  RegCloseKey(key);
  CComPtr<excel::_Workbook> attachment;
  ASSERT_EQ(S_OK, books_->Open(CComBSTR(secure + QStringLiteral("/attached.xls")), VARIANT_FALSE, &attachment));
  EXPECT_EQ(u"missing"_qs, Property(attachment, kLogIDProperty));
  // A copy opened from an ordinary other folder loses its id too, so the missing id alone wouldn't
  // show that the secure folder was recognised. The hidden bar is checked for that reason.
  EXPECT_FALSE(BarVisible());
  EXPECT_TRUE(Saved(attachment));
  attachment->Close(VARIANT_FALSE, nullptr);
  EXPECT_TRUE(QDir(secure).removeRecursively());
}

TEST_F(ExcelAddinTest, AnEntryThatFailsValidationIsToldAndTheWorkbookLetsGoOfIt) {
  ConnectLoggedIn();
  CComPtr<excel::_Workbook> book = SavedBook(u"invalid.xls"_qs);
  Choose(2);
  Script().saveResult = kEntryNotValid;
  Script().validationText = u"The job is closed."_qs;
  // The name doesn't change, but SaveAs still counts as the dialog's save and so logs the entry,
  // which a plain Save would not do.
  book->SaveAs(CComBSTR(folder_ + QStringLiteral("/invalid.xls")));
  ASSERT_EQ(1u, Script().messages.size());
  EXPECT_EQ(u"Unable to save Log Entry.  The job is closed."_qs, Script().messages[0].text);
  // The saved workbook carries no id of an entry that was never written.
  for (const char* name : {kLogStatusProperty, kLogIDProperty, kLogJobIDProperty, kDataFolderProperty})
    EXPECT_EQ(u"missing"_qs, Property(book, name)) << name;
}

TEST_F(ExcelAddinTest, AFailureInsideAnOperationIsLoggedAndNeverReachesExcel) {
  ConnectLoggedIn();
  CComPtr<excel::_Workbook> book = SavedBook(u"nobar.xls"_qs);
  // Fetched before the bar is deleted, since Control finds a button only through the bar.
  CComPtr<CommandBarControl> button = Control(office::msoControlButton);
  Bar()->Delete();  // the bar went away under the add-in
  // The event log may hold entries from earlier, so the test compares with the count before the
  // call and then reads the last entry.
  const qsizetype before = ReadEventLog().size();
  EXPECT_EQ(S_OK, Host()->_OnClickButton(button, Properties(book), folder_ + QStringLiteral("/nobar.xls"), kExcelEntryType));
  const auto entries = ReadEventLog();
  ASSERT_EQ(before + 1, entries.size());
  EXPECT_EQ(u"Message Source: Letterhook.dll\n\nException in qzDocApplicationAddin::_OnClickButton"_qs,
            entries.back().text);
  // The failure came before any login, entry or stamp, so neither the log nor the workbook is left
  // half changed.
  EXPECT_EQ(u"missing"_qs, Property(book, kLogIDProperty));
  EXPECT_EQ("", scripted::Calls());
}

TEST(JobNumberTest, TheNumberIsWhatTheLastParenthesesHold) {
  // Through a host add-in whose combo holds the one job.
  struct Case {
    const char* text;
    // The number is taken from the last pair of parentheses, so "(North)" is passed over and 1042
    // is found. Without a complete pair, as in "Hall (" or "Plain", the whole text serves as the
    // number.
    const char* number;
  } cases[] = {{"Smith (North) Yard (1042)", "1042"}, {"Hall (7)", "7"}, {"Hall (", "Hall ("}, {"Plain", "Plain"}};
  for (const Case& each : cases) {
    CComObject<CqzExcelAddin>* addin = nullptr;
    ASSERT_EQ(S_OK, CComObject<CqzExcelAddin>::CreateInstance(&addin));
    CComPtr<IUnknown> held(addin->GetUnknown());
    scripted::ResetScript();
    Script().jobs = {{5, QString::fromLatin1(each.text)}};
    Script().loginCount = 1;
    scripted::ScriptedClasses classes;
    // Calls the base class's version directly and with no application, so the job list can be
    // tested without an Excel behind it.
    addin->qzApplicationAddin::OnConnection(nullptr);
    CqzExcelAddin* probe = addin;
    QString number;
    CComPtr<CommandBars> bars;
    office::CreateCommandBars(&bars);
    CComPtr<CommandBar> bar;
    bars->Add(CComBSTR(QString::fromLatin1(kLogBarName)), 1, VARIANT_FALSE, &bar);
    CComPtr<CommandBarControl> combo;
    bar->AddControl(office::msoControlDropdown, VARIANT_FALSE, &combo);
    // _GetJobNumber looks in the jobs that this call loads, so the combo must be filled first. Job
    // 5 is then known, and job 6, which isn't in the list, gives false.
    probe->_FillJobCombo(combo, true);
    EXPECT_TRUE(probe->_GetJobNumber(5, &number, 32));
    EXPECT_EQ(QString::fromLatin1(each.number), number) << each.text;
    EXPECT_FALSE(probe->_GetJobNumber(6, &number, 32));
    // classes is declared after held and so is destroyed before it. Disconnecting here ends the
    // add-in's work while the scripted classes are still in place.
    probe->OnDisconnection();
  }
}

TEST(SaveNoticeTest, TheSuitesNoticeIsMadeByItsClassAndShowsItsTextUnderItsTitle) {
  HMODULE library = LoadLibraryW(QDir(vytest::ComponentFolder()).filePath(u"vySaveNotice.so"_qs));
  ASSERT_TRUE(library) << GetLastModuleError().toStdString();
  using Export = HRESULT (*)();
  // Looks an export up by name and calls it. A missing one gives E_NOTIMPL, so the check on the
  // result fails instead of the test calling a null pointer.
  const auto call = [library](const char* name) {
    auto function = reinterpret_cast<Export>(GetProcAddress(library, name));
    return function ? function() : E_NOTIMPL;
  };
  ASSERT_EQ(S_OK, call("DllRegisterServer"));
  {
    // The inner block releases the notice before the library is unregistered and freed; releasing
    // it later would run code that is no longer loaded.
    CComPtr<ISaveNotice> notice;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_SaveNotice, nullptr, CLSCTX_ALL, &notice));
    vytest::ScriptedSink sink;
    hqmScopedMessageSink scoped(sink);
    ASSERT_EQ(S_OK, notice->Show(CComBSTR(u"Correspondence Log - Save Log Entry"_qs), CComBSTR(u"Logged."_qs), 2));
    ASSERT_EQ(1, sink.messages.size());
    EXPECT_EQ(u"Correspondence Log - Save Log Entry"_qs, sink.messages[0].title);
    EXPECT_EQ(u"Logged."_qs, sink.messages[0].body);
  }
  EXPECT_EQ(S_OK, call("DllUnregisterServer"));
  FreeLibrary(library);
}

TEST(EquivalentPathTest, AUniversalNameAndItsMappedFolderAreOneFile) {
  HKEY key = nullptr;
  // Maps //files/jobs to /mnt/jobs. In the first case below the universal name becomes
  // /mnt/jobs/1042/a.xls, which equals the second path once case is ignored. The last case shares
  // only the server, so the two stay different files.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, u"Network\\J"_qs, &key));
  RegSetValueEx(key, u"LocalPath"_qs, u"/mnt/jobs"_qs);
  RegSetValueEx(key, u"RemotePath"_qs, u"//files/jobs"_qs);
  RegCloseKey(key);
  struct Case {
    const char* first;
    const char* second;
    bool same;
  } cases[] = {{"//files/jobs/1042/a.xls", "/mnt/jobs/1042/A.xls", true},
               {"/mnt/jobs/1042/a.xls", "//FILES/jobs/1042/a.xls", true},
               {"/mnt/jobs/1042/a.xls", "/MNT/jobs/1042/a.xls", true},
               {"//files/jobs/1042/a.xls", "/home/a.xls", false},
               {"//files/jobs/a.xls", "//files/other/a.xls", false}};
  for (const Case& each : cases)
    EXPECT_EQ(each.same, _EquivalentPath(QString::fromLatin1(each.first), QString::fromLatin1(each.second)))
        << each.first << " " << each.second;
  // No fixture cleans up here, so the test removes the mapping itself; otherwise later path
  // comparisons would still see it.
  RegDeleteTree(HKEY_CURRENT_USER, u"Network"_qs);
}

}  // namespace
