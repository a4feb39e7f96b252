// The entry form used with the keyboard and the mouse: a due date that is
// no date is refused with the reason and kept; the job and contact lists
// choose with one click or Enter, close on Escape or a click outside, and the
// focus moves on; the section list shows its descriptions whole; the contact
// picker opens over the form; the form is typed through with Tab, and a
// paste from an empty clipboard changes nothing in any of its fields.
#include "business/corrlog/ICorrLogEntry.h"
#include "formfolder.h"
#include "jobcostfolder.h"

#include "com/atlbase.h"
#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcontactdbxmlcombo.h"
#include "core/contacts/qzmulticontacteditbox.h"
#include "core/contacts/multicontacteditimpl.h"
#include "core/lookups/qzextdbcombo.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/lookups/qzspecsectiondbcombo.h"
#include "core/suite/qzpreferredjob.h"
#include "corrlog/view/CorrLogEntryDetailsDlg.h"
#include "hqm/messagebox.h"
#include "mfc/vytask.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/clipboardactions.h"
#include "testsupport/controldropdowns.h"
#include "testsupport/findwindowactions.h"
#include "testsupport/testenv.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "vydm/bufferedfile.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/dropdownlist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include <functional>
#include <vector>

CComModule theModule;

namespace {

namespace user = vytest::user;
using namespace entryform;
using vyMiddleLayerBusiness::IPersistentObject;

std::string Describe(QWidget* widget) {
  if (!widget) return "no focus";
  return std::string(widget->metaObject()->className()) + " " + widget->objectName().toStdString() + " id " +
         std::to_string(widget->property("vyCtrlId").toUInt()) + " in " +
         (widget->parentWidget() ? widget->parentWidget()->metaObject()->className() : "");
}

bool Holds(QWidget* area, QWidget* widget) { return area && widget && (area == widget || area->isAncestorOf(widget)); }

class EntryFormUser : public corrlogtest::FormFolderTest {
 protected:

  CComPtr<ICorrLogEntry> NewEntry() {
    CComPtr<ICorrLogEntry> entry = NewObject<ICorrLogEntry>(CLSID_CorrLogEntry);
    EXPECT_TRUE(entry);
    if (!entry) return entry;
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(entry.p)->New());
    EXPECT_EQ(S_OK, entry->put_EntryType(kEntryFromWordDocument));
    return entry;
  }

  // Runs the form on a new entry, shown and active; `inside` acts on it.
  void Run(const std::function<void(CCorrLogEntryDetailsDlg&)>& inside) {
    const CComPtr<ICorrLogEntry> entry = NewEntry();
    ASSERT_TRUE(entry);
    CCorrLogEntryDetailsDlg form(entry, nullptr, task);
    const bool acted = user::RunModal([&form] { (void)form.DoModal(); },
                                      [&](QWidget*) {
                                        inside(form);
                                        if (form.Dialog() && form.Dialog()->isVisible()) form.EndDialog(IDCANCEL);
                                      });
    EXPECT_TRUE(acted);
  }

  // Runs the form on `entry` until `inside` ends it; the form's result.
  int RunToEnd(ICorrLogEntry* entry, const std::function<void(CCorrLogEntryDetailsDlg&)>& inside) {
    CCorrLogEntryDetailsDlg form(entry, nullptr, task);
    int result = -1;
    EXPECT_TRUE(user::RunModal([&] { result = static_cast<int>(form.DoModal()); }, [&](QWidget*) { inside(form); }));
    return result;
  }

  static QAbstractButton* Button(CCorrLogEntryDetailsDlg& form, UINT id) {
    return qobject_cast<QAbstractButton*>(form.GetDlgItem(id)->GetSafeHwnd());
  }
  // The ▾ at the right of a combo.
  static QToolButton* Arrow(vydmDBComboBox* combo) { return combo->ImplWindow()->findChild<QToolButton*>(); }
  static void DropDown(vydmDBComboBox* combo) {
    user::Click(Arrow(combo));
    ASSERT_TRUE(user::WaitFor([combo] { return combo->IsDroppedDown(); }));
  }
  // What a list shows in its display column on its focus row.
  static QString FocusRowText(vydmDBComboBox* combo) {
    vydmDataSource* rows = combo->DropDown()->DataSource();
    return rows->ColValue(rows->IndexForColumn(combo->ImplControl()->DisplayColumn()));
  }

  vyTask task{3112, QStringLiteral("Correspondence Log Entry Details")};
};

