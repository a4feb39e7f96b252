// The address book's pickers through the gateway, as a user works them: a
// contact picked from the built-in list, the contacts of a multi-contact
// field chosen with its List Contacts button (pre-selected, then changed).

#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcontactcombodataset.h"
#include "core/contacts/qzmulticontacteditbox.h"
#include "core/contacts/xmldocuments.h"
#include "lookupsfixture.h"
#include "vydm/grid.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using lookupstest::LookupsTest;
using lookupstest::StoredValue;

class ContactPickersTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    LoadContacts(lookupstest::kStandardContacts);
  }

  // When the picker opens: `act` on its list, then OK (or Cancel).
  void WhenPicked(std::function<void(QWidget* dialog, QListWidget* list)> act, bool ok = true) {
    QTimer::singleShot(0, &timers, [this, act, ok] {
      QWidget* dialog = QApplication::activeModalWidget();
      auto* list = dialog ? dialog->findChild<QListWidget*>() : nullptr;
      auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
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
  static void Select(QListWidget* list, const QString& name) {
    for (QListWidgetItem* item : list->findItems(name, Qt::MatchExactly)) item->setSelected(true);
  }

  QObject timers;
  bool opened = false;
};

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

  WhenPicked([&](QWidget*, QListWidget* list) { Select(list, "Ann Lee"); }, false);
  EXPECT_EQ(qzAddressBookInterface::Instance()->SelectContact({}, {}, nullptr), "");
}

TEST_F(ContactPickersTest, TheListButtonOfAMultiContactFieldReplacesItsContactsWithThePicked) {
  qzContactComboDataSet dataSet(task, true, 0);
  QWidget form;
  form.resize(420, 40);
  CWnd formWnd;
  formWnd.Attach(&form);
  StoredValue stored;
  {
    CContactsXML xml;
    xml.LoadXML({});
    xml.AddContact("P-1", "Ann Lee");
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
    for (QListWidgetItem* item : list->selectedItems()) preselected << item->text();
    Select(list, "Carla Works");
    // The field with its contacts beside the open picker.
    QPixmap field = form.grab();
    QPixmap picker = dialog->grab();
    QPixmap both(field.width() + picker.width() + 10, std::max(field.height(), picker.height()));
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, field);
    painter.drawPixmap(field.width() + 10, 0, picker);
    painter.end();
    EXPECT_TRUE(both.save(QDir(LookupsTest::ScreenshotFolder()).filePath("MultiContactEditWithPicker.png")));
  });
  QTest::mouseClick(box.FindButton()->GetSafeHwnd(), Qt::LeftButton);
  EXPECT_TRUE(opened);
  EXPECT_EQ(preselected, QStringList({"Ann Lee", "Bob Ray"}));  // the unknown id is not pre-selected
  EXPECT_EQ(box.CtrlValue(), "Carla Works; Ann Lee; Bob Ray; ");
  ASSERT_TRUE(box.WriteToDS());
  CContactsXML written;
  ASSERT_TRUE(written.LoadXML(stored.value));
  EXPECT_EQ(written.ItemCount(), 3);
  formWnd.Detach();
}

}  // namespace
