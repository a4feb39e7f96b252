// The entry form over real entries of a data folder: a saved entry shown in
// both modes, the lists filled from the custom lists, the job text resolved,
// the prompts of OK, Cancel and Close, the locked fields of an entry the
// user may only view or another user holds, and an entry typed into the form
// saved and read back by a fresh process.
#include "business/corrlog/ICorrLogEntry.h"
#include "jobcostfolder.h"
#include "formfolder.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/registrar.h"
#include "com/runtime.h"
#include "core/contacts/multicontacteditimpl.h"
#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcontactdbxmlcombo.h"
#include "core/contacts/qzmulticontacteditbox.h"
#include "core/dialogs/qzconfirmationcheckdialog.h"
#include "core/lookups/qzextdbcombo.h"
#include "core/lookups/qzspecsectiondbcombo.h"
#include "core/records/jobrecords.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzsuitemanager.h"
#include "vyDataAccess.h"
#include "corrlog/view/Letterview_i.h"
#include "com/errorinfo.h"
#include "corrlog/view/CorrLogEntryDetailsDlg.h"
#include "hqm/messagebox.h"
#include "mfc/vytask.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/preferences.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/status.h"
#include "vydm/calendarcombo.h"
#include "vydm/dropdownlist.h"
#include "host/vytaskentry.h"
#include "win/module.h"

#include <sqlite3.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Drives the correspondence entry form from inside its modal loop and checks what reaches the
// entry and the store. Showing the form blocks the caller, so a test queues its actions as timers
// beforehand: Run does this for a form it makes itself, WhenFormIsUp for one opened by other code,
// AnswerNextBox for message boxes. Entries come from NewEntry, or through the store from
// SavedEntry and LoadedEntry; results are read from the entry object, or by PeerReads from another
// process. The fixture owns the QObject that the polling timers hang on, so they stop when a test
// ends.
CComModule theModule;

namespace {

using namespace entryform;
using corrlogtest::AddMasterJob;
using sharedtest::ErrorText;
using sharedtest::ObjectId;
using vyMiddleLayerBusiness::IPersistentObject;

// The id under which entries store the job shown as "Harbour Offices (101234)". Users type the
// number 101234; the entry then holds 7.
constexpr long kHarbour = 7;
// The ids in these two texts matter as much as the names: the typed-entry test enters only the
// names and then looks for OWNER-1 and ARCH-2 in the stored XML.
const char kOwner[] = R"(<Contacts><ContactList><Contact Id="OWNER-1" Name="Harbour Owner"/></ContactList></Contacts>)";
const char kArchitect[] = R"(<Contacts><ContactList><Contact Id="ARCH-2" Name="Quay Architects"/></ContactList></Contacts>)";


// What a message box showed.
struct Shown {
  // Stays false until a box has been found and answered, so a test can also use it to prove that
  // no box came up.
  bool up = false;
  QString caption;
  QString text;
  UINT helpContext = 0;
};

// The timers of a test: they end with it, so that none outlives what it
// writes to.
QObject*& Timers() {
  // Handed out by reference so that SetUp and TearDown can replace the object itself. It is null
  // outside a running test.
  static QObject* timers = nullptr;
  return timers;
}

// Answers the next message box with `button` once it is up.
void AnswerNextBox(Shown* shown, QMessageBox::StandardButton button) {
  // The box opens a nested event loop and blocks its caller, so this must be called before the
  // code that raises the box. While no box fits, the timer queues itself again through the event
  // loop, which keeps the stack flat, until the box appears or Timers() is deleted.
  QTimer::singleShot(0, Timers(), [shown, button] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (!box || !box->isVisible() || box->objectName() != QStringLiteral("afxMessageBox")) continue;
      // A box without the wanted button is left alone and polling goes on, so an unexpected
      // question is not answered by mistake.
      if (!box->button(button)) continue;
      // Everything is copied before the click, because the click closes the box and lets the
      // blocked caller run on.
      shown->up = true;
      shown->caption = box->windowTitle();
      shown->text = box->text();
      shown->helpContext = box->property("afxHelpContext").toUInt();
      box->button(button)->click();
      return;
    }
    AnswerNextBox(shown, button);
  });
}

using corrlogtest::AcceptNotice;

// Acts on the entry form once it is up.
void WhenFormIsUp(const std::function<void(CWnd*)>& act) {
  // Polls in the same way as AnswerNextBox. The title is compared because another modal window may
  // be active first; the action then waits for the next round. An action that opens a further
  // modal window must queue that window's answer before it does so.
  QTimer::singleShot(0, Timers(), [act] {
    CWnd* form = CWnd::FromHandlePermanent(QApplication::activeModalWidget());
    if (form && form->GetSafeHwnd()->windowTitle() == "Correspondence Log - Entry Form") {
      act(form);
    } else {
      WhenFormIsUp(act);
    }
  });
}

