// The single-contact field whose value is contacts XML: the stored
// contact's name shown, a typed or listed name stored as XML with its id,
// a name that is no contact refused, an emptied field storing no contact.

#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcontactcombodataset.h"
#include "core/contacts/qzcontactdbcombo.h"
#include "core/contacts/qzcontactdbxmlcombo.h"
#include "core/contacts/selectnewcontacttype.h"
#include "core/contacts/xmldocuments.h"
#include "lookupsfixture.h"
#include "vydm/grid.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

using lookupstest::LookupsTest;
using lookupstest::StoredValue;

// The groups split the contacts between the jobs set up below: G-A gives job 1 Ann Lee and Carla
// Works, G-B gives job 2 only Bob Ray.
const char kXmlComboContacts[] = R"(
[contacts]
ID   | Name        | Type | RelatedID | SortAs | GroupID | IsInactive
P-1  | Ann Lee     | 2    |           | LEE    | G-A     | 0
P-2  | Bob Ray     | 2    |           | RAY    | G-B     | 0
C-1  | Carla Works | 1    |           | CARLA  | G-A     | 0
)";

// Builds the expected XML with the same class that the tests read it back with, so the comparisons
// don't depend on how the text is laid out. An empty id gives a document without contacts.
QString OneContact(const QString& id, const QString& name) {
  CContactsXML xml;
  xml.LoadXML({});
  if (!id.isEmpty()) xml.AddContact(id, name);
  return *xml.GetXML();
}

class XmlContactComboTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    LoadContacts(kXmlComboContacts);
    AddJobs({{1, "101234", "Harbour Bridge"}, {2, "101300", "Harbour Tunnel"}});
    // Each job is fetched by its JID before its list is set, so that the update changes an
    // existing record. The lists must be in place before the data set for job 1 is created.
    for (const auto& [job, group] : {std::pair{1L, "G-A"}, std::pair{2L, "G-B"}}) {
      Job cursor(master, 0);
      cursor.Data().JID = job;
      ASSERT_EQ(cursor.FetchEQ(true), vyioStatus::Success);
      cursor.Data().JCNTLST = QString::fromLatin1(group);
      ASSERT_EQ(cursor.Update(nullptr), vyioStatus::Success);
    }
    dataSet = std::make_unique<qzContactComboDataSet>(task, false, 1);
    parentWidget = std::make_unique<QWidget>();
    parentWidget->resize(360, 60);
    parent.Attach(parentWidget.get());
    // The value is stored before the combo is constructed, because the first test expects the name
    // to show without a further read.
    stored.value = OneContact("P-1", "Ann Lee");
    combo = std::make_unique<qzContactDBXMLCombo>(&parent, 700, vydmControlAttribs(5, 5, 250, 24), *dataSet, 0,
                                                  vydmDEXProxy(&stored));
    ASSERT_NE(combo->ConstructDBCombo(701, 605), nullptr);
    parentWidget->show();
  }
  // Takes things down in the reverse order of SetUp: the combo was given the data set and the
  // parent window, so it goes first. Resetting a combo that a test has already dropped does
  // nothing.
  void TearDown() override {
    combo.reset();
    parent.Detach();
    parentWidget.reset();
    dataSet.reset();
    LookupsTest::TearDown();
  }

  TwoButtonXMLCombo* Control() { return combo->Control(); }
  // Clears the edit and sends real key strokes, so the text arrives as a user's typing would.
  // Nothing is stored until WriteToDS is called.
  void Type(const QString& text) {
    Control()->Edit()->clear();
    QTest::keyClicks(Control()->Edit(), text);
  }

  std::unique_ptr<qzContactComboDataSet> dataSet;
  std::unique_ptr<QWidget> parentWidget;
  CWnd parent;
  StoredValue stored;
  std::unique_ptr<qzContactDBXMLCombo> combo;
  // The context object of the timers: a callback still pending when the fixture is destroyed is
  // dropped instead of running on dead members.
  QObject timers;
};

