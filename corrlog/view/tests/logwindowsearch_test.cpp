// The log's search panel worked with the keys, as a person goes through it:
// a column chosen in "Column to search" with Alt+Down, Down and Return
// hands the keys to its "Search for", whatever the panel went through
// before (just opened, cleared, or cleared by a change of job), and every
// kind of "Search for" takes them alike; Search Now with no column, or with
// a text its column cannot search for, says why in a box of the log's
// window and keeps the grid as it was.
#include "logwindowtask.h"

#include "com/bstr.h"
#include "hqm/terminology.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "testsupport/clipboardactions.h"
#include "testsupport/dropdownactions.h"
#include "testsupport/readiness.h"
#include "testsupport/useractions.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegion>

#include <functional>

namespace {

using namespace logtest;
namespace user = vytest::user;

// The panel's controls: "Column to search" (205) and "Search for" (207).
constexpr unsigned kColumnList = 205;
constexpr unsigned kSearchFor = 207;
// The job field of the log window.
constexpr unsigned kJobField = 212;

// The shown widget of the log's window that is control `id`, or lies in it.
bool InControl(const QWidget* widget, unsigned id) {
  for (const QWidget* at = widget; at; at = at->parentWidget()) {
    if (at->property("vyCtrlId").toUInt() == id) return at->isVisible();
  }
  return false;
}

class LogWindowSearch : public LogWindowTask {
 protected:
  void SetUp() override {
    LogWindowTask::SetUp();
    if (HasFatalFailure()) return;
    GiveEveryKindOfColumnAValue();
    ASSERT_NE(OpenFromDesktop(), nullptr);
    ASSERT_TRUE(log.ChooseJob(QStringLiteral("100007"), 3));
    log.Press(QStringLiteral("Search"));
    ASSERT_NE(ColumnList(), nullptr);
  }

  // Each kind of column that the saved entries leave empty (each has a
  // date, a subject and a sender) gets a value in one of them, for a search
  // to find.
  void GiveEveryKindOfColumnAValue() {
    const CComBSTR owner(QString::fromLatin1(kOwner));
    const auto store = [this](long id, const std::function<HRESULT(ICorrLogEntry*)>& set) {
      CComPtr<ICorrLogEntry> entry = LoadedEntry(id);
      ASSERT_TRUE(entry);
      EXPECT_EQ(S_OK, set(entry));
      EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(entry.p)->Save());
    };
    store(roof, [&owner](ICorrLogEntry* entry) {
      const HRESULT to = entry->put_To(owner);
      return FAILED(to) ? to : entry->put_Status(CComBSTR(QStringLiteral("Answered")));
    });
    store(bricks, [&owner](ICorrLogEntry* entry) { return entry->put_Cc(owner); });
    store(windows, [](ICorrLogEntry* entry) {
      const HRESULT time = entry->put_Time(9.0 / 24);  // 9:00 AM
      return FAILED(time) ? time : entry->put_SpecSection(CComBSTR(QStringLiteral("03 30 00")));
    });
  }

  QComboBox* ColumnList() const {
    for (QComboBox* combo : log.Children<QComboBox>())
      if (InControl(combo, kColumnList)) return combo;
    return nullptr;
  }
  // Whether the keys are in "Search for".
  static bool InSearchFor() { return InControl(user::FocusWidget(), kSearchFor); }

  // Chooses a column as a person does with the keys: a click on the
  // column's field, Alt+Down, Down (or Up) to the column, and Return.
  void ChooseColumnByKeys(const QString& column) {
    QComboBox* columns = ColumnList();
    ASSERT_NE(columns, nullptr);
    user::Click(columns->lineEdit());
    ASSERT_TRUE(user::WaitFor([columns] { return columns->isAncestorOf(user::FocusWidget()); }));
    user::Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(user::WaitFor([columns] { return columns->view()->isVisible(); }));
    EXPECT_EQ(columns->view()->currentIndex().data().toString(), columns->currentText())
        << "the list opens on another column than the one chosen";
    const int target = columns->findText(column);
    ASSERT_GE(target, 0) << column.toStdString();
    const Qt::Key toward = target < columns->view()->currentIndex().row() ? Qt::Key_Up : Qt::Key_Down;
    for (int step = 0; step < columns->count() && columns->view()->currentIndex().row() != target; ++step)
      user::Key(toward);
    ASSERT_EQ(columns->view()->currentIndex().data().toString(), column);
    user::Key(Qt::Key_Return);
    ASSERT_TRUE(user::WaitFor([columns] { return !columns->view()->isVisible(); }));
  }

