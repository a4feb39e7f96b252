/*
 * Switches a dialog section between open and closed. A click on the header's button reaches
 * ToggleSizerState, which updates the header text, controls, flag and bitmap and then lays out the
 * tree, where GetSize gives the height that fits the flag. The destructor stores the flag in the
 * registry and RestoreState reads it back. RestoreState belongs after the items and the header are
 * set up, because closing hides the ids added so far and changes the bitmap of an existing button;
 * it does not call LayoutTree itself.
 */
#include "core/dialogs/qzcollapsiblesizer.h"

#include "core/dialogs/qzwindowhelpers.h"
#include "mfc/afxdlg.h"
#include "win/registry.h"

namespace {

constexpr DWORD kToggleStyle = 0x1000800B;  // visible, flat, owner-drawn
constexpr unsigned kToggleTransparent = 0xC0C0C0;
constexpr int kButtonUnits = 8;
constexpr int kButtonGapUnits = 2;
constexpr int kTextGapUnits = 3;
constexpr int kLineTopUnits = 3;

}  // namespace

// Takes the button's own click, whose notification code is in the high word of wParam; FALSE
// leaves all other messages to the usual handling.
BOOL ToggleButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || !m_pSizer) return FALSE;
  m_pSizer->ToggleSizerState();
  return TRUE;
}

qzCollapsibleSizer::qzCollapsibleSizer(CDialog* dialog, GRAV_TYPE gravity, int size, ccSizer* parent,
                                       SCROLL_SUPPORT scroll, const CString& registryPath)
    : ccSizer(dialog, gravity, size, parent, scroll),
      m_nExpandedSize(static_cast<short>(size)),
      m_pDialog(dialog),
      m_sRegistryPath(registryPath) {}

// Stores 1 for open and 0 for closed. Without a usable path, or when the key cannot be opened,
// nothing is stored.
qzCollapsibleSizer::~qzCollapsibleSizer() {
  QString key;
  QString value;
  if (SplitPath(key, value)) {
    HKEY handle = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key, &handle) == ERROR_SUCCESS) {
      (void)RegSetValueEx(handle, value, static_cast<DWORD>(m_bExpanded ? 1 : 0));
      RegCloseKey(handle);
    }
  }
}

// Splits at the last backslash: "A\B\State" gives the key "A\B" and the value name "State". An
// empty path or one without a backslash answers false, which turns off both storing and restoring.
bool qzCollapsibleSizer::SplitPath(QString& key, QString& value) const {
  const qsizetype split = m_sRegistryPath.lastIndexOf('\\');
  if (m_sRegistryPath.isEmpty() || split < 0) return false;
  key = m_sRegistryPath.left(split);
  value = m_sRegistryPath.mid(split + 1);
  return true;
}

int qzCollapsibleSizer::GetCollapsedSize() const { return vyDialogUnitsY(kHeaderUnits); }

void qzCollapsibleSizer::AddItem(unsigned id) { m_items.push_back(id); }

// Both ends belong to the range: 100 to 102 adds three ids. A range given backwards adds none.
void qzCollapsibleSizer::AddItemRange(unsigned first, unsigned last) {
  for (unsigned id = first; id <= last && first <= last; ++id) AddItem(id);
}

