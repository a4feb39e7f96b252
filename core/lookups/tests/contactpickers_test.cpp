// The address book's pickers and set-up forms through the gateway, as a
// user works them: a contact picked from the built-in list, the contacts of
// a multi-contact field chosen with its List Contacts button (pre-selected,
// then changed, a distribution list giving its members), a company and a
// person set up from a typed name.

#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcontactcombodataset.h"
#include "core/contacts/qzmulticontacteditbox.h"
#include "core/contacts/xmldocuments.h"
#include "lookupsfixture.h"
#include "suite/vyAddressBook.h"
#include "vydm/grid.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using lookupstest::LookupsTest;
using lookupstest::StoredValue;

// The dialogs under test are modal: the call that opens one returns only when it is closed. Each
// test therefore queues the user's actions with WhenPicked or WhenSetUp first and then makes the
// call that opens the dialog.
class ContactPickersTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    LoadContacts(lookupstest::kStandardContacts);
  }

  // When the picker opens: `act` on its list, then OK (or Cancel).
  void WhenPicked(std::function<void(QWidget* dialog, QListWidget* list)> act, bool ok = true) {
    // A zero timer fires once an event loop runs, which here is the dialog's own. The lambda holds
    // a copy of act, but what act captures by reference must live until the dialog call returns.
    QTimer::singleShot(0, &timers, [this, act, ok] {
      QWidget* dialog = QApplication::activeModalWidget();
      auto* list = dialog ? dialog->findChild<QListWidget*>() : nullptr;
      auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
      // Without a list and buttons this is not a picker, and opened stays false.
      if (!list || !buttons) return;
      opened = true;
      act(dialog, list);
      buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
  }
  static QStringList Names(QListWidget* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row) names << list->item(row)->text();
    return names;
  }
  // Adds to what is already selected in a list that allows several choices, so pre-selected
  // contacts stay chosen.
  static void Select(QListWidget* list, const QString& name) {
    for (QListWidgetItem* item : list->findItems(name, Qt::MatchExactly)) item->setSelected(true);
  }

  // When a set-up form opens: `act` on it, then OK (or Cancel).
  void WhenSetUp(std::function<void(QWidget* dialog)> act, bool ok = true) {
    QTimer::singleShot(0, &timers, [this, act, ok] {
      QWidget* dialog = QApplication::activeModalWidget();
      auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
      // A set-up form is recognised by its line edit with the object name "Name".
      if (!buttons || !dialog->findChild<QLineEdit*>("Name")) return;
      opened = true;
      act(dialog);
      buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
  }
  // The job must already exist. Its distribution group has to be set before a data set is made for
  // the job, so that the data set finds it.
  void SetDistributionGroup(long jobId, const char* group) {
    Job job(master, 0);
    job.Data().JID = jobId;
    ASSERT_EQ(job.FetchEQ(true), vyioStatus::Success);
    job.Data().JDSTLST = QString::fromLatin1(group);
    ASSERT_EQ(job.Update(nullptr), vyioStatus::Success);
  }

  // Context object of the queued timers: a timer that has not fired is dropped when this object is
  // destroyed with the fixture.
  QObject timers;
  // Set once a dialog has been found and never reset, so within one test it vouches only for the
  // first dialog.
  bool opened = false;
};

// Ann Lee and Bob Ray are on the distribution list "Site Team" of the job's
// distribution group "JD"; "Empty List" has no members.
const char kListContacts[] = R"(
[contacts]
ID   | Name        | Type | RelatedID | SortAs | GroupID | IsInactive
P-1  | Ann Lee     | 2    |           | LEE    | D-1     | 0
P-2  | Bob Ray     | 2    |           | RAY    | D-1     | 0
C-1  | Carla Works | 1    |           | CARLA  |         | 0
C-2  | Old Works   | 1    |           | OLD    |         | 1
D-1  | Site Team   | 3    |           | TEAM   | JD      | 0
D-2  | Empty List  | 3    |           | EMPTY  | JD      | 0
)";

TEST_F(ContactPickersTest, APickedContactComesBackAndCancelGivesNone) {
  QStringList listed;
  WhenPicked([&](QWidget* dialog, QListWidget* list) {
    EXPECT_EQ(dialog->windowTitle(), "Select Contact");
    listed = Names(list);
    Select(list, "Bob Ray");
  });
  EXPECT_EQ(qzAddressBookInterface::Instance()->SelectContact({}, {}, nullptr), "P-2");
  EXPECT_TRUE(opened);
  // Distribution lists are not offered among the contacts.
  EXPECT_EQ(listed, QStringList({"Carla Works", "Old Works", "Ann Lee", "Bob Ray"}));
  EXPECT_TRUE(sink.messages.isEmpty());

  // A row is selected and then cancelled, so the empty result comes from Cancel and not from an
  // empty selection.
  WhenPicked([&](QWidget*, QListWidget* list) { Select(list, "Ann Lee"); }, false);
  EXPECT_EQ(qzAddressBookInterface::Instance()->SelectContact({}, {}, nullptr), "");
}

TEST_F(ContactPickersTest, TheListButtonOfAMultiContactFieldReplacesItsContactsWithThePicked) {
  qzContactComboDataSet dataSet(task, true, 0);
  QWidget form;
  form.resize(420, 40);
  CWnd formWnd;
  formWnd.Attach(&form);
  // Stands in for the bound column: the box reads its contacts from here and WriteToDS puts them
  // back as XML.
  StoredValue stored;
  {
    CContactsXML xml;
    xml.LoadXML({});
    xml.AddContact("P-1", "Ann Lee");
    // This id is not in the address book, so the picker has no row for it.
    xml.AddContact("GONE", "Someone Gone");
    xml.AddContact("P-2", "Bob Ray");
    stored.value = *xml.GetXML();
  }
  qzMultiContactEditBox box(&formWnd, 600, 601, vydmControlAttribs(5, 8, 340, 24), vydmDEXProxy(&stored), dataSet, 200);
  box.Read();
  form.show();
  QStringList preselected;
  WhenPicked([&](QWidget* dialog, QListWidget* list) {
    EXPECT_EQ(dialog->windowTitle(), "Select Contacts");
    // Read before Carla Works is selected, so it holds only what the picker itself marked.
    for (QListWidgetItem* item : list->selectedItems()) preselected << item->text();
    Select(list, "Carla Works");
    // The field with its contacts beside the open picker.
    QPixmap field = form.grab();
    QPixmap picker = dialog->grab();
    // The picture is as high as the taller of the two, with a gap of 10 between them, so neither
    // is cut off.
    QPixmap both(field.width() + picker.width() + 10, std::max(field.height(), picker.height()));
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, field);
    painter.drawPixmap(field.width() + 10, 0, picker);
    painter.end();
    EXPECT_TRUE(both.save(QDir(LookupsTest::ScreenshotFolder()).filePath("MultiContactEditWithPicker.png")));
  });
  // The click returns only after the queued action has closed the picker.
  QTest::mouseClick(box.FindButton()->GetSafeHwnd(), Qt::LeftButton);
  EXPECT_TRUE(opened);
  EXPECT_EQ(preselected, QStringList({"Ann Lee", "Bob Ray"}));  // the unknown id is not pre-selected
  // The names come in the picker's order, not the stored one, so Carla Works is first. Someone
  // Gone disappears because the picked contacts replace the old ones instead of being merged with
  // them.
  EXPECT_EQ(box.CtrlValue(), "Carla Works; Ann Lee; Bob Ray; ");
  ASSERT_TRUE(box.WriteToDS());
  CContactsXML written;
  ASSERT_TRUE(written.LoadXML(stored.value));
  EXPECT_EQ(written.ItemCount(), 3);
  // The form is a local of the test, so the wrapper gives it up before both go out of scope.
  formWnd.Detach();
}

