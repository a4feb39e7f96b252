// Number, time and phone fields as a person types into them, in a grid's
// cells and in a window's fields: what is no part of such a value, and a
// digit past what such a value keeps, is refused as it is typed or pasted
// (the field keeps what it showed; a paste refused is said in a box of the
// window, which gives the keys back to the field), a beginning that is no
// value yet is refused when the field is left (the window is told why and
// the field keeps the focus), Escape in a cell takes back what a paste put
// in, and a value left shows as it is stored.
#include "testsupport/clipboardactions.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/controls.h"
#include "vydm/events.h"
#include "vydm/exchange.h"
#include "vydm/gridcontrols.h"
#include "vydm/phoneformatter.h"
#include "vydm/stringmem.h"
#include "vydm/timeformatter.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace user = vytest::user;

namespace {

constexpr UINT kFeeId = 201;
constexpr UINT kAtId = 202;
constexpr UINT kPhoneId = 203;
constexpr UINT kNoteId = 204;
const QString kPasted = QStringLiteral("Tab text row");

// One kind of field: its column and what it holds first, letters (none of
// which it takes), the beginning of a value left unfinished and why it is
// refused, and a value typed with how it is then stored and shown.
struct Kind {
  const char* column;
  const char* before;
  const char* shownBefore;
  const char* letters;
  const char* unfinished;
  const char* reason;
  const char* typed;
  const char* stored;
  const char* shown;
};
const Kind kKinds[] = {
    {"FEE", "12.50", "12.50", "abc", "-", "\"-\" is not a number.", "1234.567", "1234.57", "1234.57"},
    {"AT", "08:00:00", "8:00 AM", "xyz", "9:", "\"9:\" is not a time.", "9:30 pm", "21:30:00", "9:30 PM"},
    {"PHONE", "5550100", "555-0100", "abc", "555014", "\"555014\" is not a phone number.", "5550142", "5550142",
     "555-0142"},
};

// A window whose messages the test handles.
class TestWnd : public CWnd {
 public:
  using CWnd::OnMessage;
};

// The fields of each kind and of a note (a plain text to copy from), over
// one row, shown by a window of the test: its cells or its fields.
class FieldsWindow {
 public:
  FieldsWindow() {
    fee_.SetFormat(vyNUM_BLANK);
    rows_.AppendRow({"12.50", "08:00:00", "5550100", kPasted});
    window_.resize(620, 200);
    windowWnd_.Attach(&window_);
  }
  virtual ~FieldsWindow() { (void)windowWnd_.Detach(); }
  FieldsWindow(const FieldsWindow&) = delete;
  FieldsWindow& operator=(const FieldsWindow&) = delete;

  virtual const char* Name() const = 0;
  // Clicks the column's field (a cell: made active) and waits for the keys.
  virtual void Enter(const char* column) = 0;
  // Whether the keys are in the column's field.
  virtual bool In(const char* column) const = 0;
  // What the column's field shows once left.
  virtual QString Shown(const char* column) const = 0;
  // Whether Escape takes back a field's edit (a cell's does).
  virtual bool TakesBackWithEscape() const = 0;

  QWidget* Window() { return &window_; }
  // Stores a value in a column of the row, as read from a file.
  void Store(const char* column, const QString& value) {
    rows_.SetFocus(0, 0, true);
    rows_.SetNewValue(rows_.IndexForColumn(column), value);
    rows_.SetRowChanged(false);
  }
  QString Held(const char* column) const { return rows_.NewValueAsString(rows_.IndexForColumn(column)); }
  QStringList refusals;

 protected:
  vydmDEXProxy At(const char* column) { return vydmDEXProxy(&rows_, rows_.IndexForColumn(column)); }
  int ColumnOf(const char* column) const { return rows_.IndexForColumn(column); }
  vyEditFormatter* FormatterOf(const char* column) {
    const QString id = QString::fromLatin1(column);
    return id == "FEE" ? &fee_ : id == "AT" ? static_cast<vyEditFormatter*>(&at_) : id == "PHONE" ? &phone_ : nullptr;
  }
  static UINT IdOf(const char* column) {
    const QString id = QString::fromLatin1(column);
    return id == "FEE" ? kFeeId : id == "AT" ? kAtId : id == "PHONE" ? kPhoneId : kNoteId;
  }