  // Types a job into the job field and leaves it with Tab; true once the
  // grid lists `entries` rows of it.
  bool ChangeJob(const QString& number, int entries) {
    QLineEdit* job = nullptr;
    for (QLineEdit* edit : log.Children<QLineEdit>())
      if (InControl(edit, kJobField)) job = edit;
    if (!job) {
      ADD_FAILURE() << "no job field";
      return false;
    }
    user::Click(job);
    user::Key(Qt::Key_A, Qt::ControlModifier);
    return log.ChooseJob(number, entries);
  }

  // Search Now pressed with its access key, the keys staying where they are.
  static void AltE() { user::Key(Qt::Key_E, Qt::AltModifier); }
  // Search Now reached from "Search for" with Return, and pressed with Return.
  static void ReturnReturn() {
    user::Key(Qt::Key_Return);
    user::Key(Qt::Key_Return);
  }

  // Presses Search Now (`press`) and answers the box it shows; what the box
  // said (empty when none came), its window's owner in `owner`.
  QString SearchNowAndAnswer(QWidget** owner, void (*press)() = AltE) {
    QString said;
    user::OnNextModalThat([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                          [&](QWidget* box) {
                            *owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                            said = box->windowTitle() + u'\n' + qobject_cast<QMessageBox*>(box)->text();
                            user::Key(Qt::Key_Return);
                          });
    press();
    (void)user::WaitFor([&said] { return !said.isEmpty(); });
    EXPECT_TRUE(user::WaitForNoModal());
    return said;
  }
};

// Whatever the panel went through, a column chosen with the keys takes the
// next keys in its "Search for", enabled by then; Return goes on to Search
// Now, and Return there searches.
TEST_F(LogWindowSearch, AColumnChosenWithTheKeysHandsThemToItsSearchFor) {
  const struct {
    const char* before;
    std::function<void()> prepare;
    const char* column;
    const char* typed;
    QStringList found;
  } cases[] = {
      {"the panel just opened", [] {}, "Subject", "roof", {"Roof samples"}},
      {"a search and Clear", [this] { log.Press(QStringLiteral("Clear")); }, "Subject", "bricks",
       {"Bricks delivered"}},
      {"another column's search and Clear", [this] { log.Press(QStringLiteral("Clear")); }, "Date", "12/10/2025",
       {"Bricks delivered"}},
      // A field of parts (a date's line and its button), shown again.
      {"a search of the same column and Clear", [this] { log.Press(QStringLiteral("Clear")); }, "Date",
       "12/11/2025", {"Window schedule"}},
      {"a change of job", [this] { ASSERT_TRUE(ChangeJob(QStringLiteral("100008"), 1)); }, "Subject", "lining",
       {"Tunnel lining"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    c.prepare();
    if (HasFatalFailure()) return;
    ChooseColumnByKeys(QString::fromLatin1(c.column));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(user::WaitFor(InSearchFor)) << "the keys are in " << user::Describe(user::FocusWidget());
    EXPECT_TRUE(user::FocusWidget()->isEnabled());
    user::Type(QString::fromLatin1(c.typed));
    EXPECT_EQ(user::EditorText(user::FocusWidget()), c.typed);
    user::Key(Qt::Key_Return);
    QAbstractButton* searchNow = user::ButtonNamed(log.Frame(), QStringLiteral("Search Now"));
    ASSERT_TRUE(user::WaitFor([searchNow] { return user::FocusWidget() == searchNow; }))
        << "the keys are in " << user::Describe(user::FocusWidget());
    user::Key(Qt::Key_Return);
    EXPECT_TRUE(user::WaitFor([&] { return log.Subjects() == c.found; })) << log.Subjects().join(", ").toStdString();
  }
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("logwindow-search-keys.png")));
}

// Every kind of "Search for" (a text's, a date's, a time's, a contact's, a
// section's, a list's), its column chosen with the keys (Alt+Down, Return)
// or with the mouse (and Tab on): the keys are in the field, which is drawn
// as high as a text's; what is typed there (or picked from a list) is what
// it shows, and what Search Now finds.
TEST_F(LogWindowSearch, EveryKindOfSearchForTakesTheKeysAndIsAsHighAsTheOthers) {
  const QStringList all{"Roof samples", "Bricks delivered", "Window schedule"};
  const struct {
    QString column;
    QString typed;  // a list's is picked from it
    QStringList found;
  } kinds[] = {
      {"Subject", "roof", {"Roof samples"}},
      {"Date", "12/10/2025", {"Bricks delivered"}},
      {"Time", "9:00 AM", {"Window schedule"}},
      {"From", "Owner", all},
      {"To", "Owner", {"Roof samples"}},
      {"Cc", "Owner", {"Bricks delivered"}},
      {hqmRepTermCode(QStringLiteral("<602I>")), "03 30 00", {"Window schedule"}},
      {hqmRepTermCode(QStringLiteral("<646I>")), "Answered", {"Roof samples"}},
  };
  const struct {
    const char* way;
    std::function<void(const QString&)> choose;
  } ways[] = {
      {"with the keys", [this](const QString& column) { ChooseColumnByKeys(column); }},
      {"with the mouse", [this](const QString& column) {
         ASSERT_NE(log.PickSearchColumn(column), nullptr);
         user::Key(Qt::Key_Tab);
       }},
  };
  QAbstractButton* searchNow = user::ButtonNamed(log.Frame(), QStringLiteral("Search Now"));
  ASSERT_NE(searchNow, nullptr);
  int textHeight = 0;
  for (const auto& way : ways) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(way.way + (" " + kind.column.toStdString()));
      way.choose(kind.column);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(user::WaitFor(InSearchFor)) << "the keys are in " << user::Describe(user::FocusWidget());
      QWidget* field = user::FocusWidget();
      if (textHeight == 0) textHeight = field->height();  // the text's, chosen first
      EXPECT_EQ(field->height(), textHeight);
      EXPECT_EQ(field->visibleRegion(), QRegion(field->rect())) << "the field is cut";
      if (kind.column == QLatin1String("Cc"))
        EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("logwindow-search-contact.png")));
      if (qobject_cast<QComboBox*>(field))
        EXPECT_TRUE(user::PickFromListBox(kind.typed));
      else
        user::Type(kind.typed);
      EXPECT_EQ(user::EditorText(field), kind.typed);
      user::Key(Qt::Key_Return);
      ASSERT_TRUE(user::WaitFor([searchNow] { return user::FocusWidget() == searchNow; }))
          << "the keys are in " << user::Describe(user::FocusWidget());
      user::Key(Qt::Key_Return);
      EXPECT_TRUE(user::WaitFor([&] { return log.Subjects() == kind.found; }))
          << log.Subjects().join(", ").toStdString();
      log.Press(QStringLiteral("Clear"));
      ASSERT_TRUE(user::WaitFor([&] { return log.Subjects() == all; })) << log.Subjects().join(", ").toStdString();
    }
  }
}

