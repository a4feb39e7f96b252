// The correspondence log's window as a user works in it, for the tests that
// act as the user: its frame found once it opens, its grid's rows read and
// its cells clicked, its buttons pressed, its job chosen by typing, and the
// message boxes it shows answered with a click.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QAbstractButton;
class QLineEdit;
class QMainWindow;
class QMessageBox;
class QTableView;
class QWidget;
class vydmGridWnd;

namespace logtest {

// The log window's frames that are shown.
QList<QMainWindow*> LogFrames();

// The visible button of a window (or message box) whose text, without its
// access key mark, is `text`.
QAbstractButton* ButtonOf(QWidget* window, const QString& text);

// Answers the next message box with a click on its button once it is up;
// `*said` gets the box's text, and the box is saved as `screenshot`.
void AnswerNextBox(QString* said, const QString& button, const QString& screenshot);

// Closes every message box that stays up unanswered for two seconds while
// it lives, and keeps its text: a box that no step of a case answers fails
// the case instead of waiting for an answer that never comes.
class UnexpectedBoxes {
 public:
  UnexpectedBoxes();
  const QStringList& Texts() const { return texts_; }

 private:
  static constexpr qint64 kUnanswered = 2000;
  QTimer poll_;
  QPointer<QMessageBox> seen_;
  QElapsedTimer since_;
  QStringList texts_;
};

class LogWindowUser {
 public:
  // Waits for the log's frame to open and be the active window; null when
  // it does not (a failure of the test then).
  static QMainWindow* WaitForFrame();

  explicit LogWindowUser(QMainWindow* frame) : frame_(frame) {}
  QMainWindow* Frame() const { return frame_; }

  QTableView* Grid() const;
  // The grid's window over its source, to read what its rows hold.
  vydmGridWnd* GridWindow() const;
  int Column(const QString& heading) const;
  // What a row's cell shows, and what the row holds in a column of its
  // source (by the column's id).
  QString Shown(int row, const QString& heading) const;
  QString Held(int row, const QString& columnId) const;
  // Whether the keyboard focus is in the grid (on one of its cells).
  [[nodiscard]] bool FocusInGrid() const;
  QPoint CellCentre(int row, const QString& heading) const;
  // The subjects the grid shows, from the top.
  QStringList Subjects() const;
  int RowOf(const QString& subject) const { return static_cast<int>(Subjects().indexOf(subject)); }
  // A click on a cell, as on the grid's rows area.
  void ClickCell(int row, const QString& heading, Qt::MouseButton button = Qt::LeftButton) const;
  void Press(const QString& text) const;
  // Types the job's number into the job field, which has the focus when
  // the window opens, and leaves it with Tab; true once the grid lists
  // `entries` rows.
  [[nodiscard]] bool ChooseJob(const QString& number, int entries) const;
  // Drops the list of the combo being edited (the focus is in its field)
  // and clicks its row that shows `text`; false when there is none.
  [[nodiscard]] bool PickFromList(const QString& text) const;
  // Opens the search panel and chooses the column to search with a click in
  // its open list; the field that takes what is searched for, or null (a
  // failure of the test then).
  QLineEdit* OpenSearch(const QString& column) const;
  // The same in a search panel already open.
  QLineEdit* ChooseSearchColumn(const QString& column) const;
  // Types `text` into the search field (replacing what it held) and
  // presses Search Now.
  void SearchFor(QLineEdit* field, const QString& text) const;
  // Opens the entry of `subject` in its row, adds `added` to its subject
  // and leaves the row for the one of `leaveTo`, which saves it.
  [[nodiscard]] bool AddToSubject(const QString& subject, const QString& added, const QString& leaveTo) const;
  // Deletes the entry of `subject` with Delete, answering its question Yes;
  // the question asked.
  QString Delete(const QString& subject, const QString& screenshot) const;
  // The log's frame is the active window again once a box over it closed,
  // as a window manager makes it.
  [[nodiscard]] bool BackToTheLog() const;

 private:
  QPointer<QMainWindow> frame_;
};

}  // namespace logtest