  vydmStringMemDataSource rows_{0, {"FEE", "AT", "PHONE", "NOTE"}, {}, "fields"};
  vyNumEditFormatter fee_{2};
  vyTimeEditFormatter at_;
  vyPhoneEditFormatter phone_;
  QWidget window_;
  TestWnd windowWnd_;
};

// The fields as a grid's cells: the window refuses a cell whose field holds
// no value (the reason it gives is kept).
class CellsWindow : public FieldsWindow {
 public:
  CellsWindow() {
    rows_.SetCallbacks(0, &callbacks_, 0);
    for (UINT id : {kFeeId, kAtId, kPhoneId}) {
      callbacks_.SetCtlCallback(id, vydmCTL_EVT_VALIDATE, [this](vydmCallbackInfo* info) {
        const auto* edit = dynamic_cast<const vydmEditLine*>(info->control);
        const QString reason = edit && edit->Edited() ? edit->InvalidReason() : QString();
        if (reason.isEmpty()) return 0;
        refusals << reason;
        return 1;
      });
    }
    grid_ = std::make_unique<vydmGridWnd>(&windowWnd_, 300, vydmControlAttribs(10, 10, 600, 180),
                                          vydmGridAttribs(STD_GRID_STYLE, STD_GRIDCOL_STYLE, ROWS_SELECT), &rows_);
    for (const char* column : {"FEE", "AT", "PHONE", "NOTE"}) {
      grid_->AddColumn(new vydmEditLine(grid_.get(), IdOf(column), {}, At(column), FormatterOf(column)),
                       vydmGridColAttribs(column, 8, 12, 32512, 0x241, 0xFFFFFF));
    }
  }
  ~CellsWindow() override { grid_.reset(); }

  const char* Name() const override { return "cells"; }
  void Enter(const char* column) override {
    QTableView* view = grid_->ImplWindow();
    user::Click(view->viewport(), view->visualRect(view->model()->index(0, ColumnOf(column))).center());
    ASSERT_TRUE(user::WaitFor([&] { return In(column); }));
  }
  bool In(const char* column) const override {
    QWidget* field = grid_->ColumnControl(ColumnOf(column))->GetSafeHwnd();
    return grid_->ActiveColumnId() == column && user::FocusWidget() == field;
  }
  QString Shown(const char* column) const override { return grid_->CellText(0, ColumnOf(column)); }
  bool TakesBackWithEscape() const override { return true; }
  vydmGridWnd& Grid() { return *grid_; }
  int Column(const char* column) const { return ColumnOf(column); }

 private:
  vydmCallbackMgr callbacks_;
  std::unique_ptr<vydmGridWnd> grid_;
};

// The fields as the fields of a window, checked when the focus leaves them:
// the window's validator asks the field left to check itself, and keeps
// the reason it gives.
class FormWindow : public FieldsWindow {
 public:
  FormWindow() {
    windowWnd_.OnMessage(vyWM_CHILDKILLFOCUS, [this](WPARAM wParam, LPARAM lParam) {
      return validator_.OnChildKillFocus(&windowWnd_, false, wParam, lParam);
    });
    windowWnd_.OnMessage(vyWM_VALIDATIONRESULT, [this](WPARAM, LPARAM reason) -> LRESULT {
      refusals << *reinterpret_cast<const QString*>(reason);
      return 1;
    });
    rows_.SetFocus(0, 0, true);
    int y = 10;
    for (const char* column : {"NOTE", "FEE", "AT", "PHONE"}) {
      edits_.push_back(std::make_unique<vydmEditLine>(&windowWnd_, IdOf(column),
                                                      vydmControlAttribs(10, y, 200, 26, WS_VISIBLE | WS_TABSTOP),
                                                      At(column), FormatterOf(column)));
      y += 40;
    }
    watch_ = std::make_unique<vyChildFocusWatch>(&windowWnd_);
  }
  ~FormWindow() override {
    watch_.reset();
    edits_.clear();
  }

