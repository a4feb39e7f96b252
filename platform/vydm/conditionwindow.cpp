/*
 * Keeps a table of numbered dialog windows and fills one with an editor for search conditions.
 * xw_open_window registers a hidden window, xc_select_conditions replaces its content and shows
 * it, and the window's call-back then gets one code for OK or cancel. The editor works on its own
 * copy of the conditions, which goes back to the set only when OK finds the parentheses balanced.
 * The window table and the wording function are function-local statics shared by all callers.
 */
#include "vydm/conditionwindow.h"

#include "vycommon/openfile.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace {

// ---- windows

// A window of the suite: tells its opener's call-back when its content is
// done, and counts a close through its close box as cancelled.
class SuiteWindow : public QDialog {
 public:
  SuiteWindow(short number, xw_wind_def definition) : number_(number), definition_(std::move(definition)) {
    if (definition_.modality == 1) setWindowModality(Qt::ApplicationModal);
    if (definition_.closeBox != 1) setWindowFlag(Qt::WindowCloseButtonHint, false);
    if (definition_.frame != 1) setWindowFlag(Qt::FramelessWindowHint, true);
  }
  void* Data() const { return definition_.data; }
  // Tells the call-back once; the window hides itself afterwards unless the
  // call-back closed it.
  void Done(short code) {
    if (told_) return;
    // Set before the call-back runs, so that an accept or reject reaching the window meanwhile
    // returns at once instead of telling twice.
    told_ = true;
    // If the call-back destroys the window, this pointer turns null and hide is left out.
    QPointer<SuiteWindow> self(this);
    if (definition_.callback) definition_.callback(number_, code);
    if (self) hide();
  }
  void Reopen() { told_ = false; }
  // Neither override calls QDialog's version, so no accepted, rejected or finished signal is
  // emitted and no result is set; the call-back is how the answer gets out.
  void reject() override { Done(XW_CODE_CANCEL); }
  void accept() override { Done(XW_CODE_OK); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (definition_.keyboard == 1) {
      QDialog::keyPressEvent(event);  // Enter: the default button; Escape: reject
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  short number_;
  xw_wind_def definition_;
  bool told_ = false;
};

// An entry outlives its window: the QPointer turns null when Qt deletes the window, and FindWindow
// then answers as for a number that was never used.
std::map<short, QPointer<SuiteWindow>>& Windows() {
  static std::map<short, QPointer<SuiteWindow>> windows;
  return windows;
}

SuiteWindow* FindWindow(short window) {
  auto it = Windows().find(window);
  return it == Windows().end() ? nullptr : it->second.data();
}

short NextWindowNumber() {
  // Takes the lowest number without a living window: with 1 and 3 open, the next is 2. Numbers are
  // given out again, so a caller must not hold on to one after its window is gone. 0 means that
  // none is free.
  for (short number = 1; number < 32767; ++number)
    if (!FindWindow(number)) return number;
  return 0;
}

// ---- the condition dialog

const char* const kOperations[] = {"=", "<>", "<", "<=", ">", ">="};  // XC_EQ to XC_GE

std::function<QString(const QString&)>& DescriptionWords() {
  static std::function<QString(const QString&)> words;
  return words;
}

QString Worded(const QString& description) {
  return DescriptionWords() ? DescriptionWords()(description) : description;
}

// The fields a person searches by: those the dictionary describes (the
// others are the program's own: ids, stamps); a table that describes none
// offers all of its fields by name.
std::vector<vydmConditionEditor::Field> FieldsOf(short fileNum, short table) {
  std::vector<vydmConditionEditor::Field> fields;
  const auto file = vyioFileTable::Find(fileNum);
  const vyioTableInfo* info = file ? file->Dictionary().Table(table) : nullptr;
  // An unknown file or table gives an empty list; the editor then answers an attempt to add with
  // "Choose a field."
  if (!info) return fields;
  const bool described = std::any_of(info->fields.begin(), info->fields.end(),
                                     [](const vyioFieldInfo& field) { return !field.description.isEmpty(); });
  for (const vyioFieldInfo& field : info->fields) {
    // If a table describes CITY but not STAMP, only CITY is offered; if it describes neither, both
    // are, under their names.
    if (described && field.description.isEmpty()) continue;
    vydmConditionEditor::Field choice;
    choice.item.classType = XC_CLASS_FIELD;
    choice.item.itemName = field.name;
    choice.item.itemNum = field.number;
    choice.item.applAbbr = file->Code();
    choice.item.fileNum = fileNum;
    choice.item.recType = table;
    choice.item.type = xc_item_type_of(field.type);
    choice.label = field.description.isEmpty() ? field.name : Worded(field.description);
    fields.push_back(std::move(choice));
  }
  return fields;
}

}  // namespace

void xc_set_description_text(std::function<QString(const QString& description)> words) {
  // Labels are worded when a dialog is filled, so a new function shows in the next dialog and not
  // in one already open.
  DescriptionWords() = std::move(words);
}

short xw_open_window(const xw_wind_def& definition) {
  const short number = NextWindowNumber();
  if (number == 0) return 0;
  auto* window = new SuiteWindow(number, definition);
  window->setAttribute(Qt::WA_DeleteOnClose);
  Windows()[number] = window;
  return number;
}

short xw_cls_window(short window) {
  // The pointer is fetched before its entry is erased, and the entry goes before the close.
  // Closing a visible window that has not answered yet leads through QDialog's close event to
  // reject, and so to the call-back with the cancel code; a nested xw_cls_window from there finds
  // no entry and returns 1.
  SuiteWindow* found = FindWindow(window);
  Windows().erase(window);
  if (!found) return 1;
  found->close();  // deletes it
  return 0;
}

void xw_refresh() {
  for (auto& [number, window] : Windows())
    if (window) window->update();
}

void* xw_get_window_data(short window) {
  SuiteWindow* found = FindWindow(window);
  return found ? found->Data() : nullptr;
}

QDialog* xw_window(short window) { return FindWindow(window); }

short xc_select_conditions(short handle, short, short, const QString& purpose, short window) {
  SuiteWindow* host = FindWindow(window);
  short file = 0;
  short table = 0;
  if (!host || xc_get_cond_file_rec(handle, file, table) != 0) return 1;
  // The window may have carried a dialog before. The old layout has to go as well as the widgets,
  // because Qt does not install a second layout on a widget that has one.
  for (QWidget* old : host->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
  delete host->layout();

  auto* editor = new vydmConditionEditor(FieldsOf(file, table), purpose, host);
  editor->SetConditions(xc_chosen_conditions(handle));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, host);
  // Unbalanced parentheses leave the window open with the error shown. The conditions are handed
  // to the set before accept, because accept runs the call-back, which may read them.
  QObject::connect(buttons, &QDialogButtonBox::accepted, host, [host, editor, handle] {
    if (!editor->CheckParentheses()) return;
    (void)xc_set_chosen_conditions(handle, editor->Conditions());
    host->accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, host, &QDialog::reject);
  auto* layout = new QVBoxLayout(host);
  layout->addWidget(editor);
  layout->addWidget(buttons);
  host->setWindowTitle(QStringLiteral("Conditions"));
  // Without this a reused window would ignore OK and Cancel, since Done answers only once.
  host->Reopen();
  host->adjustSize();
  host->show();
  return 0;
}

// ---- the editor

vydmConditionEditor::vydmConditionEditor(std::vector<Field> fields, const QString& purpose, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)) {
  setObjectName(QStringLiteral("conditionEditor"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Records to %1:").arg(purpose), this), 0, 0, 1, 6);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("conditionList"));
  layout->addWidget(list_, 1, 0, 1, 6);

  const QStringList headings{QStringLiteral("And/Or"), QStringLiteral("("), QStringLiteral("Field"),
                             QStringLiteral("Operation"), QStringLiteral("Value"), QStringLiteral(")")};
  for (int column = 0; column < headings.size(); ++column)
    layout->addWidget(new QLabel(headings[column], this), 2, column);
  connector_ = new QComboBox(this);
  connector_->setObjectName(QStringLiteral("connector"));
  connector_->addItem(QStringLiteral("And"), XC_AND);
  connector_->addItem(QStringLiteral("Or"), XC_OR);
  open_ = new QSpinBox(this);
  open_->setObjectName(QStringLiteral("open"));
  open_->setRange(0, 9);
  field_ = new QComboBox(this);
  field_->setObjectName(QStringLiteral("field"));
  // Added in the order of fields_, so the combo's index is also the index AddCondition uses.
  for (const Field& field : fields_) field_->addItem(field.label);
  operation_ = new QComboBox(this);
  operation_->setObjectName(QStringLiteral("operation"));
  for (short op = XC_EQ; op <= XC_GE; ++op) operation_->addItem(QString::fromLatin1(kOperations[op - 1]), op);
  value_ = new QLineEdit(this);
  value_->setObjectName(QStringLiteral("value"));
  close_ = new QSpinBox(this);
  close_->setObjectName(QStringLiteral("close"));
  close_->setRange(0, 9);
  // The order has to match the headings, since both rows are placed by column number.
  QWidget* editors[] = {connector_, open_, field_, operation_, value_, close_};
  for (int column = 0; column < 6; ++column) layout->addWidget(editors[column], 3, column);

  auto* add = new QPushButton(QStringLiteral("&Add"), this);
  add->setObjectName(QStringLiteral("add"));
  auto* remove = new QPushButton(QStringLiteral("&Remove"), this);
  remove->setObjectName(QStringLiteral("remove"));
  connect(add, &QPushButton::clicked, this, [this] { AddCondition(); });
  connect(remove, &QPushButton::clicked, this, [this] { RemoveCondition(); });
  layout->addWidget(add, 4, 4);
  layout->addWidget(remove, 4, 5);
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("error"));
  error_->setStyleSheet(QStringLiteral("color: #b00020"));
  layout->addWidget(error_, 5, 0, 1, 6);
  Refill();
}

void vydmConditionEditor::SetConditions(const std::vector<xc_cond_def>& conditions) {
  conditions_ = conditions;
  Refill();
}

// Fills only the member of the value that belongs to the type. Text keeps its blanks and may be
// empty; the other types are trimmed first. Numbers are read in the C locale whatever the user's
// settings. A number that does not read has still overwritten its member, so the caller must drop
// the value on false.
bool vydmConditionEditor::ReadValue(short type, const QString& text, xc_value_def* value) {
  const QString trimmed = text.trimmed();
  bool ok = true;
  switch (type) {
    case XC_ITEM_ALPHA:
    case XC_ITEM_TEXT: value->text = text; return true;
    case XC_ITEM_SHORT: value->whole = QLocale::c().toShort(trimmed, &ok); return ok;
    case XC_ITEM_DATE: {
      // "3/7/2024" gives the parts 3, 7 and 2024; "2/30/2024" is no valid date and is refused.
      const QDate date = QDate::fromString(trimmed, QStringLiteral("M/d/yyyy"));
      if (!date.isValid()) return false;
      value->parts[0] = static_cast<short>(date.month());
      value->parts[1] = static_cast<short>(date.day());
      value->parts[2] = static_cast<short>(date.year());
      return true;
    }
    case XC_ITEM_TIME: {
      QTime time = QTime::fromString(trimmed, QStringLiteral("H:mm:ss"));
      // "9:05" fails the pattern with seconds, fits this one and gives 9, 5 and 0.
      if (!time.isValid()) time = QTime::fromString(trimmed, QStringLiteral("H:mm"));
      if (!time.isValid()) return false;
      value->parts[0] = static_cast<short>(time.hour());
      value->parts[1] = static_cast<short>(time.minute());
      value->parts[2] = static_cast<short>(time.second());
      return true;
    }
    default: value->real = QLocale::c().toDouble(trimmed, &ok); return ok;
  }
}

// Nothing is stored until the value has been read, so after an error the editors keep what was
// typed. Success resets the value and the parentheses, while field, operation and connector stay
// for the next condition.
bool vydmConditionEditor::AddCondition() {
  const int chosen = field_->currentIndex();
  if (chosen < 0 || chosen >= static_cast<int>(fields_.size())) {
    ShowError(QStringLiteral("Choose a field."));
    return false;
  }
  xc_cond_def condition;
  condition.compareItem = fields_[static_cast<size_t>(chosen)].item;
  condition.valueItem.classType = XC_CLASS_CONSTANT;
  condition.valueItem.type = condition.compareItem.type;
  // Indexed by the item type, so the order has to follow the type codes. A type outside the list
  // is worded as a number, which is how ReadValue's default case reads it.
  static const char* const kExpected[] = {"text", "a number", "a whole number", "a date as month/day/year",
                                          "a time as hour:minute:second", "text"};
  if (!ReadValue(condition.compareItem.type, value_->text(), &condition.value)) {
    const short type = condition.compareItem.type;
    ShowError(QStringLiteral("Enter %1 for %2.")
                  .arg(QLatin1String(type >= 0 && type <= XC_ITEM_TEXT ? kExpected[type] : "a number"),
                       fields_[static_cast<size_t>(chosen)].label));
    value_->setFocus();
    return false;
  }
  condition.valueText = value_->text();
  condition.operation = static_cast<short>(operation_->currentData().toInt());
  // The first condition has nothing before it to join, so the connector combo is ignored while the
  // list is empty; Refill disables it then.
  condition.connector =
      conditions_.empty() ? short{XC_FIRST} : static_cast<short>(connector_->currentData().toInt());
  condition.open = static_cast<short>(open_->value());
  condition.close = static_cast<short>(close_->value());
  conditions_.push_back(std::move(condition));
  value_->clear();
  open_->setValue(0);
  close_->setValue(0);
  ShowError({});
  Refill();
  return true;
}

void vydmConditionEditor::RemoveCondition() {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(conditions_.size())) return;
  // A list row is also an index into conditions_, because Refill adds the rows in order. Taking A
  // out of "A, And B, Or C" makes B the first, and it has to lose its And.
  conditions_.erase(conditions_.begin() + row);
  if (!conditions_.empty()) conditions_.front().connector = XC_FIRST;
  Refill();
}

bool vydmConditionEditor::CheckParentheses() {
  int depth = 0;
  for (const xc_cond_def& condition : conditions_) {
    depth += condition.open - condition.close;
    // Stopping at the first negative depth catches a ")" before its "(": one condition closing and
    // a later one opening would otherwise add up to 0 and pass. An empty list balances.
    if (depth < 0) break;
  }
  if (depth == 0) return true;
  ShowError(QStringLiteral("The parentheses do not balance: every \"(\" needs a \")\" after it."));
  return false;
}

QString vydmConditionEditor::ErrorText() const { return error_->text(); }

// An XC_OR condition with one opening parenthesis, the label City, XC_EQ and the value Boston
// reads: Or (City = "Boston". The first condition gets no joining word.
QString vydmConditionEditor::Describe(const xc_cond_def& condition, const QString& fieldLabel) {
  QString text;
  if (condition.connector == XC_AND) text += QStringLiteral("And ");
  if (condition.connector == XC_OR) text += QStringLiteral("Or ");
  text += QString(condition.open, u'(');
  const short op = condition.operation;
  // Giving all three to one arg call fills the places in a single pass, so a value containing "%1"
  // is shown as typed.
  text += QStringLiteral("%1 %2 \"%3\"")
              .arg(fieldLabel, QLatin1String(op >= XC_EQ && op <= XC_GE ? kOperations[op - 1] : "?"),
                   condition.valueText);
  text += QString(condition.close, u')');
  return text;
}

void vydmConditionEditor::Refill() {
  list_->clear();
  for (const xc_cond_def& condition : conditions_) list_->addItem(Describe(condition, LabelOf(condition.compareItem)));
  connector_->setEnabled(!conditions_.empty());
}

QString vydmConditionEditor::LabelOf(const xc_item_def& item) const {
  // A condition handed to SetConditions may use a field that is not offered; its item name then
  // stands in for the label.
  for (const Field& field : fields_)
    if (field.item.itemName == item.itemName && field.item.recType == item.recType) return field.label;
  return item.itemName;
}

void vydmConditionEditor::ShowError(const QString& text) { error_->setText(text); }
