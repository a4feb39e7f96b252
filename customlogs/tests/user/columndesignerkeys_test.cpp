// The column designer of Custom Log Setup used by the keyboard alone: a new
// log gets a column of every format the designer offers (job costing and
// equipment installed, extras tracked, categories used), each named, its
// format picked from the open Format list with the arrows, Tab and Shift+Tab
// going through the controls the window shows in the order it shows them
// (the format's own fields after Format, whichever format it is; nothing
// hidden or disabled), its values typed and the log saved with OK; the saved
// design holds every value typed.  A value typed into a stored column is
// saved however the user goes on from it.  Return on a button with the focus
// presses it.

#include "customlogs/listitemsdatasource.h"
#include "customlogs/listpropertiesdialog.h"
#include "customlogs/logcolumnsdlg.h"
#include "customlogs/lognamedlg.h"
#include "customlogs/logsetupdlg.h"
#include "customlogs/tests/logentrywindow.h"
#include "customlogs/tests/modalwindows.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/controls.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <functional>
#include <map>
#include <vector>

namespace user = vytest::user;

namespace {

constexpr int kListCode = 5;

// What the saved design holds of a column.
struct SavedColumn {
  LogColumnType kind = LogColumnType::None;
  unsigned short maxCharacters = 0;
  unsigned short decimals = 0;
  std::vector<QString> items;
};

using customlogtest::WhenModal;

QWidget* Widget(const CWnd* control) { return control ? control->GetSafeHwnd() : nullptr; }

QComboBox* FormatBox(LogColumnsDlg& designer) { return qobject_cast<QComboBox*>(Widget(&designer.FormatCombo())); }

// Presses Tab until the focus is on `target`; false when a round of the
// window's controls does not reach it.
[[nodiscard]] bool TabTo(QWidget* target) {
  for (int presses = 0; presses < 30 && user::FocusWidget() != target; ++presses) user::Key(Qt::Key_Tab);
  return user::FocusWidget() == target;
}

// The format of `code` picked from the open Format list with the arrows
// (the focus in Format).
void PickFormat(LogColumnsDlg& designer, int code) {
  QComboBox* box = FormatBox(designer);
  const auto& codes = designer.FormatCodes();
  const int target = static_cast<int>(std::find(codes.begin(), codes.end(), code) - codes.begin());
  ASSERT_LT(target, box->count()) << "format " << code << " offered";
  user::Key(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(user::WaitFor([box] { return box->view()->isVisible(); })) << "Alt+Down opens the list";
  for (int at = box->currentIndex(); at != target; at += target > at ? 1 : -1)
    user::Key(target > at ? Qt::Key_Down : Qt::Key_Up);
  user::Key(Qt::Key_Return);
  ASSERT_TRUE(user::WaitFor([box] { return !box->view()->isVisible(); }));
  EXPECT_EQ(box->currentIndex(), target);
}

// A control's place in its window.
QRect Place(const QWidget* control) {
  return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

// Each control lies below the one before it, or beside it on its right.
void ExpectInReadingOrder(const std::vector<QWidget*>& controls) {
  constexpr int kSlack = 2;  // pixels two neighbours may share
  for (size_t at = 1; at < controls.size(); ++at) {
    const QRect before = Place(controls[at - 1]);
    const QRect after = Place(controls[at]);
    const bool below = after.top() >= before.bottom() - kSlack;
    const bool beside = after.left() >= before.right() - kSlack && after.top() < before.bottom() &&
                        after.bottom() > before.top();
    EXPECT_TRUE(below || beside) << at << ": " << after.x() << "," << after.y() << " after " << before.x() << ","
                                 << before.y();
  }
}

// The controls Tab goes through from the heading, as the window shows them:
// the column's definition on the left (Heading, Format, the format's
// fields), then the column's buttons on the right, row by row, and OK,
// Cancel, Help; only what is shown and enabled.  Checked against the places
// the window shows them in.
std::vector<QWidget*> ShownOrder(LogColumnsDlg& designer, const std::vector<QWidget*>& fields) {
  const auto unusable = [](QWidget* control) { return !control->isVisible() || !control->isEnabled(); };
  std::vector<QWidget*> left = {Widget(&designer.HeadingEdit()), Widget(&designer.FormatCombo())};
  left.insert(left.end(), fields.begin(), fields.end());
  std::erase_if(left, unusable);
  std::vector<QWidget*> right;
  for (UINT id : {kSelectLeftButton, kSelectRightButton, kMoveLeftButton, kMoveRightButton, kNewColumnButton,
                  kDeleteColumnButton, kColumnsOK, UINT(IDCANCEL), UINT(IDHELP)})
    right.push_back(Widget(designer.Button(id)));
  std::erase_if(right, unusable);
  ExpectInReadingOrder(left);
  ExpectInReadingOrder(right);
  for (QWidget* field : left) EXPECT_LT(Place(field).right(), Place(right.front()).left());
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

// From `from` (which has the focus; the first control when none is given)
// Tab goes through the others of `order` and round to it, and Shift+Tab
// back the same way.
void ExpectTabRound(std::vector<QWidget*> order, QWidget* from = nullptr) {
  if (from) {
    const auto at = std::find(order.begin(), order.end(), from);
    ASSERT_NE(at, order.end());
    std::rotate(order.begin(), at, order.end());
  }
  ASSERT_EQ(user::FocusWidget(), order.front());
  std::vector<QWidget*> forth;
  std::vector<QWidget*> back;
  for (size_t n = 0; n < order.size(); ++n) {
    user::Key(Qt::Key_Tab);
    forth.push_back(user::FocusWidget());
  }
  for (size_t n = 0; n < order.size(); ++n) {
    user::Key(Qt::Key_Backtab, Qt::ShiftModifier);
    back.push_back(user::FocusWidget());
  }
  std::vector<QWidget*> expectedForth(order.begin() + 1, order.end());
  expectedForth.push_back(order.front());
  std::vector<QWidget*> expectedBack(order.rbegin(), order.rend() - 1);
  expectedBack.push_back(order.front());
  EXPECT_EQ(forth, expectedForth) << "Tab";
  EXPECT_EQ(back, expectedBack) << "Shift+Tab";
}

// One column of each format: its code in the Format list, its heading, the
// fields its format shows (Tab reaches them after Format), the values typed
// into them (from Format on), and what the saved column holds.
struct FormatCase {
  int code;
  LogColumnType kind;
  const char* heading;
  std::function<std::vector<QWidget*>(LogColumnsDlg&)> fields;
  std::function<void(LogColumnsDlg&)> type;
  std::function<void(const SavedColumn&)> check;
};

std::vector<QWidget*> NoFields(LogColumnsDlg&) { return {}; }
void TypeNothing(LogColumnsDlg&) {}
void CheckNothing(const SavedColumn&) {}

// Tab from Format to the page's one edit, and a value typed over it.
void TypeInPageEdit(const vyEdit& edit, const char* value) {
  user::Key(Qt::Key_Tab);
  ASSERT_EQ(user::FocusWidget(), Widget(&edit));
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Type(QString::fromLatin1(value));
}

// The items typed one after another into the List page's grid; then the
// arrows go up to the first item and Tab leaves the grid for Up and Down.
void TypeListItems(LogColumnsDlg& designer) {
  ListPropertiesDialog& page = designer.FormatWindow().ListPage();
  QWidget* editor = Widget(page.EditLine());
  user::Key(Qt::Key_Tab);
  ASSERT_EQ(user::FocusWidget(), editor);
  user::Type(QStringLiteral("Open"));
  user::Key(Qt::Key_Return);
  user::Type(QStringLiteral("Pending"));
  user::Key(Qt::Key_Tab);
  user::Type(QStringLiteral("Closed"));
  user::Key(Qt::Key_Tab);
  ASSERT_TRUE(page.Items().IsAutomaticNewRow(page.Items().FocusRow())) << "on the empty row for the next item";
  for (int n = 0; n < 3; ++n) user::Key(Qt::Key_Up);
  ASSERT_EQ(page.Items().FocusRow(), 0);
  // On an item, Up and Down can move it: Tab goes on to them, and back.
  ExpectTabRound(ShownOrder(designer, {editor, Widget(&page.UpButton()), Widget(&page.DownButton())}), editor);
  user::Key(Qt::Key_Tab);
  user::Key(Qt::Key_Tab);
  ASSERT_EQ(user::FocusWidget(), Widget(&page.DownButton()));
  user::Key(Qt::Key_Space);  // "Open" after "Pending"
}

const std::vector<FormatCase>& FormatCases() {
  static const std::vector<FormatCase> cases = {
      {0, LogColumnType::Text, "Subject",
       [](LogColumnsDlg& d) { return std::vector<QWidget*>{Widget(&d.FormatWindow().TextPage().Edit())}; },
       [](LogColumnsDlg& d) { TypeInPageEdit(d.FormatWindow().TextPage().Edit(), "40"); },
       [](const SavedColumn& c) { EXPECT_EQ(c.maxCharacters, 40); }},
      {1, LogColumnType::Number, "Hours",
       [](LogColumnsDlg& d) { return std::vector<QWidget*>{Widget(&d.FormatWindow().NumberPage().Edit())}; },
       [](LogColumnsDlg& d) { TypeInPageEdit(d.FormatWindow().NumberPage().Edit(), "2"); },
       [](const SavedColumn& c) { EXPECT_EQ(c.decimals, 2); }},
      {2, LogColumnType::CheckBox, "Done", NoFields, TypeNothing, CheckNothing},
      {3, LogColumnType::Date, "Due", NoFields, TypeNothing, CheckNothing},
      {4, LogColumnType::Time, "Arrived", NoFields, TypeNothing, CheckNothing},
      {kListCode, LogColumnType::List, "State",
       [](LogColumnsDlg& d) { return std::vector<QWidget*>{Widget(d.FormatWindow().ListPage().EditLine())}; },
       TypeListItems,
       [](const SavedColumn& c) { EXPECT_EQ(c.items, (std::vector<QString>{"Pending", "Open", "Closed"})); }},
      {6, LogColumnType::Phone, "Phone", NoFields, TypeNothing, CheckNothing},
      {7, LogColumnType::Contact, "Inspector", NoFields, TypeNothing, CheckNothing},
      {8, LogColumnType::SpecSection, "Section", NoFields, TypeNothing, CheckNothing},
      {9, LogColumnType::CustomList, "Urgency", NoFields, TypeNothing, CheckNothing},
      {10, LogColumnType::Commitment, "Order", NoFields, TypeNothing, CheckNothing},
      {11, LogColumnType::Equipment, "Crane", NoFields, TypeNothing, CheckNothing},
      {12, LogColumnType::Extra, "Extra", NoFields, TypeNothing, CheckNothing},
      {13, LogColumnType::CostCode, "Code", NoFields, TypeNothing, CheckNothing},
      {14, LogColumnType::Category, "Category", NoFields, TypeNothing, CheckNothing},
  };
  return cases;
}

class ColumnDesignerKeysTest : public customlogtest::LogEntryTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    InstallJobCosting();
    ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), "EQ", true));
  }
  void TearDown() override {
    CloseSetup();
    LogEntryTest::TearDown();
  }

  // Custom Log Setup opened as the host's task entry opens it, shown and
  // loaded.
  LogSetupDlg& OpenSetup() {
    setupTask_ = std::make_unique<vyTask>(3600, QStringLiteral("Custom Log Setup"));
    const vyResourceSwitch own(TallykitResources::Module());
    setup_ = new ccModelessFrame<LogSetupDlg, vyTask>(setupTask_.get());
    EXPECT_TRUE(setup_->Create(nullptr, nullptr, 0x50CF0000, QRect(0, 0, 799, 599)));
    setup_->ShowWindow(SW_SHOW);
    EXPECT_TRUE(user::ShowActive(setup_->GetSafeHwnd()));
    LogSetupDlg& window = setup_->FramedDialog();
    EXPECT_TRUE(user::WaitFor([&window] { return window.IsLoaded(); }));
    return window;
  }
  // Closes it, the entries upgraded to the designs at once.
  void CloseSetup() {
    if (!setup_) return;
    sink.answers = {hqmAnswerYes};
    if (setup_->GetSafeHwnd()) (void)setup_->Close(false);
    setup_ = nullptr;
    customlogtest::FlushDeletes();
  }
  // Runs `act` in the designer once the keys `open` (pressed in the set-up
  // window) opened it; `act` ends it.
  void InTheDesigner(const std::function<void()>& open, const std::function<void(LogColumnsDlg&)>& act) {
    bool acted = false;
    WhenModal<LogColumnsDlg>([&](LogColumnsDlg& designer) {
      act(designer);
      acted = true;
      // A test that failed midway gives the designer up.
      sink.answers = {hqmAnswerYes, hqmAnswerOK};
      for (int tries = 0; tries < 2 && designer.GetSafeHwnd() && designer.GetSafeHwnd()->isVisible(); ++tries)
        designer.OnCancel();
    });
    open();
    EXPECT_TRUE(user::WaitFor([&] { return acted; }));
    EXPECT_TRUE(user::WaitForNoModal());
  }
  // Runs `act` in the designer of a new log "Site Diary", made by keys in
  // Custom Log Setup; `act` ends it.
  void InANewLogsDesigner(const std::function<void(LogColumnsDlg&)>& act) {
    OpenSetup();
    WhenModal<LogNameDlg>([](LogNameDlg&) {
      user::Type(QStringLiteral("Site Diary"));
      user::Key(Qt::Key_Return);
    });
    InTheDesigner([] { user::Key(Qt::Key_N, Qt::AltModifier); }, act);
  }
  // The columns of a log's saved design by heading.
  std::map<QString, SavedColumn> Saved(const QString& log) {
    std::map<QString, SavedColumn> saved;
    LogManager reader(LogManager::Entry, 2);
    EXPECT_EQ(reader.Open(LogManager::kOpenExisting), kLogFilesOpen);
    LogDesign* design = nullptr;
    EXPECT_EQ(reader.LoadDesign(log, design), kLogOk);
    if (!design) return saved;
    for (unsigned short n = 1; const LogColumn* column = design->OrderedColumnAt(n); ++n) {
      const auto& items = column->List().Items();
      saved[column->Heading()] = {column->Type(), column->Text().MaxCharacters(), column->Number().DecimalPlaces(),
                                  std::vector<QString>(items.begin(), items.end())};
    }
    return saved;
  }

 private:
  std::unique_ptr<vyTask> setupTask_;
  ccModelessFrame<LogSetupDlg, vyTask>* setup_ = nullptr;
};

