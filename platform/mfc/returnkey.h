// Return in a dialog, answered as the dialog manager answers it: a push
// button that has the focus presses itself; from any other control that
// leaves the key alone (a check box, a radio button, a one-line field, a
// closed list) the dialog's default button is pressed.  A dialog that lives
// inside another window (a page of a notebook, a panel of fields) and has no
// default button of its own leaves the key to the window around it, whose
// default button answers.  Controls that take Return themselves (a
// multi-line field, a grid's cell editor, an open list) never pass it on.
#pragma once

class QDialog;
class QKeyEvent;

// Whether `key` is the Return (or the keypad's Enter) that a dialog answers.
bool vyIsDialogReturn(const QKeyEvent& key);

// Answers that key as it reached `dialog`; leaves it (ignored) for the
// window around a dialog inside another window that has no button for it.
void vyAnswerReturn(QDialog& dialog, QKeyEvent& key);