class EntryForm : public corrlogtest::FormFolderTest {
 protected:
  void SetUp() override {
    FormFolderTest::SetUp();
    // Made after the base class is set up and before the test body runs, so each helper timer has
    // a living context object.
    Timers() = new QObject;
  }
  void TearDown() override {
    // Deleted before the base class tears down. Qt drops a single-shot timer whose context object
    // is gone, so a poll still waiting cannot fire later and write to the test's dead local
    // variables.
    delete Timers();
    Timers() = nullptr;
    FormFolderTest::TearDown();
  }


  CComPtr<ICorrLogEntry> NewEntry(long type) {
    CComPtr<ICorrLogEntry> entry = NewObject<ICorrLogEntry>(CLSID_CorrLogEntry);
    EXPECT_TRUE(entry);
    // A function that returns a value cannot use the ASSERT macros, so a failed creation is
    // recorded by the EXPECT above and null is returned.
    if (!entry) return entry;
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(entry.p)->New()) << ErrorText();
    EXPECT_EQ(S_OK, entry->put_EntryType(type));
    return entry;
  }
  // A saved entry of the harbour job with every field the form shows.
  long SavedEntry(long type) {
    CComPtr<ICorrLogEntry> entry = NewEntry(type);
    EXPECT_EQ(S_OK, entry->put_JobID(kHarbour));
    EXPECT_EQ(S_OK, entry->put_From(CComBSTR(QString::fromLatin1(kOwner))));
    EXPECT_EQ(S_OK, entry->put_To(CComBSTR(QString::fromLatin1(kArchitect))));
    EXPECT_EQ(S_OK, entry->put_Subject(CComBSTR(u"Façade samples")));
    // The line break is deliberate: the display test expects it back unchanged in the multi-line
    // comments field.
    EXPECT_EQ(S_OK, entry->put_Comments(CComBSTR(u"Two boxes\nsigned for")));
    // This and the values for urgency and sending are items of the custom lists, and none is the
    // list's default. A form that merely showed its defaults would therefore fail the display
    // test.
    EXPECT_EQ(S_OK, entry->put_Status(CComBSTR(u"Answered")));
    EXPECT_EQ(S_OK, entry->put_DueBy(46100.0));  // 3/19/2026
    EXPECT_EQ(S_OK, entry->put_Urgency(CComBSTR(u"Urgent")));
    EXPECT_EQ(S_OK, entry->put_Type(CComBSTR(u"Drawing")));
    EXPECT_EQ(S_OK, entry->put_SentVia(CComBSTR(u"E-mail")));
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(entry.p)->Save()) << ErrorText();
    // The id is read after Save and is the key that LoadedEntry and PeerReads take to find the
    // stored entry.
    LONG id = 0;
    EXPECT_EQ(S_OK, entry->get_ID(&id));
    return id;
  }
  CComPtr<ICorrLogEntry> LoadedEntry(long id) {
    // Each call builds a new object and fills it from the store, so edits a test made to an
    // earlier object do not carry over unless they were saved.
    CComPtr<ICorrLogEntry> entry = NewObject<ICorrLogEntry>(CLSID_CorrLogEntry);
    if (entry) {
      EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(entry.p)->Load(ObjectId(id))) << ErrorText();
    }
    return entry;
  }
  // The stored properties of an entry as a fresh process reads them.
  QStringList PeerReads(long id) { return corrlogtest::PeerReads(Folder(), id); }

  // Runs the form on an entry; `inside` acts while it is up.
  int Run(ICorrLogEntry* entry, const std::function<void(CCorrLogEntryDetailsDlg&)>& inside, bool viewOnly = false) {
    // The form lives only as long as this call. Whatever a test wants to keep must be copied out
    // by `inside`, or be read from the entry afterwards.
    CCorrLogEntryDetailsDlg form(entry, nullptr, task, viewOnly);
    // Queued before DoModal, which does not return until the form closes; the timer then fires in
    // the form's own event loop. Capturing by reference works because this frame stays in place
    // while DoModal runs.
    QTimer::singleShot(0, [&form, &inside] {
      inside(form);
      // Whatever the case left open is cancelled without asking.
      if (form.Dialog() && form.Dialog()->isVisible()) form.EndDialog(IDCANCEL);
    });
    return static_cast<int>(form.DoModal());
  }
  // Focus moves count only in the active window.
  static void Activate(CCorrLogEntryDetailsDlg& form) {
    form.Dialog()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.Dialog()));
  }
  static QLineEdit* JobEdit(CCorrLogEntryDetailsDlg& form) {
    return form.JobField()->GetDBCombo()->GetQZDBCombo()->Edit();
  }
  static void TypeJob(CCorrLogEntryDetailsDlg& form, const QString& text) {
    // Real key events and focus are used instead of SetText, so the checks made on leaving the job
    // field take part as they do for a user.
    Activate(form);
    JobEdit(form)->setFocus();
    JobEdit(form)->clear();
    QTest::keyClicks(JobEdit(form), text);
  }
  static QString Text(CCorrLogEntryDetailsDlg& form, UINT id) { return form.GetDlgItem(id)->GetWindowText(); }
  static void Screenshot(CCorrLogEntryDetailsDlg& form, const char* name) {
    EXPECT_TRUE(vytest::SaveScreenshot(form.Dialog(), QString::fromLatin1(name)));
  }

  // The same id and name that the desktop task test finds in the task table of Letterview.
  vyTask task{3112, QStringLiteral("Correspondence Log Entry Details")};
};

