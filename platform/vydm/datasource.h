// Data sources of the data-manager controls: rows of columns that grids,
// combos and edit lines show and edit.
//
// A source keeps a window of rows (the rows a grid shows) and a focus row
// among them.  The focus row has new values: what the controls typed, kept
// apart from the stored ones (ColValue) until the row is saved.  A source
// past its last stored row may stand on a new row (MoveToBottom), which is
// written by SaveRow as an insert.  Listeners (grids) are told of every
// change unless notifications are suppressed; when they are switched on again
// the listeners are told once that everything may have changed.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class vydmDataSource;
class vydmCallbackMgr;

// A place in a source that the source can go back to (GoToBookmark).
class vydmBookmark {
 public:
  virtual ~vydmBookmark() = default;
};

class vydmDataSourceListener {
 public:
  enum class Change { Rows, FocusRow, Values };
  virtual ~vydmDataSourceListener() = default;
  virtual void OnDataSourceChanged(vydmDataSource* source, Change change) = 0;
};

class vydmDataSource {
 public:
  vydmDataSource() = default;
  virtual ~vydmDataSource();
  vydmDataSource(const vydmDataSource&) = delete;
  vydmDataSource& operator=(const vydmDataSource&) = delete;

  // ---- columns
  int NumColumns() const { return static_cast<int>(columnIds_.size()); }
  QString ColID(int index) const;
  // The place of a column id (any case); -1 when the source has none.
  int IndexForColumn(const QString& id) const;
  // The heading a grid shows for a column.
  virtual QString ColHeading(int index) const;
  const QString& NodeLabel() const { return nodeLabel_; }

  // ---- the window of rows
  int NumRows() const { return static_cast<int>(rows_.size()); }
  // The stored text of a row of the window.
  QString RowValue(int row, int column) const;
  // Rows the window shows at most.
  int WindowSize() const { return windowSize_; }
  virtual void SetWindowSize(int rows);

  // ---- the focus row
  bool HasFocusRow() const { return focus_ >= 0; }
  int FocusRow() const { return focus_; }
  // Moves the focus to a row of the window; -1 leaves no focus row.  The
  // column argument is kept for the callers' sake.
  void SetFocus(int row, int column = 0, bool notify = true);
  // The stored text of the focus row's column (empty without a focus row).
  QString ColValue(int index) const;
  // The new text of the focus row's column: the typed one, else the stored one.
  QString NewValueAsString(int index) const;
  void SetNewValue(int index, const QString& text);
  bool IsNewRow() const { return newRow_; }
  bool IsRowChanged() const { return changed_; }
  void SetRowChanged(bool changed) { changed_ = changed; }
  // Whether the focus row is a new row that holds nothing but what it
  // started with: each new value empty, the column's default, or a value
  // that `nothing` (when given) takes for none of the user's (by the
  // column's id).  Typing erased leaves a new row so.
  using NothingTest = std::function<bool(const QString& columnId, const QString& value)>;
  bool IsNewRowUntyped(const NothingTest& nothing = {}) const;
  // Drops the focus row's new values (and a new row).
  virtual void CancelChanges();
  // A column's default: what a new row starts with while new-row prefills
  // are on.
  void SetDefault(int index, const QString& text);
  QString Default(int index) const;
  void SetNeedNewRowPrefills(bool on) { prefills_ = on; }
  bool NeedNewRowPrefills() const { return prefills_; }

  // ---- bookmarks
  // A mark of the focus row (null without one); GoToBookmark makes that row
  // the focus row again, false when it is gone.
  virtual std::unique_ptr<vydmBookmark> GetFocusRowBookmark() const;
  virtual bool GoToBookmark(const vydmBookmark& mark, bool notify);

  // ---- moving
  virtual bool MoveToTop();
  // Shows the last rows; with a new row (automatic new rows on) the focus
  // goes to a new, empty row after them.
  virtual bool MoveToBottom(int column = 0, bool notify = false, bool keepFocus = false);
  virtual bool CanMoveUp() const;
  virtual bool CanMoveDown(bool includeNewRow = true) const;
  // The focus to the next or previous row, scrolling the window as needed.
  virtual bool FetchNext();
  virtual bool FetchPrev();
  // The focus `rows` rows up (off a new row first); the other two arguments
  // are kept for the callers' sake.  False when it could not move at all.
  bool MoveUp(int rows, int column = 0, int notify = 1);
  // The window a page further down or up; the focus keeps its place in it.
  virtual bool PageDown();
  virtual bool PageUp();
  // Moves the window `rows` rows down (up when negative), reading the rows
  // it reaches and dropping as many at the other end.  The focus keeps its
  // row while the row stays in the window, else it goes to the window's
  // first (or last) row; an unsaved new row is dropped on the way up.
  // False when the window could not move.
  bool ScrollWindow(int rows);
  // Shows the first rows (the focus on the first) or the last stored ones
  // (the focus on the last; no new row is started).
  bool ScrollWindowToStart();
  bool ScrollWindowToEnd();
  // Whether rows lie before the window's first row (the rows after its
  // last: !IsAtEnd()).
  bool HasRowsBeforeWindow() const { return !AtStart(); }
  // Reads rows before the window while it has room for them and holds the
  // last row (a row found near the end then shows the rows above it); the
  // focus keeps its row.  Whether rows were read.
  bool FillWindow();
  void SetAutoNewRow(bool on) { autoNewRow_ = on; }
  bool AutoNewRow() const { return autoNewRow_; }
  // Whether the source keeps an empty row of its own as its last row, for
  // a new one to be typed into (in place of a new row it starts).
  virtual bool KeepsEmptyRowAtEnd() const { return false; }

