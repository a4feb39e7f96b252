/*
 * Builds the framework's buttons, edits and labels out of Qt widgets. Each Create makes a widget
 * without a parent, sets it up from the style bits and hands it to TakeWindow, which ties it to
 * this object, the parent and the control id. The other methods keep no state here: they cast the
 * current window to the Qt class they need on each call, so with no window, or one of another
 * kind, setters do nothing and getters give 0 or FALSE.
 */
#include "mfc/afxwin.h"
#include "mfc/detail.h"
#include "mfc/readonlylook.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Line and Multi give null for a null window or another class, so callers use the result as the
// test of which kind of edit they have.
QLineEdit* Line(QWidget* window) { return qobject_cast<QLineEdit*>(window); }
QPlainTextEdit* Multi(QWidget* window) { return qobject_cast<QPlainTextEdit*>(window); }

}  // namespace

// With WS_TABSTOP the control keeps the focus policy Qt gave it.
void vymfc_detail::ApplyTabStop(QWidget* control, DWORD style) {
  if (!(style & WS_TABSTOP)) control->setFocusPolicy(Qt::ClickFocus);
}

BOOL CButton::Create(const QString& text, DWORD style, const QRect& rect, CWnd* parent, UINT id) {
  QAbstractButton* button = nullptr;
  // The type is a number in the low four bits, not a set of flags: 0x3 (check box) also contains
  // the bit of 0x1 (default button), so it is masked and compared whole. Types not named here,
  // BS_OWNERDRAW among them, become push buttons.
  if ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
    button = new QCheckBox(text);
  } else {
    auto* push = new QPushButton(text);
    push->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    // In a dialog Qt would otherwise let a push button become the default one by taking the focus,
    // and Enter would press it.
    push->setAutoDefault(false);
    push->setFlat((style & BS_FLAT) != 0);
    button = push;
  }
  button->setGeometry(rect);
  // A button that is no tab stop (the list button beside a field) is
  // reached by a click: Tab passes it by, so that the keys typed after Tab
  // go to the next field and not to it (a space would press it).
  vymfc_detail::ApplyTabStop(button, style);
  TakeWindow(button, parent, id, style);
  return TRUE;
}

int CButton::GetCheck() const {
  auto* button = qobject_cast<QAbstractButton*>(GetSafeHwnd());
  return button && button->isChecked() ? 1 : 0;
}

void CButton::SetCheck(int check) {
  if (auto* button = qobject_cast<QAbstractButton*>(GetSafeHwnd())) button->setChecked(check != 0);
}

// Only the default mark follows the new style; flatness and the kind of button stay as created.
void CButton::SetButtonStyle(DWORD style) {
  if (auto* push = qobject_cast<QPushButton*>(GetSafeHwnd())) push->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
}

BOOL CEdit::Create(DWORD style, const QRect& rect, CWnd* parent, UINT id) {
  QWidget* edit = nullptr;
  if (style & ES_MULTILINE) {
    auto* multi = new QPlainTextEdit;
    multi->setReadOnly(style & ES_READONLY);
    multi->setTabChangesFocus(true);  // Tab moves on to the next field, as from a line
    edit = multi;
  } else {
    auto* line = new QLineEdit;
    line->setReadOnly(style & ES_READONLY);
    if (style & ES_RIGHT) line->setAlignment(Qt::AlignRight);
    edit = line;
  }
  vyShowReadOnly(edit, style & ES_READONLY);
  edit->setGeometry(rect);
  TakeWindow(edit, parent, id, style);
  return TRUE;
}

// The colour comes from the application's palette, not the edit's own, so that turning read-only
// off brings the normal background back.
void vyShowReadOnly(QWidget* edit, bool readOnly) {
  const QPalette& application = QApplication::palette();
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, application.color(readOnly ? QPalette::Window : QPalette::Base));
  edit->setPalette(palette);
}

void CEdit::SetReadOnly(BOOL readOnly) {
  if (QLineEdit* line = Line(GetSafeHwnd())) line->setReadOnly(readOnly);
  if (QPlainTextEdit* multi = Multi(GetSafeHwnd())) multi->setReadOnly(readOnly);
  if (QWidget* edit = GetSafeHwnd()) vyShowReadOnly(edit, readOnly);
}

BOOL CEdit::IsReadOnly() const {
  if (QLineEdit* line = Line(GetSafeHwnd())) return line->isReadOnly();
  if (QPlainTextEdit* multi = Multi(GetSafeHwnd())) return multi->isReadOnly();
  return FALSE;
}

// A negative start drops the selection; a negative or too large end means the end of the text. In
// "hello", (1, 3) selects "el" and (0, -1) all five characters.
void CEdit::SetSel(int start, int end, BOOL) {
  if (QLineEdit* line = Line(GetSafeHwnd())) {
    const int length = static_cast<int>(line->text().size());
    if (start < 0) {
      line->deselect();
      return;
    }
    const int last = (end < 0 || end > length) ? length : end;
    line->setSelection(start, last - start);
  }
  if (QPlainTextEdit* multi = Multi(GetSafeHwnd())) {
    QTextCursor cursor = multi->textCursor();
    const int length = static_cast<int>(multi->toPlainText().size());
    if (start < 0) {
      cursor.clearSelection();
    } else {
      // The first call moves anchor and cursor together, the second only the cursor, which makes
      // the selection; the edit changes only at setTextCursor, since this cursor is a copy.
      cursor.setPosition(std::min(start, length));
      cursor.setPosition((end < 0 || end > length) ? length : end, QTextCursor::KeepAnchor);
    }
    multi->setTextCursor(cursor);
  }
}

// The end is exclusive; with nothing selected both values are the cursor's position.
void CEdit::GetSel(int& start, int& end) const {
  start = end = 0;
  if (QLineEdit* line = Line(GetSafeHwnd())) {
    if (line->hasSelectedText()) {
      start = line->selectionStart();
      end = line->selectionEnd();
    } else {
      start = end = line->cursorPosition();
    }
  }
  if (QPlainTextEdit* multi = Multi(GetSafeHwnd())) {
    const QTextCursor cursor = multi->textCursor();
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
  }
}

BOOL CEdit::GetModify() const {
  if (QLineEdit* line = Line(GetSafeHwnd())) return line->isModified();
  if (QPlainTextEdit* multi = Multi(GetSafeHwnd())) return multi->document()->isModified();
  return FALSE;
}

void CEdit::SetModify(BOOL modified) {
  if (QLineEdit* line = Line(GetSafeHwnd())) line->setModified(modified);
  if (QPlainTextEdit* multi = Multi(GetSafeHwnd())) multi->document()->setModified(modified);
}

int CEdit::GetFirstVisibleLine() const {
  QPlainTextEdit* multi = Multi(GetSafeHwnd());
  if (!multi) return 0;
  // The vertical scroll bar of a QPlainTextEdit counts lines, not pixels, so its value is the line
  // number.
  return multi->verticalScrollBar()->value();
}

BOOL CStatic::Create(const QString& text, DWORD style, const QRect& rect, CWnd* parent, UINT id) {
  auto* label = new QLabel(text);
  label->setGeometry(rect);
  TakeWindow(label, parent, id, style);
  return TRUE;
}
