// A window's save of a row typed while a member of the group has put
// something at the journal of a data file the window reads or writes (or
// has put a copy of the file in its place: SaveAfterEachReplace):
// each planting (plantings.h) at the journal of each file, in turn.  The
// save may not end the program, wait for ever or write through what was
// put there: where the planting is in its way the window says in a box
// what stands where (and no box says that the program failed), and keeps
// the row as it was typed; once the name is clear the same row is saved.
// The boxes are answered before the name is cleared, as a person answers
// them and then asks the member to take the thing away.
#pragma once

#include "testsupport/holdkinds.h"
#include "testsupport/plantings.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vytest {

// What a test does with the window: the steps of a row's save as a person
// takes them.
struct RowSaver {
  // Types a new row that holds `text` (a text of its own each time), and
  // leaves it unsaved with the keys in it.
  std::function<void(const QString& text)> type;
  // Saves the row being typed as a person does (leaves it, presses New or
  // OK).
  std::function<void()> save;
  // Whether the window still holds the row typed with `text`, unsaved.
  std::function<bool(const QString& text)> keeps;
  // Whether a row holding `text` is stored in its data file (asked once
  // the name is clear).
  std::function<bool(const QString& text)> stored;
};

// A data file of the window, and whether its journal is surely in the way
// of the save (the file is read or written by every save), or only may be
// (the layer opens it anew only at times, as the group's anchor).
struct PlantedFile {
  QString path;
  bool surelyMet = true;
  // A planting whose refusal the window's box says without naming what
  // stands where (none: every box names it).
  const char* unnamed = nullptr;
  // Whether the save writes the file (else it only reads it, which another
  // program's read or BEGIN IMMEDIATE leaves free).
  bool written = true;
};

// Runs the window's save with each planting at the journal of each of
// `files`, checking all of the above.
void SaveThroughEachPlanting(const std::vector<PlantedFile>& files, const RowSaver& window);

// Something in the way of a save while it stands: a planting at a name,
// another program's write of a file.
struct InTheWay {
  // What it is, where (for the test's messages).
  std::string what;
  // Puts it in the way, takes it away; false when that could not be done.
  std::function<bool()> put;
  std::function<bool()> clear;
  // Whether the first box of a refused save says what it is and where.
  std::function<bool(const QString& said)> named;
  // Checks what it must leave as it was, while it stands.
  std::function<void()> untouched = [] {};
  // Whether every box of the refused save, not only the first, must say it.
  bool namedInEveryBox = false;
};

// What a planting at `journal` is in the way as, for the save of `file`.
InTheWay PlantingAt(const QString& journal, const PlantedFile& file, const Planting& planting,
                    const ThirdMembersFile& hers);
// Another program's transaction of `kind` on `file` (heldfiles.h) in the
// way, said as a file that program holds.
InTheWay HoldOf(const PlantedFile& file, Hold kind = Hold::Exclusive);

// Runs the window's save while another program holds each of `files` in a
// transaction of `kind` (past the busy wait, which the test shortens), and
// once more after it let go, checking as for a planting: a box that names
// the file and says that it is busy, the row kept, and the same row saved
// once the file is free.  A file the save only reads is in the way of an
// exclusive hold alone.
void SaveWhileEachFileIsHeld(const std::vector<PlantedFile>& files, const RowSaver& window,
                             Hold kind = Hold::Exclusive);

// The same for one file with the busy wait `wait` long, as the caller set
// it (at its real length: vytest::RealBusyWait): the box comes once the
// wait is over and before a second one could be, so that a loop of tries
// that waits each time fails.
void SaveWhileAFileIsHeldPastTheWholeWait(const PlantedFile& file, const RowSaver& window, Hold kind,
                                          std::chrono::milliseconds wait);

// A copy of each of `files` that a save surely reads or writes put at its
// name (replacedfiles.h) while the window has it open, as a member or a
// restore from a backup does: in no save's way, no box speaks of it, and
// nothing is written into the file replaced.
std::vector<std::pair<PlantedFile, InTheWay>> CopiesPutAt(const std::vector<PlantedFile>& files);

// Runs the window's save once each of `files` that the save surely reads or
// writes was replaced at its name by a copy after the row was typed: the
// row is saved at once, without a box, into the file now at the name.
void SaveAfterEachReplace(const std::vector<PlantedFile>& files, const RowSaver& window);

}  // namespace vytest