TEST_F(EntryForm, ASavedDocumentEntryIsShownWithItsContactsAndTheListsFromTheCustomLists) {
  const CComPtr<ICorrLogEntry> entry = LoadedEntry(SavedEntry(kEntryFromWordDocument));
  Run(entry, [](CCorrLogEntryDetailsDlg& form) {
    EXPECT_FALSE(form.EmailMode());
    // The entry stores only the id 7; the field shows the job's name with its number in brackets.
    EXPECT_EQ(form.JobField()->GetDBCombo()->GetQZDBCombo()->CtrlValue(), "Harbour Offices (101234)");
    EXPECT_EQ(form.FromField()->Control()->CtrlValue(), "Harbour Owner");
    // The recipients field can hold several contacts and ends each with "; ", so even a single
    // name carries the separator.
    EXPECT_EQ(form.ToField()->GetDSValue(), "Quay Architects; ");
    EXPECT_EQ(Text(form, kSubject), QString::fromUtf8("Façade samples"));
    EXPECT_EQ(Text(form, kComments), "Two boxes\nsigned for");
    EXPECT_EQ(form.DueByField()->Text(), "03/19/2026");
    EXPECT_EQ(form.List(kStatus)->Text(), "Answered");
    EXPECT_EQ(form.List(kSentVia)->Text(), "E-mail");
    // A list's first text is the default, not an item.
    EXPECT_EQ(form.List(kStatus)->Items(), QStringList({"Answered", "Closed"}));
    EXPECT_EQ(form.List(kSentVia)->Items(), QStringList({"E-mail"}));
    EXPECT_EQ(form.List(kUrgency)->Items(), QStringList({"Urgent"}));
    // Type accepts free text, whereas Status is limited to its items.
    EXPECT_TRUE(form.List(kType)->AllowsTyping());
    EXPECT_FALSE(form.List(kStatus)->AllowsTyping());
    for (const UINT id : {kFromLabel, kToLabel, kCcLabel, kSubjectLabel, kSubject})
      EXPECT_TRUE(form.GetDlgItem(id)->IsWindowVisible()) << id;
    // Cancel and Close ask their questions on the strength of this flag, so filling the fields
    // must not set it.
    EXPECT_FALSE(form.Changed()) << "loading is no change";
    // Document mode needs at least 270 dialog units of height. The e-mail test checks the other
    // side: below 270, but no less than 150.
    EXPECT_GE(form.Dialog()->minimumHeight(), vyDialogUnitsY(270));
    Screenshot(form, "EntryFormDocument.png");
  });
}

TEST_F(EntryForm, AnEmailEntryHasNoSenderRecipientsOrSubjectAndANewOneStartsOnTheDefaults) {
  const CComPtr<ICorrLogEntry> entry = NewEntry(kEntryFromEmail);
  Run(entry, [](CCorrLogEntryDetailsDlg& form) {
    EXPECT_TRUE(form.EmailMode());
    for (const UINT id : {kFromLabel, kToLabel, kCcLabel, kSubjectLabel, kSubject})
      EXPECT_FALSE(form.GetDlgItem(id)->IsWindowVisible()) << id;
    // In e-mail mode the accessors return null, so code that uses the contact fields has to check
    // the mode or the pointer first.
    EXPECT_EQ(form.FromField(), nullptr);
    EXPECT_EQ(form.ToField(), nullptr);
    EXPECT_EQ(form.List(kSentVia)->Text(), "None");  // the new entry's default from the custom list
    EXPECT_LT(form.Dialog()->minimumHeight(), vyDialogUnitsY(270));
    EXPECT_GE(form.Dialog()->minimumHeight(), vyDialogUnitsY(150));
    Screenshot(form, "EntryFormEmail.png");
  });
}