TEST_F(ContactPickersTest, ADistributionListChosenForAFieldGivesItsMembersOnce) {
  LoadContacts(kListContacts);
  // P-2 stays first. D-1 stands for P-1 and P-2, of which only P-1 is new. GONE is unknown and
  // passes through unchanged, D-2 has no members and adds nothing, and the last P-1 is already
  // there.
  EXPECT_EQ(qzExpandDistributionLists({"P-2", "D-1", "GONE", "D-2", "P-1"}), std::vector<CString>({"P-2", "P-1", "GONE"}));

  AddJobs({{1, "101234", "Harbour Bridge"}});
  SetDistributionGroup(1, "JD");
  qzContactComboDataSet dataSet(task, false, 1);
  QWidget form;
  CWnd formWnd;
  formWnd.Attach(&form);
  StoredValue stored;
  qzMultiContactEditBox box(&formWnd, 600, 601, vydmControlAttribs(5, 8, 340, 24), vydmDEXProxy(&stored), dataSet, 200);
  box.Read();
  QStringList listed;
  WhenPicked([&](QWidget*, QListWidget* list) {
    listed = Names(list);
    Select(list, "Site Team");
  });
  QTest::mouseClick(box.FindButton()->GetSafeHwnd(), Qt::LeftButton);
  // Only the two lists carry the group JD. Ann Lee and Bob Ray belong to D-1, so they are not
  // offered themselves and reach the field only as members of the chosen list.
  EXPECT_EQ(listed, QStringList({"Empty List", "Site Team"}));
  EXPECT_EQ(box.CtrlValue(), "Ann Lee; Bob Ray; ");
  formWnd.Detach();
}