TEST_F(XmlContactComboTest, TheStoredContactShowsByNameAndAListedNameIsStoredWithItsId) {
  EXPECT_EQ(Control()->CtrlValue(), "Ann Lee");
  EXPECT_EQ(Control()->GetDSValue(), "Ann Lee");
  EXPECT_EQ(Control()->GetDSValueUnparsed(), stored.value);
  ASSERT_NE(Control()->ListButton(), nullptr);
  EXPECT_EQ(Control()->ListButton()->ToolTipText(), "List Contacts");
  // The help id packs the two arguments of ConstructDBCombo: 605 in the upper 16 bits and 701 in
  // the lower, which makes 39649981.
  EXPECT_EQ(Control()->GetWindowContextHelpId(), 605u * 65536u + 701u);
  EXPECT_TRUE(LookupsTest::SaveScreenshot(parentWidget.get(), "XmlContactCombo.png"));

  EXPECT_TRUE(Control()->WriteToDS());  // unchanged
  EXPECT_EQ(stored.value, OneContact("P-1", "Ann Lee"));
  // Typed in lower case, yet stored with the contact's own spelling: the match ignores case and
  // the name comes from the contact.
  Type("carla works");
  EXPECT_TRUE(Control()->WriteToDS());
  EXPECT_EQ(stored.value, OneContact("C-1", "Carla Works"));
}

TEST_F(XmlContactComboTest, ANameThatIsNoContactIsRefusedAndAnEmptiedFieldStoresNoContact) {
  Type("Nobody Known");
  // Queued before WriteToDS, which opens a modal dialog and returns only when that closes. The
  // callback therefore runs inside the dialog's own event loop and cancels it there.
  QTimer::singleShot(0, &timers, [] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (auto* dialog = box ? dynamic_cast<SelectNewContactType*>(CWnd::FromHandlePermanent(box)) : nullptr)
      dialog->OnCancel();
  });
  EXPECT_FALSE(Control()->WriteToDS());
  // Cancelling leaves the stored contact untouched, although the edit still holds the refused
  // text.
  EXPECT_EQ(stored.value, OneContact("P-1", "Ann Lee"));

  Type("");
  EXPECT_TRUE(Control()->WriteToDS());
  // An emptied field stores a document without contacts, not an empty string, and that document
  // must load again.
  EXPECT_EQ(stored.value, "<Contacts/>");
  CContactsXML read;
  ASSERT_TRUE(read.LoadXML(stored.value));
  EXPECT_EQ(read.ItemCount(), 0);
}

TEST_F(XmlContactComboTest, TheListAndThePickerFollowTheJob) {
  EXPECT_EQ(combo->DataSource()->NumRows(), 2);  // job 1's list: Ann Lee, Carla Works
  // The combo isn't told of the new job directly; its row count drops from 2 to 1 because it
  // follows the shared data set.
  dataSet->SetJobFilter(2);
  EXPECT_EQ(combo->DataSource()->NumRows(), 1);
  Type("bob ray");
  EXPECT_TRUE(Control()->WriteToDS());
  EXPECT_EQ(stored.value, OneContact("P-2", "Bob Ray"));

  // The picker lists the job's contacts; the one picked is stored.
  QStringList listed;
  // The callback may hold listed by reference because it runs during the mouse click below, while
  // this function is still active.
  QTimer::singleShot(0, &timers, [&listed] {
    QWidget* dialog = QApplication::activeModalWidget();
    auto* list = dialog ? dialog->findChild<QListWidget*>() : nullptr;
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
    if (!list || !buttons) return;
    for (int row = 0; row < list->count(); ++row) listed << list->item(row)->text();
    list->item(0)->setSelected(true);
    buttons->button(QDialogButtonBox::Ok)->click();
  });
  QTest::mouseClick(Control()->ListButton()->GetSafeHwnd(), Qt::LeftButton);
  EXPECT_EQ(listed, QStringList({"Bob Ray"}));
  EXPECT_EQ(stored.value, OneContact("P-2", "Bob Ray"));
  EXPECT_EQ(Control()->CtrlValue(), "Bob Ray");
  EXPECT_TRUE(sink.messages.isEmpty());
  Control()->SetReadOnly(true);
  EXPECT_FALSE(Control()->ListButton()->IsWindowEnabled());

  combo.reset();  // a combo that goes before its data set is told nothing more
  dataSet->SetJobFilter(1);
}

}  // namespace

