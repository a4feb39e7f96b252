// The Outlook add-in played through Outlook's object model as a user plays
// it: mail opened, logged, sent, closed as a draft, replied to, and the
// folder window's selection followed.
#include "corrlog/addin/AddinSettings.h"
#include "corrlog/addin/qzAddin.h"
#include "corrlog/addin/qzOutlookAddin.h"
#include "scriptedcorrlog.h"
#include "scriptedentry.h"

#include "com/bstr.h"
#include "com/dispevents.h"
#include "com/variant.h"
#include "office/outlook.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "win/eventlog.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/resources.h"

#include <gtest/gtest.h>

// Plays a user's steps on mail items, windows and command bars, with an add-in connected to a
// newly created Outlook application object and a scripted log behind it. Results are read from the
// mail's log text, from the add-in's lists of window and item sinks, and from Script(), which
// steers the log (jobs, login count, answers, save result) and also collects its calls and
// messages. Script() is shared by the tests, so it is reset before the add-in connects. The log
// text is four numbers, entry id, job id, action and saved flag: "5:8:1:0" is entry 5 under job 8
// with action 1.
extern CComModule theModule;

namespace {

using office::CommandBar;
using office::CommandBarControl;
using office::CommandBars;
using outlook::_Inspector;
using outlook::_MailItem;
using scripted::Phrase;
using scripted::Script;


// addin_ is a plain pointer for calling the class directly, while addinHold_ owns the reference
// that keeps the object alive. The two are set and cleared together.
class OutlookAddinTest : public ::testing::Test {
 protected:
  // The script is filled before Connect, so the add-in meets a logged-in log with two jobs from
  // the start. A test that wants another login state disconnects, changes the script and connects
  // again.
  void SetUp() override {
    scripted::ResetScript();
    classes_ = std::make_unique<scripted::ScriptedClasses>();
    ASSERT_EQ(S_OK, outlook::CreateApplication(QStringLiteral("12.0.4518"), &outlook_));
    outlook_->get_Inspectors(&inspectors_);
    CComPtr<outlook::COMAddIns> addIns;
    outlook_->get_COMAddIns(&addIns);
    addIns->Register(CComBSTR(QString::fromLatin1(kAddinProgId)));
    Script().jobs = {{7, QStringLiteral("Hall (1042)")}, {8, QStringLiteral("Bridge (2001)")}};
    Script().loginCount = 1;
    Connect();
  }
  // The add-in goes first, while the application it was connected to still exists. The settings
  // key is deleted last, so nothing the add-in wrote on its way out reaches the next test.
  void TearDown() override {
    Disconnect();
    inspectors_.Release();
    outlook_.Release();
    classes_.reset();
    RegDeleteTree(HKEY_CURRENT_USER, QString::fromLatin1(kToolbarSettingsKey));
  }

  // CreateInstance returns an object with a reference count of zero, and addinHold_ takes the
  // first reference. That must happen before OnConnection: a reference taken and released in there
  // would otherwise bring the count back to zero and destroy the object.
  void Connect() {
    CComObject<CqzAddin>* addin = nullptr;
    ASSERT_EQ(S_OK, CComObject<CqzAddin>::CreateInstance(&addin));
    addin_ = addin;
    addinHold_ = addin->GetUnknown();
    ASSERT_EQ(S_OK, addin_->OnConnection(outlook_, office::ext_cm_Startup, nullptr, nullptr));
  }
  // Does nothing without an add-in, so a test may disconnect early and TearDown can still call
  // this. Shutdown is announced while the object is held, and addin_ is cleared so that no stale
  // pointer remains.
  void Disconnect() {
    if (!addin_) return;
    addin_->OnBeginShutdown(nullptr);
    addinHold_.Release();
    addin_ = nullptr;
  }
  // The cast is unchecked and relies on the add-in being connected to an Outlook application. It
  // cannot be used after Disconnect, which leaves addin_ null, and a result from before a
  // reconnect belongs to the old add-in.
  qzOutlookAddin* Host() { return static_cast<qzOutlookAddin*>(addin_->HostAddin()); }