TEST_F(EntryFormUser, ADueDateThatIsNoDateIsRefusedWithItsReasonAndKept) {
  Run([](CCorrLogEntryDetailsDlg& form) {
    QLineEdit* dueBy = form.DueByField()->Edit();
    user::Click(dueBy);
    user::Type("13/45/2026");
    user::ModalSeen box;  // a message box answered with Enter
    user::AnswerNextModal(Qt::Key_Return, &box);
    user::Click(Button(form, IDOK));
    ASSERT_EQ(box.shown, 1);
    EXPECT_EQ(box.title, "QZ Correspondence Logs");
    EXPECT_EQ(box.text, "Invalid Entry\n\nReason:  \"13/45/2026\" is not a valid date. Enter a date as MM/DD/YYYY.");
    EXPECT_TRUE(form.Dialog()->isVisible());
    EXPECT_TRUE(user::WaitFor([dueBy] { return user::FocusWidget() == dueBy; })) << Describe(user::FocusWidget());
    EXPECT_EQ(dueBy->text(), "13/45/2026");

    user::AnswerNextModal(Qt::Key_Return, &box);  // leaving the field says it again, and keeps the focus there
    user::Key(Qt::Key_Tab);
    EXPECT_EQ(box.shown, 2);
    EXPECT_TRUE(user::WaitFor([dueBy] { return user::FocusWidget() == dueBy; })) << Describe(user::FocusWidget());

    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::Type("3/19/2026");
    user::Key(Qt::Key_Tab);  // a date: no box, and the focus moves on
    EXPECT_EQ(box.shown, 2);
    EXPECT_NE(user::FocusWidget(), dueBy);
  });
}

TEST_F(EntryFormUser, AJobNotFoundIsSaidWhenItsFieldIsLeftAndTypingOnGoesNowhereElse) {
  Run([](CCorrLogEntryDetailsDlg& form) {
    vydmDBComboBox* job = form.JobField()->GetDBCombo()->GetQZDBCombo();
    QWidget* to = form.ToField()->ImplWindow()->GetSafeHwnd();
    user::Click(job->Edit());
    user::Type("J-998");
    QString said;
    bool upAfterTyping = false;
    user::OnNextModal([&](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) said = box->text();
      // The name meant for To, typed on before the box was seen, answers
      // nothing: the box waits to be read.
      user::Type("Ada Lindqvist");
      upAfterTyping = modal->isVisible();
      if (upAfterTyping) user::Key(Qt::Key_Return);
    });
    user::Click(to);  // leaves the job field
    EXPECT_TRUE(said.startsWith("Job Not Found")) << said.toStdString();
    EXPECT_TRUE(said.contains("Job J-998 does not exist")) << said.toStdString();
    EXPECT_TRUE(upAfterTyping);
    // The job stays as typed, with the focus, and nothing reached another field.
    EXPECT_TRUE(user::WaitFor([job] { return user::FocusWidget() == job->Edit(); })) << Describe(user::FocusWidget());
    EXPECT_EQ(job->CtrlValue(), QStringLiteral("J-998"));
    EXPECT_TRUE(form.ToField()->CtrlValue().isEmpty()) << form.ToField()->CtrlValue().toStdString();
    // Emptied, the job is no longer refused: the form may close.
    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::Key(Qt::Key_Backspace);
  });
}

TEST_F(EntryFormUser, AListChoosesWithOneClickOrEnterAndClosesOnEscapeOrAClickOutside) {
  Run([](CCorrLogEntryDetailsDlg& form) {
    vydmDBComboBox* job = form.JobField()->GetDBCombo()->GetQZDBCombo();
    vydmDBComboBox* from = form.FromField()->Control();
    QWidget* to = form.ToField()->ImplWindow()->GetSafeHwnd();

    // One click on a row chooses it; the focus moves on to From.
    DropDown(job);
    QTableView* jobs = job->DropDown()->ImplWindow();
    const QModelIndex second = jobs->model()->index(1, 0);
    const QString secondJob = second.data().toString();
    user::Click(jobs->viewport(), jobs->visualRect(second).center());
    EXPECT_FALSE(job->IsDroppedDown());
    EXPECT_EQ(job->CtrlValue(), secondJob);
    EXPECT_TRUE(Holds(from->ImplWindow(), user::FocusWidget())) << Describe(user::FocusWidget());

    // Enter chooses the row the keys moved to; the focus moves on to To,
    // not back to the job.
    DropDown(from);
    user::Key(Qt::Key_Down);
    const QString contact = FocusRowText(from);
    user::Key(Qt::Key_Return);
    EXPECT_FALSE(from->IsDroppedDown());
    EXPECT_EQ(from->CtrlValue(), contact);
    EXPECT_TRUE(Holds(to, user::FocusWidget())) << Describe(user::FocusWidget());

    // Escape closes a list and changes nothing; the focus is in its field.
    DropDown(job);
    user::Key(Qt::Key_Down);
    user::Key(Qt::Key_Escape);
    EXPECT_FALSE(job->IsDroppedDown());
    EXPECT_EQ(job->CtrlValue(), secondJob);
    EXPECT_TRUE(Holds(job->ImplWindow(), user::FocusWidget()));
    EXPECT_TRUE(form.Dialog()->isVisible());

    // A click outside closes it too.
    DropDown(from);
    user::Click(form.GetDlgItem(kComments)->GetSafeHwnd());
    EXPECT_TRUE(user::WaitFor([from] { return !from->IsDroppedDown(); }));
    EXPECT_EQ(from->CtrlValue(), contact);
    EXPECT_TRUE(vytest::SaveScreenshot(form.Dialog(), "entryform-user.png"));
  });
}

