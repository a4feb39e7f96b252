// vyPrsGate: the button bars of the suite's task frames.
//
// A bar is a column of buttons and separators beside a task's content.  Its
// buttons are of numbered types (PGButtonType); a bar maps each type to the
// control id of its button (MapButtonTypeToID).  Clicks go to the bar's
// command target (the frame), as the button's type.  Every button's text
// carries an access key that no other button of the bar uses; Close's is C.
#pragma once

#include "mfc/afxframe.h"

#include <functional>
#include <map>
#include <vector>

class vyBmpButton;

enum PGButtonType : int {
  pgNew = 0,
  pgFind = 1,
  pgSave = 2,
  pgCancel = 3,
  pgDelete = 4,
  pgClose = 5,
  pgPrint = 6,
  pgPrevious = 7,
  pgNext = 8,
  pgAttachments = 9,
  pgNotes = 10,
  pgSpelling = 11,
  pgHelp = 12,
  pgSetup = 13,
  pgCustom = 14,
  pgNone = -1,
};

// The control id of a standard button type of the document bar.
constexpr UINT pgButtonIdBase = 0xE900;
constexpr UINT pgStandardButtonId(PGButtonType type) { return pgButtonIdBase + static_cast<UINT>(type); }

// One element of a bar: a button (shown or not), a separator, or a row of
// buttons side by side.
struct pgButton {
  UINT id = 0;
  QString text;
  UINT bitmap = 0;
  bool shown = true;
};

class pgButtonRowBase {
 public:
  virtual ~pgButtonRowBase() = default;
  std::vector<pgButton> buttons;  // empty: a separator
};

class CPressgateBase : public vyDialog {
 public:
  using CommandTarget = std::function<void(UINT id)>;

  CPressgateBase(CWnd* parent, const QString& text, unsigned short value);
  ~CPressgateBase() override;

  // Builds the bar's window on its parent with the buttons of CreateButtons.
  BOOL CreateBar();
  virtual void CreateButtons() = 0;
  virtual UINT MapButtonTypeToID(PGButtonType type) const;
  // The type of a button id; pgNone for an id of no standard type.
  PGButtonType TypeOfButtonID(UINT id) const;

  void InsertButtonRow(pgButtonRowBase* row, int position);
  void AddButton(PGButtonType type, bool shown = true);
  void AddButton(UINT id, const QString& text, UINT bitmap, bool shown = true);
  void AddSplitButton(PGButtonType first, PGButtonType second, bool shown = true);
  void AddSeparator();
  // The buttons and separators in bar order (separators as id 0).
  std::vector<UINT> Layout() const;

  // The button window of a type, or null when the bar has none.
  CWnd* ButtonOfType(PGButtonType type) const;
  void SetCommandTarget(CommandTarget target) { target_ = std::move(target); }
  QString& UsedAccessKeys() { return usedKeys_; }
  // Restricted: the buttons that change data (New, Save, Delete) are disabled.
  void SetRestricted(bool restricted);
  bool IsRestricted() const { return restricted_; }
  // Marks the attachments button when the document has attachments.
  void SetAttachmentsExist(bool exist);
  bool AttachmentsExist() const { return attachmentsExist_; }
  const QString& Text() const { return text_; }
  unsigned short Value() const { return value_; }
  void SetInsertMode(bool on) { insertMode_ = on; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The standard text and bitmap of a type.
  static QString StandardText(PGButtonType type);

 private:
  void Add(pgButtonRowBase row);
  // Marks each button's access key, one that no button before it took.
  void KeyButtons(pgButtonRowBase& row);

  QString text_;
  unsigned short value_;
  std::vector<pgButtonRowBase> rows_;
  std::vector<std::unique_ptr<vyBmpButton>> windows_;
  CommandTarget target_;
  QString usedKeys_;
  bool restricted_ = false;
  bool attachmentsExist_ = false;
  bool insertMode_ = false;
};

// The bar's common buttons: New, Find, Save, Cancel, Delete; Help, Close.
// A click on a button whose type has a call-back goes to that call-back
// instead of the command target.
class CCommonPressgate : public CPressgateBase {
 public:
  using Callback = std::function<void()>;
  using CPressgateBase::CPressgateBase;
  void CreateButtons() override;
  void SetCallbackByType(PGButtonType type, Callback callback) { callbacks_[type] = std::move(callback); }
  // False when the bar has no button of the type.
  bool EnableButtonByType(PGButtonType type, bool enable);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  std::map<PGButtonType, Callback> callbacks_;
};

// The document bar: New, Find, Save, Cancel, Delete; Previous and Next;
// Attachments, Print, Help, Close.
class CDocPressgate : public CCommonPressgate {
 public:
  using CCommonPressgate::CCommonPressgate;
  void CreateButtons() override;
};

// A document bar whose buttons its owner adds.
class CEmptyPressgate : public CDocPressgate {
 public:
  using CDocPressgate::CDocPressgate;
  void CreateButtons() override {}
};

// The set-up bar: Save, Cancel, Close, Help.
class CSetupPressgate : public CCommonPressgate {
 public:
  using CCommonPressgate::CCommonPressgate;
  void CreateButtons() override;
};

// Where the suite's button bitmaps live, and their ids by button kind.
class CBitmapResource {
 public:
  static QString GetModuleName() { return QStringLiteral("vyprsgate"); }
  static UINT GetBmpResourceID(int kind) { return 20000 + static_cast<UINT>(kind); }
};