namespace {

// The same field storing the contact's id, bound as its forms bind it:
// through a qzContactProxy over the id column.  A contact is looked up once,
// so a listed, typed or picked contact is stored without a question.
class ContactComboTest : public XmlContactComboTest {
 protected:
  // Builds on the base fixture for its jobs, data set and parent window, but drops the XML combo
  // and puts one that stores ids in its place.
  void SetUp() override {
    XmlContactComboTest::SetUp();
    combo.reset();
    ids.value = "P-1";
    idCombo = std::make_unique<qzContactDBCombo>(&parent, 710, vydmControlAttribs(5, 32, 250, 24), *dataSet, 0,
                                                 vydmDEXProxy(&names));
    ASSERT_NE(idCombo->ConstructDBCombo(711, 0), nullptr);
    // The proxy turns ids into names by way of the combo, so it can be connected only once the
    // combo exists.
    names.SetContactCombo(idCombo.get());
    // A question whether to make the text a contact is counted, and cancelled.
    questions.setInterval(10);
    // A repeating timer, unlike the single shots above, catches a question at whatever point of a
    // test it appears. Other modal dialogs fail the cast and are left alone, so the address book
    // can stay open.
    QObject::connect(&questions, &QTimer::timeout, &timers, [this] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (auto* dialog = box ? dynamic_cast<SelectNewContactType*>(CWnd::FromHandlePermanent(box)) : nullptr) {
        ++asked;
        dialog->OnCancel();
      }
    });
    questions.start();
  }
  // This combo uses the base fixture's data set and parent window, so it must go before the base
  // takes those down.
  void TearDown() override {
    idCombo.reset();
    XmlContactComboTest::TearDown();
  }
  TwoButtonXMLCombo* Field() { return idCombo->Control(); }

  // The proxy holds a pointer to ids, so ids is declared first and destroyed last.
  StoredValue ids;
  qzContactProxy names{&ids};
  std::unique_ptr<qzContactDBCombo> idCombo;
  QTimer questions;
  int asked = 0;
};

TEST_F(ContactComboTest, TheStoredIdShowsByNameOrAsDeletedAndTypedNamesStoreTheirIds) {
  EXPECT_EQ(Field()->CtrlValue(), "Ann Lee");
  Field()->Edit()->clear();
  QTest::keyClicks(Field()->Edit(), "Carla Works");
  ASSERT_TRUE(Field()->WriteToDS());
  EXPECT_EQ(ids.value, "C-1");
  // Reads the field again from the stored id, which proves that the name comes from C-1 and not
  // from the text just typed.
  Field()->Read();
  EXPECT_EQ(Field()->CtrlValue(), "Carla Works");
  EXPECT_EQ(Field()->CellText(ids.value), "Carla Works");
  Field()->Edit()->clear();
  QTest::keyClicks(Field()->Edit(), "Bob Ray");  // no contact of the job's list, but the one of that name
  ASSERT_TRUE(Field()->WriteToDS());
  EXPECT_EQ(ids.value, "P-2");
  EXPECT_EQ(asked, 0);

  // An id without a contact shows a marker instead of a name, while an empty id shows nothing.
  ids.value = "GONE";
  Field()->Read();
  EXPECT_EQ(Field()->CtrlValue(), "<Deleted Contact>");
  EXPECT_EQ(Field()->CellText(ids.value), "<Deleted Contact>");
  EXPECT_EQ(idCombo->LookupDisplayValue(""), "");

  // SetContactID changes the stored id and the shown name together, with no call of WriteToDS or
  // Read.
  idCombo->SetContactID("P-2");
  EXPECT_EQ(ids.value, "P-2");
  EXPECT_EQ(Field()->CtrlValue(), "Bob Ray");
  Field()->Edit()->clear();
  ASSERT_TRUE(Field()->WriteToDS());
  EXPECT_EQ(ids.value, "");
  EXPECT_EQ(asked, 0);
}

