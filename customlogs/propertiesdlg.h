// The property pages of the column designer: the settings of one column
// kind (maximum characters of Text, decimal places of Number, the items of a
// List, a note for Cost code).  A page is a child dialog of the designer's
// format window; it loads from and stores into the column it is handed and
// never keeps one.
#pragma once

#include "mfc/afxdlg.h"
#include "vydm/vywin.h"

#include <memory>

class LogColumn;
class LogDesign;
class CStatic;

// Posted by a page to its parent: the edit whose id comes with it lost the
// focus (validate it) / the Text page's edit got the focus (check the heading).
constexpr UINT kMsgValidateControl = WM_USER + 10;
constexpr UINT kMsgCheckHeading = WM_USER + 11;

// Template ids of the pages and their controls.
constexpr UINT kTextPageTemplate = 143;
constexpr UINT kNumberPageTemplate = 144;
constexpr UINT kListPageTemplate = 145;
constexpr UINT kCostCodePageTemplate = 9;
constexpr UINT kMaxCharactersEdit = 1051;
constexpr UINT kDecimalPlacesEdit = 1054;
constexpr UINT kCostCodeNote = 1067;
// The title of a page and the etched line beside it.
constexpr UINT kPageTitle = 1070;
constexpr UINT kPageEtchedLine = 1071;

// The left edge of a page's labels and list, in dialog units.
constexpr int kPageIndent = 10;
// The column designer's dialog, whose id is also the help major of its
// pages: a control's help id is (202 << 16) | its id.
constexpr UINT kColumnsDialog = 202;

// Message ids of the pages.
constexpr UINT kMsgNumberOutOfRange = 203;
constexpr UINT kMsgDuplicateItem = 205;
constexpr UINT kMsgNumberTooLarge = 209;
constexpr UINT kMsgListItemsNotDefined = 212;

class PropertiesDlgBase : public CDialog {
 public:
  explicit PropertiesDlgBase(UINT templateId);
  ~PropertiesDlgBase() override;

  virtual void Load(LogColumn& column) = 0;
  virtual void Store(LogColumn& column) = 0;
  // Checks the values; on failure shows the message and keeps the focus on
  // the offending field.
  virtual bool Validate() = 0;
  virtual bool IsModified() = 0;
  virtual bool CanCancel() { return true; }

  // Creates the page from its template as a child of the parent.
  BOOL CreatePage(CWnd* parent);
  // Enter moves to the next control.
  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  // Lays the page out again for its size.
  virtual void Layout() {}
  void LayoutTitleBand();
};

// A page of one number in an edit (Text and Number).
class NumberEditPage : public PropertiesDlgBase {
 public:
  NumberEditPage(UINT templateId, UINT editId, int digits, int helpId);
  BOOL OnInitDialog() override;
  bool IsModified() override { return m_bModified; }
  vyEdit& Edit() { return m_Edit; }

 protected:
  // The edit's number (atoi of its text).
  long ReadValue() const;
  void ShowValue(long value);
  // Selects the edit's text, focuses it and shows the message.
  void Refuse(UINT messageId, bool withHelp);
  bool m_bModified = false;

 private:
  UINT m_nEditId;
  int m_nDigits;
  int m_nHelpId;
  bool m_bLoading = false;
  vyEdit m_Edit;
  vyNumberEditFormatter m_Formatter;
};

class TextPropertiesDlg : public NumberEditPage {
 public:
  TextPropertiesDlg();
  BOOL OnInitDialog() override;
  void Load(LogColumn& column) override;
  void Store(LogColumn& column) override;
  bool Validate() override;

 private:
  unsigned short m_nMaxCharacters = 0;
};

class NumberPropertiesDlg : public NumberEditPage {
 public:
  NumberPropertiesDlg();
  void Load(LogColumn& column) override;
  void Store(LogColumn& column) override;
  bool Validate() override;

 private:
  unsigned long m_nDecimalPlaces = 0;
};

class CostCodePropertiesDlg : public PropertiesDlgBase {
 public:
  CostCodePropertiesDlg();
  ~CostCodePropertiesDlg() override;
  void SetContext(LogDesign* design, bool extrasTracked);
  BOOL OnInitDialog() override;
  void Load(LogColumn& column) override;
  void Store(LogColumn&) override {}
  bool Validate() override { return true; }
  bool IsModified() override { return false; }
  QString NoteText() const;
  bool IsNoteShown() const;

 private:
  LogDesign* m_pDesign = nullptr;
  bool m_bExtrasTracked = false;
};
