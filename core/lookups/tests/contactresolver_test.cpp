// What a typed contact name resolves to, through a real address book: the
// one matching person or company without asking, "Create a contact?" with
// the choices the user's rights allow, message 622 without a match and
// without a right to add; the set-up and pickers it leads to.

#include "core/contacts/newcontactresolver.h"
#include "core/contacts/qzaddressbook.h"
#include "core/contacts/selectnewcontacttype.h"
#include "lookupsfixture.h"
#include "suite/rightsstore.h"
#include "suite/datafolder.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using lookupstest::LookupsTest;

// Two persons and a company are named "Pat Ryan"; a person and two
// companies "Ryan Group"; two of each "Twin".
const char kSameNameContacts[] = R"(
[contacts]
ID    | Name        | Type | RelatedID | SortAs    | GroupID
P-1   | Pat Ryan    | 2    |           | RYAN1     |
P-2   | Pat Ryan    | 2    |           | RYAN2     |
P-3   | Ryan Group  | 2    |           | RGPERSON  |
C-1   | Ryan Group  | 1    |           | RG1       |
C-2   | Ryan Group  | 1    |           | RG2       |
C-3   | Pat Ryan    | 1    |           | PRCO      |
P-4   | A Person Whose Name Is Long Indeed | 2 | | LONG  |
P-5   | Twin        | 2    |           | TWINP1    |
P-6   | Twin        | 2    |           | TWINP2    |
C-4   | Twin        | 1    |           | TWINC1    |
C-5   | Twin        | 1    |           | TWINC2    |
)";

// Each test looks a typed text up in the same small address book and checks three things: the
// outcome, the contact taken, and whether the user was asked. Resolve does the work: it queues a
// callback that acts on the dialog, runs the resolver, and leaves its findings in asked and
// resolvedId. A test that depends on rights calls HoldOnly before Resolve. What the resolver says
// in message boxes gathers in the fixture's sink, so an empty sink means that nothing was said.
class ContactResolverTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    LoadContacts(kSameNameContacts);
  }

  // Both rights are denied first and the listed ones granted after, so the user ends up with
  // exactly the list whatever was held before. An empty list leaves neither right.
  void HoldOnly(std::initializer_list<const char*> rights) {
    const vysuite::RightsStore store(Folder());
    for (const char* right : {"QZ:4100", "QZ:4200"})
      ASSERT_TRUE(store.Deny(vysuite::CurrentUserName(), "XS_TASK", right));
    for (const char* right : rights) ASSERT_TRUE(store.Grant(vysuite::CurrentUserName(), "XS_TASK", right));
  }

  // Resolves the text; `answer` acts on "Create a contact?" when it opens.
  int Resolve(const QString& text, std::function<void(SelectNewContactType&)> answer = {}) {
    // Tests call Resolve in a loop, so a true left by the case before must not count for this one.
    asked = false;
    // The dialog is modal and blocks inside resolver.Resolve(), so the callback has to be queued
    // before that call; the dialog's own event loop then runs it. It captures a copy of answer,
    // which stays valid even if the timer fires late.
    QTimer::singleShot(0, &timers, [this, answer] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // FromHandlePermanent gives the CWnd already tied to the widget, or null, and the cast then
      // rules out other kinds of dialog.
      auto* dialog = box ? dynamic_cast<SelectNewContactType*>(CWnd::FromHandlePermanent(box)) : nullptr;
      if (!dialog) return;
      asked = true;
      if (answer) answer(*dialog);
      // An answer that only looks leaves the dialog open, and Resolve would then wait without end.
      // Cancelling here ends the modal loop, which is why such tests expect IDCANCEL. After an
      // OnOK the dialog is no longer visible and this is skipped.
      if (box->isVisible()) dialog->OnCancel();
    });
    NewContactResolver resolver(nullptr);
    resolver.SetText(text);
    const int outcome = resolver.Resolve();
    resolvedId = resolver.ContactId();
    return outcome;
  }

  // The handle of a control is its Qt widget, so the cast gives access to Qt's own state such as
  // isChecked; it is null if the id belongs to something other than a radio button.
  static QRadioButton* Radio(SelectNewContactType& dialog, UINT id) {
    return qobject_cast<QRadioButton*>(dialog.GetDlgItem(id)->GetSafeHwnd());
  }

  bool asked = false;
  CString resolvedId;
  QObject timers;  // a dialog that never opened leaves no timer behind
};

