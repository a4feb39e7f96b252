// A read of a window's rows that met a file it could not open, said to the
// person.
//
// The storage engine opens a data file's journal (and, for a commit over
// several files, a super-journal) at every read and write; a member of a
// group that shares the company may put anything at those names at any
// time.  The layer refuses what is no plain file of one name there
// (X_ABORT_CANNOT_OPEN), and a window's data source then keeps the rows it
// shows and the row being typed, and says in a box over the window the
// person works in which file could not be read and what stands in its way.
// The box comes once the read is done (a read may run while a grid paints),
// once for a file: reads of the same file that fail after it add nothing,
// until a read of it goes through again (one change of the window may read
// several times, and a box at each would only repeat itself).
#pragma once

#include <QString>

class x_abort_exception;

// Whether `failure` is a file that could not be opened, which a window says
// and goes on from (any other abort, a damaged file among them, is not).
bool vydmIsUnopenedFile(const x_abort_exception& failure);

// Says that the rows of the data file at `dataFilePath` could not be read
// because of `failure` (one that vydmIsUnopenedFile accepts).
void vydmSayFileNotOpened(const QString& dataFilePath, const x_abort_exception& failure);

// A read or a write of the data file at `dataFilePath` went through: a
// failure of it after this is said again.
void vydmFileReadAgain(const QString& dataFilePath);

// What the box says: why the data file at `dataFilePath` could not be read
// (what stands in its way, else the failure's own text).
QString vydmWhyNotRead(const QString& dataFilePath, const x_abort_exception& failure);

// The caption of the box.
inline constexpr const char* kVydmFileNotOpenedCaption = "Cannot Open Data File";