TEST_F(EntryForm, TheJobTextIsResolvedToAJobIdOrZero) {
  const CComPtr<ICorrLogEntry> entry = NewEntry(kEntryFromWordDocument);
  Run(entry, [](CCorrLogEntryDetailsDlg& form) {
    struct Case {
      QString typed;
      QString id;
    };
    // An empty text gives an empty id, while a text that matches no job gives "0"; the OK test
    // shows a different message for each. A job is found by its full label in either case, so
    // "harbour offices (101234)" gives 7, or by its bare number, so "101300" gives 8. Twelve
    // characters still resolve and thirteen do not.
    const std::vector<Case> cases = {{"", ""},
                                     {"Harbour Tunnel (101300)", "8"},
                                     {"harbour offices (101234)", "7"},
                                     {"101300", "8"},
                                     {"999999", "0"},
                                     {"123456789012", "9"},  // the longest number there is
                                     {"1234567890123", "0"},  // 13 characters
                                     {"Nowhere (55)", "0"}};
    for (const Case& test : cases) {
      form.JobField()->GetDBCombo()->GetQZDBCombo()->SetText(test.typed);
      EXPECT_EQ(form.ResolveJobId(), test.id) << test.typed.toStdString();
    }
  });
}

TEST_F(EntryForm, ReturnAddsALineInCommentsAndMovesOnElsewhere) {
  const CComPtr<ICorrLogEntry> entry = NewEntry(kEntryFromWordDocument);
  Run(entry, [](CCorrLogEntryDetailsDlg& form) {
    Activate(form);
    auto* comments = qobject_cast<QPlainTextEdit*>(form.GetDlgItem(kComments)->GetSafeHwnd());
    comments->setFocus();
    QTest::keyClicks(comments, "first");
    QTest::keyClick(comments, Qt::Key_Return);
    QTest::keyClicks(comments, "second");
    EXPECT_EQ(comments->toPlainText(), "first\nsecond");
    QLineEdit* dueBy = form.DueByField()->Edit();
    dueBy->setFocus();
    QTest::keyClick(dueBy, Qt::Key_Return);
    EXPECT_FALSE(dueBy->hasFocus());
    // Focus may rest on the list window or on a widget inside it, depending on how the list is
    // built, so either counts as having moved on to Type.
    EXPECT_TRUE(form.List(kType)->GetSafeHwnd()->isAncestorOf(QApplication::focusWidget()) ||
                form.List(kType)->GetSafeHwnd() == QApplication::focusWidget());
  });
}

