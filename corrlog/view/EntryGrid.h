// CCLEntryGrid: the correspondence-log entries of one job in a grid that
// edits them in place.  Each column is bound to one property of the entry;
// the rows come from the entry container, filtered by the job, a searched
// column and advanced conditions, and sorted through it.  A new row gets the
// job and is an entry of the log window; deleting asks first; the entry's
// rules (its job or a contact deleted by another user) become messages.
#pragma once

#include "com/ptr.h"
#include "com/variant.h"
#include "corrlog/view/CLDataSource.h"
#include "vydm/gridcontrols.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct ICorrLogEntry;
class CMenu;
class QPoint;
class qzContactComboDataSet;
class qzContactDBXMLCombo;
class qzSpecSectionDBCombo;
class vyEditFormatter;
class vyTask;
class vydmCallbackMgr;
struct vydmCallbackInfo;
class vydmGridWnd;
class vydmObjectManager;

namespace vyMiddleLayer {
struct IValidationFailure;
}
namespace vyMiddleLayerBusiness {
struct IPersistentObjectSet;
}

// A bitmap check box that is a clickable cell: a click in it is the
// control's click event, the box itself never changes.  It is the Quick
// Launch cell, which marks a row whose entry has file links.
class qzBmpCheckBoxBtn : public vydmBmpCheckBox {
 public:
  qzBmpCheckBoxBtn(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const QString& caption, UINT checkedBitmap,
                   UINT clearedBitmap, const vydmDEXProxy& dex)
      : vydmBmpCheckBox(parent, id, attribs, caption, dex, checkedBitmap, clearedBitmap) {}
  // An arrow out of the row (a click opens the first link), never the "@"
  // by which the row's last cell marks the entry's notes.
  QString CellText(const QString& value) const override;
};

class CCLEntryGrid {
 public:
  using Callback = std::function<void()>;

  // Control ids of the grid window and its columns.
  static constexpr UINT kGridId = 217;
  static constexpr UINT kQuickLaunch = 220;
  static constexpr UINT kAttachments = 234;
  static constexpr UINT kTo = 238;
  static constexpr UINT kCc = 241;
  static constexpr UINT kDate = 221;
  static constexpr UINT kDueBy = 226;
  static constexpr UINT kCompletedOn = 228;
  static constexpr UINT kTime = 222;
  // The context menu's command over a row: the entry's notes and links.
  static constexpr UINT kAttachmentsCommand = 20001;

  // `deleteAllowed`: the user holds the entry right.  The contact list
  // and the section list are the task's.
  CCLEntryGrid(bool deleteAllowed, vyTask& task);
  virtual ~CCLEntryGrid();
  CCLEntryGrid(const CCLEntryGrid&) = delete;
  CCLEntryGrid& operator=(const CCLEntryGrid&) = delete;

  // Makes the source and the grid window (control 217 of the dialog).
  HRESULT Create(CWnd* dialog, UINT majorHelpId);
  // Called whenever the log window's buttons must be brought up to date.
  virtual void SetSelectionCallback(Callback callback) { onSelection_ = std::move(callback); }
  virtual void SetPlainListing(bool plain) { plainListing_ = plain; }
  bool IsPlainListing() const { return plainListing_; }
  // Called when the entry's job was deleted by another user: the log window
  // loses its job.
  void SetJobLostCallback(Callback callback) { onJobLost_ = std::move(callback); }

  // Shows the job's entries, narrowed by a searched column's value and by
  // conditions XML (each may be empty).  A user's search that finds nothing
  // says so.  The HRESULT of the first failing step; E_ABORT when the focus
  // row holds changes that cannot be written (nothing is read again).
  HRESULT ApplyFilter(long job, const QString& column, const VARIANT& value, const QString& conditions,
                      bool userSearch);
  // Commits the row and starts a new one.
  void NewEntry();
  // Deletes the focus row (a new row is dropped after asking).
  bool DeleteEntry();
  bool IsNewRow() const;
  bool IsRowChanged() const;
  // Leaves the active cell (what its editor holds is stored, or refused
  // with the reason); on a refusal the cell keeps the focus and false.
  [[nodiscard]] bool LeaveActiveCell();
  // Leaves the active cell, then writes a changed row.
  bool ValidateRow();
  vydmGridWnd* GetWindow() const { return grid_.get(); }
  void RefreshHighlight();
  CComPtr<ICorrLogEntry> GetFocusEntry() const;