// Clear empties what was typed into "Search for", a contact's as a text's:
// the column chosen again shows nothing.
TEST_F(LogWindowSearch, ClearEmptiesWhatWasTypedInSearchFor) {
  const struct {
    const char* column;
    const char* typed;
  } kinds[] = {{"Subject", "roof"}, {"Date", "12/10/2025"}, {"Time", "9:00 AM"}, {"From", "Owner"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.column);
    ChooseColumnByKeys(QString::fromLatin1(kind.column));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(user::WaitFor(InSearchFor)) << "the keys are in " << user::Describe(user::FocusWidget());
    user::Type(QString::fromLatin1(kind.typed));
    user::Key(Qt::Key_Return);
    user::Key(Qt::Key_Return);  // Search Now, which offers Clear
    QAbstractButton* clear = user::ButtonNamed(log.Frame(), QStringLiteral("Clear"));
    ASSERT_TRUE(user::WaitFor([clear] { return clear && clear->isEnabled(); }));
    log.Press(QStringLiteral("Clear"));
    ASSERT_TRUE(user::WaitFor([this] { return log.Subjects().size() == 3; }));
    ChooseColumnByKeys(QString::fromLatin1(kind.column));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(user::WaitFor(InSearchFor)) << "the keys are in " << user::Describe(user::FocusWidget());
    EXPECT_EQ(user::EditorText(user::FocusWidget()), QString());
  }
}

