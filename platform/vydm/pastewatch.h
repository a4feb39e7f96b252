// What a paste could not put into a field, said to the person.
//
// A field refuses a paste that would leave a text it does not take (a
// number, time or phone field given a text that is no such value: the field
// keeps what it showed), and holds no more of a paste than its length (the
// rest is cut off).  Either way a box owned by the field's window says so,
// and why, once the paste is done; when it closes the keys go back to that
// window.  A field in a pop-up (a cell's box of several lines) is of the
// window the pop-up drops down from: the pop-up opens again with the keys.  A key typed and refused is no paste: the field says nothing of it
// (a beep, where the field gives one).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

class vydmPasteWatch : public QObject {
 public:
  // The watch of `editor` (a line, or a text box and its viewport), made on
  // first use; it goes with the editor.  A line that holds at most its
  // maximum length says, on its own, when a paste was cut to it.
  static vydmPasteWatch* Of(QWidget* editor);

  // Whether the latest input to the editor may have put in a paste: a paste
  // key, the middle button (the selection's paste), a drop, or the editor's
  // own menu (whose Paste is the only one of its commands that puts text
  // in).
  bool Pasting() const { return pasting_; }

  // Says that the paste was refused: `why` is what the field says of the
  // text the paste would have left.
  void SayRefused(const QString& why);
  // Says that the paste was cut to the `maxLength` characters the field
  // holds.
  void SayCut(int maxLength);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit vydmPasteWatch(QWidget* editor);
  // Shows the box once the input under way is done (a box shown from
  // inside the editor's own change would run while the editor is still
  // making it).  One paste gets one box: a refusal says more than a cut
  // (a line cuts a paste to its length before its field refuses the rest).
  void Say(bool refused, const QString& caption, const QString& text);

  QPointer<QWidget> editor_;
  bool pasting_ = false;
  // What the box to come says; no caption while none is to come.
  bool refused_ = false;
  QString caption_;
  QString text_;
};
