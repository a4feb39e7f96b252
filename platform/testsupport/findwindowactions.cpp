/*
 * Drives a find window by simulated input: it types the text, waits for the list to narrow to the
 * expected first row, takes that row and waits for the window to go. A missing list or a wait that
 * runs out adds a test failure and returns false.
 */
#include "testsupport/findwindowactions.h"

#include "testsupport/useractions.h"

#include <QPointer>
#include <QTableView>
#include <gtest/gtest.h>

namespace vytest::user {

namespace {

QString FirstRow(const QTableView* list) {
  return list->model()->rowCount() > 0 ? list->model()->index(0, 0).data().toString() : QString();
}

}  // namespace

const char* FindChoiceName(FindChoice how) {
  switch (how) {
    case FindChoice::Return:
      return "Return";
    case FindChoice::OK:
      return "OK";
    case FindChoice::DoubleClick:
      return "a double click";
  }
  return "";
}

bool ChooseInFindWindow(QWidget* find, const QString& typed, const QString& row, FindChoice how) {
  auto* list = find ? find->findChild<QTableView*>() : nullptr;
  if (!list) {
    ADD_FAILURE() << "no find window with a list";
    return false;
  }
  Type(typed);
  if (!WaitFor([list, row] { return FirstRow(list) == row; })) {
    ADD_FAILURE() << "the list's first row reads \"" << FirstRow(list).toStdString() << "\", not \""
                  << row.toStdString() << "\"";
    ClickButton(find, QStringLiteral("Cancel"));  // what follows does not wait on it
    return false;
  }
  // Measured only after the wait, since narrowing changes the rows; visualRect gives viewport
  // coordinates, which is why the clicks go to the viewport.
  const QPoint onRow = list->visualRect(list->model()->index(0, 0)).center();
  // Becomes null if closing deletes the window, so the last wait accepts a deleted window as well
  // as a hidden one.
  const QPointer<QWidget> shown = find;
  switch (how) {
    case FindChoice::Return:
      Key(Qt::Key_Return);
      break;
    case FindChoice::OK:
      Click(list->viewport(), onRow);
      ClickButton(find, QStringLiteral("OK"));
      break;
    case FindChoice::DoubleClick:
      DoubleClick(list->viewport(), onRow);
      break;
  }
  if (!WaitFor([shown] { return !shown || !shown->isVisible(); })) {
    ADD_FAILURE() << FindChoiceName(how) << " left the find window open";
    return false;
  }
  return true;
}

}  // namespace vytest::user