TEST_F(ContactComboTest, AContactPickedInTheAddressBookIsStoredWithoutAQuestion) {
  QTimer::singleShot(0, &timers, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    auto* list = dialog ? dialog->findChild<QListWidget*>() : nullptr;
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
    // With fewer than two rows there would be no item 1 to select.
    if (!list || !buttons || list->count() < 2) return;
    list->item(1)->setSelected(true);  // Carla Works
    buttons->button(QDialogButtonBox::Ok)->click();
  });
  QTest::mouseClick(Field()->ListButton()->GetSafeHwnd(), Qt::LeftButton);
  EXPECT_EQ(ids.value, "C-1");
  EXPECT_EQ(Field()->CtrlValue(), "Carla Works");
  EXPECT_EQ(asked, 0);
}

TEST_F(ContactComboTest, ANameThatIsNoContactIsAskedAboutAndKeepsTheStoredId) {
  Field()->Edit()->clear();
  QTest::keyClicks(Field()->Edit(), "Nobody Known");
  // The call blocks on the question until the fixture's timer cancels it, which counts one in
  // asked and makes the write fail.
  EXPECT_FALSE(Field()->WriteToDS());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ids.value, "P-1");
}

// Uses a proxy over a cell of its own: the combo serves only to look up names and ids, and the
// fixture's ids stays out of it.
TEST_F(ContactComboTest, TheProxyShowsNamesAndWritesTheIdsOfTypedNames) {
  StoredValue cell;
  cell.value = "C-1";
  qzContactProxy proxy(&cell);
  proxy.SetContactCombo(idCombo.get());
  EXPECT_EQ(proxy.Value(), "Carla Works");
  EXPECT_TRUE(proxy.SetValue("Carla Works", 0, true));  // shown already: unchanged
  EXPECT_EQ(cell.value, "C-1");
  EXPECT_TRUE(proxy.SetValue("ann lee", 0, true));
  EXPECT_EQ(cell.value, "P-1");
  EXPECT_TRUE(proxy.SetValue("", 0, true));
  EXPECT_EQ(cell.value, "");
  cell.value = "GONE";
  EXPECT_EQ(proxy.Value(), "<Deleted Contact>");
}
TEST_F(ContactComboTest, TheButtonEnableCallBackHearsWhetherTheFieldHoldsAUsableContact) {
  std::vector<bool> told;
  idCombo->SetButtonEnableCB([&](bool usable) { told.push_back(usable); });
  // The callback is called as soon as it is set, so a button starts in the right state without
  // waiting for an edit.
  ASSERT_FALSE(told.empty());
  EXPECT_TRUE(told.back());  // the stored contact's name
  struct Case {
    const char* text;
    bool usable;
  };
  // Only the edit text changes here and nothing is written, so P-1 stays the stored contact
  // throughout. That is why Bob Ray isn't usable yet, but is once P-2 is stored below.
  for (const Case& c : {Case{"Carla Works", true},  // a listed contact
                        Case{"Bob Ray", false},     // a contact, but neither listed nor stored
                        Case{"Nobody", false}, Case{"", false}}) {
    Field()->Edit()->setText(c.text);
    EXPECT_EQ(told.back(), c.usable) << c.text;
  }
  ids.value = "P-2";
  Field()->Read();
  EXPECT_TRUE(told.back());  // now the stored one
  ids.value = "GONE";
  Field()->Read();
  EXPECT_EQ(Field()->CtrlValue(), "<Deleted Contact>");
  // The shown text comes from the stored value, but the marker for a deleted contact doesn't count
  // as usable.
  EXPECT_FALSE(told.back());
}

}  // namespace
