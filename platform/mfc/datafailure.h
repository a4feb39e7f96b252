// What a window does with a failure of the data-file layer, and the guard
// that every entry from Qt into the program's code runs through: the one
// place where such a failure ends its way.
//
// The layer throws x_abort_exception (vycommon/status.h) when a call cannot
// be carried out at all.  A file that could not be opened or read is no
// fault of the program's, and must not end it: a member of a group that
// shares the company may put anything at a name the storage engine opens
// at every read and write (a journal, a super-journal, the group's anchor),
// a disk may fail a read, a file may be damaged.  The window the person
// works in then says in a box which file cannot be read and why, keeps what
// it shows and what was typed, and gives the keys back to the field or cell
// that had them; the person tries again once it is put right.  What the
// program itself got wrong (a call that does not fit the file's dictionary,
// a write that the file's keys refuse, a file used after it was closed, an
// abort of its own) and a lack of memory still end the program, as an abort
// is meant to: going on from them could write what is not so.
//
// Where it is caught.  Qt 6.4 as the system ships it builds its Gui and
// Widgets libraries without exceptions (they carry no exception tables;
// Core does): an exception that unwinds through their frames (a widget's
// event handler, a button's emission of clicked, QApplication::notify) runs
// none of their clean-ups, so what their guards and scoped values hold
// stays held or leaks, and what they would put back stays as it was.  Only
// Core's frames (a signal's activation, the event loop) unwind soundly.  So
// a failure is caught in the program's own code before it reaches any frame
// of Qt's: each entry through which Qt calls the program (an event filter
// or event handler of its windows, a slot, a queued call or timer) runs its
// body through vyGuardEntry, or is connected through vyGuarded; the entry
// nearest the failure says it and returns to Qt as if its event had been
// handled.  The application's notify is the last net for an entry that has
// none (vyInstallDataFailureNet, mfc/eventnet.h): it says the failure the
// same way, and tells that it came through Qt's frames, a fault to mend.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

class QEvent;
class QWidget;
class x_abort_exception;

// Whether a window says `failure` and goes on: a file that could not be
// opened or read (something in its way, a failing disk, a damaged file),
// or that another program holds, that may not be written or read, or whose
// disk is full.  Any other abort ends the program.
bool vyIsFileFailure(const x_abort_exception& failure);

// What the box says: why the data file at `dataFilePath` cannot be read
// (what stands in its way or holds it, else the failure's own text; for a
// busy one, the file whose hold kept it waiting: vyioHeldFile), and that
// the window keeps what it has.
QString vyWhyFileNotRead(const QString& dataFilePath, const x_abort_exception& failure);
// Why a write of the data file at `dataFilePath` (a save, a deletion) that
// `failure` (one vyIsFileFailure accepts) ended was refused, for the
// person, without a closing stop: a file another program holds is busy,
// named with whose program holds it (vyioWhyBusy), whether the hold kept
// out the write or a read it needed; any other failure names the data file
// and what is wrong with it.  A failure of no one file (`dataFilePath`
// empty) is said in its own words.
QString vyWhyWriteRefused(const QString& dataFilePath, const x_abort_exception& failure);

// The caption of the box: a file another program holds is busy, any other
// cannot be opened.
inline constexpr const char* kFileNotReadCaption = "Cannot Open Data File";
inline constexpr const char* kFileBusyCaption = "Data File Busy";
QString vyFileFailureCaption(const x_abort_exception& failure);

// Says `failure` (one that vyIsFileFailure accepts) in a box over the window
// of `where` (else the window the person works in) at once, unless a box of
// the same file is up or about to come up.
void vySayFileNotRead(const x_abort_exception& failure, const QObject* where = nullptr);

// For the reads of a window's rows, which may run while a grid paints: says
// that the data file at `dataFilePath` could not be read once the read is
// done, and once for the file: reads of it that fail after that add
// nothing until a read of it goes through again (one change of the window
// may read several times, and a box at each would only repeat itself).
void vySayFileNotReadLater(const QString& dataFilePath, const x_abort_exception& failure);
// A read or a write of the data file at `dataFilePath` went through: a
// failure of it after this is said again.
void vyFileReadAgain(const QString& dataFilePath);

// Ends the program for an abort that no window goes on from, saying why on
// stderr and in the event log.
[[noreturn]] void vyEndForAbort(const x_abort_exception& failure);

namespace vyguard {
// Runs `body(context)` as an entry from Qt into the program; false when it
// met a failure of the data-file layer, which is said; the keys then go
// back to the widget that had them as it began, or, where that was a button
// pressed, to the field or cell it took them from.
bool Run(const QObject* where, void (*body)(void*), void* context);
}  // namespace vyguard

// Runs `body` as an entry from Qt into the program (an event filter or
// handler, a slot): its answer, or `failed` when it met a file failure
// that was said (see above).
template <class Body>
void vyGuardEntry(const QObject* where, Body&& body) {
  using Call = std::remove_reference_t<Body>;
  (void)vyguard::Run(where, [](void* call) { (*static_cast<Call*>(call))(); }, &body);
}
template <class Body, class Result>
Result vyGuardEntry(const QObject* where, Body&& body, Result failed) {
  Result result = std::move(failed);
  auto call = [&] { result = body(); };
  (void)vyguard::Run(where, [](void* lambda) { (*static_cast<decltype(call)*>(lambda))(); }, &call);
  return result;
}

// A slot for QObject::connect (or a call for a timer or a queued call) that
// runs `slot` through vyGuardEntry with the window of `where`; it takes
// the arguments `slot` takes.
template <class Slot>
auto vyGuarded(const QObject* where, Slot slot) {
  return [where = QPointer<const QObject>(where), slot = std::move(slot)](auto&&... arguments) mutable
    requires std::invocable<Slot&, decltype(arguments)...>
  {
    vyGuardEntry(where.data(), [&] { (void)std::invoke(slot, std::forward<decltype(arguments)>(arguments)...); });
  };
}

// An event filter of the program's windows: Filter runs as an entry from
// Qt (vyGuardEntry).  A person's input (a key, a click, the wheel, a menu
// asked for) whose handling met a file failure goes no further; any other
// event goes on to its window.
class vyGuardedEventFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  virtual bool Filter(QObject* watched, QEvent* event) = 0;

 private:
  bool eventFilter(QObject* watched, QEvent* event) final;
};

// Makes the application's notify the last net of the failures that reach
// it (mfc/eventnet.h); once a process, as the first window is made.
void vyInstallDataFailureNet();