// Every drop-down of the form opened, moved in and closed from the
// keyboard, as a person who leaves the mouse alone does: the job, From, the
// lists, the section and the due date.
TEST_F(EntryFormUser, EveryDropDownOfTheFormOpensAndClosesFromTheKeyboard) {
  // The sections of the job that the job list's second row names.
  corrlogtest::AddJobSection(8, "03 30 00", "Cast-in-place concrete");
  corrlogtest::AddJobSection(8, "05 12 00", "Structural steel framing");
  user::UnansweredBoxes stray([](const QDialog&) { return true; });
  Run([](CCorrLogEntryDetailsDlg& form) {
    const user::DropDownField fields[] = {
        user::FormDropDown(form.JobField()->GetDBCombo()->GetQZDBCombo(), "Job"),
        user::FormDropDown(form.FromField()->GetQZDBCombo(), "From"),
        user::FormDropDown(form.List(kStatus), "Status"),
        user::FormDropDown(form.SpecSectionField()->GetQZDBCombo(), "Specification section"),
        user::FormDropDown(form.DueByField(), "Due by"),
        user::FormDropDown(form.List(kType), "Type"),
        user::FormDropDown(form.List(kUrgency), "Urgency"),
        user::FormDropDown(form.List(kSentVia), "Sent via"),
    };
    for (const user::DropDownField& field : fields) user::ExpectDropDownKeys(field);
    EXPECT_EQ(form.JobField()->GetDBCombo()->GetQZDBCombo()->CtrlValue(), "Harbour Tunnel (101300)");
    EXPECT_EQ(form.SpecSectionField()->GetQZDBCombo()->CtrlValue(), "05 12 00");
    EXPECT_TRUE(form.Dialog()->isVisible());
    EXPECT_TRUE(vytest::SaveScreenshot(form.Dialog(), "entryform-dropdowns-from-the-keyboard.png"));
  });
  EXPECT_TRUE(stray.Texts().isEmpty()) << stray.Texts().join(u'\n').toStdString();
}

// The job's specification sections drop down in a list as wide as its two
// columns: each section's description reads whole, with no scroll bar
// across the list.
TEST_F(EntryFormUser, TheSectionListShowsEachDescriptionWhole) {
  corrlogtest::AddJobSection(7, "06 10 00", "Rough Carpentry: loft framing and roof trusses");
  corrlogtest::AddJobSection(7, "09 29 00", "Gypsum Board: unit partitions");
  Run([](CCorrLogEntryDetailsDlg& form) {
    user::Click(form.JobField()->GetDBCombo()->GetQZDBCombo()->Edit());
    user::Type("101234");
    user::Key(Qt::Key_Tab);
    vydmDBComboBox* sections = form.SpecSectionField()->GetQZDBCombo();
    DropDown(sections);
    QTableView* list = sections->DropDown()->ImplWindow();
    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      const QModelIndex description = list->model()->index(row, 1);
      const QString text = description.data().toString();
      if (text.isEmpty()) continue;
      shown << text;
      EXPECT_GE(list->visualRect(description).width(), list->fontMetrics().horizontalAdvance(text))
          << text.toStdString();
    }
    EXPECT_EQ(shown, QStringList({"Rough Carpentry: loft framing and roof trusses", "Gypsum Board: unit partitions"}));
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(vytest::SaveScreenshot(QApplication::activePopupWidget(), "entryform-sectionlist.png"));
    user::Key(Qt::Key_Escape);
  });
}

TEST_F(EntryFormUser, TheContactPickerOpensOverTheForm) {
  Run([](CCorrLogEntryDetailsDlg& form) {
    QRect picker;
    QString title;
    user::OnNextModal([&](QWidget* modal) {
      picker = modal->frameGeometry();
      title = modal->windowTitle();
      user::Key(Qt::Key_Escape);
    });
    user::Click(form.ToField()->FindButton()->GetSafeHwnd());
    EXPECT_EQ(title, "Select Contacts");
    EXPECT_TRUE(form.Dialog()->frameGeometry().contains(picker.center()))
        << picker.x() << "," << picker.y() << " over " << form.Dialog()->x() << "," << form.Dialog()->y();
  });
}

