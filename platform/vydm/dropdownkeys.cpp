/*
 * Sorts key presses into actions on a drop-down and carries them out in event filters. Keys
 * pressed in the field go through the call-backs handed to vydmDropDownOpener; ListBoxKeys adds a
 * separate path for keys pressed in a combo box's open list. There a Return runs twice: first
 * through the combo box's own handling, then as a new key press sent to the field.
 */
#include "vydm/dropdownkeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>

namespace {

bool IsAltArrow(const QKeyEvent& key) {
  return (key.modifiers() & Qt::AltModifier) && (key.key() == Qt::Key_Down || key.key() == Qt::Key_Up);
}

// The modifiers are tested so that Alt+F4, the usual key for closing a window, is not taken for a
// drop-down key.
bool IsPlainF4(const QKeyEvent& key) {
  return key.key() == Qt::Key_F4 && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
}

}  // namespace

vydmDropKey vydmDropDownKey(const QKeyEvent& key, bool closedList) {
  if (IsAltArrow(key) || IsPlainF4(key)) return vydmDropKey::Toggle;
  // The keypad modifier is not among those tested, so Down on the keypad counts as plain too.
  const bool plain = !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
  if (closedList && plain && key.key() == Qt::Key_Down) return vydmDropKey::Open;
  return vydmDropKey::None;
}

bool vydmClosesDropDown(const QKeyEvent& key) {
  return key.key() == Qt::Key_Escape || IsAltArrow(key) || IsPlainF4(key);
}

bool vydmTakesFromList(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

void vydmPassOnReturn(QWidget* field) {
  if (!field) return;
  for (QWidget* above = field->parentWidget(); above; above = above->parentWidget()) {
    if (qobject_cast<QAbstractItemView*>(above)) return;
  }
  QWidget* focus = QApplication::focusWidget();
  // An edit inside the field may hold the focus and then gets the press; with the focus elsewhere
  // the field itself gets it.
  QWidget* target = focus && (focus == field || field->isAncestorOf(focus)) ? focus : field;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(target, &press);
}

bool vydmDropDownOpener::Filter(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const vydmDropKey action =
      vydmDropDownKey(*static_cast<QKeyEvent*>(event), field_.closedList && field_.closedList());
  if (action == vydmDropKey::None) return false;
  const bool open = field_.isOpen();
  // Open on a list already open drops nothing, yet the key is still consumed.
  if (action == vydmDropKey::Toggle || !open) field_.drop(!open);
  return true;
}

namespace {

// The box's list (its view) is made before the watch is installed: made
// while an event of the box is handled, it would tell the box of its
// making.
class ListBoxKeys : public vydmDropDownOpener {
 public:
  // The first lambda reads list_, which is set only after the base class is built; this works
  // because the base constructor just stores the call-backs.
  ListBoxKeys(QComboBox* box, std::function<bool()> closedList)
      : vydmDropDownOpener(Field{[this] { return list_ && list_->isVisible(); },
                                 [box](bool open) { open ? box->showPopup() : box->hidePopup(); },
                                 std::move(closedList)}),
        box_(box),
        list_(box->view()) {}
  QAbstractItemView* List() const { return list_; }

 private:
  bool Filter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    if (!list_ || watched != list_) return vydmDropDownOpener::Filter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (box_ && !taking_ && vydmTakesFromList(*key)) return Take(key);
    if (!box_ || !vydmClosesDropDown(*key)) return false;
    box_->hidePopup();
    return true;
  }

  // The box's own Return takes the item (and closes the list); then the
  // field has the Return.
  bool Take(QKeyEvent* key) {
    // Sending the key to the list runs this filter again; with taking_ set, Filter lets the Return
    // through instead of calling Take without end.
    taking_ = true;
    QApplication::sendEvent(list_, key);
    taking_ = false;
    // Handlers run by the key may have destroyed the box or its list, so both are tested again; a
    // list still open passes no Return on.
    if (box_ && list_ && !list_->isVisible()) vydmPassOnReturn(box_);
    return true;
  }

  QPointer<QComboBox> box_;
  QPointer<QAbstractItemView> list_;
  bool taking_ = false;
};

}  // namespace

std::unique_ptr<QObject> vydmWatchListBoxKeys(QComboBox* box, std::function<bool()> closedList) {
  auto keys = std::make_unique<ListBoxKeys>(box, std::move(closedList));
  box->installEventFilter(keys.get());
  keys->List()->installEventFilter(keys.get());
  return keys;
}