  // The item has no window until Open is called. Contacts, appointments and tasks come back
  // through the mail interface too, so the helpers below take them unchanged.
  CComPtr<_MailItem> NewItem(long itemClass = outlook::olMail, const QString& messageClass = {}) {
    CComPtr<_MailItem> item;
    outlook_->CreateItem(itemClass, CComBSTR(messageClass), &item);
    return item;
  }
  // Adding the item to the Inspectors collection is what opens a window. The add-in reacts within
  // that call, so bar and sinks can be checked as soon as it returns. EXPECT is used because
  // ASSERT cannot stand in a function that returns a value.
  CComPtr<_Inspector> Open(_MailItem* item) {
    CComPtr<_Inspector> inspector;
    EXPECT_EQ(S_OK, inspectors_->Add(item, VARIANT_FALSE, &inspector));
    return inspector;
  }
  // The collection is counted from 1. Null means that the add-in put no bar on this window, which
  // is itself a result the voice and fax test checks.
  static CComPtr<CommandBar> Bar(_Inspector* inspector) {
    CComPtr<CommandBars> bars;
    inspector->get_CommandBars(&bars);
    long count = 0;
    bars->get_Count(&count);
    for (long i = 1; i <= count; ++i) {
      CComPtr<CommandBar> bar;
      bars->get_Item(i, &bar);
      CComBSTR name;
      bar->get_Name(&name);
      if (name.ToQString() == QString::fromLatin1(kLogBarName)) return bar;
    }
    return nullptr;
  }
  // Dereferences the result of Bar() unchecked, so a test asserts first that the window has the
  // bar. The flag is compared with VARIANT_FALSE because a true VARIANT_BOOL is -1, not 1.
  static bool BarVisible(_Inspector* inspector) {
    VARIANT_BOOL visible = VARIANT_FALSE;
    Bar(inspector)->get_Visible(&visible);
    return visible != VARIANT_FALSE;
  }
  // The bar's button and its job list are told apart by control type alone. Like BarVisible, this
  // needs a window that has the bar.
  static CComPtr<CommandBarControl> Control(_Inspector* inspector, long type) {
    CComPtr<CommandBarControl> control;
    Bar(inspector)->FindControl(type, nullptr, &control);
    return control;
  }
  static QString ComboText(_Inspector* inspector) {
    CComBSTR text;
    Control(inspector, office::msoControlDropdown)->get_Text(&text);
    return text.ToQString();
  }
  // "Add to Log" with the form confirming job `job`: the new entry's id.
  long LogWithForm(_Inspector* inspector, long job) {
    // The scripted form takes its answer from here, so the job must be in place before the click.
    Script().formJob = job;
    EXPECT_EQ(S_OK, Control(inspector, office::msoControlButton)->Execute());
    // The sink is looked up after the click. A sink without an entry also reports -1, so callers
    // can read -1 as "nothing was logged" whether or not there is a sink.
    const qzOutlookItemSink* sink = Host()->InspectorSinkOf(inspector)->ItemSink();
    return sink ? sink->LogID() : -1;
  }
  // The mail's "VYLogID" text; "missing" without it.
  static QString LogProperty(_MailItem* mail) {
    CComPtr<outlook::UserProperties> properties;
    mail->get_UserProperties(&properties);
    CComPtr<outlook::UserProperty> property;
    properties->Find(CComBSTR(QString::fromLatin1(kLogProperty)), &property);
    // An absent property leaves the pointer null, which keeps "missing" apart from a property that
    // is present with an empty text.
    if (!property) return QStringLiteral("missing");
    CComVariant value;
    property->get_Value(&value);
    return QStringFromBSTR(value.bstrVal);
  }
  // Plants a log text without involving the add-in, as if the mail had been logged earlier. The
  // mail is left unsaved; a test that looks at the saved state saves it afterwards.
  static void SetLogProperty(_MailItem* mail, const QString& packed) {
    CComPtr<outlook::UserProperties> properties;
    mail->get_UserProperties(&properties);
    CComPtr<outlook::UserProperty> property;
    properties->Add(CComBSTR(QString::fromLatin1(kLogProperty)), outlook::olText, &property);
    property->put_Value(CComVariant(packed));
  }
  // Turns a new entry into a stored one, which changes what follows: sending then writes action 3
  // instead of 1, and choosing another job clones the entry. The ASSERTs leave this helper, not
  // the calling test.
  static void Persist(long id) {
    CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(scripted::Entry(id));
    ASSERT_TRUE(persistent);
    ASSERT_EQ(S_OK, persistent->Save());
  }
  // Matches the whole text, so a message with something added to the phrase is not found. Messages
  // pile up until a test clears them.
  static bool Shown(UINT id) {
    for (const scripted::ShownMessage& message : Script().messages)
      if (message.text == Phrase(id)) return true;
    return false;
  }

