// Showing a correspondence-log entry to the user: which entries skip the
// options dialog, when the entry's row is held and let go, what a fresh
// entry takes over from the logged one, what the caller gets back in each
// outcome, and the options dialog itself (its texts, its choice), driven
// offscreen.
#include "com/atlbase.h"
#include "com/bstr.h"
#include "corrlog/view/DetailOptionDlg.h"
#include "corrlog/view/EntryDetails.h"
#include "suite/vyCorrLogPermissions.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "testsupport/testenv.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The test program's COM objects count against this module.
CComModule theModule;

namespace {

using vyMiddleLayerBusiness::IPersistentObject;

// The property's name, turned into a string, is the key in texts, the name failOn is compared with
// and the name recorded in calls.
#define TEXT_PROPERTY(Name)                                                        \
  HRESULT get_##Name(BSTR* value) override { return GetText(#Name, value); }      \
  HRESULT put_##Name(BSTR value) override { return PutText(#Name, value); }
// Numbers and dates alike are kept as double, which holds a LONG exactly; GetNumber casts back to
// the property's type.
#define NUMBER_PROPERTY(Name, Type)                                                \
  HRESULT get_##Name(Type* value) override { return GetNumber(#Name, value); }    \
  HRESULT put_##Name(Type value) override { return PutNumber(#Name, value); }

// An entry that keeps its values in maps, tells whether it is saved and
// changed as scripted, records the calls made on it and refuses to read or
// write the property named in `failOn`.
class ScriptedEntry : public CComObjectRootEx<CComSingleThreadModel>, public ICorrLogEntry, public IPersistentObject {
 public:
  VY_COM_INTERFACES(ScriptedEntry, VY_COM_ENTRY(ICorrLogEntry), VY_COM_ENTRY2(IDispatch, ICorrLogEntry),
                    VY_COM_ENTRY(IPersistentObject))

