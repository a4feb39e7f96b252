// The correspondence log's window as a user works in it, for the tests that
// act as the user: its frame found once it opens, its grid's rows read and
// its cells clicked, its buttons pressed and its job chosen by typing.
#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QMainWindow;
class QTableView;
class QWidget;
class vydmDBComboBox;
class vydmGridWnd;

namespace logtest {

// The log window's frames that are shown.
QList<QMainWindow*> LogFrames();

class LogWindowUser {
 public:
  // Waits for the log's frame to open and be the active window; null when
  // it does not (a failure of the test then).
  static QMainWindow* WaitForFrame();

  explicit LogWindowUser(QMainWindow* frame) : frame_(frame) {}
  QMainWindow* Frame() const { return frame_; }

  // Whether the window is open; when it is not (it did not open, or it
  // closed), a failure of the test, said once.  What reads or clicks the
  // window then reads nothing and clicks nothing, so that the case fails
  // on what it expected and the cases after it run.
  [[nodiscard]] bool IsOpen() const;
  // The window's widgets of a kind; none when it is not open.
  template <class Widget>
  QList<Widget*> Children() const {
    return IsOpen() ? OpenWindow()->findChildren<Widget*>() : QList<Widget*>();
  }
  // The window's grid; null when the window is not open.
  QTableView* Grid() const;
  // The grid's window over its source, to read what its rows hold.
  vydmGridWnd* GridWindow() const;
  int Column(const QString& heading) const;
  // What a row's cell shows, and what the row holds in a column of its
  // source (by the column's id).
  QString Shown(int row, const QString& heading) const;
  QString Held(int row, const QString& columnId) const;
  // The rows the grid shows, the new row among them.
  int Rows() const;
  // The row the grid's focus is on; -1 when none is.
  int FocusRow() const;
  // Whether the keyboard focus is in the grid (on one of its cells).
  [[nodiscard]] bool FocusInGrid() const;
  QPoint CellCentre(int row, const QString& heading) const;
  // The subjects the grid shows, from the top.
  QStringList Subjects() const;
  int RowOf(const QString& subject) const { return static_cast<int>(Subjects().indexOf(subject)); }
  // A click on a cell, as on the grid's rows area.
  void ClickCell(int row, const QString& heading, Qt::MouseButton button = Qt::LeftButton) const;
  void Press(const QString& text) const;
  // The job field, which has the keys as the window opens; null, and a
  // failure of the test, when they are elsewhere.
  vydmDBComboBox* JobFieldWithTheKeys() const;
  // The button beside the job field that opens Find Job; null, and a
  // failure, when the window shows none.
  QWidget* ListJobsButton() const;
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
  // Chooses the column to search in the open search panel with clicks (the
  // arrow of "Column to search", then the column in its open list); the
  // list, or null (a failure of the test then).
  QComboBox* PickSearchColumn(const QString& column) const;
  // Types `text` into the search field (replacing what it held) and
  // presses Search Now.
  void SearchFor(QLineEdit* field, const QString& text) const;
  // Opens the entry of `subject` in its row, adds `added` to its subject
  // and leaves the row for the one of `leaveTo`, which saves it.
  [[nodiscard]] bool AddToSubject(const QString& subject, const QString& added, const QString& leaveTo) const;
  // Deletes the entry of `subject` with Delete, answering its question Yes;
  // the question asked.
  QString Delete(const QString& subject, const QString& screenshot) const;

 private:
  QObject* OpenWindow() const;

  QPointer<QMainWindow> frame_;
  mutable bool saidNotOpen_ = false;
};

}  // namespace logtest