TEST_F(EntryForm, OkRefusesAMissingOrUnknownJobAndTheJobFieldRefusesAnUnknownOne) {
  const CComPtr<ICorrLogEntry> entry = NewEntry(kEntryFromWordDocument);
  Shown required;
  Shown notFound;
  Shown leftField;
  const int result = Run(entry, [&](CCorrLogEntryDetailsDlg& form) {
    // The new entry has no job yet, so this first OK meets the empty field. The answer is queued
    // first because OnOK does not return while its box is up.
    AnswerNextBox(&required, QMessageBox::Ok);
    form.OnOK();
    EXPECT_TRUE(form.Dialog()->isVisible());

    TypeJob(form, "1234567890123");
    AnswerNextBox(&leftField, QMessageBox::Ok);
    form.GetDlgItem(kComments)->SetFocus();  // leaving the job field checks it
    // After the message the focus is back in the job field, so the user cannot leave it with an
    // unknown job.
    EXPECT_EQ(form.Dialog()->focusWidget(), JobEdit(form));
    AnswerNextBox(&notFound, QMessageBox::Ok);
    form.OnOK();
    EXPECT_TRUE(form.Dialog()->isVisible());
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(required.caption, kMessageCaption);
  EXPECT_TRUE(required.text.contains("You must enter a job.")) << required.text.toStdString();
  for (const Shown* shown : {&leftField, &notFound}) {
    EXPECT_TRUE(shown->text.contains("Job 1234567890123 does not exist")) << shown->text.toStdString();
    // Leaving the field and pressing OK must lead to the same help topic. The value packs 602 into
    // the high word and 1707 into the low word, which makes 39454379.
    EXPECT_EQ(shown->helpContext, (602u << 16) | 1707u);
  }
  // Starts at -1 so that the 0 expected below must have been written by the getter. A refused OK
  // leaves the entry without a job.
  LONG job = -1;
  EXPECT_EQ(S_OK, entry->get_JobID(&job));
  EXPECT_EQ(job, 0);
}

TEST_F(EntryForm, CancelAsksOnlyAfterChangesAndNoKeepsTheForm) {
  const CComPtr<ICorrLogEntry> entry = LoadedEntry(SavedEntry(kEntryFromWordDocument));
  // No answer is queued here, so a question raised without changes would stay open and stall the
  // test.
  EXPECT_EQ(Run(entry, [](CCorrLogEntryDetailsDlg& form) { form.OnCancel(); }), IDCANCEL);

  Shown first;
  Shown second;
  const int result = Run(entry, [&](CCorrLogEntryDetailsDlg& form) {
    form.GetDlgItem(kComments)->SetWindowText(QStringLiteral("Changed"));
    AnswerNextBox(&first, QMessageBox::No);
    form.OnCancel();
    EXPECT_TRUE(form.Dialog()->isVisible());
    AnswerNextBox(&second, QMessageBox::Yes);
    form.OnCancel();
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(first.caption, kMessageCaption);
  EXPECT_TRUE(first.text.contains("Do you want to cancel the changes")) << first.text.toStdString();
  EXPECT_TRUE(second.up);
}

TEST_F(EntryForm, CloseWithChangesAsksToSaveAndFollowsTheAnswer) {
  const long id = SavedEntry(kEntryFromWordDocument);
  struct Case {
    int answer;
    int result;  // -1: still open
  };
  for (const Case& test : {Case{hqmAnswerCancel, -1}, Case{hqmAnswerNo, IDCANCEL}, Case{hqmAnswerYes, IDOK}}) {
    // Loaded anew for each answer, since Yes writes the changed comments into the entry object and
    // would spoil the comparison for a later case.
    const CComPtr<ICorrLogEntry> entry = LoadedEntry(id);
    sink.messages.clear();
    sink.answers = {test.answer};
    bool noticed = false;
    int stillOpen = 0;
    const int result = Run(entry, [&](CCorrLogEntryDetailsDlg& form) {
      form.GetDlgItem(kComments)->SetWindowText(QStringLiteral("Changed on close"));
      // The notice belongs to an accepted entry, so it is awaited for Yes alone; the last check of
      // the loop confirms that the other answers bring none.
      if (test.answer == hqmAnswerYes) AcceptNotice(&noticed);
      form.Dialog()->close();
      // Run cancels a form that is still open, so its result would be IDCANCEL for the answer
      // Cancel just as for No. This flag, taken before that happens, tells the two apart.
      if (form.Dialog()->isVisible()) stillOpen = -1;
    });
    // Exactly one question must have been asked. The assertion also guards the call to first()
    // below, which needs a list that is not empty.
    ASSERT_EQ(sink.Ids(), QList<UINT>({1709})) << test.answer;
    EXPECT_EQ(sink.messages.first().minorHelpId, 1709);
    // For the answer Cancel the expected -1 is compared with stillOpen; for No and Yes the
    // dialog's own result is compared with IDCANCEL or IDOK.
    EXPECT_EQ(test.result == -1 ? stillOpen : result, test.result) << test.answer;
    CComBSTR comments;
    EXPECT_EQ(S_OK, entry->get_Comments(&comments));
    EXPECT_EQ(comments.ToQString() == "Changed on close", test.answer == hqmAnswerYes) << test.answer;
    EXPECT_EQ(noticed, test.answer == hqmAnswerYes);
  }
}

// Every field is locked, and the job's list button is off, when the user
// may only view the entry or another user holds it.
TEST_F(EntryForm, AViewedOrHeldEntryOpensWithEveryFieldLocked) {
  const long id = SavedEntry(kEntryFromWordDocument);
  // Shared by both halves of the test, so that an entry held elsewhere is locked in just the same
  // fields as one opened for viewing.
  const auto expectLocked = [](CCorrLogEntryDetailsDlg& form) {
    EXPECT_TRUE(form.JobField()->GetDBCombo()->GetQZDBCombo()->Edit()->isReadOnly() ||
                !form.JobField()->GetDBCombo()->GetQZDBCombo()->Edit()->isEnabled());
    EXPECT_FALSE(form.JobField()->GetListButton()->IsWindowEnabled());
    EXPECT_FALSE(form.FromField()->Control()->ListButton()->IsWindowEnabled());
    EXPECT_TRUE(form.ToField()->ImplWindow()->IsReadOnly());
    EXPECT_TRUE(form.CcField()->ImplWindow()->IsReadOnly());
    EXPECT_FALSE(form.GetDlgItem(kSubject)->IsWindowEnabled());
    EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(form.GetDlgItem(kComments)->GetSafeHwnd())->isReadOnly());
    EXPECT_TRUE(form.DueByField()->IsReadOnly());
    for (const UINT list : {kStatus, kType, kUrgency, kSentVia}) EXPECT_TRUE(form.List(list)->IsReadOnly()) << list;
    // The lock must also hold against a choice made from code: Choose reports failure although
    // "Urgent" is an item of the list.
    EXPECT_FALSE(form.List(kUrgency)->Choose("Urgent"));
  };
  const CComPtr<ICorrLogEntry> viewed = LoadedEntry(id);
  Run(viewed, [&](CCorrLogEntryDetailsDlg& form) {
    EXPECT_TRUE(form.ViewOnly());
    expectLocked(form);
    Screenshot(form, "EntryFormViewOnly.png");
  }, true);

  // The lock is held by a separate process, as it would be by another user. The peer prints
  // "locked" once it has the entry, and the test waits for that line; opening the form sooner
  // would race with the lock.
  QProcess holder;
  holder.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("corrlog_entrypeer")),
               {Folder(), QString::number(id), QStringLiteral("hold")});
  ASSERT_TRUE(holder.waitForReadyRead(30000));
  ASSERT_EQ(holder.readLine().trimmed(), "locked");
  const CComPtr<ICorrLogEntry> held = LoadedEntry(id);
  // Loading a held entry succeeds and only the attempt to edit it is refused, which is what allows
  // the form to open locked.
  EXPECT_EQ(VYIO_E_ROW_IN_USE, held->BeginEdit());
  // Runs without the view-only flag, so the locking checked here can stem only from the other
  // holder.
  Run(held, expectLocked);
  // Closing the peer's input is its signal to let go and end.
  holder.closeWriteChannel();
  EXPECT_TRUE(holder.waitForFinished(30000));
}

// The road of a new document entry: typed into the form, OK with the
// logging notice, saved by the caller, read back by a fresh process.
TEST_F(EntryForm, AnEntryTypedIntoTheFormIsSavedAndReadBack) {
  const CComPtr<ICorrLogEntry> entry = NewEntry(kEntryFromWordDocument);
  bool noticed = false;
  const int result = Run(entry, [&](CCorrLogEntryDetailsDlg& form) {
    TypeJob(form, "101300");
    // Moving the focus leaves the job field, which accepts 101300; by then the specification
    // section field has a job to filter by.
    form.FromField()->Control()->Edit()->setFocus();
    EXPECT_EQ(form.SpecSectionField()->JobFilter() != nullptr, true);
    QTest::keyClicks(form.FromField()->Control()->Edit(), "Quay Architects");
    form.ToField()->ImplWindow()->SetFocus();
    // The semicolon ends the name. The stored XML is later searched for OWNER-1, so the typed name
    // must have been resolved to the contact and not kept as mere text.
    QTest::keyClicks(form.ToField()->ImplWindow()->GetSafeHwnd(), "Harbour Owner;");
    form.GetDlgItem(kSubject)->SetFocus();
    QTest::keyClicks(form.GetDlgItem(kSubject)->GetSafeHwnd(), "Tender drawings");
    form.GetDlgItem(kComments)->SetFocus();
    QTest::keyClicks(form.GetDlgItem(kComments)->GetSafeHwnd(), "Rev B");
    EXPECT_TRUE(form.List(kUrgency)->Choose("Urgent"));
    form.DueByField()->SetText("4/30/2026");
    EXPECT_TRUE(form.Changed());
    AcceptNotice(&noticed);
    form.OnOK();
  });
  ASSERT_EQ(result, IDOK);
  EXPECT_TRUE(noticed);
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(entry.p)->Save()) << ErrorText();
  LONG id = 0;
  ASSERT_EQ(S_OK, entry->get_ID(&id));
  const QStringList stored = PeerReads(id);
  // Status, SentVia and Type were never touched in the form, so Open, None and Letter are the
  // defaults of their lists, saved with the entry.
  for (const QString& line :
       {QStringLiteral("JobID=8"), QStringLiteral("Subject=Tender drawings"), QStringLiteral("Comments=Rev B"),
        QStringLiteral("Urgency=Urgent"), QStringLiteral("Status=Open"), QStringLiteral("SentVia=None"),
        QStringLiteral("Type=Letter")})
    EXPECT_TRUE(stored.contains(line)) << line.toStdString() << "\n" << stored.join('\n').toStdString();
  EXPECT_TRUE(stored.filter(QStringLiteral("FromXML=")).join(QString()).contains("ARCH-2")) << stored.join('\n').toStdString();
  EXPECT_TRUE(stored.filter(QStringLiteral("ToXML=")).join(QString()).contains("OWNER-1"));
  // Dates are stored as day numbers. 46100 is 3/19/2026; 12 days lead to the end of March and 30
  // more to 4/30/2026, which gives 46142.
  EXPECT_TRUE(stored.filter(QStringLiteral("DueBy=")).join(QString()).contains("46142")) << stored.join('\n').toStdString();
}