  static CComPtr<ICorrLogEntry> Make(CComObject<ScriptedEntry>** made) {
    // CreateInstance gives an object without a reference; the returned pointer takes the first
    // one. The plain pointer in made is for scripting the object and is good just as long as some
    // CComPtr holds the entry.
    CComObject<ScriptedEntry>* entry = nullptr;
    EXPECT_EQ(S_OK, CComObject<ScriptedEntry>::CreateInstance(&entry));
    *made = entry;
    return CComPtr<ICorrLogEntry>(entry);
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

  HRESULT get_ID(LONG* id) override { return GetNumber("ID", id); }
  NUMBER_PROPERTY(JobID, LONG)
  NUMBER_PROPERTY(Date, DATE)
  NUMBER_PROPERTY(Time, DATE)
  TEXT_PROPERTY(FileName)
  TEXT_PROPERTY(From)
  TEXT_PROPERTY(To)
  TEXT_PROPERTY(Cc)
  TEXT_PROPERTY(Subject)
  TEXT_PROPERTY(Status)
  NUMBER_PROPERTY(DueBy, DATE)
  TEXT_PROPERTY(Urgency)
  NUMBER_PROPERTY(CompletedOn, DATE)
  TEXT_PROPERTY(Resolution)
  TEXT_PROPERTY(Type)
  TEXT_PROPERTY(SentVia)
  TEXT_PROPERTY(Comments)
  TEXT_PROPERTY(SpecSection)
  NUMBER_PROPERTY(EntryType, LONG)
  TEXT_PROPERTY(Notes)
  HRESULT get_FileLinks(vyComUtils::IStringCollection**) override { return E_NOTIMPL; }
  HRESULT put_FileLinks(vyComUtils::IStringCollection*) override { return E_NOTIMPL; }
  TEXT_PROPERTY(DocumentPath)
  HRESULT BeginEdit() override { return Call("BeginEdit", beginEditResult); }
  HRESULT CancelEdit() override { return Call("CancelEdit", S_OK); }

  HRESULT New() override { return Call("New", S_OK); }
  HRESULT Load(VARIANT) override { return E_NOTIMPL; }
  HRESULT Save() override { return E_NOTIMPL; }
  HRESULT Delete() override { return E_NOTIMPL; }
  HRESULT IsValid(IValidationFailure**, VARIANT_BOOL*) override { return E_NOTIMPL; }
  // The two state queries are not recorded, so calls stays a list of New, BeginEdit, CancelEdit
  // and property writes.
  HRESULT IsPersisted(VARIANT_BOOL* value) override {
    *value = persisted ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT IsDirty(VARIANT_BOOL* value) override {
    *value = dirty ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  // By default the entry is saved and unchanged, the state in which the options are asked for.
  bool persisted = true;
  bool dirty = false;
  // What BeginEdit answers; the call is recorded whatever the result.
  HRESULT beginEditResult = S_OK;
  // Reading or writing this property gives E_FAIL, with nothing stored or recorded.
  std::string failOn;
  std::vector<std::string> calls;
  // Reading a property that was not set gives an empty text or 0 and adds its key to the map. A
  // key missing from the map therefore means that the property was neither read nor written with
  // success.
  std::map<std::string, QString> texts;
  std::map<std::string, double> numbers;

 private:
  HRESULT Call(const char* name, HRESULT result) {
    calls.emplace_back(name);
    return result;
  }
  HRESULT GetText(const char* name, BSTR* value) {
    if (failOn == name) return E_FAIL;
    *value = SysAllocStringFromQString(texts[name]);
    return S_OK;
  }
  HRESULT PutText(const char* name, BSTR value) {
    if (failOn == name) return E_FAIL;
    texts[name] = QStringFromBSTR(value);
    return Call(name, S_OK);
  }
  template <class T>
  HRESULT GetNumber(const char* name, T* value) {
    if (failOn == name) return E_FAIL;
    *value = static_cast<T>(numbers[name]);
    return S_OK;
  }
  template <class T>
  HRESULT PutNumber(const char* name, T value) {
    if (failOn == name) return E_FAIL;
    numbers[name] = value;
    return Call(name, S_OK);
  }
};

// The user's answer to "may change logged entries".
class ScriptedPermissions : public CComObjectRootEx<CComSingleThreadModel>, public vyCorrLog::ICorrLogPermissions {
 public:
  VY_COM_INTERFACES(ScriptedPermissions, VY_COM_ENTRY(vyCorrLog::ICorrLogPermissions),
                    VY_COM_ENTRY2(IDispatch, vyCorrLog::ICorrLogPermissions))

  static CComPtr<vyCorrLog::ICorrLogPermissions> Make(bool mayChange) {
    CComObject<ScriptedPermissions>* made = nullptr;
    EXPECT_EQ(S_OK, CComObject<ScriptedPermissions>::CreateInstance(&made));
    made->mayChange_ = mayChange;
    return CComPtr<vyCorrLog::ICorrLogPermissions>(made);
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  // Logging is allowed in every case here, so the tests vary just the right to change.
  HRESULT MayLogEntries(VARIANT_BOOL* may) override {
    *may = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT MayChangeLoggedEntries(VARIANT_BOOL* may) override {
    *may = mayChange_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

 private:
  bool mayChange_ = false;
};

// The windows and factory of a showing, answering as scripted.
class ScriptedHost : public EntryDetailsHost {
 public:
  // Counts the asking and gives the scripted choice. The arguments are ignored and no window
  // opens; the real dialog is tested apart, through RunOptions.
  LoggedEntryOption ChooseOption(ICorrLogEntry*, vyCorrLog::ICorrLogPermissions*, CWnd*) override {
    ++optionsShown;
    return option;
  }
  HRESULT CreateEntry(CComPtr<ICorrLogEntry>& entry) override {
    // A scripted failure returns before entry, fresh or freshHeld is touched.
    if (FAILED(createResult)) return createResult;
    entry = ScriptedEntry::Make(&fresh);
    // A second reference keeps the entry alive after the outcome that carried it is gone, since
    // the tests go on reading through the plain pointer fresh. Each creation replaces it, so fresh
    // is the latest one.
    freshHeld = entry;
    fresh->persisted = false;
    fresh->failOn = freshFailsOn;
    return S_OK;
  }
  // Records what the form was given and answers at once; formEntry holds no reference and serves
  // for comparing addresses.
  int RunEntryForm(ICorrLogEntry* entry, CWnd*, bool viewOnly) override {
    formEntry = entry;
    formViewOnly = viewOnly;
    ++formsRun;
    return formResult;
  }

  LoggedEntryOption option = LoggedEntryOption::kNone;
  HRESULT createResult = S_OK;
  std::string freshFailsOn;
  int formResult = IDOK;
  int optionsShown = 0;
  int formsRun = 0;
  bool formViewOnly = false;
  ICorrLogEntry* formEntry = nullptr;
  CComObject<ScriptedEntry>* fresh = nullptr;
  CComPtr<ICorrLogEntry> freshHeld;  // the last fresh entry, kept to be looked at
};

bool Called(const CComObject<ScriptedEntry>* entry, const std::string& name) {
  return std::find(entry->calls.begin(), entry->calls.end(), name) != entry->calls.end();
}

// Each test starts with one saved, unchanged entry and a host whose counters are at 0. The
// counters run on over several Show calls in a test, so later checks count the earlier showings
// too.
class EntryDetailsTest : public ::testing::Test {
 protected:
  void SetUp() override { entry_ = ScriptedEntry::Make(&logged_); }
  EntryDetailsOutcome Show(bool mayChange = true) {
    return ShowEntryDetails(entry_, ScriptedPermissions::Make(mayChange), nullptr, host_);
  }

  CComPtr<ICorrLogEntry> entry_;
  CComObject<ScriptedEntry>* logged_ = nullptr;
  ScriptedHost host_;
};

// An unsaved entry goes to the form without BeginEdit. Both form answers are tried: OK hands back
// the same entry, Cancel none, and both report S_OK.
TEST_F(EntryDetailsTest, ANewEntryGoesStraightToTheFormAndIsNeverHeld) {
  logged_->persisted = false;
  for (const int formResult : {IDOK, IDCANCEL}) {
    host_.formResult = formResult;
    const EntryDetailsOutcome outcome = Show();
    EXPECT_EQ(S_OK, outcome.result);
    EXPECT_EQ(formResult == IDOK, outcome.ok);
    EXPECT_EQ(formResult == IDOK ? entry_.p : nullptr, outcome.entry.p);
  }
  EXPECT_EQ(0, host_.optionsShown);
  EXPECT_EQ(2, host_.formsRun);
  EXPECT_EQ(entry_.p, host_.formEntry);
  EXPECT_FALSE(Called(logged_, "BeginEdit"));
  EXPECT_FALSE(Called(logged_, "CancelEdit"));
}

TEST_F(EntryDetailsTest, AChangedSavedEntryIsHeldWithoutAskingAndLetGoWhenTheFormIsLeft) {
  logged_->dirty = true;
  host_.formResult = IDCANCEL;
  const EntryDetailsOutcome outcome = Show();
  EXPECT_EQ(0, host_.optionsShown);
  EXPECT_EQ((std::vector<std::string>{"BeginEdit", "CancelEdit"}), logged_->calls);
  EXPECT_TRUE(outcome.formRan);
  EXPECT_FALSE(outcome.ok);

  // A row held by someone else: no form, the refusal is the answer.
  logged_->calls.clear();
  logged_->beginEditResult = E_ACCESSDENIED;
  EXPECT_EQ(E_ACCESSDENIED, Show().result);
  // The count is still 1 from the first showing, so the refused one ran no form.
  EXPECT_EQ(1, host_.formsRun);
}

// The host's option is left at kNone, and S_OK comes back because cancelling is not an error.
// formRan is what tells this apart from a form that was cancelled.
TEST_F(EntryDetailsTest, CancellingTheOptionsEndsTheShowingWithNothingHandedBack) {
  const EntryDetailsOutcome outcome = Show();
  EXPECT_EQ(1, host_.optionsShown);
  EXPECT_EQ(S_OK, outcome.result);
  EXPECT_FALSE(outcome.formRan);
  EXPECT_EQ(nullptr, outcome.entry.p);
  EXPECT_EQ(0, host_.formsRun);
  EXPECT_TRUE(logged_->calls.empty());
}

TEST_F(EntryDetailsTest, ChangingTheLoggedEntryHoldsItAndOkHandsItBack) {
  host_.option = LoggedEntryOption::kChangeLogged;
  const EntryDetailsOutcome outcome = Show();
  EXPECT_EQ(S_OK, outcome.result);
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(entry_.p, outcome.entry.p);
  EXPECT_FALSE(host_.formViewOnly);
  // No CancelEdit follows OK: the row stays held when the entry goes back to the caller.
  EXPECT_EQ(std::vector<std::string>{"BeginEdit"}, logged_->calls);

  // The form's third result is answered S_FALSE, but the edit's release
  // decides when an edit was begun.
  logged_->calls.clear();
  host_.formResult = 3;
  EXPECT_EQ(S_OK, Show().result);
  EXPECT_EQ((std::vector<std::string>{"BeginEdit", "CancelEdit"}), logged_->calls);
}

TEST_F(EntryDetailsTest, AUserWithoutTheChangeRightOnlyViewsTheLoggedEntry) {
  host_.option = LoggedEntryOption::kChangeLogged;
  // The first round has permissions that refuse the change, the second passes a null pointer; both
  // must open the form for viewing, with OK still reported.
  for (const bool withPermissions : {true, false}) {
    CComPtr<vyCorrLog::ICorrLogPermissions> permissions;
    if (withPermissions) permissions = ScriptedPermissions::Make(false);
    const EntryDetailsOutcome outcome = ShowEntryDetails(entry_, permissions, nullptr, host_);
    EXPECT_TRUE(host_.formViewOnly);
    EXPECT_TRUE(outcome.ok);
  }
  EXPECT_TRUE(logged_->calls.empty()) << "a viewed entry is not held";
}

TEST_F(EntryDetailsTest, ANewEntryForTheItemTakesOverItsFieldsButNotWhenOrWhereItWasLogged) {
  // Date, Time, ID and FileName are filled on purpose, so that a missing Date or FileName in the
  // fresh entry means it was left out, not that it was empty.
  logged_->numbers = {{"JobID", 12}, {"DueBy", 46000}, {"EntryType", kEntryFromWordDocument},
                      {"Date", 45900}, {"Time", 0.5}, {"ID", 7}};
  logged_->texts = {{"Comments", "c"}, {"Subject", "s"}, {"Urgency", "u"}, {"SpecSection", "01 10"},
                    {"Status", "Open"}, {"SentVia", "Mail"}, {"Type", "Letter"}, {"To", "<to/>"},
                    {"Cc", "<cc/>"}, {"From", "<from/>"}, {"FileName", "a.doc"}};
  host_.option = LoggedEntryOption::kNewEntry;
  const EntryDetailsOutcome outcome = Show();
  ASSERT_NE(nullptr, host_.fresh);
  EXPECT_EQ(S_OK, outcome.result);
  // ScriptedEntry has several bases, so it is cast to ICorrLogEntry before the addresses are
  // compared.
  EXPECT_EQ(static_cast<ICorrLogEntry*>(host_.fresh), outcome.entry.p);
  EXPECT_EQ(outcome.entry.p, host_.formEntry);
  // New comes first, then the 13 copied fields in the order of writing. The order matters beyond
  // this test: the failed copy in the next one relies on SentVia coming before EntryType.
  EXPECT_EQ((std::vector<std::string>{"New", "JobID", "Comments", "Subject", "Urgency", "SpecSection", "Status",
                                      "DueBy", "SentVia", "EntryType", "Type", "To", "Cc", "From"}),
            host_.fresh->calls);
  EXPECT_EQ(0u, host_.fresh->numbers.count("Date"));
  EXPECT_EQ(0u, host_.fresh->texts.count("FileName"));
  EXPECT_EQ(12, host_.fresh->numbers["JobID"]);
  EXPECT_EQ(QStringLiteral("<from/>"), host_.fresh->texts["From"]);
  EXPECT_TRUE(logged_->calls.empty()) << "the logged entry is neither changed nor held";

  // Cancelled, the fresh entry has no edit to let go.
  host_.formResult = IDCANCEL;
  EXPECT_EQ(S_OK, Show().result);
  EXPECT_FALSE(Called(host_.fresh, "CancelEdit"));
}

TEST_F(EntryDetailsTest, AFailedCreationOrCopyEndsTheShowingWithItsResult) {
  host_.option = LoggedEntryOption::kNewEntry;
  host_.createResult = E_OUTOFMEMORY;
  EXPECT_EQ(E_OUTOFMEMORY, Show().result);
  host_.createResult = S_OK;
  // The copy writes seven fields, JobID to DueBy, before it reaches SentVia and gets E_FAIL.
  host_.freshFailsOn = "SentVia";
  const EntryDetailsOutcome outcome = Show();
  EXPECT_EQ(E_FAIL, outcome.result);
  EXPECT_FALSE(Called(host_.fresh, "EntryType")) << "the copy stops at the failed write";
  // Covers both showings above: neither gets as far as the form.
  EXPECT_EQ(0, host_.formsRun);
}

TEST(LogDateText, ShowsTheHourOnATwelveHourClockWithoutSeconds) {
  constexpr DATE kDay = 46005;  // 12/14/2025
  struct Case {
    DATE date;
    DATE time;
    const char* text;
  };
  // A zero date gives no text, whatever the time. 5 minutes of 1440 are 0:05 AM, so the hour after
  // midnight is 0, while 750 minutes are 12:30 PM. 13:07:40 becomes 1:07 PM, with the seconds cut
  // off, not rounded. In the last case the fraction of the date and the day in the time are both
  // ignored: 1439 minutes give 11:59 PM.
  for (const Case& c : {Case{0, 0.5, ""}, Case{kDay, 5.0 / 1440, "12/14/2025, 0:05 AM"},
                        Case{kDay, 750.0 / 1440, "12/14/2025, 12:30 PM"},
                        Case{kDay, (13 * 60 + 7 + 40.0 / 60) / 1440, "12/14/2025, 1:07 PM"},
                        Case{kDay + 0.25, kDay + (23 * 60 + 59.0) / 1440, "12/14/2025, 11:59 PM"}})
    EXPECT_EQ(QString::fromLatin1(c.text), LogDateText(c.date, c.time)) << c.text;
}

// The options dialog up, read and answered by `answer`.
LoggedEntryOption RunOptions(ICorrLogEntry* entry, bool mayChange, std::function<void(CDetailOptionDlg&)> answer) {
  CComPtr<vyCorrLog::ICorrLogPermissions> permissions = ScriptedPermissions::Make(mayChange);
  CDetailOptionDlg dialog(entry, permissions, nullptr);
  // DoModal blocks, so the answer is queued beforehand and runs once the dialog's event loop is
  // turning. Capturing by reference works because dialog and answer outlive that loop.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box) ADD_FAILURE() << "the options dialog is not up";
    answer(dialog);
    // Closes the dialog if the answer left it open, as DoModal would otherwise not return and the
    // test would hang.
    if (box && box->isVisible()) dialog.OnCancel();
  });
  dialog.DoModal();
  // Option() counts only after OK; on cancel the checked radio button is disregarded.
  return dialog.Result() == IDOK ? dialog.Option() : LoggedEntryOption::kNone;
}

// Covers the two kinds of control the tests read; another kind gives an empty string.
QString Text(CDetailOptionDlg& dialog, UINT id) {
  QWidget* window = dialog.GetDlgItem(id)->GetSafeHwnd();
  if (auto* edit = qobject_cast<QLineEdit*>(window)) return edit->text();
  if (auto* radio = qobject_cast<QRadioButton*>(window)) return radio->text();
  return {};
}

TEST(DetailOptionDlg, NamesTheItemAndTheUsersRightAndOffersANewEntryFirst) {
  CComObject<ScriptedEntry>* entry = nullptr;
  CComPtr<ICorrLogEntry> held = ScriptedEntry::Make(&entry);
  // 780 of 1440 minutes is 13:00, which the dialog shows as 1:00 PM.
  entry->numbers = {{"EntryType", kEntryFromEmail}, {"Date", 46005}, {"Time", 780.0 / 1440}};
  entry->texts = {{"FileName", "Re: Pour schedule.msg"}};
  struct Case {
    bool mayChange;
    const char* second;
  };
  // The right to change alters the wording of the second choice; the first reads the same and is
  // preset in both rounds, so an OK without a click answers kNewEntry.
  for (const Case& c : {Case{true, "Change a previously logged entry for this email."},
                        Case{false, "View a previously logged entry for this email."}}) {
    const LoggedEntryOption chosen = RunOptions(held, c.mayChange, [&](CDetailOptionDlg& dialog) {
      EXPECT_EQ(QStringLiteral("Create a new log entry for this email."), Text(dialog, kNewEntryRadioId));
      EXPECT_EQ(QString::fromLatin1(c.second), Text(dialog, kLoggedEntryRadioId));
      EXPECT_EQ(QStringLiteral("12/14/2025, 1:00 PM"), Text(dialog, kLogDateEditId));
      EXPECT_EQ(QStringLiteral("Re: Pour schedule.msg"), Text(dialog, kFileNameEditId));
      EXPECT_TRUE(static_cast<CButton*>(dialog.GetDlgItem(kNewEntryRadioId))->GetCheck());
      EXPECT_TRUE(vytest::SaveScreenshot(dialog.Dialog(), QStringLiteral("DetailOptionDlg.png")));
      dialog.OnOK();
    });
    EXPECT_EQ(LoggedEntryOption::kNewEntry, chosen);
  }
}

TEST(DetailOptionDlg, TheCheckedChoiceIsTheAnswerAndCancelAnswersNone) {
  CComObject<ScriptedEntry>* entry = nullptr;
  CComPtr<ICorrLogEntry> held = ScriptedEntry::Make(&entry);
  entry->numbers = {{"EntryType", kEntryFromWordDocument}};
  const LoggedEntryOption chosen = RunOptions(held, true, [](CDetailOptionDlg& dialog) {
    EXPECT_EQ(QStringLiteral("Create a new log entry for this document."), Text(dialog, kNewEntryRadioId));
    // No Date is scripted, so it reads as 0 and the field stays empty.
    EXPECT_TRUE(Text(dialog, kLogDateEditId).isEmpty());
    // The click moves the choice off the preset new entry, so the answer shows that the checked
    // button is read.
    qobject_cast<QRadioButton*>(dialog.GetDlgItem(kLoggedEntryRadioId)->GetSafeHwnd())->click();
    dialog.OnOK();
  });
  EXPECT_EQ(LoggedEntryOption::kChangeLogged, chosen);
  EXPECT_EQ(LoggedEntryOption::kNone, RunOptions(held, true, [](CDetailOptionDlg& dialog) { dialog.OnCancel(); }));
}

}  // namespace