TEST_F(ColumnDesignerKeysTest, EveryFormatIsDesignedByKeysAndSavedAsTyped) {
  InANewLogsDesigner([](LogColumnsDlg& designer) {
    std::vector<int> offered = designer.FormatCodes();
    std::vector<int> cased;
    for (const FormatCase& format : FormatCases()) cased.push_back(format.code);
    EXPECT_EQ(offered, cased) << "a case for every format offered";
    for (const FormatCase& format : FormatCases()) {
      SCOPED_TRACE(format.heading);
      ASSERT_EQ(user::FocusWidget(), Widget(&designer.HeadingEdit()));
      user::Type(QString::fromLatin1(format.heading));
      user::Key(Qt::Key_Tab);
      ASSERT_EQ(user::FocusWidget(), Widget(&designer.FormatCombo()));
      PickFormat(designer, format.code);
      ASSERT_EQ(designer.CurrentColumn()->Type(), format.kind);
      user::Key(Qt::Key_Backtab, Qt::ShiftModifier);
      ExpectTabRound(ShownOrder(designer, format.fields(designer)));
      user::Key(Qt::Key_Tab);
      format.type(designer);
      if (format.code == kListCode || format.code == 1)
        EXPECT_TRUE(vytest::SaveScreenshot(designer.GetParent()->GetSafeHwnd(),
                                           format.code == 1 ? "columndesigner-keys-number.png"
                                                            : "columndesigner-keys-list.png"));
      if (&format == &FormatCases().back()) break;
      ASSERT_TRUE(TabTo(Widget(designer.Button(kNewColumnButton))));
      user::Key(Qt::Key_Space);
    }
    ASSERT_TRUE(TabTo(Widget(designer.Button(kColumnsOK))));
    user::Key(Qt::Key_Return);
  });
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();
  CloseSetup();

  const std::map<QString, SavedColumn> saved = Saved(QStringLiteral("Site Diary"));
  EXPECT_EQ(saved.size(), FormatCases().size());
  for (const FormatCase& format : FormatCases()) {
    SCOPED_TRACE(format.heading);
    const auto column = saved.find(QString::fromLatin1(format.heading));
    ASSERT_NE(column, saved.end());
    EXPECT_EQ(column->second.kind, format.kind);
    format.check(column->second);
  }
}