// The entry-details service as the office add-ins use it: made by CLSID and
// handed the factory manager and the data connection, it shows the form on
// the entry; a cancelled form leaves the out entry unwritten, OK hands the
// same entry back.
TEST_F(EntryForm, TheEntryDetailsServiceShowsTheFormAndHandsTheEditedEntryBack) {
  CComPtr<ICorrespondenceLogEntryDetails> service;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CorrespondenceLogEntryDetails, nullptr, CLSCTX_INPROC_SERVER,
                                   IIDOf<ICorrespondenceLogEntryDetails>, reinterpret_cast<void**>(&service)));
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needsFactory(service.p);
  CComQIPtr<vyDataConnection::IRequireDataConnection> needsConnection(service.p);
  CComQIPtr<ISupportErrorInfo> errors(service.p);
  ASSERT_TRUE(needsFactory && needsConnection && errors);
  EXPECT_EQ(E_INVALIDARG, needsFactory->SetFactoryManager(nullptr));
  EXPECT_EQ(S_OK, needsFactory->SetFactoryManager(FactoryManager()));
  CComPtr<IDataConnection> connection;
  (void)qzVYOrmoSuiteManager::GetDataConnection(connection);
  EXPECT_EQ(S_OK, needsConnection->put_DataConnection(connection));
  EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(IIDOf<ICorrespondenceLogEntryDetails>));
  EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IIDOf<vyFactoryManager::IRequireFactoryManager>));
  // Late binding: the service's interface is the second of three.
  CComQIPtr<IDispatch> dispatch(service.p);
  LPOLESTR name = const_cast<LPOLESTR>(u"DisplayEntryDetailsDlg");
  DISPID id = 0;
  ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id));
  // The high word holds the interface's position, 2, and the low word the member's number, 1, so
  // the id is 131073. Late-bound callers depend on this layout.
  EXPECT_EQ(id, (2 << 16) | 1);

  const CComPtr<ICorrLogEntry> entry = NewEntry(kEntryFromEmail);
  // Neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the check after the call proves that the
  // service wrote the flag.
  VARIANT_BOOL ok = 7;
  CComPtr<ICorrLogEntry> edited;
  // Queued before the call because DisplayEntryDetailsDlg returns only when the form has closed.
  // The service keeps the form to itself, so the test reaches it through its window and control
  // ids.
  WhenFormIsUp([](CWnd* form) { qobject_cast<QAbstractButton*>(form->GetDlgItem(IDCANCEL)->GetSafeHwnd())->click(); });
  EXPECT_EQ(S_OK, service->DisplayEntryDetailsDlg(entry, &edited, &ok, nullptr));
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_FALSE(edited);

  bool noticed = false;
  WhenFormIsUp([&noticed](CWnd* form) {
    QTest::keyClicks(form->GetDlgItem(kJob)->GetSafeHwnd()->findChild<QLineEdit*>(), "101234");
    AcceptNotice(&noticed);
    qobject_cast<QAbstractButton*>(form->GetDlgItem(IDOK)->GetSafeHwnd())->click();
  });
  EXPECT_EQ(S_OK, service->DisplayEntryDetailsDlg(entry, &edited, &ok, nullptr));
  EXPECT_EQ(ok, VARIANT_TRUE);
  ASSERT_TRUE(edited);
  // COM identity is decided on IUnknown, since pointers to other interfaces of one object may
  // differ. The caller gets its own entry back and not a copy.
  EXPECT_TRUE(CComPtr<IUnknown>(edited.p).IsEqualObject(entry));
  EXPECT_TRUE(noticed);
  LONG job = 0;
  EXPECT_EQ(S_OK, entry->get_JobID(&job));
  EXPECT_EQ(job, kHarbour);
}