// The form typed through from the job to the comments as a person types
// it: after each field's text and Tab the next keys land in the next field
// (the list buttons beside the fields are passed by: a space in a name
// presses none), no window opens, Tab in Subject and Comments moves on
// instead of typing a tab, Shift+Tab goes back, and the entry holds what
// was typed.
TEST_F(EntryFormUser, TheFormTypedThroughWithTabTakesEachFieldAndOpensNoWindow) {
  struct Step {
    const char* field;
    std::function<QWidget*(CCorrLogEntryDetailsDlg&)> area;
    const char* typed;
  };
  const auto dialogItem = [](UINT id) {
    return [id](CCorrLogEntryDetailsDlg& form) { return form.GetDlgItem(id)->GetSafeHwnd(); };
  };
  const std::vector<Step> steps = {
      {"Job", [](CCorrLogEntryDetailsDlg& form) { return form.JobField()->GetDBCombo()->GetQZDBCombo()->Edit(); },
       "101234"},
      {"From", [](CCorrLogEntryDetailsDlg& form) { return form.FromField()->Control()->GetSafeHwnd(); },
       "Quay Architects"},
      {"To", [](CCorrLogEntryDetailsDlg& form) { return form.ToField()->ImplWindow()->GetSafeHwnd(); },
       "Harbour Owner"},
      {"Cc", [](CCorrLogEntryDetailsDlg& form) { return form.CcField()->ImplWindow()->GetSafeHwnd(); },
       "Quay Architects"},
      {"Subject", dialogItem(kSubject), "Tender drawings for the quay"},
      {"Comments", dialogItem(kComments), "Rev B, two sets"},
      {"Status", [](CCorrLogEntryDetailsDlg& form) { return form.List(kStatus)->GetSafeHwnd(); }, nullptr},
  };
  user::UnansweredBoxes stray([](const QDialog&) { return true; });
  const CComPtr<ICorrLogEntry> entry = NewEntry();
  ASSERT_TRUE(entry);
  bool noticed = false;
  const int result = RunToEnd(entry, [&](CCorrLogEntryDetailsDlg& form) {
    user::Click(steps.front().area(form));
    for (size_t at = 0; at + 1 < steps.size(); ++at) {
      const Step& step = steps[at];
      ASSERT_TRUE(user::WaitFor([&] { return Holds(step.area(form), user::FocusWidget()); }))
          << step.field << ": the keys go to " << Describe(user::FocusWidget());
      user::Type(QString::fromLatin1(step.typed));
      user::Key(Qt::Key_Tab);
      const Step& next = steps[at + 1];
      EXPECT_TRUE(user::WaitFor([&] { return Holds(next.area(form), user::FocusWidget()); }))
          << "Tab after " << step.field << " went to " << Describe(user::FocusWidget()) << ", not " << next.field;
      EXPECT_EQ(QApplication::activeModalWidget(), form.Dialog()) << "after " << step.field;
    }
    // Shift+Tab goes back to the comments, which hold no tab.
    user::Key(Qt::Key_Backtab);
    EXPECT_TRUE(user::WaitFor([&] { return Holds(steps[5].area(form), user::FocusWidget()); }))
        << Describe(user::FocusWidget());
    user::Key(Qt::Key_Backtab);
    EXPECT_TRUE(user::WaitFor([&] { return Holds(steps[4].area(form), user::FocusWidget()); }))
        << Describe(user::FocusWidget());
    EXPECT_EQ(form.GetDlgItem(kSubject)->GetWindowText(), "Tender drawings for the quay");
    EXPECT_EQ(form.GetDlgItem(kComments)->GetWindowText(), "Rev B, two sets");
    EXPECT_TRUE(vytest::SaveScreenshot(form.Dialog(), "entryform-typedwithtab.png"));
    corrlogtest::AcceptNotice(&noticed);
    user::ClickButton(form.Dialog(), QStringLiteral("OK"));
  });
  EXPECT_TRUE(stray.Texts().isEmpty()) << stray.Texts().join(u'\n').toStdString();
  ASSERT_EQ(result, IDOK);
  EXPECT_TRUE(noticed);
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(entry.p)->Save());
  LONG id = 0;
  ASSERT_EQ(S_OK, entry->get_ID(&id));
  const QStringList stored = corrlogtest::PeerReads(Folder(), id);
  const auto expect = [&stored](const QString& line) {
    EXPECT_TRUE(stored.contains(line)) << line.toStdString() << "\n" << stored.join(u'\n').toStdString();
  };
  expect(QStringLiteral("JobID=7"));
  expect(QStringLiteral("Subject=Tender drawings for the quay"));
  expect(QStringLiteral("Comments=Rev B, two sets"));
  for (const auto& [name, contact] : {std::pair{"FromXML=", "ARCH-2"}, {"ToXML=", "OWNER-1"}, {"CcXML=", "ARCH-2"}}) {
    EXPECT_TRUE(stored.filter(QString::fromLatin1(name)).join(QString()).contains(QString::fromLatin1(contact)))
        << name << "\n" << stored.join(u'\n').toStdString();
  }
}

