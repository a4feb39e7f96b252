// A multi-contact edit window driven by keys and clicks offscreen, over a
// real address book: contacts taken whole by Backspace and the arrows,
// names completed as they are typed, Tab kept by a name that is no
// contact, copy and paste with unresolved text, the stored contacts XML.

#include "core/contacts/contactclipboard.h"
#include "core/contacts/multicontacteditimpl.h"
#include "core/contacts/multicontactformatteddata.h"
#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcontactcombodataset.h"
#include "core/contacts/qzmulticontacteditbox.h"
#include "core/contacts/selectnewcontacttype.h"
#include "core/contacts/xmldocuments.h"
#include "lookupsfixture.h"
#include "vydm/events.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

using lookupstest::LookupsTest;
using lookupstest::StoredValue;

// Builds the XML a test stores or expects, through CContactsXML itself, so that whole strings can
// be compared. Contacts go in the order given and repeats stay: the same id twice gives two
// entries.
QString Stored(std::initializer_list<std::pair<QString, QString>> contacts) {
  CContactsXML xml;
  xml.LoadXML({});
  for (const auto& [id, name] : contacts) xml.AddContact(id, name);
  return *xml.GetXML();
}

// Puts a bare edit window together by hand: the model turns contacts XML into text and back and
// judges keys and clicks, the formatter is built on the model, and the callbacks carry the
// window's events to the model. Tests drive the line edit inside the window and read the result
// from the model.
class MultiContactEditTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    LoadContacts(lookupstest::kStandardContacts);
    dataSet = std::make_unique<qzContactComboDataSet>(task, true, 0);
    parentWidget = std::make_unique<QWidget>();
    parentWidget->resize(420, 60);
    parent.Attach(parentWidget.get());
    edit = std::make_unique<_qzMultiContactEditBoxImpl>(&parent, QRect(5, 5, 360, 24),
                                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 500, nullptr);
    model = std::make_unique<qzMultiContactFormattedData>(60, *dataSet, edit.get());
    ASSERT_EQ(model->CreateLookupSource(), S_OK);
    formatter = std::make_unique<qzMultiContactEditFormatter>(model.get());
    edit->SetFormatter(formatter.get());
    edit->AddCallback(_qzMultiContactEditBoxImpl::kKeyDown, [this](vydmEvent* e) { return model->OnKeyDown(e); });
    edit->AddCallback(_qzMultiContactEditBoxImpl::kChar, [this](vydmEvent* e) { return model->OnChar(e); });
    edit->AddCallback(_qzMultiContactEditBoxImpl::kLButtonDownFocused,
                      [this](vydmEvent* e) { return model->OnLButtonDown(e); });
    edit->AddCallback(_qzMultiContactEditBoxImpl::kLButtonUp, [this](vydmEvent* e) { return model->OnLButtonUp(e); });
    // Owned by its parent widget, so the plain pointer needs no delete. Made after the edit
    // window, it comes next in Qt's tab order and shows whether Tab was let through.
    next = new QLineEdit(parentWidget.get());
    next->setGeometry(5, 32, 100, 24);
    parentWidget->show();
    parentWidget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(parentWidget.get()));
    Line()->setFocus();
  }
  void TearDown() override {
    // The window goes before the formatter and the model, because it was given a pointer to the
    // one and callbacks into the other. The parent wrapper then lets go of its widget before the
    // widget is deleted.
    edit.reset();
    formatter.reset();
    model.reset();
    parent.Detach();
    parentWidget.reset();
    dataSet.reset();
    LookupsTest::TearDown();
  }

  QLineEdit* Line() { return qobject_cast<QLineEdit*>(edit->GetSafeHwnd()); }
  // Puts the text in the line directly, without key events, and leaves the cursor after the last
  // separator, where a new name would begin.
  void Show(const QString& xml) {
    Line()->setText(model->FromContactsXML(xml));
    Line()->setCursorPosition(Line()->text().size());
  }
  QString Selected() { return Line()->selectedText(); }

  std::unique_ptr<qzContactComboDataSet> dataSet;
  std::unique_ptr<QWidget> parentWidget;
  CWnd parent;
  std::unique_ptr<_qzMultiContactEditBoxImpl> edit;
  std::unique_ptr<qzMultiContactFormattedData> model;
  std::unique_ptr<qzMultiContactEditFormatter> formatter;
  QLineEdit* next = nullptr;
};

