/*
 * Reads the text an editor shows by trying Qt's editor classes in turn, and sends paste keys and a
 * middle click after emptying both places they could paste from.
 */
#include "clipboardactions.h"

#include "useractions.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vytest::user {

QString EditorText(const QWidget* editor) {
  if (const auto* line = qobject_cast<const QLineEdit*>(editor)) return line->text();
  // Neither text box class derives from the other, so each needs its own cast.
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(editor)) return plain->toPlainText();
  if (const auto* rich = qobject_cast<const QTextEdit*>(editor)) return rich->toPlainText();
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(editor)) return spin->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(editor)) return combo->currentText();
  return QStringLiteral("(no editor)");
}

void PasteFromAnEmptyClipboard(QWidget* editor) {
  // On X11 a middle click pastes the selection, not the clipboard, so both are emptied.
  for (const auto mode : {QClipboard::Clipboard, QClipboard::Selection}) QGuiApplication::clipboard()->clear(mode);
  Key(Qt::Key_C, Qt::ControlModifier);
  Key(Qt::Key_V, Qt::ControlModifier);
  Key(Qt::Key_Insert, Qt::ShiftModifier);
  Click(editor, QPoint(-1, -1), Qt::MiddleButton);
}

}  // namespace vytest::user
