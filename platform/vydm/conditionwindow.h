// The suite's condition dialog and the windows that carry it.
//
//   xw_wind_def window;                        // frame, placement, call-back, data
//   window.callback = OnDone;                  // told 205 (OK) or 206 (cancelled)
//   short w = xw_open_window(window);
//   xc_select_conditions(handle, 2, 0, "display", w);   // the user edits the set's conditions
//   ... OnDone(w, code) { xw_cls_window(w); }
//
// The dialog lists the conditions chosen for a condition set (see
// conditions.h) and lets the user add and remove them: a field of the set's
// table that a person searches by (one the dictionary describes; every field
// of a table that describes none), shown by its description, an operation, a value typed as the field's type reads it, the
// connector to the condition before and parentheses.  OK stores them in the
// set; a value that does not read, or parentheses that do not balance, are
// shown as an error and nothing is stored or lost.
#pragma once

#include "vycommon/conditions.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

// The codes a window's call-back gets when its content is done.
inline constexpr short XW_CODE_OK = 205;
inline constexpr short XW_CODE_CANCEL = 206;

// How a window is opened.
struct xw_wind_def {
  short frame = 0;      // 1: a framed window with a caption
  short modality = 0;   // 1: the rest of the program waits while it is open
  short placement = 0;  // 2: centred on the screen
  short sizing = 0;     // 0: sized to its content
  short closeBox = 0;   // 1: the caption's close box cancels
  short keyboard = 0;   // 1: Enter answers OK and Escape Cancel
  std::function<short(short window, short code)> callback;
  void* data = nullptr;  // the opener's, handed back by xw_get_window_data
};

// Opens a window (shown once it has content); its number, 0 on failure.
short xw_open_window(const xw_wind_def& definition);
// Closes a window; 0, or 1 for an unknown window.
short xw_cls_window(short window);
// Repaints the open windows.
void xw_refresh();
// The opener's data of a window; null for an unknown window.
void* xw_get_window_data(short window);
// The window of a number (for tests and the dialog); null when none.
QDialog* xw_window(short window);

// How the condition dialog words a field's description (the dictionary's,
// which may hold the program's term codes); without one, as stored.  The
// program's terminology sets it.
void xc_set_description_text(std::function<QString(const QString& description)> words);

// Puts the condition dialog for a set into a window and shows it: mode 2
// edits the set's conditions, `purpose` names what the records are for
// ("display").  0, or 1 for an unknown set or window.
short xc_select_conditions(short handle, short mode, short flags, const QString& purpose, short window);

// The content of the condition dialog.
class vydmConditionEditor : public QWidget {
 public:
  // A field the user may choose: as the dictionary describes it.
  struct Field {
    xc_item_def item;
    QString label;
  };

  vydmConditionEditor(std::vector<Field> fields, const QString& purpose, QWidget* parent);

  void SetConditions(const std::vector<xc_cond_def>& conditions);
  const std::vector<xc_cond_def>& Conditions() const { return conditions_; }
  // Adds the condition the editors describe; false, with the error shown,
  // when the value does not read as the field's type.
  bool AddCondition();
  void RemoveCondition();
  // Whether the parentheses balance; when not the error is shown.
  bool CheckParentheses();
  QString ErrorText() const;

  // The text of a condition as the list shows it.
  static QString Describe(const xc_cond_def& condition, const QString& fieldLabel);
  // Reads a typed value as an item type reads it; false when it does not.
  static bool ReadValue(short type, const QString& text, xc_value_def* value);

 private:
  void Refill();
  void ShowError(const QString& text);
  QString LabelOf(const xc_item_def& item) const;

  std::vector<Field> fields_;
  std::vector<xc_cond_def> conditions_;
  QListWidget* list_ = nullptr;
  QComboBox* connector_ = nullptr;
  QSpinBox* open_ = nullptr;
  QComboBox* field_ = nullptr;
  QComboBox* operation_ = nullptr;
  QLineEdit* value_ = nullptr;
  QSpinBox* close_ = nullptr;
  QLabel* error_ = nullptr;
};