TEST_F(MultiContactEditTest, StoredContactsShowWithSeparatorsAndStoreWithout) {
  const QString stored = Stored({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}, {"C-1", "Carla Works"}});
  Show(stored);
  EXPECT_EQ(Line()->text(), "Ann Lee; Bob Ray; Carla Works; ");
  CString xml;
  ASSERT_TRUE(model->ToContactsXML(xml));
  EXPECT_EQ(xml, stored);
  EXPECT_TRUE(LookupsTest::SaveScreenshot(parentWidget.get(), "MultiContactEdit.png"));
}

TEST_F(MultiContactEditTest, BackspaceAfterTheSeparatorAndLeftArrowTakeAContactWhole) {
  Show(Stored({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}}));
  // The contact takes up 0 to 8 with its semicolon. The blank after it is not part of it, which is
  // why the Backspace below leaves " Bob Ray; " with a leading blank.
  Line()->setCursorPosition(8);  // after "Ann Lee;"
  QTest::keyClick(Line(), Qt::Key_Left);
  EXPECT_EQ(Selected(), "Ann Lee;");
  QTest::keyClick(Line(), Qt::Key_Left, Qt::ControlModifier);
  Line()->setCursorPosition(8);
  QTest::keyClick(Line(), Qt::Key_Backspace);
  EXPECT_EQ(Line()->text(), " Bob Ray; ");
  CString xml;
  ASSERT_TRUE(model->ToContactsXML(xml));
  EXPECT_EQ(xml, Stored({{"P-2", "Bob Ray"}}));
  Line()->setCursorPosition(3);  // inside "Bob"
  // A jump by word would leave position 3; inside a contact the key moves nothing.
  QTest::keyClick(Line(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Line()->cursorPosition(), 3);
}

TEST_F(MultiContactEditTest, TwoTypedLettersCompleteAListedNameInAnyCase) {
  QTest::keyClicks(Line(), "bO");
  EXPECT_EQ(Line()->text(), "Bob Ray");
  // The line has the listed spelling, not the typed one. The two typed letters stay outside the
  // selection and the five completed characters are selected, so that further typing replaces
  // them.
  EXPECT_EQ(Selected(), "b Ray");
  QTest::keyClick(Line(), Qt::Key_Semicolon);
  EXPECT_EQ(Line()->text(), "Bob Ray; ");
  CString xml;
  ASSERT_TRUE(model->ToContactsXML(xml));
  EXPECT_EQ(xml, Stored({{"P-2", "Bob Ray"}}));
  QTest::keyClicks(Line(), "old");  // an inactive company is not listed
  EXPECT_EQ(Line()->text(), "Bob Ray; old");
}

TEST_F(MultiContactEditTest, TabAfterANameThatIsNoContactKeepsTheFocusWithTheNameSelected) {
  QTest::keyClicks(Line(), "ann lee;zed");
  EXPECT_EQ(Line()->text(), "Ann Lee; zed");
  // Tab opens a modal dialog that holds keyClick until it closes, so the answer is queued first
  // and runs in the dialog's own event loop. Without it the test would hang.
  QTimer::singleShot(0, parentWidget.get(), [] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (auto* dialog = box ? dynamic_cast<SelectNewContactType*>(CWnd::FromHandlePermanent(box)) : nullptr)
      dialog->OnCancel();
  });
  QTest::keyClick(Line(), Qt::Key_Tab);
  parentWidget->activateWindow();  // back from "Create a contact?"
  ASSERT_TRUE(QTest::qWaitForWindowActive(parentWidget.get()));
  EXPECT_TRUE(Line()->hasFocus());
  EXPECT_EQ(Selected(), "zed");
  // Removes the selected "zed". Only a resolved contact is left, so the second Tab moves on.
  QTest::keyClick(Line(), Qt::Key_Backspace);
  QTest::keyClick(Line(), Qt::Key_Tab);
  EXPECT_TRUE(next->hasFocus());
  EXPECT_EQ(Line()->text(), "Ann Lee; ");
}