  // Created before the application and destroyed after it, so the scripted classes are there as
  // long as the add-in can ask for them.
  std::unique_ptr<scripted::ScriptedClasses> classes_;
  CComPtr<outlook::_Application> outlook_;
  CComPtr<outlook::Inspectors> inspectors_;
  CqzAddin* addin_ = nullptr;
  CComPtr<IUnknown> addinHold_;
};

// Runs once with an entry that was never saved and once with a saved one. For an entry id of 5 the
// mail ends up with "5:8:1:0" in the first pass and "5:8:3:0" in the second.
TEST_F(OutlookAddinTest, SendingWritesTheLogFieldsAndClosesTheWindowsSink) {
  for (const bool persisted : {false, true}) {
    SCOPED_TRACE(persisted);
    CComPtr<_MailItem> mail = NewItem();
    CComPtr<_Inspector> inspector = Open(mail);
    ASSERT_TRUE(Bar(inspector));
    EXPECT_TRUE(BarVisible(inspector));
    const long id = LogWithForm(inspector, 8);
    ASSERT_NE(-1, id);
    EXPECT_EQ(QStringLiteral("Bridge (2001)"), ComboText(inspector));
    if (persisted) Persist(id);
    ASSERT_EQ(S_OK, mail->Send());
    EXPECT_EQ(QStringLiteral("%1:8:%2:0").arg(id).arg(persisted ? 3 : 1), LogProperty(mail));
    // The test still holds both the mail and the window here, so the empty lists show that the
    // add-in let go because of the send and not because the objects died.
    EXPECT_TRUE(Host()->InspectorSinks().empty());
    EXPECT_TRUE(Host()->ItemSinks().empty()) << "the sink goes with its last holder";
  }
}

// Closing with olSave an entry that was never stored writes action 6 into the mail. Reopening the
// mail reads the text back and restores the same entry and job.
TEST_F(OutlookAddinTest, ClosingAnUnsentEntryKeepsItAsADraftThatComesBackWhileLoggedIn) {
  CComPtr<_MailItem> mail = NewItem();
  const long id = LogWithForm(Open(mail), 7);
  ASSERT_EQ(S_OK, mail->Close(outlook::olSave));
  EXPECT_TRUE(Shown(1723));
  EXPECT_EQ(QStringLiteral("%1:7:6:0").arg(id), LogProperty(mail));
  EXPECT_TRUE(Host()->ItemSinks().empty());

  CComPtr<_Inspector> again = Open(mail);
  const qzOutlookItemSink* sink = Host()->InspectorSinkOf(again)->ItemSink();
  ASSERT_TRUE(sink);
  // The 6 stays in the mail's text. The reopened sink works with action 2, the value a reply's new
  // entry has as well.
  EXPECT_EQ(2, sink->Action());
  EXPECT_EQ(id, sink->LogID());
  EXPECT_EQ(7, sink->JobID());
  EXPECT_EQ(QStringLiteral("Hall (1042)"), ComboText(again));
}

// The planted text names entry 104 under job 7 with the draft action 6. Without a login the add-in
// drops the text instead of restoring the entry.
TEST_F(OutlookAddinTest, ADraftReopenedWhileNotLoggedInLosesItsFields) {
  CComPtr<_MailItem> mail = NewItem();
  SetLogProperty(mail, QStringLiteral("104:7:6:0"));
  // The mail must count as saved before it is opened, or the check of get_Saved below would say
  // nothing. Removing the fields must not leave the mail looking edited, since Outlook would then
  // ask the user about a change he did not make.
  mail->Save();
  Disconnect();
  // Set between the two add-in objects, so the new one meets a log without a login from its first
  // call.
  Script().loginCount = 0;
  Connect();
  CComPtr<_Inspector> inspector = Open(mail);
  EXPECT_EQ(QStringLiteral("missing"), LogProperty(mail));
  VARIANT_BOOL saved = VARIANT_FALSE;
  mail->get_Saved(&saved);
  EXPECT_EQ(VARIANT_TRUE, saved);
  EXPECT_EQ(-1, Host()->InspectorSinkOf(inspector)->ItemSink()->LogID());
}

// The first pass lets the entry be saved, the second makes the save fail validation. A failure is
// reported with the validation text and takes the log text off the mail, though Close itself still
// returns S_OK.
TEST_F(OutlookAddinTest, ClosingSavesAChangedLoggedEntryAndAValidationFailureClearsTheFields) {
  for (const bool valid : {true, false}) {
    SCOPED_TRACE(valid);
    Script().calls.clear();
    Script().messages.clear();
    CComPtr<_MailItem> mail = NewItem();
    const long id = LogWithForm(Open(mail), 7);
    Persist(id);
    // Changed after Persist, so that the close meets a stored entry with unsaved changes.
    scripted::Entry(id)->put_Subject(CComBSTR(QStringLiteral("Changed")));
    // Set after Persist, which asserts that its own save succeeds.
    Script().saveResult = valid ? S_OK : kEntryNotValid;
    Script().validationText = QStringLiteral("The subject is missing.");
    ASSERT_EQ(S_OK, mail->Close(outlook::olSave));
    EXPECT_NE(std::string::npos, scripted::Calls().find("Save:" + std::to_string(id)));
    if (valid) {
      EXPECT_TRUE(Script().messages.empty() || !Shown(1705));
    } else {
      ASSERT_FALSE(Script().messages.empty());
      // Compared by its ending, because the validation text comes last in a longer message.
      EXPECT_TRUE(Script().messages.back().text.endsWith(QStringLiteral("The subject is missing.")))
          << Script().messages.back().text.toStdString();
      EXPECT_EQ(QStringLiteral("missing"), LogProperty(mail));
    }
  }
}

// The received mail refers to a stored entry under job 8 (action 3). Its reply must take over the
// job but get an entry of its own, leaving the original's id alone.
TEST_F(OutlookAddinTest, AReplyToALoggedMailStartsANewMailEntryWithItsJob) {
  long original = -1;
  ASSERT_EQ(S_OK, Host()->CorrLog()->NewLogEntry(2, &original));
  scripted::Entry(original)->put_JobID(8);
  Persist(original);
  CComPtr<_MailItem> received = NewItem();
  SetLogProperty(received, QStringLiteral("%1:8:3:0").arg(original));
  // Opened before the calls are cleared, so that what is recorded from then on belongs to the
  // reply.
  Open(received);
  Script().calls.clear();

  CComPtr<_MailItem> reply;
  ASSERT_EQ(S_OK, received->Reply(&reply));
  CComPtr<_Inspector> replyWindow = Open(reply);
  const qzOutlookItemSink* sink = Host()->InspectorSinkOf(replyWindow)->ItemSink();
  ASSERT_TRUE(sink);
  // Checks the start of the record, so creating the new entry has to be the first call the reply
  // causes. The 2 is the same argument NewLogEntry was given above.
  EXPECT_EQ("New:2", scripted::Calls().substr(0, 5));
  EXPECT_NE(original, sink->LogID());
  EXPECT_EQ(2, sink->Action());
  EXPECT_EQ(8, sink->JobID());
  EXPECT_EQ(QStringLiteral("Bridge (2001)"), ComboText(replyWindow));

  ASSERT_EQ(S_OK, reply->Send());
  // Entry ids run on by one, so the reply's entry is original + 1. Its action is 1 because it was
  // not stored before sending.
  EXPECT_EQ(QStringLiteral("%1:8:1:0").arg(original + 1), LogProperty(reply));
}

// Two degrees of exclusion: voice and fax mails, known by their message class, get neither bar nor
// sinks, while contacts, appointments and tasks have the bar but hidden.
TEST_F(OutlookAddinTest, VoiceAndFaxGetNothingAndOtherItemsHideTheBarAndRefuseTheClick) {
  for (const char* messageClass : {"IPM.Note.TeLANophy.Voice", "IPM.Note.TeLANophy.Fax"}) {
    SCOPED_TRACE(messageClass);
    CComPtr<_Inspector> inspector = Open(NewItem(outlook::olMail, QString::fromLatin1(messageClass)));
    EXPECT_FALSE(Bar(inspector));
    EXPECT_TRUE(Host()->InspectorSinks().empty());
    EXPECT_TRUE(Host()->ItemSinks().empty());
    inspector->Close(outlook::olDiscard);
  }
  for (const long itemClass : {outlook::olContact, outlook::olAppointment, outlook::olTask}) {
    SCOPED_TRACE(itemClass);
    Script().messages.clear();
    CComPtr<_Inspector> inspector = Open(NewItem(itemClass));
    ASSERT_TRUE(Bar(inspector));
    EXPECT_FALSE(BarVisible(inspector));
    // The call names no window, so it reaches the one just opened. It returns S_OK even when it
    // refuses; the refusal shows in the message and in the absence of an item sink.
    EXPECT_EQ(S_OK, Host()->DoClickButton());
    EXPECT_TRUE(Shown(1724));
    EXPECT_TRUE(Host()->ItemSinks().empty());
    inspector->Close(outlook::olDiscard);
  }
}

// An item sink is counted by its users, here the window and the folder selection. Selecting a mail
// points both at that mail's sink, and a sink disappears from the list when its count runs out.
TEST_F(OutlookAddinTest, AFolderSelectionRetargetsTheActiveWindowAndSharesTheItemSink) {
  CComPtr<outlook::Explorers> explorers;
  outlook_->get_Explorers(&explorers);
  CComPtr<outlook::_Explorer> explorer;
  ASSERT_EQ(S_OK, explorers->Add(outlook::olMailItem, &explorer));
  CComPtr<_MailItem> first = NewItem();
  CComPtr<_MailItem> second = NewItem();
  // This text means no entry and no job, so after the selection the job list must fall back to
  // "Select Job" although the first mail was logged under job 8.
  SetLogProperty(second, QStringLiteral("-1:-1:0:0"));
  CComPtr<_Inspector> inspector = Open(first);
  const long id = LogWithForm(inspector, 8);
  ASSERT_NE(-1, id);

  ASSERT_EQ(S_OK, explorer->Select(second));
  const qzOutlookItemSink* shared = Host()->InspectorSinkOf(inspector)->ItemSink();
  ASSERT_TRUE(shared);
  // The cast is needed because IsSameItem is not a const method; the test does not mean to change
  // the sink.
  EXPECT_TRUE(const_cast<qzOutlookItemSink*>(shared)->IsSameItem(second));
  EXPECT_EQ(2, shared->Uses()) << "the window and the folder selection hold one sink";
  EXPECT_EQ(QStringLiteral("Select Job"), ComboText(inspector));

  ASSERT_EQ(S_OK, explorer->Select(first));
  EXPECT_EQ(1u, Host()->ItemSinks().size()) << "the second mail's sink went with its last holder";
  const qzOutlookItemSink* back = Host()->InspectorSinkOf(inspector)->ItemSink();
  EXPECT_TRUE(const_cast<qzOutlookItemSink*>(back)->IsSameItem(first));
  EXPECT_EQ(2, back->Uses());
  // The count goes from 2 to 1, so `back` can still be read on the next line. Closing the explorer
  // drops the last use, after which the pointer must not be touched.
  ASSERT_EQ(S_OK, inspector->Close(outlook::olDiscard));
  EXPECT_EQ(1, back->Uses()) << "the folder selection still follows the first mail";
  ASSERT_EQ(S_OK, explorer->Close());
  EXPECT_TRUE(Host()->ItemSinks().empty());
}

// A stored entry is not moved to another job: the add-in clones it and the mail follows the copy.
// Going back to "Select Job" clears the mail's entry, but only after a question.
TEST_F(OutlookAddinTest, AnotherJobClonesALoggedEntryAndSelectJobAsksBeforeClearing) {
  CComPtr<_MailItem> mail = NewItem();
  CComPtr<_Inspector> inspector = Open(mail);
  const long id = LogWithForm(inspector, 7);
  Persist(id);
  CComPtr<CommandBarControl> combo = Control(inspector, office::msoControlDropdown);
  // The list is counted from 1 and begins with "Select Job", so the second scripted job is at 3.
  // The index is set first, and Execute then delivers the choice to the add-in.
  ASSERT_EQ(S_OK, combo->put_ListIndex(3));  // "Bridge (2001)"
  ASSERT_EQ(S_OK, combo->Execute());
  // Read through the whole loop below: clearing sets this sink's entry id to -1 and does not
  // replace the sink.
  const qzOutlookItemSink* sink = Host()->InspectorSinkOf(inspector)->ItemSink();
  EXPECT_NE(std::string::npos, scripted::Calls().find("Clone:" + std::to_string(id)));
  EXPECT_NE(id, sink->LogID()) << "the mail follows the clone";
  EXPECT_EQ(8, sink->JobID());

  const long clone = sink->LogID();
  // No comes first because it must leave the clone in place; after Yes there would be no entry
  // left to ask about.
  for (const short answer : {short{7}, short{6}}) {  // No, then Yes
    SCOPED_TRACE(answer);
    Script().answer = answer;
    ASSERT_EQ(S_OK, combo->put_ListIndex(1));
    ASSERT_EQ(S_OK, combo->Execute());
    EXPECT_TRUE(Shown(1719));
    EXPECT_EQ(answer == 6 ? -1 : clone, sink->LogID());
    EXPECT_EQ(answer == 6 ? QStringLiteral("Select Job") : QStringLiteral("Bridge (2001)"), ComboText(inspector));
  }
}

// The type of the variant, and for a write the property type too, has to suit the field. A refused
// call must not create the log property on the mail.
TEST_F(OutlookAddinTest, MessagePropertiesRefuseTextAndKeepTheItem) {
  CComPtr<_MailItem> mail = NewItem();
  CComPtr<outlook::UserProperties> properties;
  mail->get_UserProperties(&properties);
  CComVariant text(QStringLiteral("x"));
  EXPECT_TRUE(FAILED(ReadMessageProperty(properties, "qzLogID", &text)));
  EXPECT_TRUE(FAILED(WriteMessageProperty(properties, "qzLogID", CComVariant(5L), outlook::olText)));
  EXPECT_EQ(QStringLiteral("missing"), LogProperty(mail));
  ASSERT_EQ(S_OK, WriteMessageProperty(properties, "qzMsgSaved", CComVariant(true), outlook::olYesNo));
  // A write to a mail without the text starts from the defaults "-1:-1:0:0" and replaces one
  // field. The last one becomes -1, the numeric form of VARIANT_TRUE.
  EXPECT_EQ(QStringLiteral("-1:-1:0:-1"), LogProperty(mail));
  // The type tells the call which kind of value is wanted, and the value starts as false so that a
  // true result can only come from the read.
  VARIANT flag;
  flag.vt = VT_BOOL;
  flag.boolVal = VARIANT_FALSE;
  ASSERT_EQ(S_OK, ReadMessageProperty(properties, "qzMsgSaved", &flag));
  EXPECT_EQ(VARIANT_TRUE, flag.boolVal);
}

// A field that does not fit in the mail's log text is a failure of the
// write, and the text keeps every field it held.
TEST_F(OutlookAddinTest, AWriteThatDoesNotFitFailsAndKeepsTheLogText) {
  CComPtr<_MailItem> mail = NewItem();
  // Six characters and 249 zeros make 255. The write below would put the 11 characters of
  // -2147483648 in place of the single "1" and make it 265.
  const QString longest = QStringLiteral("1:2:3:") + QString(249, '0');
  SetLogProperty(mail, longest);
  CComPtr<outlook::UserProperties> properties;
  mail->get_UserProperties(&properties);
  // Spelled as a subtraction because 2147483648 does not fit a 32-bit long before the minus sign
  // is applied.
  EXPECT_TRUE(FAILED(WriteMessageProperty(properties, "qzLogID", CComVariant(-2147483647L - 1), outlook::olNumber)));
  EXPECT_EQ(longest, LogProperty(mail));
}

// Follows the route open to another Office program: find the add-in by its ProgID, take its object
// and ask that for the add-in's interface. The click then acts on the window opened in Outlook.
TEST_F(OutlookAddinTest, WordReachesTheAddinThroughOutlooksAddinCollection) {
  CComPtr<outlook::COMAddIns> addIns;
  outlook_->get_COMAddIns(&addIns);
  CComPtr<outlook::COMAddIn> ours;
  ASSERT_EQ(S_OK, addIns->Item(CComVariant(QString::fromLatin1(kAddinProgId)), &ours));
  CComPtr<IDispatch> object;
  ours->get_Object(&object);
  CComQIPtr<IqzOutlookAddin> outlookAddin(object);
  ASSERT_TRUE(outlookAddin);
  CComPtr<_MailItem> mail = NewItem();
  CComPtr<_Inspector> inspector = Open(mail);
  Script().formJob = 7;
  ASSERT_EQ(S_OK, outlookAddin->DoClickButton());
  EXPECT_EQ(QStringLiteral("Hall (1042)"), ComboText(inspector));
  // The logged-in log client stays inside the add-in.
  CComQIPtr<IqzAddinUtils> utilities(object);
  ASSERT_TRUE(utilities);
  CComPtr<IUnknown> corrLog;
  EXPECT_EQ(E_ACCESSDENIED, utilities->GetCorrLogObject(&corrLog));
  EXPECT_FALSE(corrLog);
}

// Outlook as its class hands it out, for the clean-up of unregistration.
class RunningOutlook {
 public:
  // Registers a class factory that hands out the test's existing application, so code that asks
  // COM for Outlook by its class id gets these windows and this Inbox. The pointer is stored
  // first, so a request can be answered as soon as the class is registered.
  explicit RunningOutlook(outlook::_Application* outlookApp) {
    Current() = outlookApp;
    CComObjectNoLock<CComClassFactory>* factory = nullptr;
    CComObjectNoLock<CComClassFactory>::CreateInstance(&factory);
    // Takes the first reference to the new factory. The registration then keeps its own, so this
    // one may end with the constructor.
    CComPtr<IUnknown> held(factory->GetUnknown());
    factory->SetCreator(&Give, &theModule);
    EXPECT_EQ(S_OK, CoRegisterClassObject(outlook::CLSID_OutlookApplication, held, CLSCTX_ALL, 0, &cookie_));
  }
  // Revoked before the pointer is cleared, so the class is no longer on offer when there is
  // nothing left to give.
  ~RunningOutlook() {
    CoRevokeClassObject(cookie_);
    Current() = nullptr;
  }