  const char* Name() const override { return "fields"; }
  void Enter(const char* column) override {
    user::Click(Field(column));
    ASSERT_TRUE(user::WaitFor([&] { return In(column); }));
  }
  bool In(const char* column) const override { return user::FocusWidget() == Field(column); }
  QString Shown(const char* column) const override { return user::EditorText(Field(column)); }
  bool TakesBackWithEscape() const override { return false; }

 private:
  QWidget* Field(const char* column) const {
    for (const auto& edit : edits_) {
      if (edit->GetDlgCtrlID() == IdOf(column)) return edit->GetSafeHwnd();
    }
    return nullptr;
  }

  vyEditValidator validator_;
  std::vector<std::unique_ptr<vydmEditLine>> edits_;
  std::unique_ptr<vyChildFocusWatch> watch_;
};

// The fields in a grid's cells and in a window's fields.
std::vector<std::unique_ptr<FieldsWindow>> BothWindows() {
  std::vector<std::unique_ptr<FieldsWindow>> windows;
  windows.push_back(std::make_unique<CellsWindow>());
  windows.push_back(std::make_unique<FormWindow>());
  return windows;
}

// Types over the whole of what the focused field holds.
void TypeOverField(const QString& text) {
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Type(text);
}

// Copies the whole of what the focused field holds.
void CopyWholeField() {
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Key(Qt::Key_C, Qt::ControlModifier);
}

// Pastes over the whole of what the focused field holds.
void PasteOverField() {
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Key(Qt::Key_V, Qt::ControlModifier);
}

QString FocusFieldText() { return user::EditorText(user::FocusWidget()); }

// Escape in a field takes back what was typed over it, and then what was
// pasted over it.
void ExpectEscapeTakesBackTypingAndPaste(const FieldsWindow& window, const Kind& kind) {
  TypeOverField(kind.typed);
  CopyWholeField();
  user::Key(Qt::Key_Escape);
  EXPECT_EQ(FocusFieldText(), kind.shownBefore) << "Escape after typing";
  PasteOverField();
  EXPECT_EQ(FocusFieldText(), kind.typed);
  EXPECT_NE(window.Held(kind.column), kind.before);
  user::Key(Qt::Key_Escape);
  EXPECT_EQ(FocusFieldText(), kind.shownBefore) << "Escape after a paste";
  EXPECT_EQ(window.Held(kind.column), kind.before);
}

TEST(FormattedFieldsTest, AFieldTakesOnlyWhatItsValueIsWrittenWithAndShowsWhatIsStored) {
  for (const auto& window : BothWindows()) {
    SCOPED_TRACE(window->Name());
    ASSERT_TRUE(user::ShowActive(window->Window()));
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(kind.column);
      window->Enter("NOTE");
      CopyWholeField();  // a text that is no value of any kind
      window->Enter(kind.column);
      EXPECT_EQ(FocusFieldText(), kind.shownBefore);

      TypeOverField(kind.letters);
      EXPECT_EQ(FocusFieldText(), kind.shownBefore) << "letters typed";
      user::ModalSeen refused;
      user::AnswerNextModal(Qt::Key_Return, &refused);
      PasteOverField();
      ASSERT_TRUE(user::WaitFor([&] { return refused.shown == 1; }));
      EXPECT_EQ(refused.title, "Paste Refused");
      EXPECT_TRUE(user::WaitFor([&] { return window->In(kind.column); }));
      EXPECT_EQ(FocusFieldText(), kind.shownBefore) << kPasted.toStdString() << " pasted";
      EXPECT_EQ(window->Held(kind.column), kind.before);

      // Unfinished: not stored, and the field is not left.
      TypeOverField(kind.unfinished);
      EXPECT_EQ(FocusFieldText(), kind.unfinished);
      window->refusals.clear();
      user::Key(Qt::Key_Tab);
      ASSERT_TRUE(user::WaitFor([&] { return !window->refusals.isEmpty(); }));
      EXPECT_TRUE(window->refusals.front().startsWith(kind.reason)) << window->refusals.front().toStdString();
      EXPECT_TRUE(user::WaitFor([&] { return window->In(kind.column); }));
      EXPECT_EQ(FocusFieldText(), kind.unfinished);
      EXPECT_EQ(window->Held(kind.column), kind.before);

      if (window->TakesBackWithEscape()) ExpectEscapeTakesBackTypingAndPaste(*window, kind);

      // Left with a value: the field and its row hold it as it is stored.
      TypeOverField(kind.typed);
      user::Key(Qt::Key_Tab);
      EXPECT_TRUE(user::WaitFor([&] { return !window->In(kind.column); }));
      EXPECT_EQ(window->Held(kind.column), kind.stored);
      EXPECT_EQ(window->Shown(kind.column), kind.shown);
    }
    EXPECT_TRUE(vytest::SaveScreenshot(window->Window(), QStringLiteral("formatted-%1.png").arg(window->Name())));
  }
}