TEST_F(ContactPickersTest, TheSetUpFormsSaveANewContactStartedFromTheTypedName) {
  qzAddressBookInterface* book = qzAddressBookInterface::Instance();
  QStringList companies;
  WhenSetUp([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Setup Person");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("Name")->text(), "Dana Fox");
    auto* company = dialog->findChild<QComboBox*>("Company");
    for (int row = 0; row < company->count(); ++row) companies << company->itemText(row);
    // The company is chosen by name, while the saved person is expected to hold its id, C-1, as
    // checked below through get_RelatedID.
    company->setCurrentText("Carla Works");
    dialog->resize(360, 200);
    EXPECT_TRUE(LookupsTest::SaveScreenshot(dialog, "PersonSetup.png"));
  });
  // Returns the new contact's id after the queued OK has saved the form.
  const CString person = book->AddPerson("Dana Fox", nullptr);
  EXPECT_TRUE(opened);
  EXPECT_EQ(companies, QStringList({"", "Carla Works"}));  // inactive companies are not offered
  EXPECT_EQ(person, "P-3");
  EXPECT_EQ(book->GetName(person), "Dana Fox");
  CComPtr<IContact> contact;
  ASSERT_EQ(book->GetContact(person, contact, true), S_OK);
  CComBSTR related;
  ASSERT_EQ(contact->get_RelatedID(&related), S_OK);
  EXPECT_EQ(related.ToQString(), "C-1");

  // A company without a name is refused and the form stays open.
  QString problem;
  WhenSetUp([&](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("Name")->clear();
    // This OK is pressed inside the action while the name is blank, so the form shows its problem
    // text and stays open. The name is then filled in, and the OK that WhenSetUp presses
    // afterwards saves the company.
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    problem = dialog->findChild<QLabel*>("Problem")->text();
    EXPECT_TRUE(dialog->isVisible());
    dialog->findChild<QLineEdit*>("Name")->setText("Eve Builders");
  });
  EXPECT_EQ(book->AddCompany("", nullptr), "C-3");
  EXPECT_EQ(problem, "Enter the contact's name.");
  EXPECT_EQ(book->GetName("C-3"), "Eve Builders");

  // The form already holds a usable name, so the empty id is due to Cancel alone.
  WhenSetUp([](QWidget*) {}, false);
  EXPECT_EQ(book->AddCompany("Never Saved", nullptr), "");
  // The refusal above appeared in the form's own Problem label, so no message reached the sink.
  EXPECT_TRUE(sink.messages.isEmpty());
}

}  // namespace