  // ---- finding
  void SetFindValue(int index, const QString& text);
  void ClearFindValues() { find_.clear(); }
  // The first row whose find columns hold at least the find values (texts
  // compared without case, in column order) becomes the focus row; false
  // when there is none.
  virtual bool FindGE();
  // The same, for the first row whose first find column is past its value.
  virtual bool FindGT();
  void SetAllowNullsInFastFind(bool allow) { allowNullsInFind_ = allow; }

  // ---- writing
  // Writes the focus row: 0 on success, else the layer's status.
  [[nodiscard]] virtual short SaveRow();
  [[nodiscard]] virtual short DeleteRow();
  // Writes the focus row when it has changes, once the before-write
  // call-back (vydmCB_ROWBEFOREWRITE) agreed: true when there was nothing to
  // write or the row was written.  The arguments are kept for the callers'
  // sake (the focus row is the row).
  virtual bool ValidateRow(unsigned long row = 0, bool notify = true);
  // Deletes the focus row when the before-delete call-back answers
  // vydmDELETE_ROW (at once without one); a new row is only dropped.
  bool DeleteRow(unsigned long row, bool notify);
  // Drops the focus row's changes (and a new row) once the before-revert
  // call-back (vydmCB_ROWBEFOREREVERT) agreed: false when it kept them.
  bool RevertRow(unsigned long row = 0, bool notify = true);
  // What the row is called in messages about it.
  virtual QString RowDescription() const { return NodeLabel(); }
  // The rows the window shows: a new row counts, and so does the place of
  // the new row after the last row when the focus is on another row.
  int NumWindowDataRows() const { return NumRows() + (autoNewRow_ && atEnd_ && !newRow_ ? 1 : 0); }
  // Whether the window holds the last stored row.
  bool IsAtEnd() const { return atEnd_; }

  // ---- notification
  void AddListener(vydmDataSourceListener* listener);
  void RemoveListener(vydmDataSourceListener* listener);
  bool IsNotificationSupressed() const { return suppressed_; }
  void SupressNotification(bool suppress);
  void SetCallbacks(int, vydmCallbackMgr* callbacks, int) { callbacks_ = callbacks; }
  vydmCallbackMgr* Callbacks() const { return callbacks_; }

 protected:
  struct Row {
    QStringList values;
    long key = 0;  // the source's own mark of the row (record id, item number)
  };
  void SetColumns(const QStringList& ids, const QString& nodeLabel);
  std::vector<Row>& Rows() { return rows_; }
  const std::vector<Row>& Rows() const { return rows_; }
  void Notify(vydmDataSourceListener::Change change);
  void StartNewRow();
  // The window's stored rows (a new row after them not counted).
  int StoredRows() const;
  // Whether a row read from where the source keeps its rows is shown: the
  // row-fetch call-back (vydmCB_ROWFETCH) may leave it out.
  bool KeepsFetchedRow(const QStringList& values);
  void EndNewRow();
  const std::vector<std::optional<QString>>& NewValues() const { return newValues_; }
  // The find values set, by column place, in the order they were set.
  const std::vector<std::pair<int, QString>>& FindValues() const { return find_; }
  // Scans the rows from the first for the find values (strictly after them
  // with `after`); the generic find of every source.
  bool ScanFind(bool after);
  // Whether the focus row holds the find values as ScanFind tests them.
  bool FocusRowMatchesFind(bool after) const;
  void ClearNewValues();
  // The end of a successful save: the row is stored and unchanged.
  void FinishSave();
  // Whether the window holds the first row.  A window read from a found row
  // leaves that open (SetEndsStartOpen): typing in a list finds at each key
  // and never asks, so AnyRowBeforeWindow is asked the first time a move up,
  // a page up or a taller window needs the answer, and only then.
  bool AtStart() const;
  bool AtEnd() const { return atEnd_; }
  void SetEnds(bool atStart, bool atEnd) {
    atStart_ = atStart;
    atEnd_ = atEnd;
  }
  void SetEndsStartOpen(bool atEnd) {
    atStart_.reset();
    atEnd_ = atEnd;
  }
  // The ends after rows were added past the window's end: a window that
  // dropped rows at its start no longer holds the first row, else what was
  // known of its start stands.
  void SetEndsReadOn(bool droppedAtStart, bool atEnd) {
    if (droppedAtStart) atStart_ = false;
    atEnd_ = atEnd;
  }
  // Whether rows lie before the window's first, for a start left open; a
  // source that never leaves it open answers none.
  virtual bool AnyRowBeforeWindow() const { return false; }
  // Fills the window from the top or the bottom of the rows; a source reads
  // them from where it keeps them.
  virtual bool ReadFirst() = 0;
  virtual bool ReadLast() = 0;
  // Adds up to `count` rows after the window (or before it), dropping as many
  // from the other end when the window is full; answers the rows added.
  virtual int ReadAfter(int count) = 0;
  virtual int ReadBefore(int count) = 0;

 private:
  bool FocusTo(int row);
  bool Matches(const Row& row, bool after) const;

  QStringList columnIds_;
  QString nodeLabel_;
  std::vector<Row> rows_;
  int windowSize_ = 50;
  int focus_ = -1;
  bool newRow_ = false;
  bool changed_ = false;
  bool autoNewRow_ = true;
  bool allowNullsInFind_ = false;
  // Empty while the start is left open; answered when first needed.
  mutable std::optional<bool> atStart_ = true;
  bool atEnd_ = true;
  bool suppressed_ = false;
  std::vector<std::optional<QString>> newValues_;
  std::vector<std::pair<int, QString>> find_;
  std::vector<QString> defaults_;
  bool prefills_ = false;
  std::vector<vydmDataSourceListener*> listeners_;
  vydmCallbackMgr* callbacks_ = nullptr;
};