void qzCollapsibleSizer::SetupSectionHeader(unsigned lineA, unsigned headerText, unsigned lineB, unsigned toggleButton,
                                            short headerWidth) {
  ccSizerFactory factory(m_pDialog);
  // Kept so that _UpdateHeaderText can find the control later.
  m_nHeaderTextId = headerText;
  auto* header = new ccSizer(m_pDialog, GRAV_TOP, GetCollapsedSize(), this);
  int lineWidth = headerWidth;
  // An id of 0 means a header without a button; the section then changes by ToggleSizerState or
  // RestoreState alone.
  if (toggleButton) {
    m_pToggleButton = std::make_unique<ToggleButton>(this);
    m_pToggleButton->Create(QString(), kToggleStyle, QRect(0, 0, vyDialogUnitsX(kButtonUnits), GetCollapsedSize()),
                            m_pDialog, toggleButton);
    m_pToggleButton->LoadBitmaps(qzSectionOpenBitmap, kToggleTransparent);
    m_pToggleButton->EnableToolTips(TRUE);
    factory.Control(toggleButton, GRAV_LEFT, vyDialogUnitsX(kButtonUnits), header);
    factory.LeftSpacer(vyDialogUnitsX(kButtonGapUnits), header);
    // The 10 units are the button's 8 and its gap of 2, so the text starts at about the same place
    // with or without a button: a width of 30 leaves 20 for the line.
    lineWidth = headerWidth - 10;
  }
  ccSizer* lineColumn = factory.LeftAllocator(vyDialogUnitsX(lineWidth), header);
  factory.TopSpacer(vyDialogUnitsY(kLineTopUnits), lineColumn);
  factory.Control(lineA, GRAV_TOP, kSeparatorLineHeight, lineColumn);
  factory.LeftSpacer(vyDialogUnitsX(kTextGapUnits), header);
  CWnd* text = m_pDialog->GetDlgItem(headerText);
  // Measured in the control's own font with 2 pixels to spare; a missing control gets no width.
  const int textWidth = text ? text->GetSafeHwnd()->fontMetrics().horizontalAdvance(text->GetWindowText()) + 2 : 0;
  m_pTextSizer = factory.Control(headerText, GRAV_LEFT, textWidth, header);
  factory.LeftSpacer(vyDialogUnitsX(kTextGapUnits), header);
  ccSizer* rest = factory.Empty(header);
  factory.TopSpacer(vyDialogUnitsY(kLineTopUnits), rest);
  factory.Control(lineB, GRAV_TOP, kSeparatorLineHeight, rest);
}

void qzCollapsibleSizer::_UpdateHeaderText(const CString& text) {
  CWnd* control = m_pDialog->GetDlgItem(m_nHeaderTextId);
  if (!control) return;
  // The text's sizer exists after SetupSectionHeader. Its width follows the new text, but
  // LayoutTree is left to the caller.
  if (m_pTextSizer) m_pTextSizer->SetSize(control->GetSafeHwnd()->fontMetrics().horizontalAdvance(text) + 2);
  control->SetWindowText(text);
}

void qzCollapsibleSizer::SetHeaderText(const CString& text) { _UpdateHeaderText(text); }

void qzCollapsibleSizer::ShowItems(bool show) {
  // An id without a control in the dialog is passed over.
  for (unsigned id : m_items) {
    if (CWnd* control = m_pDialog->GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

void qzCollapsibleSizer::_Collapse() {
  // Does nothing when closed already. The flag alone changes the height that GetSize answers; the
  // caller does the layout.
  if (!m_bExpanded) return;
  m_bExpanded = false;
  ShowItems(false);
  if (m_pToggleButton) m_pToggleButton->LoadBitmaps(qzSectionClosedBitmap, kToggleTransparent);
}

// Changes the flag and the bitmap; showing the controls is done by ToggleSizerState before it
// calls this.
void qzCollapsibleSizer::_Expand() {
  if (m_bExpanded) return;
  m_bExpanded = true;
  if (m_pToggleButton) m_pToggleButton->LoadBitmaps(qzSectionOpenBitmap, kToggleTransparent);
}

void qzCollapsibleSizer::ToggleSizerState() {
  if (m_textCallback) {
    CString text;
    // The flag has not changed yet, so the callback is given the state to come: false when an open
    // section is about to close. Its return value is not used.
    m_textCallback(!m_bExpanded, text);
    _UpdateHeaderText(text);
  }
  if (m_bExpanded) {
    ShowItems(false);
    _Collapse();
  } else {
    ShowItems(true);
    _Expand();
  }
  // Has to follow the change of the flag, because GetSize reads it during the layout.
  LayoutTree();
  m_pDialog->Invalidate();
  // Runs last, so the callback finds the new state and the finished layout.
  if (m_afterToggle) m_afterToggle(m_bExpanded);
}

void qzCollapsibleSizer::RestoreState() {
  QString key;
  QString value;
  if (!SplitPath(key, value)) return;
  HKEY handle = nullptr;
  // Creates the key when it is missing, so a first run succeeds here and finds no value below.
  if (RegCreateKeyEx(HKEY_CURRENT_USER, key, &handle) != ERROR_SUCCESS) return;
  DWORD type = 0;
  DWORD stored = 0;
  QString text;
  // A section never stored stays open.
  const bool read = RegQueryValueEx(handle, value, &type, &text, &stored) == ERROR_SUCCESS && type == REG_DWORD;
  RegCloseKey(handle);
  if (!read) return;
  // A new sizer is open already, so a stored 1 changes nothing and a stored 0 closes it.
  if (stored != 0) {
    _Expand();
  } else {
    _Collapse();
  }
}