// A number field takes no more whole digits than a number of its places
// keeps exactly (a double holds 15 digits: 13 before 2 decimals), and a
// phone field no more digits than a phone number has: the digit past them
// is refused as it is typed, and the field is left with the value before it.
TEST(FormattedFieldsTest, ADigitPastWhatItsValueKeepsIsRefusedAsItIsTyped) {
  const struct {
    const char* column;
    const char* typed;
    const char* kept;
    const char* stored;
  } cases[] = {
      {"FEE", "12345678901234", "1234567890123", "1234567890123.00"},
      {"FEE", "-12345678901234.5", "-1234567890123.5", "-1234567890123.50"},
      {"PHONE", "(555) 555-01429", "(555) 555-0142", "5555550142"},
  };
  for (const auto& window : BothWindows()) {
    SCOPED_TRACE(window->Name());
    ASSERT_TRUE(user::ShowActive(window->Window()));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      window->Enter(c.column);
      TypeOverField(c.typed);
      EXPECT_EQ(FocusFieldText(), QString::fromLatin1(c.kept));
      window->refusals.clear();
      user::Key(Qt::Key_Tab);
      EXPECT_TRUE(user::WaitFor([&] { return !window->In(c.column); }));
      EXPECT_EQ(window->refusals, QStringList());
      EXPECT_EQ(window->Held(c.column), QString::fromLatin1(c.stored));
    }
  }
}

