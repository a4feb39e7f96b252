// CCLSearchCtrl: the strip the log window shows under its job row to search
// a job's entries.  The user picks a column ("Column to search:"), types or
// picks a value in that column's editor ("Search for:") and presses Search
// Now; Clear empties everything; Advanced... opens the condition dialog over
// the log's data file; the small close button hides the strip.  The panel
// filters nothing itself: the log window asks it for the column, the value
// and the conditions when its search call-back runs.
#pragma once

#include "com/variant.h"
#include "corrlog/view/SearchEditors.h"
#include "mfc/afxframe.h"
#include "vycommon/datafile.h"
#include "vydm/strformatter.h"
#include "vydm/vywin.h"

#include <QString>
#include <functional>
#include <memory>

class CPercentSizer;
class ccSizer;
class vyTask;

namespace searchpanel {
inline constexpr UINT kTemplate = 203;
inline constexpr UINT kColumnLabel = 204;
inline constexpr UINT kColumnList = 205;
inline constexpr UINT kValueLabel = 206;
inline constexpr UINT kSearchNow = 208;
inline constexpr UINT kClear = 209;
inline constexpr UINT kAdvanced = 210;
inline constexpr UINT kClose = 219;
// The log's table in the document file, which the conditions are set on.
inline constexpr short kLogTable = 26;
}  // namespace searchpanel

// A caption's close glyph as a small flat button.
class CCaptionCloseButton : public CButton {
 public:
  BOOL Create(CWnd* parent, UINT id);
};

class CCLSearchCtrl : public vyDialog {
 public:
  using SearchCallback = std::function<void(bool userSearch)>;
  using CloseCallback = std::function<void()>;

  // `task` is the log window's, which the contact and section editors work for.
  CCLSearchCtrl(CWnd* parent, UINT majorHelpId, vyTask& task);
  ~CCLSearchCtrl() override;

  BOOL OnInitDialog() override;
  virtual void SetSearchCallback(SearchCallback callback) { search_ = std::move(callback); }
  virtual void SetCloseCallback(CloseCallback callback) { close_ = std::move(callback); }

  // The job of the log window: the editors follow it and the panel clears.
  void SetJob(long job);
  // Empties the column, every editor and the conditions, then tells the
  // log window to show the job's entries without search.
  void Clear();
  void Enable(bool enable);
  QString GetColumn() const;
  CComVariant GetValue() const;
  bool ConditionsExist() const;
  // The panel's condition set, made on first use; throws letterview::ComError.
  short GetConditionsHandle();
  // Runs the condition dialog (Advanced...).
  void ShowConditions();

  CSearchForControl* Driver() const { return driver_.get(); }
  vydmDropDownList* ColumnList() const { return columnList_.get(); }
  CWnd* EditorWindow() const { return driver_ && driver_->Current() ? driver_->Current()->GetWindow() : nullptr; }

 protected:
  virtual void RefreshAdvancedCaption() { UpdateAdvancedCaption(); }
  virtual void CreateButtons();
  virtual void CreateBitmapButton(vyBmpButton& button, UINT id, UINT bitmap, const QString& caption);
  virtual void CreateSearchDriver();
  virtual void CreateCloseButton();
  virtual void CreateColumnList();
  virtual void FillColumnList();
  virtual void PlaceEditor(CWnd* window);
  virtual void BuildLayout();
  virtual void OnColumnSelected();
  virtual void Relayout();
  virtual short GetConditionsFile();
  virtual void UpdateAdvancedCaption();

 private:
  void SearchNow();
  // Whether the panel holds a search to run; when not, says why in a box
  // of the window and gives the keys to the field that is to change.
  bool HoldsASearch();
  void OnCloseButton();
  short OnConditionsWindow(short window, short code);
  void EndConditions();

  UINT majorHelpId_;
  vyTask& task_;
  vyBmpButton searchNow_{1};
  vyBmpButton clear_{1};
  vyButton advanced_;
  QString advancedCaption_;
  CCaptionCloseButton closeButton_;
  SearchCallback search_;
  CloseCallback close_;
  std::unique_ptr<CSearchForControl> driver_;
  vydmDEXtoTemplType<QString> columnValue_;
  std::unique_ptr<vydmDropDownList> columnList_;
  short conditions_ = 0;
  vyioDataFile conditionsFile_;
  short conditionsFileNum_ = 0;
  std::unique_ptr<ccSizer> sizer_;
  ccSizer* editorHost_ = nullptr;
  // The band of "Column to search:" and its list (in the sizer tree).
  CPercentSizer* columnHalf_ = nullptr;
};
