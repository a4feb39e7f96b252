// The access keys of a window's buttons.  Alt with the letter a label shows
// underlined presses the button (or reaches the field) of that label; every
// push button a window shows carries one, and no two buttons, labels or
// boxes of one window show the same letter, greyed or not, so that a greyed
// button never takes the Alt key meant for an enabled one.
#pragma once

#include <QChar>
#include <QString>

class QWidget;

// The access key of a text ("&Save": 's', lower-case); null when it has
// none ("&&" is an ampersand shown, no key).
QChar vyAccessKeyOf(const QString& text);
// Puts "&" before the first letter or digit of `text` that is not among
// `usedKeys` (compared without case) and adds that letter to them; a text
// with an access key already, or without a free letter, stays as it is.
QString vyInsertAccessKey(const QString& text, QString& usedKeys);

// Gives the push buttons of `window` that it shows (or shows with it once
// it is shown) access keys of their own: a button keeps its letter unless
// a button before it (in the window's order) or a label, box or check box
// of the window shows it already; one without a letter, or whose letter was
// taken, gets the first free letter of its text.  The framework does this
// as each window shows, and as a button of a shown window shows or gets a
// new text.
void vyGiveAccessKeys(QWidget* window);