// What a person pastes into a number, time or phone field that is no such
// value (a sum with its currency, a time in words, a number with its
// country code and extension), with Ctrl+V or Shift+Insert, over what the
// field shows or into its middle: nothing is pasted, and a box owned by the
// field's window says what was refused and why.  Once it is answered the
// keys are back in the field, which shows and holds what it did before.
TEST(FormattedFieldsTest, APasteThatIsNoValueIsRefusedWithABoxOfTheWindowThatSaysWhy) {
  const struct {
    const char* column;
    const char* pasted;
    bool over;  // pasted over the whole field, or at its end
    const char* why;
  } cases[] = {
      {"FEE", "$1,200.00", true, "\"$1,200.00\" is not a number."},
      {"FEE", "1200 USD", true, "\"1200 USD\" is not a number."},
      {"FEE", " USD", false, "\"12.50 USD\" is not a number."},
      {"FEE", "9999999999999999", true, "\"9999999999999999\" has more digits before its decimal point"},
      {"AT", "noon", true, "\"noon\" is not a time."},
      {"AT", " tomorrow", false, "\"8:00 AM tomorrow\" is not a time."},
      {"PHONE", "+1 (555) 987-6543 ext. 12", true, "\"+1 (555) 987-6543 ext. 12\" is not a phone number."},
  };
  for (const auto& window : BothWindows()) {
    SCOPED_TRACE(window->Name());
    ASSERT_TRUE(user::ShowActive(window->Window()));
    for (const auto& c : cases) {
      const Kind& kind = *std::find_if(std::begin(kKinds), std::end(kKinds),
                                       [&](const Kind& k) { return QString::fromLatin1(k.column) == c.column; });
      for (const bool shiftInsert : {false, true}) {
        SCOPED_TRACE(std::string(c.column) + " " + c.pasted + (shiftInsert ? " with Shift+Insert" : " with Ctrl+V"));
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        window->Enter(c.column);
        user::Key(c.over ? Qt::Key_A : Qt::Key_End, c.over ? Qt::ControlModifier : Qt::NoModifier);
        QWidget* owner = nullptr;
        user::ModalSeen refused;
        user::OnNextModal([&](QWidget* box) {
          owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
          refused.title = box->windowTitle();
          if (auto* message = qobject_cast<QMessageBox*>(box)) refused.text = message->text();
          ++refused.shown;
          user::Key(Qt::Key_Return);
        });
        user::Key(shiftInsert ? Qt::Key_Insert : Qt::Key_V, shiftInsert ? Qt::ShiftModifier : Qt::ControlModifier);
        ASSERT_TRUE(user::WaitFor([&] { return refused.shown == 1; }));
        EXPECT_EQ(refused.title, "Paste Refused");
        EXPECT_TRUE(refused.text.startsWith(QStringLiteral("Nothing was pasted: %1").arg(c.why)))
            << refused.text.toStdString();
        EXPECT_EQ(owner, window->Window()) << "a box of the field's window";
        EXPECT_TRUE(user::WaitFor([&] { return window->In(c.column); })) << "the keys are back in the field";
        EXPECT_EQ(FocusFieldText(), kind.shownBefore);
        EXPECT_EQ(window->Held(c.column), kind.before);
        // The keys typed next go on into the field.
        user::Key(Qt::Key_End);
        user::Key(Qt::Key_Backspace);
        EXPECT_EQ(FocusFieldText(), QString::fromLatin1(kind.shownBefore).chopped(1));
        user::Key(Qt::Key_Escape);
        if (!window->TakesBackWithEscape()) TypeOverField(kind.shownBefore);
      }
    }
    EXPECT_TRUE(vytest::SaveScreenshot(window->Window(), QStringLiteral("paste-refused-%1.png").arg(window->Name())));
  }
}

// A text stored before that is no value of its field's kind (a phone
// number written as words) is shown and left as it is; edited, it is
// checked as anything typed.
TEST(FormattedFieldsTest, AStoredTextThatIsNoValueIsLeftAsItIsUntilEdited) {
  for (const auto& window : BothWindows()) {
    SCOPED_TRACE(window->Name());
    window->Store("PHONE", QStringLiteral("call the office"));
    ASSERT_TRUE(user::ShowActive(window->Window()));
    window->Enter("PHONE");
    EXPECT_EQ(FocusFieldText(), "call the office");
    user::Key(Qt::Key_Tab);
    EXPECT_TRUE(user::WaitFor([&] { return !window->In("PHONE"); }));
    EXPECT_TRUE(window->refusals.isEmpty());
    EXPECT_EQ(window->Held("PHONE"), "call the office");

    window->Enter("PHONE");
    user::Key(Qt::Key_End);
    user::Type(QStringLiteral(" 2"));
    EXPECT_EQ(FocusFieldText(), "call the office 2");
    user::Key(Qt::Key_Tab);
    ASSERT_TRUE(user::WaitFor([&] { return !window->refusals.isEmpty(); }));
    EXPECT_TRUE(window->In("PHONE"));
  }
}

// A number cell with the blank format shows an empty number, and zero
// (which an empty number is stored as), empty.
TEST(FormattedFieldsTest, ABlankNumberCellShowsZeroEmpty) {
  CellsWindow window;
  vydmDataSource* rows = window.Grid().DataSource();
  for (const char* stored : {"", "0", "0.00"}) {
    SCOPED_TRACE(stored);
    rows->SetFocus(0, 0, true);
    rows->SetNewValue(window.Column("FEE"), QString::fromLatin1(stored));
    EXPECT_EQ(window.Grid().CellText(0, window.Column("FEE")), "");
  }
}

}  // namespace
