/*
 * Shows one value in an editable combo box and, when a dex_ is given, keeps the two in step. Read
 * takes the value from dex_ into the box; a choice or typed text goes the other way through
 * UserChanged, which also fires the changed event. While the code itself alters the box, showing_
 * keeps UserChanged from acting.
 */
#include "vydm/dropdownlist.h"

#include "mfc/datafailure.h"
#include "vydm/dropdownkeys.h"
#include "vydm/listbox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

vydmDropDownList::vydmDropDownList(CWnd* parent, UINT id, const vydmControlAttribs& attribs, bool allowTyping,
                                   vydmDEXBase* dex)
    : allowTyping_(allowTyping), dex_(dex) {
  auto* box = new vydmListBox;
  // Always an edit, so that a text outside the list can be shown; a
  // list-only field's edit takes no typing.
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->lineEdit()->setReadOnly(!allowTyping);
  box->setGeometry(attribs.rect);
  TakeWindow(box, parent, id, attribs.style);
  // Qt emits activated and textEdited for what the user does, not for setCurrentIndex or
  // setEditText.
  QObject::connect(box, &QComboBox::activated, box, vyGuarded(box, [this](int) { UserChanged(); }));
  QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, vyGuarded(box, [this](const QString&) { UserChanged(); }));
  keys_ = vydmWatchListBoxKeys(box, [this] { return !allowTyping_; });
  Read();
}

QComboBox* vydmDropDownList::ImplWindow() const { return qobject_cast<QComboBox*>(GetSafeHwnd()); }

void vydmDropDownList::AddString(const QString& text) {
  showing_ = true;
  // Adding the first item to an empty combo box makes it current and would replace the text: a box
  // showing "B" would turn to "A" when "A" is added. So the text is kept and put back.
  const QString shown = Text();
  ImplWindow()->addItem(text);
  SetText(shown);
  showing_ = false;
}

QStringList vydmDropDownList::Items() const {
  QStringList items;
  for (int at = 0; at < ImplWindow()->count(); ++at) items << ImplWindow()->itemText(at);
  return items;
}

void vydmDropDownList::SetDroppedWidth(int width) { ImplWindow()->view()->setMinimumWidth(width); }

int vydmDropDownList::ItemsWidth() const {
  const QComboBox* field = ImplWindow();
  int widest = 0;
  for (int item = 0; item < field->count(); ++item)
    widest = std::max(widest, field->fontMetrics().horizontalAdvance(field->itemText(item)));
  // The style adds the frame and the arrow to the widest text; without items only these and the
  // height count.
  QStyleOptionComboBox option;
  option.initFrom(field);
  option.editable = field->isEditable();
  const QSize content(widest, field->fontMetrics().height());
  return field->style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, field).width();
}

void vydmDropDownList::SetText(const QString& text) {
  showing_ = true;
  // A text outside the list gives -1, which leaves no item current. This must come before
  // setEditText, since changing the current item rewrites the edit's text.
  ImplWindow()->setCurrentIndex(ImplWindow()->findText(text));
  ImplWindow()->setEditText(text);
  showing_ = false;
}

QString vydmDropDownList::Text() const { return ImplWindow()->currentText(); }

void vydmDropDownList::Read() {
  if (dex_) SetText(dex_->Value());
}

void vydmDropDownList::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  ImplWindow()->lineEdit()->setReadOnly(readOnly || !allowTyping_);
  // The list cannot be dropped down in a read-only field.
  ImplWindow()->setEnabled(!readOnly);
}

bool vydmDropDownList::Choose(const QString& text) {
  if (readOnly_) return false;
  const int index = ImplWindow()->findText(text);
  if (index < 0) return false;
  ImplWindow()->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, so it is emitted here to send the choice through
  // UserChanged like one made by the user.
  emit ImplWindow()->activated(index);
  return true;
}

void vydmDropDownList::UserChanged() {
  if (showing_) return;
  // The value goes to dex_ before the event fires; without a dex_ the event fires all the same.
  if (dex_) (void)dex_->SetValue(Text(), 0, true);
  events_.Fire(vydmCTL_EVT_CHANGED, GetSafeHwnd());
}
