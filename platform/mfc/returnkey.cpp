/*
 * Recognises a dialog's Return and picks the one button it presses. The focused push button comes
 * first, then a visible default button, and either must have this dialog as its nearest one, so an
 * outer dialog does not press a button of a dialog nested in it. When neither is found, an
 * embedded dialog ignores the key and it travels on.
 */
#include "mfc/returnkey.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// The dialog whose button `button` is: the nearest one around it.
const QDialog* DialogOf(const QWidget* button) {
  for (const QWidget* around = button->parentWidget(); around; around = around->parentWidget()) {
    if (auto* dialog = qobject_cast<const QDialog*>(around)) return dialog;
    if (around->isWindow()) break;
  }
  return nullptr;
}

QPushButton* FocusedButton(const QDialog& dialog) {
  auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
  return button && DialogOf(button) == &dialog ? button : nullptr;
}

QPushButton* DefaultButton(const QDialog& dialog) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->isDefault() && button->isVisible() && DialogOf(button) == &dialog) return button;
  }
  return nullptr;
}

}  // namespace

bool vyIsDialogReturn(const QKeyEvent& key) {
  // Qt marks the keypad's Enter with KeypadModifier, so testing for no modifiers alone would miss
  // it. Ctrl+Return passes neither test.
  const bool keypadEnter = key.key() == Qt::Key_Enter && key.modifiers() == Qt::KeypadModifier;
  const bool plain = key.modifiers() == Qt::NoModifier && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
  return keypadEnter || plain;
}

void vyAnswerReturn(QDialog& dialog, QKeyEvent& key) {
  QPushButton* button = FocusedButton(dialog);
  if (!button) button = DefaultButton(dialog);
  if (!button && !dialog.isWindow()) {
    key.ignore();
    return;
  }
  key.accept();
  // A disabled button still uses up the key: it was accepted above, and nothing is clicked.
  if (button && button->isEnabled()) button->click();
}