TEST_F(MultiContactEditTest, CopiedUnresolvedTextPastesBackUnresolvedAndTheContactsStayContacts) {
  Show(Stored({{"P-1", "Ann Lee"}}));
  // setText bypasses the keys, so "walt" is neither completed nor checked. It becomes the entry at
  // index 1 of the copied XML, counted from 0, with its trailing blank trimmed, while the plain
  // text keeps the blank.
  Line()->setText(Line()->text() + "walt ");
  Line()->selectAll();
  QTest::keyClick(Line(), Qt::Key_C, Qt::ControlModifier);
  CContactsXML copied;
  ASSERT_TRUE(copied.LoadXML(qzContactClipboard::ContactsXML()));
  QString id, name;
  ASSERT_TRUE(copied.GetContact(1, &id, &name));
  EXPECT_EQ(id, "#unresolved#");
  EXPECT_EQ(name, "walt");
  EXPECT_EQ(qzContactClipboard::Text(), "Ann Lee; walt ");

  Line()->setCursorPosition(Line()->text().size());
  QTest::keyClick(Line(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Line()->text(), "Ann Lee; walt Ann Lee; walt ");
  CString xml;
  ASSERT_TRUE(model->ToContactsXML(xml));
  // Both "walt" entries are dropped on storing, and the repeated contact is kept twice.
  EXPECT_EQ(xml, Stored({{"P-1", "Ann Lee"}, {"P-1", "Ann Lee"}}));
}

TEST_F(MultiContactEditTest, AReadOnlyFieldRefusesEditingButStillCopies) {
  Show(Stored({{"P-1", "Ann Lee"}}));
  edit->SetReadOnly(TRUE);
  Line()->selectAll();
  // The refused keys leave the text and the selection in place, so Ctrl+C further down still
  // copies the whole list.
  QTest::keyClick(Line(), Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(Line(), Qt::Key_Backspace);
  QTest::keyClick(Line(), Qt::Key_Delete);
  EXPECT_EQ(Line()->text(), "Ann Lee; ");
  EXPECT_EQ(vydmGlobalData::StatusText(), "This field is read only.");
  QTest::keyClick(Line(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(qzContactClipboard::Text(), "Ann Lee; ");
}

TEST_F(MultiContactEditTest, AnOverLongTextIsRefusedWithTheLimitInTheMessage) {
  Show(Stored({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}, {"C-1", "Carla Works"}}));
  // A second model on the same window, with a limit of 20. The text has 31 characters: "Ann Lee;
  // Bob Ray; " takes 18 and fits, while "Carla Works; " runs from 18 to 31 across the limit, so
  // that contact is the one selected.
  qzMultiContactFormattedData small(20, *dataSet, edit.get());
  Line()->setText(small.FromContactsXML(Stored({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}, {"C-1", "Carla Works"}})));
  CString text = Line()->text();
  CString message;
  EXPECT_FALSE(small.Validate(text, &message));
  EXPECT_EQ(message, "Too many characters. A maximum of 20 characters is allowed.");
  EXPECT_EQ(Selected(), "Carla Works; ");
}

}  // namespace

namespace {

// Tests the complete field, which reads and writes contacts XML through a data proxy. The base
// fixture's bare window stays in the same parent, but the tests here work with the one inside the
// box.
class MultiContactEditBoxTest : public MultiContactEditTest {
 protected:
  // A buttonId of 0 builds the field without its list button. The proxy points at stored, so the
  // box must go before the fixture does.
  std::unique_ptr<qzMultiContactEditBox> Box(unsigned int buttonId) {
    return std::make_unique<qzMultiContactEditBox>(&parent, 610, buttonId, vydmControlAttribs(5, 60, 300, 24),
                                                   vydmDEXProxy(&stored), *dataSet, 200);
  }
  StoredValue stored;
};

TEST_F(MultiContactEditBoxTest, ReadShowsTheStoredContactsAndWriteStoresOnlyResolvedOnes) {
  parentWidget->resize(420, 100);
  auto box = Box(611);
  stored.value = Stored({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}, {"C-1", "Carla Works"}});
  EXPECT_EQ(box->GetDSValue(), "Ann Lee; Bob Ray; Carla Works; ");
  box->Read();
  EXPECT_EQ(box->CtrlValue(), "Ann Lee; Bob Ray; Carla Works; ");
  EXPECT_FALSE(box->ImplWindow()->GetModify());
  // The flag serves as a marker: a Read that put the text again would clear it, just as it was
  // clear after the first Read.
  box->ImplWindow()->SetModify(TRUE);
  box->Read();  // unchanged: left alone
  EXPECT_TRUE(box->ImplWindow()->GetModify());
  EXPECT_TRUE(LookupsTest::SaveScreenshot(parentWidget.get(), "MultiContactEditBox.png"));

  auto* line = qobject_cast<QLineEdit*>(box->ImplWindow()->GetSafeHwnd());
  line->setFocus();
  line->setCursorPosition(line->text().size());
  // No listed name begins this way, so the text stays unresolved; the write still succeeds and
  // leaves it out.
  QTest::keyClicks(line, "zz");
  ASSERT_TRUE(box->WriteToDS());
  EXPECT_EQ(stored.value, Stored({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}, {"C-1", "Carla Works"}}));
  EXPECT_EQ(box->GetDSValueUnparsed(), stored.value);
}