// What a user does at the host's desktop: runs the entry-details task of
// Letterview, enters an entry in the form and finds it saved.
TEST_F(EntryForm, TheDesktopTaskEntersANewEntryAndSavesIt) {
  const HMODULE letterview = LoadLibraryA("Letterview");
  ASSERT_NE(letterview, nullptr);
  const auto getTasks = reinterpret_cast<vyGetTasksFn>(GetProcAddress(letterview, "vyGetTasks"));
  ASSERT_NE(getTasks, nullptr);
  int count = 0;
  const vyTaskEntry* tasks = getTasks(&count);
  // One past the last entry, computed from the count that getTasks filled in; find_if returns it
  // when no task has the id.
  const vyTaskEntry* const end = tasks + count;
  const vyTaskEntry* details =
      std::find_if(tasks, end, [](const vyTaskEntry& task) { return task.commandId == 3112u; });
  ASSERT_NE(details, end);
  EXPECT_EQ(QString::fromStdU16String(details->name), "Correspondence Log Entry Details");

  bool entered = false;
  bool noticed = false;
  // A named std::function, so that the action can queue itself again until the form is up. It
  // refers to local variables, which stay alive because run() below blocks in this same frame.
  std::function<void()> enter = [&] {
    CWnd* form = CWnd::FromHandlePermanent(QApplication::activeModalWidget());
    if (!form || form->GetSafeHwnd()->windowTitle() != "Correspondence Log - Entry Form") {
      QTimer::singleShot(10, Timers(), enter);  // not up yet
      return;
    }
    auto* job = form->GetDlgItem(kJob)->GetSafeHwnd()->findChild<QLineEdit*>();
    entered = job != nullptr;
    if (job) QTest::keyClicks(job, "101234");
    QTest::keyClicks(form->GetDlgItem(kSubject)->GetSafeHwnd(), "Site visit notes");
    // Queued before OK is clicked, because the click does not return while the notice is open; the
    // timer fires in the notice's own loop.
    QTimer::singleShot(0, Timers(), [&noticed] {
      CWnd* notice = CWnd::FromHandlePermanent(QApplication::activeModalWidget());
      if (!notice || !notice->GetDlgItem(IDOK)) return;
      noticed = true;
      qobject_cast<QAbstractButton*>(notice->GetDlgItem(IDOK)->GetSafeHwnd())->click();
    });
    qobject_cast<QAbstractButton*>(form->GetDlgItem(IDOK)->GetSafeHwnd())->click();
  };
  QTimer::singleShot(0, enter);
  Shown refused;  // a refused save would show its error and the form again
  AnswerNextBox(&refused, QMessageBox::Ok);
  // Unlike the tests that call Run, nothing here saves the entry: the task itself has to show the
  // form and store the result before it returns.
  details->run();
  EXPECT_FALSE(refused.up) << refused.text.toStdString();
  EXPECT_TRUE(entered);
  EXPECT_TRUE(noticed);

  const QStringList files = QDir(Folder()).entryList({QStringLiteral("*.qzd")}, QDir::Files);
  ASSERT_EQ(files.size(), 1);
  // The id of the new entry is not handed out by the task, so it is looked up in the data file,
  // opened read-only so that the check cannot alter what it inspects.
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(QDir(Folder()).filePath(files.first()).toUtf8().constData(), &db,
                                       SQLITE_OPEN_READONLY, nullptr));
  sqlite3_stmt* rows = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT CLID FROM CORRLOG", -1, &rows, nullptr)) << sqlite3_errmsg(db);
  std::vector<long> ids;
  while (sqlite3_step(rows) == SQLITE_ROW) ids.push_back(static_cast<long>(sqlite3_column_int64(rows, 0)));
  // The statement has to be finalized first; sqlite3_close refuses to close a connection that
  // still has one.
  sqlite3_finalize(rows);
  sqlite3_close(db);
  // The test saved nothing beforehand, so the single row must be the entry made by the task.
  ASSERT_EQ(ids.size(), 1u);
  const QStringList stored = PeerReads(ids.front());
  for (const QString& line : {QStringLiteral("JobID=7"), QStringLiteral("Subject=Site visit notes"),
                              QStringLiteral("EntryType=1"), QStringLiteral("Status=Open")})
    EXPECT_TRUE(stored.contains(line)) << line.toStdString() << "\n" << stored.join('\n').toStdString();
  // Released last, because the task table and the function run through it come from this module.
  FreeLibrary(letterview);
}

}  // namespace