// Ctrl+C with nothing selected, then every way to paste, in every field
// that takes text: the clipboard holds nothing (nobody owns it), so nothing
// changes and the form stays up (this Qt's text edits end the program on
// such a paste); a clipboard holding text still pastes.
TEST_F(EntryFormUser, APasteFromAnEmptyClipboardChangesNoFieldAndTheFormStays) {
  struct Field {
    const char* name;
    std::function<QWidget*(CCorrLogEntryDetailsDlg&)> editor;
  };
  const auto dialogItem = [](UINT id) {
    return [id](CCorrLogEntryDetailsDlg& form) { return form.GetDlgItem(id)->GetSafeHwnd(); };
  };
  const std::vector<Field> fields = {
      {"Subject", dialogItem(kSubject)},
      {"Comments", dialogItem(kComments)},
      {"Job", [](CCorrLogEntryDetailsDlg& form) { return form.JobField()->GetDBCombo()->GetQZDBCombo()->Edit(); }},
      {"From", [](CCorrLogEntryDetailsDlg& form) { return form.FromField()->Control()->Edit(); }},
      {"To", [](CCorrLogEntryDetailsDlg& form) { return form.ToField()->ImplWindow()->GetSafeHwnd(); }},
      {"Due by", [](CCorrLogEntryDetailsDlg& form) { return form.DueByField()->Edit(); }},
      {"Type", [](CCorrLogEntryDetailsDlg& form) { return form.List(kType)->GetSafeHwnd(); }},
  };
  Run([&](CCorrLogEntryDetailsDlg& form) {
    for (const Field& field : fields) {
      QWidget* editor = field.editor(form);
      ASSERT_TRUE(editor) << field.name;
      user::Click(editor);
      ASSERT_TRUE(user::WaitFor([editor] { return user::FocusWidget() == editor; }))
          << field.name << ": " << Describe(user::FocusWidget());
      const QString before = user::EditorText(editor);
      user::PasteFromAnEmptyClipboard(editor);
      ASSERT_TRUE(form.Dialog() && form.Dialog()->isVisible()) << field.name;
      EXPECT_EQ(user::EditorText(editor), before) << field.name;
      EXPECT_EQ(QApplication::activeModalWidget(), form.Dialog()) << field.name;
    }
    QWidget* subject = fields.front().editor(form);
    user::Click(subject);
    QGuiApplication::clipboard()->setText(QStringLiteral("Pasted subject"));
    user::Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(user::EditorText(subject), "Pasted subject");
  });
}

// The companies "Setup Person" offers (for a contact typed that the address
// book does not know) are in the order of their names, so that the first
// Down arrow in the list gives the first of them.
TEST_F(EntryFormUser, SetupPersonListsTheCompaniesByName) {
  const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QStringLiteral(
      "[contacts]\nID | Name | Type | SortAs\nC-9 | Bright Electric | 1 | BRIGHT\nC-10 | alder glazing | 1 | ALDER\n"));
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  QStringList listed;
  QString chosen;
  const bool opened = user::RunModal(
      [] { (void)qzAddressBookInterface::Instance()->AddPerson(QStringLiteral("Dana Fox"), nullptr); },
      [&](QWidget* setup) {
        EXPECT_EQ(setup->windowTitle(), "Setup Person");
        auto* company = setup->findChild<QComboBox*>(QStringLiteral("Company"));
        ASSERT_NE(company, nullptr);
        for (int row = 0; row < company->count(); ++row) listed << company->itemText(row);
        user::Key(Qt::Key_C, Qt::AltModifier);
        EXPECT_EQ(user::FocusWidget(), company);
        user::Key(Qt::Key_Down);
        chosen = company->currentText();
        user::ClickButton(setup, QStringLiteral("Cancel"));
      });
  EXPECT_TRUE(opened);
  EXPECT_EQ(listed, QStringList({"", "alder glazing", "Bright Electric", "Harbour Owner", "Quay Architects"}));
  EXPECT_EQ(chosen, "alder glazing");
}

}  // namespace