// Spaces around the name do not matter, and LONG finds P-4 through its SortAs text, not its name.
TEST_F(ContactResolverTest, OneMatchOfAKindResolvesWithoutAsking) {
  struct Case {
    const char* text;
    const char* id;
  };
  // One person "Ryan Group" beside two companies of that name: the person.
  // Two persons "Pat Ryan" beside one company: the company.
  for (const Case& c : {Case{"  Ryan Group ", "P-3"}, Case{"Pat Ryan", "C-3"}, Case{"LONG", "P-4"},
                        Case{"A Person Whose Name Is Long Indeed", "P-4"}}) {
    EXPECT_EQ(Resolve(c.text), NewContactResolver::kResolved) << c.text;
    EXPECT_EQ(resolvedId, c.id) << c.text;
    EXPECT_FALSE(asked) << c.text;
  }
  // The sink is not cleared between cases, so this one check covers all four.
  EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(ContactResolverTest, NoMatchWithoutARightToAddSaysSoWithMessage622) {
  HoldOnly({});
  EXPECT_EQ(Resolve("Nobody Known"), NewContactResolver::kUnresolved);
  EXPECT_FALSE(asked);
  ASSERT_EQ(sink.messages.size(), 1);
  EXPECT_TRUE(sink.messages[0].text.contains("Contact Nobody Known does not exist in the system."));
  EXPECT_TRUE(sink.messages[0].text.contains("(QZ0622)"));
  EXPECT_EQ(sink.messages[0].title, "Corvell");
  EXPECT_TRUE(resolvedId.isEmpty());
}

// The callback only inspects the dialog; Resolve itself then cancels it, and the resolver hands
// that IDCANCEL on as its outcome.
TEST_F(ContactResolverTest, OnlyThePersonRightOffersANewPersonAndCancelLeavesTheTextUnresolved) {
  HoldOnly({"QZ:4200"});
  bool checked = false;
  EXPECT_EQ(Resolve("Nobody Known",
                    [&](SelectNewContactType& dialog) {
                      EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), "Create a contact?");
                      EXPECT_FALSE(Radio(dialog, qzSelectExistingRadioId)->isVisible());
                      EXPECT_FALSE(Radio(dialog, qzNewCompanyRadioId)->isEnabled());
                      EXPECT_TRUE(Radio(dialog, qzNewPersonRadioId)->isEnabled());
                      checked = Radio(dialog, qzNewPersonRadioId)->isChecked();
                      EXPECT_TRUE(LookupsTest::SaveScreenshot(dialog.GetSafeHwnd(), "SelectNewContactType.png"));
                    }),
            IDCANCEL);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(ContactResolverTest, TheDialogOffersSelectionOnlyWhenSomeContactsMatch) {
  struct Case {
    const char* text;
    bool selectShown;
    int checkedChoice;
  };
  // "Pat" only begins the name Pat Ryan and counts as no match, so there is nothing to select.
  // "Twin" names two persons and two companies, so neither kind has the single match that would
  // settle it.
  for (const Case& c : {Case{"Pat", false, SelectNewContactType::kNewCompany},
                        Case{"Twin", true, SelectNewContactType::kSelectExisting}}) {
    int shownChoice = -1;
    // Starting from the opposite of the expected value makes the check fail if the callback never
    // runs; shownChoice starts at -1 for the same reason.
    bool selectShown = !c.selectShown;
    EXPECT_EQ(Resolve(c.text,
                      [&](SelectNewContactType& dialog) {
                        selectShown = Radio(dialog, qzSelectExistingRadioId)->isVisible();
                        // The choice is the distance of the checked button's id from
                        // qzNewCompanyRadioId, so the three ids must run in the same order as the
                        // choices of SelectNewContactType.
                        for (UINT id : {qzNewCompanyRadioId, qzNewPersonRadioId, qzSelectExistingRadioId})
                          if (Radio(dialog, id)->isChecked()) shownChoice = static_cast<int>(id - qzNewCompanyRadioId);
                      }),
              IDCANCEL)
        << c.text;
    EXPECT_TRUE(asked) << c.text;
    EXPECT_EQ(selectShown, c.selectShown) << c.text;
    EXPECT_EQ(shownChoice, c.checkedChoice) << c.text;
  }
}

TEST_F(ContactResolverTest, ANewPersonChosenIsSetUpFromTheTextAndResolvesIt) {
  QString started;
  EXPECT_EQ(Resolve("Nobody Known",
                    [&](SelectNewContactType& dialog) {
                      Radio(dialog, qzNewPersonRadioId)->setChecked(true);
                      // The set-up form is a second modal window that opens later in the same
                      // Resolve call. Its callback is queued before OnOK, while there is still a
                      // chance to do so.
                      QTimer::singleShot(0, &timers, [&] {
                        QWidget* form = QApplication::activeModalWidget();
                        auto* name = form ? form->findChild<QLineEdit*>("Name") : nullptr;
                        if (!name) return;
                        started = name->text();
                        form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                      });
                      dialog.OnOK();
                    }),
            NewContactResolver::kResolved);
  EXPECT_EQ(started, "Nobody Known");
  // P-6 is the highest person id loaded, so the new person gets the next one; the company ids up
  // to C-5 do not affect it.
  EXPECT_EQ(resolvedId, "P-7");
  EXPECT_EQ(qzAddressBookInterface::Instance()->GetName(resolvedId), "Nobody Known");
  EXPECT_TRUE(sink.messages.isEmpty());
}

}  // namespace
