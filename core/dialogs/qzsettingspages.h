// The pages of the settings dialog: general options, the default forms of
// the documents, change management, and what field reports track.  Each
// page loads its controls from the settings values, tracks whether the user
// changed something, and copies its controls back when the dialog saves.
#pragma once

#include "core/dialogs/qzsettingsheader.h"
#include "mfc/afxframe.h"
#include "vydm/strformatter.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

class vyTabNotebook;
class vydmDBComboBox;
class vydmGridWnd;
template <class T>
class vydmDEXtoTemplType;

constexpr UINT qzGeneralPageId = 13014;
constexpr UINT qzDocFormsPageId = 13015;
constexpr UINT qzChangeMgtPageId = 13016;
constexpr UINT qzFieldReportPageId = 13040;

// What every page shares: the help of its Help button and F1, the user's
// terms in its texts, and the modified flag.
class qzSettingsPage : public vyDialog {
 public:
  qzSettingsPage(UINT templateId, unsigned majorHelpId);
  using vyDialog::Create;
  // Makes the page from its own template, as a child of `parent`.
  BOOL Create(CWnd* parent);
  bool IsModified() const { return m_bModified; }
  void ClearModified() { m_bModified = false; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // A control's notification (BN_CLICKED, EN_CHANGE); true when handled.
  virtual bool OnNotify(UINT, WORD) { return false; }
  void SetModified() { m_bModified = true; }
  void SetCheck(UINT id, bool checked);
  bool IsChecked(UINT id) const;

  vyHelp m_help;

 private:
  bool m_bModified = false;
};

// The edit and browse button of one document form, and what the field's
// text means: the stored name shown without ".rpt", compared and browsed
// with it.
struct qzFormField {
  UINT edit;
  UINT browse;
};

// Shared by the two form pages.
class qzFormsPage : public qzSettingsPage {
 public:
  qzFormsPage(UINT templateId, unsigned majorHelpId, std::vector<qzFormField> fields);
  // The changed flag and control id of a position (false / 0 for others).
  bool IsFormChanged(int position) const;
  UINT FormControlId(int position) const;
  int FormCount() const { return static_cast<int>(m_fields.size()); }
  // Whether a field shows another form than was loaded now (also one that
  // is still being typed, before its changed flag is judged).
  bool AnyFormDiffers() const;

  // The shown text of a stored name: cut before the first ".rpt".
  static QString DisplayName(const QString& stored);
  // The form name of a field's text: ".rpt" added when it holds none.
  static QString FormName(const QString& text);

 protected:
  BOOL OnInitDialog() override;
  bool OnNotify(UINT id, WORD code) override;
  void LoadForms(const std::vector<const vyText*>& stored);
  void SaveForms(const std::vector<vyText*>& stored) const;
  QString FieldText(int position) const;
  bool DiffersFromLoaded(int position) const;
  // The position's change flag after a change of its text.
  virtual void OnFormTextChanged(int position) = 0;
  void Browse(int position);

  std::vector<qzFormField> m_fields;
  std::vector<QString> m_loaded;
  std::vector<bool> m_changed;

 private:
  std::vector<std::unique_ptr<vyEdit>> m_edits;
  std::vector<std::unique_ptr<vyButton>> m_buttons;
  std::vector<std::unique_ptr<vyStrEditFormatter>> m_formatters;
};

class qzGeneralPage : public qzSettingsPage {
 public:
  explicit qzGeneralPage(const qzSettingsValues& values);
  void Load(const qzSettingsValues& values);
  void Save(qzSettingsValues& values) const;
  bool UsePreferredJobChanged() const { return m_bUsePreferredJobChanged; }
  void MarkUsePreferredJobChanged() { m_bUsePreferredJobChanged = true; }

 protected:
  BOOL OnInitDialog() override;
  bool OnNotify(UINT id, WORD code) override;

 private:
  bool m_bUsePreferredJobChanged = false;
  std::array<vyButton, 4> m_checks;
};

class qzSettingsDocFormsPage : public qzFormsPage {
 public:
  explicit qzSettingsDocFormsPage(const qzSettingsValues& values);
  void Load(const qzSettingsValues& values);
  void Save(qzSettingsValues& values) const;

 protected:
  BOOL OnInitDialog() override;
  void OnFormTextChanged(int position) override;
};

// A category combo of the change-management page: its label, the cost type
// its category should have, and its settings column.
struct qzCategoryColumn {
  UINT combo;
  UINT label;
  long costType;
  vyAlpha qzSettingsValues::*column;
};

class qzSettingsChangeMgtPage : public qzFormsPage {
 public:
  static constexpr size_t kCategoryCount = 6;

  qzSettingsChangeMgtPage(const qzSettingsValues& values, vyTabNotebook* notebook);
  ~qzSettingsChangeMgtPage() override;
  void Load(const qzSettingsValues& values);
  void Save(qzSettingsValues& values) const;
  // Clears the form changed flags (the dialog's Cancel).
  void ClearChanged();
  // The category check of every category combo; warns and always goes on.
  void CheckCategories();
  bool CategoriesShown() const { return m_bCategoriesShown; }
  // The combo of a category position (0-5; null for others or when the
  // categories are not shown) and its changed flag.
  vydmDBComboBox* CategoryCombo(size_t position) const;
  bool IsCategoryChanged(size_t position) const;
  // The combos in their order on the page, with their columns.
  static const std::array<qzCategoryColumn, kCategoryCount>& CategoryColumns();

 protected:
  BOOL OnInitDialog() override;
  bool OnNotify(UINT id, WORD code) override;
  void OnFormTextChanged(int position) override;
  BOOL PreTranslateMessage(MSG* message) override;

 private:
  bool CategoryRowOffered() const;
  // Reads the standard categories into the map and the rows; true when at
  // least one was mapped.
  bool LoadStandardCategories();
  void CreateCategoryCombos();
  void CreateCategoryCombo(size_t position, int x);
  void HideCategoryGroup();
  void TrackFocusLoss();
  // The check of one combo: a category of another cost type is confirmed.
  void CheckCategory(size_t position);

  vyTabNotebook* m_pNotebook;
  bool m_bCategoriesShown = false;
  vyButton m_autoAssign;
  std::array<bool, kCategoryCount> m_categoryChanged{};
  std::array<std::unique_ptr<vydmDEXtoTemplType<CString>>, kCategoryCount> m_categoryExchanges;
  // The grids go after their combos.
  std::array<std::unique_ptr<vydmGridWnd>, kCategoryCount> m_categoryGrids;
  std::array<std::unique_ptr<vydmDBComboBox>, kCategoryCount> m_categoryCombos;
  std::map<QString, long> m_categoryMap;             // id -> cost type
  std::vector<std::vector<QString>> m_categoryRows;  // id, description
};

class qzFieldReportPage : public qzSettingsPage {
 public:
  explicit qzFieldReportPage(const qzSettingsValues& values);
  void Load(const qzSettingsValues& values);
  void Save(qzSettingsValues& values) const;

 protected:
  BOOL OnInitDialog() override;
  bool OnNotify(UINT id, WORD code) override;

 private:
  bool m_bPayrollInstalled;
  std::array<vyButton, 11> m_checks;
};