TEST_F(MultiContactEditBoxTest, TheListButtonSitsBesideTheFieldAndFollowsReadOnly) {
  auto box = Box(611);
  ASSERT_NE(box->FindButton(), nullptr);
  EXPECT_EQ(box->FindButton()->GetSafeHwnd()->geometry(), QRect(310, 60, 23, 23));
  EXPECT_EQ(box->FindButton()->ToolTipText(), "List Contacts");
  box->SetReadOnly(true);
  EXPECT_FALSE(box->FindButton()->IsWindowEnabled());
  EXPECT_TRUE(box->ImplWindow()->IsReadOnly());
  box->SetReadOnly(false);
  EXPECT_TRUE(box->FindButton()->IsWindowEnabled());
  EXPECT_EQ(Box(0)->FindButton(), nullptr);
}

TEST_F(MultiContactEditBoxTest, ACancelledListChangesNothing) {
  auto box = Box(611);
  stored.value = Stored({{"P-1", "Ann Lee"}});
  box->Read();
  bool opened = false;
  QTimer::singleShot(0, parentWidget.get(), [&opened] {
    QWidget* dialog = QApplication::activeModalWidget();
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
    if (!buttons) return;
    opened = true;
    buttons->button(QDialogButtonBox::Cancel)->click();
  });
  QTest::mouseClick(box->FindButton()->GetSafeHwnd(), Qt::LeftButton);
  // Without this check the test would pass even if no dialog had opened, as the text would be
  // unchanged then too.
  EXPECT_TRUE(opened);
  EXPECT_EQ(box->CtrlValue(), "Ann Lee; ");
  EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(MultiContactEditBoxTest, TheContextMenuCommandsWorkOnWholeContacts) {
  auto box = Box(611);
  stored.value = Stored({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}});
  box->Read();
  auto* line = qobject_cast<QLineEdit*>(box->ImplWindow()->GetSafeHwnd());
  line->setSelection(2, 3);  // inside "Ann Lee;"
  box->OnMenuCommand(_qzMultiContactEditBoxImpl::kCut);
  EXPECT_EQ(line->text(), " Bob Ray; ");
  EXPECT_EQ(qzContactClipboard::Text(), "Ann Lee;");
  box->OnMenuCommand(_qzMultiContactEditBoxImpl::kSelectAll);
  EXPECT_EQ(line->selectedText(), " Bob Ray; ");
  line->setCursorPosition(0);
  box->OnMenuCommand(_qzMultiContactEditBoxImpl::kPaste);
  // The paste adds its own blank after the semicolon and the old leading blank stays, hence two;
  // no empty contact comes of them in the XML.
  EXPECT_EQ(line->text(), "Ann Lee;  Bob Ray; ");
  CString xml;
  ASSERT_TRUE(box->Model().ToContactsXML(xml));
  EXPECT_EQ(xml, Stored({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}}));
}

}  // namespace