 private:
  // The factory takes a plain function, which has no object to carry the application, hence the
  // static. There can be one RunningOutlook at a time, and since the pointer is not counted the
  // application must outlive it.
  static outlook::_Application*& Current() {
    static outlook::_Application* current = nullptr;
    return current;
  }
  static HRESULT Give(IUnknown*, REFIID iid, void** out) {
    return Current() ? Current()->QueryInterface(iid, out) : E_FAIL;
  }
  DWORD cookie_ = 0;
};

// Unregistration while Outlook runs without the add-in: the user's bars,
// which Outlook shows on every window it opens, come off the active window,
// or off the first Inbox item opened for the purpose and closed again.
TEST_F(OutlookAddinTest, UninstallTakesTheBarsOffTheActiveWindowOrAnInboxItemOpenedForIt) {
  // The fixture's add-in goes first, so the bars below come from the test's own handler.
  Disconnect();
  RunningOutlook running(outlook_);
  std::vector<CComPtr<CommandBars>> opened;  // the bars of each window opened
  CComPtr<IUnknown> sink;
  ASSERT_EQ(S_OK, CreateDispEventSink(
                      outlook::DIID_InspectorsEvents,
                      [&opened](DISPID, DISPPARAMS& params) {
                        // Runs for each window as it opens and gives it two bars, the log bar's
                        // name and the same name with an "s" added. Uninstall has to remove both.
                        CComQIPtr<_Inspector> inspector(DispEventArgument(params, 0)->pdispVal);
                        CComPtr<CommandBars> bars;
                        inspector->get_CommandBars(&bars);
                        for (const QString& name : {QString::fromLatin1(kLogBarName), QString::fromLatin1(kLogBarName) + u's'}) {
                          CComPtr<CommandBar> bar;
                          bars->Add(CComBSTR(name), 1, VARIANT_FALSE, &bar);
                        }
                        // Keeps the bars reachable after their window has closed, which is how the
                        // Inbox case is checked. The size also tells how many windows were opened.
                        opened.push_back(bars);
                      },
                      &sink));
  CComQIPtr<IConnectionPointContainer> container(inspectors_.p);
  CComPtr<IConnectionPoint> point;
  ASSERT_EQ(S_OK, container->FindConnectionPoint(outlook::DIID_InspectorsEvents, &point));
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, point->Advise(sink, &cookie));
  auto barCount = [](CommandBars* bars) {
    // Starts at -1 so that a failed call cannot pass for an empty collection.
    long count = -1;
    bars->get_Count(&count);
    return count;
  };
  auto openCount = [this] {
    long count = -1;
    inspectors_->get_Count(&count);
    return count;
  };
  auto uninstall = [] {
    // A cleaner of its own that is never connected, as in unregistration. It has to find the
    // running Outlook by itself, through the class registered above.
    CComObject<qzOutlookAddin>* cleaner = nullptr;
    ASSERT_EQ(S_OK, CComObject<qzOutlookAddin>::CreateInstance(&cleaner));
    CComPtr<IUnknown> held(cleaner->GetUnknown());
    cleaner->Uninstall();
  };
  // Compared again at the end: none of the three runs may write to the event log.
  const qsizetype eventsBefore = ReadEventLog().size();

