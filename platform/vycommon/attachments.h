// Notes and file links of a record, and the two together as attachments.
//
// They belong to one record: the current record of a cursor, or the record
// that was positioned last on a table of an open file.  Fetch answers 0, or
// 13 when the record has no notes (no file links); Fetch(true) also locks
// the record (9 when another user holds it) and then answers 0 with empty
// notes when there are none, so that they can be written.  Write stores
// them (empty notes and no links remove them), keeping the record's lock
// for the write; a lock taken by Fetch(true) ends with Write or with the
// object.  A text that cannot be stored as it is (a lone surrogate) is
// refused with 1 and nothing is written.
#pragma once

#include "vycommon/status.h"

#include <QString>
#include <memory>
#include <vector>

class vyioCursor;
class vyioDataFile;
class vyioOpenFile;

struct _vyioFileLink {
  QString link;
  QString extra;
  friend bool operator==(const _vyioFileLink&, const _vyioFileLink&) = default;
};

// The record that notes and links belong to (internal).
class vyioRecordRef {
 public:
  vyioRecordRef() = default;
  explicit vyioRecordRef(const vyioCursor& cursor);
  vyioRecordRef(const vyioDataFile& file, short table);
  ~vyioRecordRef();
  vyioRecordRef(const vyioRecordRef&) = delete;
  vyioRecordRef& operator=(const vyioRecordRef&) = delete;

  vyioStatus::Status Usable() const;
  vyioStatus::Status Lock();
  void Unlock();
  bool Locked() const { return locked_; }
  bool RecordExists() const;
  const std::shared_ptr<vyioOpenFile>& File() const { return file_; }
  short Table() const { return table_; }
  qint64 Row() const { return row_; }

 private:
  std::shared_ptr<vyioOpenFile> file_;
  short table_ = 0;
  qint64 row_ = 0;
  bool locked_ = false;
};

class vyioNotes {
 public:
  explicit vyioNotes(const vyioCursor& cursor);
  vyioNotes(const vyioDataFile& file, short table);
  // Notes held only in memory (of attachments not tied to a record).
  vyioNotes();

  vyioStatus::Status Fetch(bool lock = false);
  const QString& Text() const { return text_; }
  void SetText(const QString& text) { text_ = text; }
  vyioStatus::Status Write();

 private:
  friend class vyioAttachments;
  vyioStatus::Status Store();

  std::unique_ptr<vyioRecordRef> record_;
  QString text_;
};

class vyioFileLinks {
 public:
  explicit vyioFileLinks(const vyioCursor& cursor);
  vyioFileLinks(const vyioDataFile& file, short table);
  vyioFileLinks();

  vyioStatus::Status Fetch(bool lock = false);
  short NumLinks() const { return static_cast<short>(links_.size()); }
  // Links count from 1; an index out of range gives empty text.
  QString LinkName(short index) const;
  QString LinkExtraData(short index) const;
  const std::vector<_vyioFileLink>& Links() const { return links_; }
  void Clear() { links_.clear(); }
  vyioStatus::Status Append(const QString& link, const QString& extra);
  vyioStatus::Status Write();

 private:
  friend class vyioAttachments;
  vyioStatus::Status Store();
  bool Storable() const;

  std::unique_ptr<vyioRecordRef> record_;
  std::vector<_vyioFileLink> links_;
};

class vyioAttachments {
 public:
  // Attachments held in memory only (the two numbers are kept for callers).
  vyioAttachments(short, short);
  explicit vyioAttachments(const vyioCursor& cursor);
  vyioAttachments(const vyioDataFile& file, short table);

  vyioNotes& Notes() { return notes_; }
  vyioFileLinks& FileLinks() { return links_; }
  const vyioNotes& Notes() const { return notes_; }
  const vyioFileLinks& FileLinks() const { return links_; }
  bool IsEmpty() const { return notes_.Text().isEmpty() && links_.NumLinks() == 0; }

  // Reads both; 0 when the record has notes or links, else 13 (with lock: as vyioNotes).
  vyioStatus::Status Fetch(bool lock = false);
  // Writes both in one step; 1 for attachments held in memory only.
  vyioStatus::Status Write();
  // The path of the record's data file (empty for attachments held in
  // memory only), to name it when a write is refused.
  QString FilePath() const;

 private:
  vyioNotes notes_;
  vyioFileLinks links_;
};