// Return on a push button that has the focus presses that button, not the
// designer's OK: New column adds a column and the designer stays open.
TEST_F(ColumnDesignerKeysTest, ReturnOnAButtonWithTheFocusPressesThatButton) {
  InANewLogsDesigner([](LogColumnsDlg& designer) {
    user::Type(QStringLiteral("Subject"));
    ASSERT_TRUE(TabTo(Widget(designer.Button(kNewColumnButton))));
    user::Key(Qt::Key_Return);
    ASSERT_TRUE(designer.GetSafeHwnd()->isVisible()) << "Return pressed OK";
    ASSERT_EQ(user::FocusWidget(), Widget(&designer.HeadingEdit())) << "on the new column";
    user::Type(QStringLiteral("Hours"));
    ASSERT_TRUE(TabTo(Widget(designer.Button(kColumnsOK))));
    user::Key(Qt::Key_Return);
  });
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();
  CloseSetup();
  const std::map<QString, SavedColumn> saved = Saved(QStringLiteral("Site Diary"));
  EXPECT_EQ(saved.size(), 2U);
  EXPECT_TRUE(saved.contains(QStringLiteral("Hours")));
}

// A value typed into a column stored earlier (its decimal places) is saved
// however the user goes on from it, by keys or with a click, and OK saves
// the log by keys.  The stored column's Format and a stored Text column's
// maximum cannot change: Tab passes them by.
TEST_F(ColumnDesignerKeysTest, AValueTypedIntoAStoredColumnIsSavedHoweverTheUserGoesOn) {
  MakeLog("Site Diary", {{LogColumnType::Text, "Note"}, {LogColumnType::Number, "Hours"},
                         {LogColumnType::CheckBox, "Done"}});
  struct GoOn {
    const char* how;
    UINT button;
    bool byKeys;
  };
  // In this order Hours stands where each button can act on it.
  const GoOn ways[] = {{"Select right, by keys", kSelectRightButton, true},
                       {"Move left, with a click", kMoveLeftButton, false},
                       {"Move right, by keys", kMoveRightButton, true},
                       {"Select left, with a click", kSelectLeftButton, false}};
  unsigned short decimals = 2;
  for (const GoOn& way : ways) {
    SCOPED_TRACE(way.how);
    ++decimals;
    sink.messages.clear();
    OpenSetup();
    InTheDesigner([] { user::Key(Qt::Key_A, Qt::AltModifier); },
                  [&](LogColumnsDlg& designer) {
                    QWidget* heading = Widget(&designer.HeadingEdit());
                    if (decimals == 3) {
                      ASSERT_EQ(designer.HeadingEdit().GetWindowText(), "Note");
                      ExpectTabRound(ShownOrder(designer, {}));
                    }
                    for (int n = 0; n < 3 && designer.HeadingEdit().GetWindowText() != "Hours"; ++n) {
                      ASSERT_TRUE(TabTo(Widget(designer.Button(kSelectRightButton))));
                      user::Key(Qt::Key_Space);
                      ASSERT_TRUE(user::WaitFor([&] { return user::FocusWidget() == heading; }));
                    }
                    QWidget* places = Widget(&designer.FormatWindow().NumberPage().Edit());
                    ExpectTabRound(ShownOrder(designer, {places}));
                    user::Key(Qt::Key_Tab);
                    ASSERT_EQ(user::FocusWidget(), places);
                    user::Key(Qt::Key_A, Qt::ControlModifier);
                    user::Type(QString::number(decimals));
                    QWidget* button = Widget(designer.Button(way.button));
                    if (way.byKeys) {
                      ASSERT_TRUE(TabTo(button));
                      user::Key(Qt::Key_Space);
                    } else {
                      user::Click(button);
                    }
                    ASSERT_TRUE(TabTo(Widget(designer.Button(kColumnsOK))));
                    user::Key(Qt::Key_Return);
                  });
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();
    CloseSetup();
    EXPECT_EQ(Saved(QStringLiteral("Site Diary"))[QStringLiteral("Hours")].decimals, decimals);
  }
}

}  // namespace
