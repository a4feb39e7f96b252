// A collapsible section of a dialog: a band under a header line with a small
// toggle button.  Clicking the button hides or shows the section's controls
// and shrinks or restores the band; the state is remembered per user in the
// registry when the sizer is given a path ("key\value name").
#pragma once

#include "hqm/sizer.h"
#include "vydm/vywin.h"

#include <functional>
#include <vector>

class CDialog;
class qzCollapsibleSizer;

constexpr UINT qzSectionOpenBitmap = 13001;
constexpr UINT qzSectionClosedBitmap = 13002;

// The header's button; its click toggles its sizer.
class ToggleButton : public vyBmpButton {
 public:
  explicit ToggleButton(qzCollapsibleSizer* sizer) : vyBmpButton(3), m_pSizer(sizer) {}

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  qzCollapsibleSizer* m_pSizer;
};

class qzCollapsibleSizer : public ccSizer {
 public:
  using TextCallback = std::function<bool(bool expanded, CString& text)>;
  using ToggleCallback = std::function<void(bool expanded)>;
  // The height of a closed section (and of the header), in dialog units.
  static constexpr int kHeaderUnits = 8;

  qzCollapsibleSizer(CDialog* dialog, GRAV_TYPE gravity, int size, ccSizer* parent, SCROLL_SUPPORT scroll,
                     const CString& registryPath);
  ~qzCollapsibleSizer() override;

  void AddItem(unsigned id);
  void AddItemRange(unsigned first, unsigned last);
  void SetupSectionHeader(unsigned lineA, unsigned headerText, unsigned lineB, unsigned toggleButton, short headerWidth);
  void SetHeaderText(const CString& text);
  void SetTextCallback(TextCallback callback) { m_textCallback = std::move(callback); }
  void SetAfterToggleCallback(ToggleCallback callback) { m_afterToggle = std::move(callback); }
  void SetExpandedSize(int size) { m_nExpandedSize = static_cast<short>(size); }

  int GetExpandedSize() const { return m_nExpandedSize; }
  int GetCollapsedSize() const;
  int GetSize() const override { return m_bExpanded ? m_nExpandedSize : GetCollapsedSize(); }
  bool IsExpanded() const { return m_bExpanded; }
  ToggleButton* Button() const { return m_pToggleButton.get(); }
  const std::vector<unsigned>& Items() const { return m_items; }

  void RestoreState();
  void ToggleSizerState();

 private:
  void ShowItems(bool show);
  void _Collapse();
  void _Expand();
  void _UpdateHeaderText(const CString& text);
  bool SplitPath(QString& key, QString& value) const;

  short m_nExpandedSize;
  bool m_bExpanded = true;
  std::vector<unsigned> m_items;
  CDialog* m_pDialog;
  ccSizer* m_pTextSizer = nullptr;
  unsigned m_nHeaderTextId = 0;
  std::unique_ptr<ToggleButton> m_pToggleButton;
  TextCallback m_textCallback;
  ToggleCallback m_afterToggle;
  CString m_sRegistryPath;
};
