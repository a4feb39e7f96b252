// The common controls that the custom-log windows use, over Qt widgets: a
// drop-down list (CComboBox), pop-up menus (CMenu), a read-only rich edit
// (CRichEditCtrl) and a one-column list with label editing (CListCtrl).
//
// A combo tells its parent of a new selection as WM_COMMAND with
// CBN_SELCHANGE, as a button tells of a click.  A pop-up menu is shown by
// TrackPopupMenu; a test answers menus with vyScopedMenuChooser instead of
// showing them.  A control made without WS_TABSTOP (the designer's help
// text) takes the focus from a click only; Tab passes it by.
#pragma once

#include "mfc/afxwin.h"

#include <QColor>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <vector>

constexpr WORD CBN_SELCHANGE = 1;
constexpr int CB_ERR = -1;

class CComboBox : public CWnd {
 public:
  BOOL Create(DWORD style, const QRect& rect, CWnd* parent, UINT id);
  int AddString(const QString& text);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  // Selects an entry without telling the parent; CB_ERR when out of range.
  int SetCurSel(int index);
  QString GetLBText(int index) const;
};

constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_UNCHECKED = 0x0;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT TPM_LEFTALIGN = 0x0;
constexpr UINT TPM_RIGHTBUTTON = 0x2;
constexpr UINT TPM_RETURNCMD = 0x100;

class CMenu {
 public:
  struct Item {
    UINT flags = MF_STRING;
    UINT id = 0;
    QString text;
    bool isDefault = false;
  };

  BOOL CreatePopupMenu();
  BOOL AppendMenu(UINT flags, UINT id = 0, const QString& text = QString());
  // Inserts an item before the one at a place (MF_BYPOSITION; a place past
  // the last appends) or before the item of a command (MF_BYCOMMAND; FALSE
  // when there is none).
  BOOL InsertMenu(UINT place, UINT flags, UINT id = 0, const QString& text = QString());
  void SetDefaultItem(UINT id);
  BOOL EnableMenuItem(UINT id, UINT enable);
  // MF_GRAYED for a grayed item, 0 for an enabled one (with MF_CHECKED for
  // a ticked one), -1 for no such item.
  UINT GetMenuState(UINT id) const;
  const std::vector<Item>& Items() const { return items_; }
  // Shows the menu at a screen point.  With TPM_RETURNCMD the chosen id is
  // the answer (0 when none); otherwise it goes to the owner as WM_COMMAND.
  int TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);

 private:
  std::vector<Item> items_;
};

// Answers every pop-up menu tracked while it lives with the chooser's
// answer (an item id, 0 for none) instead of showing it.
class vyScopedMenuChooser {
 public:
  using Chooser = std::function<UINT(const CMenu& menu)>;
  explicit vyScopedMenuChooser(Chooser chooser);
  ~vyScopedMenuChooser();
  vyScopedMenuChooser(const vyScopedMenuChooser&) = delete;
  vyScopedMenuChooser& operator=(const vyScopedMenuChooser&) = delete;

 private:
  Chooser previous_;
};

class CRichEditCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const QRect& rect, CWnd* parent, UINT id);
  void SetReadOnly(BOOL readOnly = TRUE);
  // The background: the system's button face, or the given colour.
  void SetBackgroundColor(BOOL systemColor, QColor color);
  // Shows rich text: groups in braces, \b and \b0 (bold on and off), \i and
  // \i0, \line and \par (line breaks), \\, \{ and \}; other control words
  // are skipped.
  void SetRTF(const QString& rtf);
  QString GetText() const;
};

constexpr DWORD LVS_REPORT = 0x1;
constexpr DWORD LVS_SINGLESEL = 0x4;
constexpr DWORD LVS_SORTASCENDING = 0x10;
constexpr DWORD LVS_EDITLABELS = 0x200;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;

// A list of texts in one column.  Sorted lists keep their items in
// ascending order (case ignored); label editing goes through the two
// handlers: the first gets the edit box when editing starts, the second the
// typed text when it ends and answers whether the item takes it.
class CListCtrl : public CWnd {
 public:
  using BeginLabelEdit = std::function<void(QLineEdit* edit)>;
  using EndLabelEdit = std::function<bool(int item, const QString& text)>;

  BOOL Create(DWORD style, const QRect& rect, CWnd* parent, UINT id);
  int InsertColumn(int column, const QString& heading, int width);
  BOOL SetColumnWidth(int column, int width);
  int GetColumnWidth(int column) const;
  // The index the item got; -1 on failure.
  int InsertItem(int index, const QString& text);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  QString GetItemText(int index, int column = 0) const;
  BOOL SetItemText(int index, int column, const QString& text);
  BOOL SetItemState(int index, UINT state, UINT mask);
  UINT GetItemState(int index, UINT mask) const;
  int GetSelectionMark() const;
  // The item under a point of the client area; -1 for none.
  int HitTest(const QPoint& point) const;
  // The pixel width of a text in the list's font.
  int GetStringWidth(const QString& text) const;
  // Starts editing an item's label; the edit box, or null.
  QLineEdit* EditLabel(int index);
  QLineEdit* GetEditControl() const;
  // Ends a label edit in progress, taking the text (or dropping it).
  void EndEditLabelNow(bool cancel);
  void SetLabelEditHandlers(BeginLabelEdit begin, EndLabelEdit end);
  void SetSelectionHandler(std::function<void(int item)> selected) { selected_ = std::move(selected); }

 private:
  friend class vyListLabelDelegate;
  BeginLabelEdit begin_;
  EndLabelEdit end_;
  std::function<void(int)> selected_;
  QPointer<QLineEdit> editor_;  // the label edit in progress
  DWORD style_ = 0;
};