  // No window and an empty Inbox: nothing to open.
  uninstall();
  EXPECT_TRUE(opened.empty());

  // A mail in the Inbox: opened, cleaned and closed, the mail as it was.
  CComPtr<outlook::_NameSpace> space;
  ASSERT_EQ(S_OK, outlook_->GetNamespace(CComBSTR(u"MAPI"), &space));
  CComPtr<outlook::MAPIFolder> inbox;
  ASSERT_EQ(S_OK, space->GetDefaultFolder(outlook::olFolderInbox, &inbox));
  CComPtr<outlook::_Items> items;
  inbox->get_Items(&items);
  CComPtr<_MailItem> received;
  ASSERT_EQ(S_OK, items->Add(outlook::olMail, &received));
  received->Edit(CComBSTR(u"Pour schedule"), CComBSTR(u"site@harbour.example"));
  // Saved before the cleaning, so the get_Saved check afterwards shows whether opening and closing
  // the mail altered it.
  received->Save();
  uninstall();
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(0, barCount(opened[0]));
  EXPECT_EQ(0, openCount());
  VARIANT_BOOL saved = VARIANT_FALSE;
  received->get_Saved(&saved);
  EXPECT_EQ(VARIANT_TRUE, saved);

  // The user's own window: cleaned, and left open with the unsaved edit.
  CComPtr<_MailItem> draft = NewItem();
  Open(draft);
  draft->Edit(CComBSTR(u"Half-written"), CComBSTR(u"owner@harbour.example"));
  uninstall();
  // One window from the Inbox case and the user's own. A third would mean that the cleaner had
  // opened the Inbox mail although a window was active.
  ASSERT_EQ(2u, opened.size());
  EXPECT_EQ(0, barCount(opened[1]));
  EXPECT_EQ(1, openCount());
  draft->get_Saved(&saved);
  EXPECT_EQ(VARIANT_FALSE, saved);
  EXPECT_EQ(eventsBefore, ReadEventLog().size());
  // The handler refers to the local `opened`, so it is disconnected before the test ends.
  point->Unadvise(cookie);
  draft->Close(outlook::olDiscard);
}

}  // namespace