namespace {

// The keys of the field the form's tests type into: the edit inside it
// that takes them.
QWidget* SubjectEdit(CCorrLogEntryDetailsDlg& form) { return form.GetDlgItem(kSubject)->GetSafeHwnd(); }
QWidget* ToEdit(CCorrLogEntryDetailsDlg& form) { return form.ToField()->ImplWindow()->GetSafeHwnd(); }
QWidget* CcEdit(CCorrLogEntryDetailsDlg& form) { return form.CcField()->ImplWindow()->GetSafeHwnd(); }

// A job chosen in Find Job, opened with the button beside the job field,
// is the entry's job as one typed there is once the field is left: taken by
// Return, OK or a double click, the field shows it with the keys, and Tab
// goes on to From with the entry on that job.  A closed job asks first
// (QZ0607) as the field is left: No keeps the keys in the field and the
// entry off the job.
TEST_F(EntryFormUser, AJobChosenInFindJobIsTheEntrysJobOnceTheFieldIsLeft) {
  corrlogtest::AddMasterRecord<Job>([](JobData& job) {
    job.JID = 10;
    job.JNUM = QStringLiteral("101400");
    job.JDESC = QStringLiteral("Old Quay");
    job.JNAME = qzJobDBCombo::GenerateJobName(job.JDESC, job.JNUM);
    job.JSTATUS = JobData::JobStatusClosed;
  });
  struct Choice {
    user::FindChoice how;
    const char* typed;
    const char* row;
    QList<UINT> asked;  // the questions as the field is left, and their answers
    QList<int> answers;
    QString shown;      // the job field's text
    LONG job;           // the entry's job then (0: none, the keys kept in the field)
  };
  const Choice choices[] = {
      {user::FindChoice::Return, "1013", "101300", {}, {}, "Harbour Tunnel (101300)", 8},
      {user::FindChoice::OK, "1013", "101300", {}, {}, "Harbour Tunnel (101300)", 8},
      {user::FindChoice::DoubleClick, "1013", "101300", {}, {}, "Harbour Tunnel (101300)", 8},
      {user::FindChoice::Return, "1014", "101400", {kMessageClosedJobAsk}, {hqmAnswerYes}, "Old Quay (101400)", 10},
      {user::FindChoice::Return, "1014", "101400", {kMessageClosedJobAsk}, {hqmAnswerNo}, "Old Quay (101400)", 0},
  };
  for (const Choice& choice : choices) {
    SCOPED_TRACE(std::string(user::FindChoiceName(choice.how)) + ", " + choice.typed +
                 (choice.answers == QList<int>{hqmAnswerNo} ? ", No" : ""));
    const CComPtr<ICorrLogEntry> entry = NewEntry();
    ASSERT_TRUE(entry);
    sink.messages.clear();
    sink.answers = choice.answers;
    RunToEnd(entry, [&](CCorrLogEntryDetailsDlg& form) {
      vydmDBComboBox* job = form.JobField()->GetDBCombo()->GetQZDBCombo();
      bool chosen = false;
      user::OnNextModal([&](QWidget* find) {
        chosen = user::ChooseInFindWindow(find, QString::fromLatin1(choice.typed), QString::fromLatin1(choice.row),
                                          choice.how);
      });
      user::Click(form.JobField()->GetListButton()->GetSafeHwnd());
      EXPECT_TRUE(user::WaitFor([&] { return chosen && QApplication::activeModalWidget() == form.Dialog(); }));
      EXPECT_EQ(job->CtrlValue(), choice.shown);
      EXPECT_TRUE(user::WaitFor([job] { return user::FocusWidget() == job->Edit(); })) << Describe(user::FocusWidget());
      user::Key(Qt::Key_Tab);
      QWidget* next = choice.job != 0 ? form.FromField()->Control()->GetSafeHwnd() : job->Edit();
      EXPECT_TRUE(user::WaitFor([next] { return Holds(next, user::FocusWidget()); })) << Describe(user::FocusWidget());
      EXPECT_EQ(sink.Ids(), choice.asked) << sink.Said().toStdString();
      LONG taken = -1;
      EXPECT_EQ(S_OK, entry->get_JobID(&taken));
      EXPECT_EQ(taken, choice.job);
      // Emptied, the job field lets the form close.
      user::Click(job->Edit());
      user::Key(Qt::Key_A, Qt::ControlModifier);
      user::Key(Qt::Key_Backspace);
      form.EndDialog(IDCANCEL);
    });
  }
}

}  // namespace