// Search Now with no column to search (and no conditions) searches nothing:
// it says so in a box of the log's window, and the grid keeps its rows.
TEST_F(LogWindowSearch, SearchNowWithNoColumnSaysWhy) {
  const QStringList listed = log.Subjects();
  QWidget* owner = nullptr;
  const QString said = SearchNowAndAnswer(&owner);
  EXPECT_TRUE(said.contains(QStringLiteral("Column to search"))) << said.toStdString();
  EXPECT_EQ(owner, log.Frame()) << "a box of the log's window";
  EXPECT_EQ(log.Subjects(), listed);
  EXPECT_TRUE(user::WaitFor([this] { return ColumnList()->isAncestorOf(user::FocusWidget()); }))
      << "the keys are in " << user::Describe(user::FocusWidget());
}

// A text that its column cannot search for (a date that is no date, a time
// that is no time) is refused by Search Now, pressed with its access key or
// reached with Return, with a box that quotes it; the grid keeps its rows
// and the keys go back to "Search for" with the text kept for correcting.
TEST_F(LogWindowSearch, SearchNowRefusesATextItsColumnCannotSearchForAndSaysWhy) {
  const QStringList listed = log.Subjects();
  const struct {
    const char* column;
    const char* typed;
    void (*press)();
    const char* said;
  } cases[] = {
      {"Date", "abc", AltE, "\"abc\" is not a valid date"},
      {"Due By", "2/30/2026", ReturnReturn, "\"2/30/2026\" is not a valid date"},
      {"Completed On", "13/01/2026", AltE, "\"13/01/2026\" is not a valid date"},
      {"Time", "9:", ReturnReturn, "\"9:\" is not a time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    ChooseColumnByKeys(QString::fromLatin1(c.column));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(user::WaitFor(InSearchFor)) << "the keys are in " << user::Describe(user::FocusWidget());
    QWidget* searchFor = user::FocusWidget();
    user::Type(QString::fromLatin1(c.typed));
    QWidget* owner = nullptr;
    const QString said = SearchNowAndAnswer(&owner, c.press);
    EXPECT_TRUE(said.contains(QString::fromLatin1(c.said))) << said.toStdString();
    EXPECT_EQ(owner, log.Frame()) << "a box of the log's window";
    EXPECT_EQ(log.Subjects(), listed);
    EXPECT_TRUE(user::WaitFor([searchFor] { return user::FocusWidget() == searchFor; }))
        << "the keys are in " << user::Describe(user::FocusWidget());
    EXPECT_EQ(user::EditorText(searchFor), c.typed);
  }
}

// Any text is something to search for in a text column, signs of the
// search's own patterns too: Search Now runs it, and says when nothing
// holds it.
TEST_F(LogWindowSearch, AnyTextIsSearchedForInATextColumn) {
  for (const char* typed : {"50%", "'", "Roof_samples", "\\"}) {
    SCOPED_TRACE(typed);
    ChooseColumnByKeys(QStringLiteral("Subject"));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(user::WaitFor(InSearchFor)) << "the keys are in " << user::Describe(user::FocusWidget());
    user::Type(QString::fromLatin1(typed));
    QWidget* owner = nullptr;
    const QString said = SearchNowAndAnswer(&owner);
    EXPECT_TRUE(said.contains(QStringLiteral("No matches were found"))) << said.toStdString();
    log.Press(QStringLiteral("Clear"));
    EXPECT_TRUE(user::WaitFor([this] { return log.Subjects().size() == 3; }));
  }
}

}  // namespace
