/*
 * Ties a combo box to one column of a data source's focus row. Picks and typed text go to the
 * source as the column's new value; the source's notices come back through OnDataSourceChanged and
 * are shown by ShowValue. showing_ is raised while the code itself changes the box, so that its
 * own changes are not written back as the user's.
 */
#include "vydm/customlist.h"

#include "mfc/datafailure.h"
#include "vydm/dropdownkeys.h"
#include "vydm/listbox.h"
#include "vydm/gridcontrols.h"

#include <QComboBox>
#include <QLineEdit>

vydmCustomListDropdownCtrl::vydmCustomListDropdownCtrl(CWnd* parent, UINT id, const vydmControlAttribs& attribs,
                                                       vydmDataSource* source, int column)
    : source_(source), column_(column) {
  Build(attribs, parent, id);
}

vydmCustomListDropdownCtrl::vydmCustomListDropdownCtrl(CWnd* parent, UINT id, const vydmControlAttribs& attribs,
                                                       vydmDEXtoDSChoiceCol* dex, int)
    : source_(dex ? dex->Source() : nullptr), column_(dex ? dex->Column() : -1), dex_(dex) {
  // Build makes the box closed, so it is opened for typing only afterwards. A null exchange leaves
  // no source and column -1: the box then writes nothing.
  Build(attribs, parent, id);
  ImplWindow()->setEditable(true);
  if (dex_) SetChoices(dex_->Choices());
}

void vydmCustomListDropdownCtrl::Build(const vydmControlAttribs& attribs, CWnd* parent, UINT id) {
  auto* box = new vydmListBox;
  box->setEditable(false);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setGeometry(attribs.rect);
  TakeWindow(box, parent, id, attribs.style);
  settings_ = std::make_unique<vyDropEditList>(box);
  QObject::connect(box, &QComboBox::activated, box, vyGuarded(box, [this](int index) {
    if (!showing_ && source_ && source_->HasFocusRow() && index >= 0) {
      source_->SetNewValue(column_, ImplWindow()->itemText(index));
    }
  }));
  QObject::connect(box, &QComboBox::editTextChanged, box, vyGuarded(box, [this](const QString& text) {
    QComboBox* window = ImplWindow();
    if (showing_ || !source_ || !source_->HasFocusRow() || !window->isEditable() || !window->lineEdit()) return;
    // The text also changes when an item is picked; only text changed while the field has the
    // keyboard counts as typing.
    if (window->lineEdit()->hasFocus()) source_->SetNewValue(column_, text);
  }));
  keys_ = vydmWatchListBoxKeys(box, [this] { return IsClosedList(); });
  if (source_) source_->AddListener(this);
}

vydmCustomListDropdownCtrl::~vydmCustomListDropdownCtrl() {
  if (source_) source_->RemoveListener(this);
}

QComboBox* vydmCustomListDropdownCtrl::ImplWindow() const { return qobject_cast<QComboBox*>(GetSafeHwnd()); }

bool vydmCustomListDropdownCtrl::IsClosedList() const { return ImplWindow() && !ImplWindow()->isEditable(); }

void vydmCustomListDropdownCtrl::SetChoices(const QStringList& choices) {
  showing_ = true;
  ImplWindow()->clear();
  ImplWindow()->addItems(choices);
  showing_ = false;
  // Refilling loses the current item, so the row's value is shown again.
  ShowValue();
}

QStringList vydmCustomListDropdownCtrl::Choices() const {
  QStringList choices;
  for (int at = 0; at < ImplWindow()->count(); ++at) choices << ImplWindow()->itemText(at);
  return choices;
}

bool vydmCustomListDropdownCtrl::Choose(const QString& text) {
  const int index = ImplWindow()->findText(text);
  if (index < 0) return false;
  ImplWindow()->setCurrentIndex(index);
  // Setting the index does not emit activated, so it is emitted here to write the pick as a user's
  // would be.
  emit ImplWindow()->activated(index);
  return true;
}

void vydmCustomListDropdownCtrl::ShowValue() {
  if (!source_ || !ImplWindow()) return;
  showing_ = true;
  const QString value = source_->NewValueAsString(column_);
  // A value not among the choices gives -1, no item; an editable box still shows it as text.
  ImplWindow()->setCurrentIndex(ImplWindow()->findText(value));
  if (ImplWindow()->isEditable()) ImplWindow()->setEditText(value);
  showing_ = false;
}

void vydmCustomListDropdownCtrl::OnDataSourceChanged(vydmDataSource*, Change change) {
  QComboBox* window = ImplWindow();
  // Typing itself causes this notice, and setting the text again would disturb the cursor.
  if (change == Change::Values && window && window->lineEdit() && window->lineEdit()->hasFocus()) return;
  ShowValue();
}