// Return in every open list of the form, a look-up's or a plain one's, and
// in the open calendar of the due date takes the row (the day) the keys
// moved to and then does what Return does in every field of the form: the
// keys go on to the next field in Tab order, so that a name typed next
// never lands in the field just chosen.
TEST_F(EntryFormUser, ReturnInEveryOpenListTakesTheChoiceAndMovesToTheNextField) {
  // The sections of the job that the job list's second row names.
  corrlogtest::AddJobSection(8, "03 30 00", "Cast-in-place concrete");
  corrlogtest::AddJobSection(8, "05 12 00", "Structural steel framing");
  using Part = std::function<CWnd*(CCorrLogEntryDetailsDlg&)>;
  using Area = std::function<QWidget*(CCorrLogEntryDetailsDlg&)>;
  const auto list = [](UINT id) -> Part { return [id](CCorrLogEntryDetailsDlg& form) { return form.List(id); }; };
  const auto listArea = [](UINT id) -> Area {
    return [id](CCorrLogEntryDetailsDlg& form) { return form.List(id)->GetSafeHwnd(); };
  };
  const struct {
    const char* name;
    Part field;
    const char* next;
    Area nextArea;
  } lists[] = {
      {"Job", [](CCorrLogEntryDetailsDlg& form) { return form.JobField()->GetDBCombo()->GetQZDBCombo(); }, "From",
       [](CCorrLogEntryDetailsDlg& form) { return form.FromField()->Control()->GetSafeHwnd(); }},
      {"From", [](CCorrLogEntryDetailsDlg& form) { return form.FromField()->GetQZDBCombo(); }, "To", ToEdit},
      {"Status", list(kStatus), "Specification section",
       [](CCorrLogEntryDetailsDlg& form) { return form.SpecSectionField()->GetQZDBCombo()->GetSafeHwnd(); }},
      {"Specification section", [](CCorrLogEntryDetailsDlg& form) { return form.SpecSectionField()->GetQZDBCombo(); },
       "Due by", [](CCorrLogEntryDetailsDlg& form) { return form.DueByField()->GetSafeHwnd(); }},
      {"Due by", [](CCorrLogEntryDetailsDlg& form) { return form.DueByField(); }, "Type", listArea(kType)},
      {"Type", list(kType), "Urgency", listArea(kUrgency)},
      {"Urgency", list(kUrgency), "Sent via", listArea(kSentVia)},
      {"Sent via", list(kSentVia), "OK", [](CCorrLogEntryDetailsDlg& form) { return Button(form, IDOK); }},
  };
  user::UnansweredBoxes stray([](const QDialog&) { return true; });
  Run([&](CCorrLogEntryDetailsDlg& form) {
    for (const auto& c : lists) {
      SCOPED_TRACE(c.name);
      const user::DropDownField field = user::FormDropDown(c.field(form), QString::fromLatin1(c.name));
      field.reach();
      ASSERT_TRUE(user::WaitFor(field.focused)) << "the keys are in " << Describe(user::FocusWidget());
      user::Key(Qt::Key_Down, Qt::AltModifier);
      ASSERT_TRUE(user::WaitFor(field.open)) << "Alt+Down opens no list";
      user::Key(Qt::Key_Down);
      const QString reached = field.onRow();
      user::Key(Qt::Key_Return);
      EXPECT_TRUE(user::WaitFor([&] { return !field.open(); })) << "Return does not close the list";
      EXPECT_EQ(field.value(), reached) << "Return did not take the row reached";
      QWidget* next = c.nextArea(form);
      EXPECT_TRUE(user::WaitFor([next] { return Holds(next, user::FocusWidget()); }))
          << "after Return the keys are in " << Describe(user::FocusWidget()) << ", not in " << c.next;
      EXPECT_EQ(QApplication::activeModalWidget(), form.Dialog());
    }
  });
  EXPECT_TRUE(stray.Texts().isEmpty()) << stray.Texts().join(u'\n').toStdString();
}