  CCLDataSource* DataSource() const { return source_.get(); }
  long CurrentJob() const { return job_; }
  // Opens the focus entry's first file link with the desktop's handler.
  void QuickLaunch();
  // Shows the focus entry's notes and file links for editing (a new row's
  // too); the row's marks show them at once.
  void EditEntryAttachments();

 private:
  // Gives the entry these file links, the row then changed.
  void PutFileLinks(ICorrLogEntry& entry, const QStringList& links);
  HRESULT CreateDataSource();
  HRESULT GetContainer(vyMiddleLayerBusiness::IPersistentObjectSet** container);
  HRESULT SetDefaultSort();
  HRESULT BuildGrid(CWnd* dialog);
  void AddColumn(CWnd* control, const QString& heading, const char* property, DWORD columnStyle, int minimumWidth,
                 int width, bool gridOwns = true);
  // Gives the focus row's entry what it needs to be written or deleted.
  void PrepareFocusEntry();
  vydmDEXProxy ExchangeFor(const char* property) const;
  void AddQuickLaunchColumn();
  void AddDateColumn(UINT id, const QString& heading, const char* property);
  void AddEditColumn(UINT id, const QString& heading, const char* property, std::unique_ptr<vyEditFormatter> formatter);
  void AddFromColumn();
  void AddContactsColumn(UINT id, UINT buttonId, const QString& heading, const char* property);
  void AddTextColumn(UINT id, const QString& heading, const char* property);
  void AddListColumn(UINT id, const QString& heading, const char* property);
  void AddSpecSectionColumn();
  void AddAttachmentsColumn();
  void RegisterCallbacks();

  HRESULT PutFilter(long job, const QString& column, const VARIANT& value, const QString& conditions, bool userSearch);
  void LockUpdates(bool lock);
  void SetJobFilters(long job);
  void ActivateFirstColumn(bool highlight);
  bool StampJob();
  void NotifySelection();
  int SaveNewRow();
  // A date or time cell that holds no date or time is refused with the
  // reason.
  int RefuseUnreadable(vydmCallbackInfo* info);
  int ConfirmDelete();
  int RefreshRow();
  void OnValidationFailure(vyMiddleLayer::IValidationFailure* failure);
  // A row the entry refused to write or delete says why (unless its rules
  // said so).
  void TellWriteRefused(HRESULT why, CCLDataSource::Write refused);
  void OnSort(int sourceColumn, bool ascending);
  void OnContextMenu(CMenu& menu, const QPoint& point);
  void OnContextMenuCommand(UINT command);
  void BeforeSort();
  void AfterSort();

  CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> container_;
  vyTask& task_;
  std::unique_ptr<vydmCallbackMgr> callbacks_;
  std::unique_ptr<vydmObjectManager> objects_;
  std::unique_ptr<CCLDataSource> source_;
  std::unique_ptr<qzContactComboDataSet> contacts_;
  std::unique_ptr<qzContactDBXMLCombo> from_;
  std::unique_ptr<qzSpecSectionDBCombo> specSection_;
  std::vector<std::unique_ptr<vyEditFormatter>> formatters_;
  std::unique_ptr<vydmGridWnd> grid_;
  long job_ = 0;
  bool deleteAllowed_;
  bool wasEnabled_ = true;
  bool hadFocus_ = false;
  bool plainListing_ = true;
  // The row the last context menu was opened over (-1: none).
  int contextRow_ = -1;
  UINT majorHelpId_ = 1700;
  CWnd* dialog_ = nullptr;
  Callback onSelection_;
  Callback onJobLost_;
  // The entry's rules told the user why the write was refused.
  bool refusalTold_ = false;
};
