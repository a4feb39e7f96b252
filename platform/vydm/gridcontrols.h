// Controls that edit the cells of a grid column (and work on their own in a
// dialog as well): a check box, a check box drawn with two bitmaps, a text
// field whose value may run over several lines, and the exchanges and
// settings of drop-down lists of choices.
#pragma once

#include "vydm/events.h"
#include "vydm/exchange.h"
#include "vydm/grid.h"
#include "vydm/vywin.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// Whether a stored text means a ticked box ("Yes", "Y", "True", "1", any case).
bool vydmIsChecked(const QString& value);

// A check box over an exchange: ticked writes "Yes", cleared "No".  A click
// anywhere on it ticks it (in a cell, the whole cell), and Space.  Its cells
// show "X" for a ticked box.
class vydmCheckBox : public CWnd, public vydmDataSourceListener, public vydmGridCellControl {
 public:
  vydmCheckBox(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const QString& caption,
               const vydmDEXProxy& dex);
  ~vydmCheckBox() override;

  bool IsChecked() const;
  // Ticks or clears the box as the user would.
  void Click();
  void Read();
  QCheckBox* ImplWindow() const;

  int CellColumn() const override { return vydmSourceColumnOf(&dex_); }
  void ReadCell() override { Read(); }
  QString CellText(const QString& value) const override;
  void OnDataSourceChanged(vydmDataSource*, Change) override { Read(); }

 protected:
  // The user ticked or cleared the box.
  virtual void OnClicked(bool checked);

  vydmDEXProxy dex_;
  bool reading_ = false;
};

// A check box that shows one bitmap when ticked and another when not (by
// resource id; the picture says whether the row has what the column
// stands for).  The user does not tick it: a click is the control's
// vydmCTL_EVT_CLICKED event to the source's call-back manager.
class vydmBmpCheckBox : public vydmCheckBox {
 public:
  vydmBmpCheckBox(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const QString& caption,
                  const vydmDEXProxy& dex, UINT checkedBitmap, UINT clearedBitmap);
  UINT CheckedBitmap() const { return checked_; }
  UINT ClearedBitmap() const { return cleared_; }
  QString CellText(const QString& value) const override;

 protected:
  void OnClicked(bool checked) override;

 private:
  UINT checked_;
  UINT cleared_;
};

// A text field whose value may hold line breaks: the line shows the value
// (its breaks as blanks) and the button (or Alt+Down, Alt+Up, F4 in the
// line) drops down a box where it is read and edited on several lines;
// those keys, Escape, Tab or a click outside the box close it.  A value
// with breaks is changed in the box only.  Never longer than its greatest
// length.  A derived field may show and store another text than the value,
// put a button of its own in place of the drop button and size the box.
class vydmMultiLineEditCombo : public CWnd, public vydmDataSourceListener, public vydmGridCellControl {
 public:
  vydmMultiLineEditCombo(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const vydmDEXProxy& dex,
                         int maxLength, int = 0);
  ~vydmMultiLineEditCombo() override;

  QString Text() const { return text_; }
  int MaxLength() const { return maxLength_; }
  // Types a whole value as the user would (cut to the greatest length).
  void Type(const QString& text);
  void DropDown(bool drop);
  bool IsDroppedDown() const;
  virtual void Read();
  void SetReadOnly(bool readOnly);
  QLineEdit* Edit() const;
  QPlainTextEdit* Box() const;
  // The list of choices the field's drop-down keys open, where a derived
  // field offers one beside its box; null where they open the box.
  virtual QAbstractItemView* ChoiceList() const { return nullptr; }

  int CellColumn() const override { return vydmSourceColumnOf(&dex_); }
  void ReadCell() override { Read(); }
  QString CellText(const QString& value) const override;
  void OnDataSourceChanged(vydmDataSource*, Change change) override;

 protected:
  // The user changed the text in the line or in the box: stored at once.
  virtual void OnEdited(const QString& text) { Write(text); }
  // The text the line and the box show now.
  virtual QString CurrentText() const { return text_; }
  // Where the box opens, in screen pixels.
  virtual QRect DropRect() const;
  // Shows a text in the line and the box without storing it.
  void Show(const QString& text);
  // Puts a button of the derived field where the drop button was.
  void ReplaceDropButton(QWidget* button);
  // Places the open box where DropRect says (after its text grew).
  void PlaceDrop();
  vydmDEXProxy& Exchange() { return dex_; }
  const vydmDEXProxy& Exchange() const { return dex_; }

 private:
  void Write(const QString& text);
  void RefuseExcess();

  vydmDEXProxy dex_;
  int maxLength_;
  QString text_;
  bool reading_ = false;
  bool readOnly_ = false;
  QPointer<QLineEdit> edit_;
  QPointer<QToolButton> button_;
  QPointer<QWidget> popup_;
  QPointer<QPlainTextEdit> box_;
  std::unique_ptr<QObject> keys_;
  bool closing_ = false;
};

// An exchange of a source column whose values are chosen from a list.
class vydmDEXtoDSChoiceCol : public vydmDEXtoDSCol {
 public:
  vydmDEXtoDSChoiceCol(vydmDataSource* source, int column, const QStringList& choices, int = 0)
      : vydmDEXtoDSCol(source, column), choices_(choices) {}
  const QStringList& Choices() const { return choices_; }

 protected:
  void SetChoices(const QStringList& choices) { choices_ = choices; }

 private:
  QStringList choices_;
};

// The choices of one of the data folder's custom lists.
class vydmDEXtoDSCustomListCol : public vydmDEXtoDSChoiceCol {
 public:
  vydmDEXtoDSCustomListCol(vydmDataSource* source, const QString& columnId, long list, int = 0);
  long List() const { return list_; }

 private:
  long list_;
};

// The settings of a drop-down list: whether the user may type a text of
// his own, and whether the blank choice is offered.
class vyDropEditList {
 public:
  explicit vyDropEditList(QComboBox* box);
  void SetAllowEntry(bool allow);
  bool AllowEntry() const;
  // A blank choice is added last, or taken out.
  void SetAllowBlank(bool allow);
  bool AllowBlank() const;

 private:
  QPointer<QComboBox> box_;
};

// A number field's formatter: a typed text is a number (or nothing), shown
// rounded to `decimals` decimal places, and more places than that are
// rounded away.  Only what a number is written with is typed (digits, a
// sign, a decimal point, thousands commas), and no more whole digits than a
// stored number of `decimals` places holds exactly.  Format bit
// vyNUM_BLANK (0x80): an empty value, and zero (which an empty number is
// stored as), is shown empty rather than as 0.
constexpr unsigned vyNUM_BLANK = 0x80;

class vyNumEditFormatter : public vyEditFormatter {
 public:
  explicit vyNumEditFormatter(int decimals = 0) : decimals_(decimals) {}
  void SetFormat(unsigned format) { format_ = format; }
  unsigned GetFormat() const { return format_; }
  int Decimals() const { return decimals_; }
  QString Format(const QString& text) const override;
  QString Unformat(const QString& text) const override;
  bool IsValid(const QString& text) const override;
  bool Accepts(const QString& text) const override;
  QString Refusal(const QString& text) const override;
  // The whole digits a number of `decimals` places holds exactly.
  int WholeDigits() const;

 private:
  int decimals_;
  unsigned format_ = 0;
};