// An access key (Alt with a letter) that no button of the form takes types
// nothing in any field that takes text, the contact fields as the others;
// the keys stay in the field.
TEST_F(EntryFormUser, AnAccessKeyNoButtonTakesTypesNothingInAnyField) {
  using Area = std::function<QWidget*(CCorrLogEntryDetailsDlg&)>;
  const struct {
    const char* name;
    Area edit;
  } fields[] = {
      {"Job", [](CCorrLogEntryDetailsDlg& form) { return form.JobField()->GetDBCombo()->GetQZDBCombo()->Edit(); }},
      {"From", [](CCorrLogEntryDetailsDlg& form) { return form.FromField()->Control()->Edit(); }},
      {"To", ToEdit},
      {"Cc", CcEdit},
      {"Subject", SubjectEdit},
      {"Comments", [](CCorrLogEntryDetailsDlg& form) { return form.GetDlgItem(kComments)->GetSafeHwnd(); }},
      {"Due by", [](CCorrLogEntryDetailsDlg& form) { return form.DueByField()->Edit(); }},
  };
  Run([&](CCorrLogEntryDetailsDlg& form) {
    for (const auto& field : fields) {
      QWidget* edit = field.edit(form);
      user::Click(edit);
      ASSERT_TRUE(user::WaitFor([edit] { return user::FocusWidget() == edit; }))
          << field.name << ": the keys are in " << Describe(user::FocusWidget());
      const QString before = user::EditorText(edit);
      for (const Qt::Key key : {Qt::Key_Y, Qt::Key_Q, Qt::Key_Z}) user::Key(key, Qt::AltModifier);
      EXPECT_EQ(user::EditorText(edit), before) << field.name;
      EXPECT_EQ(user::FocusWidget(), edit) << field.name << ": the keys went to " << Describe(user::FocusWidget());
      EXPECT_EQ(QApplication::activeModalWidget(), form.Dialog()) << field.name;
      // Whatever was typed is taken back, so that the field may be left.
      user::Key(Qt::Key_A, Qt::ControlModifier);
      user::Key(Qt::Key_Backspace);
    }
  });
}

// Escape with a change typed asks whether to drop the changes, from the
// contact fields as from the others (No keeps the form and what was typed).
TEST_F(EntryFormUser, EscapeAsksToCancelTheChangesFromEveryField) {
  using Area = std::function<QWidget*(CCorrLogEntryDetailsDlg&)>;
  const struct {
    const char* name;
    Area edit;
  } fields[] = {{"Subject", SubjectEdit}, {"To", ToEdit}, {"Cc", CcEdit}};
  Run([&](CCorrLogEntryDetailsDlg& form) {
    for (const auto& field : fields) {
      QWidget* edit = field.edit(form);
      user::Click(edit);
      ASSERT_TRUE(user::WaitFor([edit] { return user::FocusWidget() == edit; })) << field.name;
      user::Type("Zz");
      const QString typed = user::EditorText(edit);
      user::ModalSeen asked;
      user::AnswerNextModal(QStringLiteral("No"), &asked);
      user::Key(Qt::Key_Escape);
      EXPECT_TRUE(user::WaitFor([&asked] { return asked.shown > 0; })) << field.name << ": Escape asked nothing";
      EXPECT_TRUE(asked.text.startsWith("Cancel Changes?")) << field.name << ": " << asked.text.toStdString();
      EXPECT_TRUE(form.Dialog()->isVisible()) << field.name;
      EXPECT_EQ(user::EditorText(edit), typed) << field.name;
      // Taken back, so that the field may be left (a name that is no
      // contact would be asked about).
      user::Key(Qt::Key_A, Qt::ControlModifier);
      user::Key(Qt::Key_Backspace);
      EXPECT_EQ(user::EditorText(edit), QString()) << field.name;
    }
  });
}

// A name in Cc that is no contact (and that the user may not add to the
// address book) is refused when the field is left, in a box that names the
// field and the name and shows its whole title; the name stays, with the
// keys.
TEST_F(EntryFormUser, ANameInCcThatIsNoContactIsRefusedNamingTheFieldAndTheName) {
  Run([](CCorrLogEntryDetailsDlg& form) {
    QWidget* cc = CcEdit(form);
    user::Click(cc);
    user::Type("Zed Nobody");
    QString title;
    QString text;
    int room = 0;
    int needed = 0;
    user::OnNextModal([&](QWidget* box) {
      title = box->windowTitle();
      if (auto* message = qobject_cast<QMessageBox*>(box)) text = message->text();
      needed = user::TitleBarWidthNeeded(box);
      room = box->width();
      EXPECT_TRUE(vytest::SaveScreenshot(box, "entryform-cc-refused.png"));
      user::Key(Qt::Key_Return);
    });
    user::Click(SubjectEdit(form));  // leaves Cc
    ASSERT_FALSE(title.isEmpty()) << "no refusal";
    EXPECT_EQ(title, "QZ Correspondence Logs");
    EXPECT_GE(room, needed) << "the box cuts its title";
    EXPECT_TRUE(text.startsWith("Invalid Entry\n\nReason:  ")) << text.toStdString();
    EXPECT_TRUE(text.contains("Cc")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"Zed Nobody\"")) << text.toStdString();
    EXPECT_TRUE(user::WaitFor([cc] { return user::FocusWidget() == cc; })) << Describe(user::FocusWidget());
    EXPECT_EQ(user::EditorText(cc), "Zed Nobody");
    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::Key(Qt::Key_Backspace);
  });
}
