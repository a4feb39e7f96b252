// What the reads of a file's records told of their notes and file links.
// A cursor's read of records also learns whether each has notes and file
// links; a record read without them is answered "none" by a later fetch of
// its notes (or links) without asking the file again, for as long as rows
// read ahead are trusted: until the next write through any open file of the
// process or a rollback of the file's group, and for kReadAheadLifeMs at
// most.  Only the reads of tables whose notes or links were asked for carry
// the hints, so that other reads pay nothing for them.  Internal to the
// layer.
#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <time.h>
#include <unordered_map>

// Rows read ahead are used for this long at most, so that a scan does not
// show rows that other users changed long before.
inline constexpr qint64 kVyioReadAheadLifeMs = 100;

// A cheap clock for the age of rows read ahead, in milliseconds.
inline qint64 vyioCoarseNowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class vyioAttachmentHints {
 public:
  enum Kind { kNotes = 1, kLinks = 2 };

  // Every write through an open file counts here too.
  static void NoteWrite() { ProcessWrites().fetch_add(1, std::memory_order_relaxed); }

  // Notes or links of the table's records were asked for in this process.
  // Kept by the file's code across opens, since a window opens its file
  // anew and reads the same table again.
  static void Want(const QString& code, short table);
  static bool Wanted(const QString& code, short table);

  // `serial` is the file's write serial at the read.
  void Remember(short table, qint64 row, bool notes, bool links, quint64 serial, qint64 nowMs) {
    if (hints_.size() >= kMostHints) hints_.clear();
    const int held = (notes ? kNotes : 0) | (links ? kLinks : 0);
    hints_[Key(table, row)] = Hint{held, Stamp(serial), nowMs};
  }
  // Whether the record surely has none of the kind (the file's write serial now).
  bool SurelyWithout(Kind kind, short table, qint64 row, quint64 serial) const {
    const auto found = hints_.find(Key(table, row));
    if (found == hints_.end()) return false;
    const Hint& hint = found->second;
    return (hint.held & kind) == 0 && hint.stamp == Stamp(serial) &&
           vyioCoarseNowMs() - hint.readMs < kVyioReadAheadLifeMs;
  }

 private:
  static constexpr size_t kMostHints = 4096;
  struct Hint {
    int held = 0;
    quint64 stamp = 0;
    qint64 readMs = 0;
  };
  static std::atomic<quint64>& ProcessWrites();
  // The file's serial and the process's writes, both only counting up.
  static quint64 Stamp(quint64 serial) { return serial + ProcessWrites().load(std::memory_order_relaxed); }
  static quint64 Key(short table, qint64 row) { return (quint64(quint16(table)) << 48) ^ quint64(row); }

  std::unordered_map<quint64, Hint> hints_;
};
