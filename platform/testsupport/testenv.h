// The isolated environment that every test program runs in.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <iosfwd>

class QImage;
class QWidget;

namespace vytest {

// The environment variable that names the folder a test program makes its
// root in: the test command's folder for its run (scripts/test-run.sh), or
// the root of the test program that started it (testmain.cpp), so that a
// root whose program was killed goes with the folder it was made in.
inline constexpr char kRootsVariable[] = "VY_TEST_ROOTS";

// A fresh temporary folder made for this test program, in the folder that
// kRootsVariable names, else in memory where the machine has room
// (testenv.cpp); it holds the registry root ("registry"), the state folder
// ("state"), the temporary folder ("temp") and room for data folders.  It
// goes when the program ends, with all in it.
QString TestRoot();
// A new empty folder below the test root, for one test's data.
QString MakeTestFolder(const QString& name);
// A digest of what the file at `path` holds (empty when it cannot be read),
// to tell whether it changed.
QByteArray HashOfFile(const QString& path);
// Folder of the built components (the module search path).
QString ComponentFolder();
// The project's source folder (for data files that tests compare against).
QString SourceFolder();
// Draws a window into the build's "screenshots" folder as `name` (a PNG),
// so that it can be looked at without a display; false when it could not.
bool SaveScreenshot(QWidget* widget, const QString& name);
// Keeps the picture that a failed check of the screen read, in the build's
// "screenshots/failed" folder under the running test's name and `what`, so
// that the failure can be looked at after the run; its path (empty when it
// could not be saved), for the failure message.
QString SaveFailurePicture(const QImage& picture, const QString& what);
// Runs `act`, pressing OK in every message box of the window layer that it
// shows meanwhile; the boxes' texts.
QStringList BoxesDuring(const std::function<void()>& act);

// What a run of this program's own cases in a process of its own left.
struct OwnProcessRun {
  bool finished = false;  // it ended within two minutes
  int exitCode = -1;
  QString output;  // what it printed on its standard output
};
// Runs this program's cases that `filter` names (disabled ones included:
// such a case runs only this way) in a fresh process, with `variable` set
// to `value` in its environment, and waits for it to end.
OwnProcessRun RunOwnCases(const QString& filter, const QString& variable, const QString& value);

}  // namespace vytest

// Lets GoogleTest print texts in failure messages.
void PrintTo(const QString& text, std::ostream* out);
