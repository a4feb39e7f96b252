/*
 * Builds a vertical bar of buttons and turns clicks on them into calls. CreateBar asks the derived
 * class for its rows through CreateButtons, then makes one window for each button and a line for
 * each empty row. The list of used access keys grows as rows are added, so the order of adding
 * decides which letters are still free. A click arrives in OnCommand, where a bar with call-backs
 * looks for one by type first and otherwise passes the control id to the command target. Buttons
 * are found by control id, so they can be reached by type only once CreateBar has run.
 */
#include "vyprsgate/pressgate.h"

#include "hqm/menubutton.h"
#include "vydm/vywin.h"

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The width of a whole row; buttons that share a row divide it.
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;

}  // namespace

// No window is made here: CreateBar needs the derived class's CreateButtons, which cannot be
// reached while the base is being constructed. The owner calls CreateBar afterwards.
CPressgateBase::CPressgateBase(CWnd* parent, const QString& text, unsigned short value)
    : vyDialog(0, parent), text_(text), value_(value) {}

CPressgateBase::~CPressgateBase() {
  // The button objects go before the bar's window takes their windows.
  windows_.clear();
}

// Only Close comes with its access key marked; the other texts get theirs in KeyButtons.
QString CPressgateBase::StandardText(PGButtonType type) {
  switch (type) {
    case pgNew: return QStringLiteral("New");
    case pgFind: return QStringLiteral("Find");
    case pgSave: return QStringLiteral("Save");
    case pgCancel: return QStringLiteral("Cancel");
    case pgDelete: return QStringLiteral("Delete");
    case pgClose: return QStringLiteral("&Close");
    case pgPrint: return QStringLiteral("Print");
    case pgPrevious: return QStringLiteral("Previous");
    case pgNext: return QStringLiteral("Next");
    case pgAttachments: return QStringLiteral("Attachments");
    case pgNotes: return QStringLiteral("Notes");
    case pgSpelling: return QStringLiteral("Spelling");
    case pgHelp: return QStringLiteral("Help");
    case pgSetup: return QStringLiteral("Setup");
    default: return {};
  }
}

UINT CPressgateBase::MapButtonTypeToID(PGButtonType type) const {
  return type >= pgNew && type < pgCustom ? pgStandardButtonId(type) : 0;
}

// Searches through the virtual mapping, so ids given by an overriding bar are recognised too. With
// the standard mapping 0xE908 gives pgNext (8).
PGButtonType CPressgateBase::TypeOfButtonID(UINT id) const {
  for (int type = pgNew; type <= pgCustom; ++type) {
    if (MapButtonTypeToID(static_cast<PGButtonType>(type)) == id) return static_cast<PGButtonType>(type);
  }
  return pgNone;
}

void CPressgateBase::Add(pgButtonRowBase row) {
  KeyButtons(row);
  rows_.push_back(std::move(row));
}

// Works on the row in place. hqmInsertAccessKey marks the first letter not in usedKeys_ and adds
// it there; a text whose letters are all taken stays without a key.
void CPressgateBase::KeyButtons(pgButtonRowBase& row) {
  for (pgButton& button : row.buttons) {
    button.text = hqmInsertAccessKey(button.text, usedKeys_);
    const QChar key = hqmAccessKeyOf(button.text);
    // A text that came with its own mark is returned as it was and its key is not recorded, so it
    // is added here to keep later buttons off it.
    if (!key.isNull() && !usedKeys_.contains(key)) usedKeys_ += key;
  }
}

void CPressgateBase::AddButton(PGButtonType type, bool shown) {
  pgButtonRowBase row;
  row.buttons.push_back({MapButtonTypeToID(type), StandardText(type), CBitmapResource::GetBmpResourceID(type), shown});
  Add(std::move(row));
}

void CPressgateBase::AddButton(UINT id, const QString& text, UINT bitmap, bool shown) {
  pgButtonRowBase row;
  row.buttons.push_back({id, text, bitmap, shown});
  Add(std::move(row));
}

// Both buttons go into one row and so stand side by side; shown applies to both.
void CPressgateBase::AddSplitButton(PGButtonType first, PGButtonType second, bool shown) {
  pgButtonRowBase row;
  row.buttons.push_back({MapButtonTypeToID(first), StandardText(first), CBitmapResource::GetBmpResourceID(first), shown});
  row.buttons.push_back(
      {MapButtonTypeToID(second), StandardText(second), CBitmapResource::GetBmpResourceID(second), shown});
  Add(std::move(row));
}

void CPressgateBase::AddSeparator() { rows_.emplace_back(); }

// The row stays the caller's and a copy is inserted, but its texts are changed, since the access
// keys are marked in the caller's row first. The position is clamped: with 3 rows, -1 inserts at
// the front and 10 at the end.
void CPressgateBase::InsertButtonRow(pgButtonRowBase* row, int position) {
  if (!row) return;
  KeyButtons(*row);
  const size_t at = std::min(static_cast<size_t>(std::max(position, 0)), rows_.size());
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), *row);
}

// Hidden buttons are listed as well, because their rows exist whether they are shown or not.
std::vector<UINT> CPressgateBase::Layout() const {
  std::vector<UINT> ids;
  for (const pgButtonRowBase& row : rows_) {
    if (row.buttons.empty()) ids.push_back(0);
    for (const pgButton& button : row.buttons) ids.push_back(button.id);
  }
  return ids;
}

BOOL CPressgateBase::CreateBar() {
  // The rows are rebuilt from nothing on each call, so the windows below are made from what
  // CreateButtons adds.
  rows_.clear();
  // C is Close's in every bar, so that Alt+C closes every task window
  // (Cancel, greyed while nothing is changed, takes another letter).
  usedKeys_ = QStringLiteral("c");
  CreateButtons();
  vyDialogTemplate bar;
  bar.style = WS_CHILD | WS_VISIBLE;
  if (!CreateIndirect(bar, m_pParentWnd)) return FALSE;
  QDialog* window = Dialog();
  window->setObjectName(QStringLiteral("pressgate"));
  auto* column = new QVBoxLayout(window);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(3);
  for (const pgButtonRowBase& row : rows_) {
    if (row.buttons.empty()) {
      auto* line = new QFrame(window);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      column->addWidget(line);
      continue;
    }
    auto* line = new QHBoxLayout;
    line->setSpacing(2);
    // A single button gets 96 pixels, each half of a split row 48.
    const int width = kButtonWidth / static_cast<int>(row.buttons.size());
    for (const pgButton& button : row.buttons) {
      auto control = std::make_unique<vyBmpButton>(1);
      control->Create(button.text, WS_CHILD | (button.shown ? WS_VISIBLE : 0), QRect(0, 0, width, kButtonHeight),
                      this, button.id);
      if (button.bitmap) control->LoadBitmaps(button.bitmap);  // 0: a button of text alone
      control->GetSafeHwnd()->setFocusPolicy(Qt::StrongFocus);
      control->GetSafeHwnd()->setVisible(button.shown);
      line->addWidget(control->GetSafeHwnd());
      // windows_ owns the control objects. Moving the pointer leaves the object where it is, so
      // the window's link to it stays good.
      windows_.push_back(std::move(control));
    }
    column->addLayout(line);
  }
  // The stretch takes the spare height, which keeps the buttons together at the top.
  column->addStretch(1);
  // SetRestricted may have been called before there were buttons; this applies the remembered
  // state to the new ones.
  SetRestricted(restricted_);
  return TRUE;
}

CWnd* CPressgateBase::ButtonOfType(PGButtonType type) const {
  const UINT id = MapButtonTypeToID(type);
  return id ? GetDlgItem(id) : nullptr;
}

// Lifting the restriction enables all three buttons, whatever EnableButtonByType had set, so a
// caller that greys Save must do so again afterwards.
void CPressgateBase::SetRestricted(bool restricted) {
  restricted_ = restricted;
  for (PGButtonType type : {pgNew, pgSave, pgDelete}) {
    // Not every bar has all three: the set-up bar has only Save.
    if (CWnd* button = ButtonOfType(type)) button->EnableWindow(!restricted);
  }
}

void CPressgateBase::SetAttachmentsExist(bool exist) {
  attachmentsExist_ = exist;
  if (CWnd* button = ButtonOfType(pgAttachments)) {
    QFont font = button->GetSafeHwnd()->font();
    font.setBold(exist);
    button->GetSafeHwnd()->setFont(font);
  }
}

// The base class has the first say. OK, Cancel and clicks without a target are reported as not
// handled; other ids go to the target unchanged.
BOOL CPressgateBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (vyDialog::OnCommand(wParam, lParam)) return TRUE;
  const UINT id = LOWORD(wParam);
  if (id == IDOK || id == IDCANCEL || !target_) return FALSE;
  target_(id);
  return TRUE;
}

void CCommonPressgate::CreateButtons() {
  AddButton(pgNew);
  AddButton(pgFind);
  AddButton(pgSave);
  AddButton(pgCancel);
  AddButton(pgDelete);
  AddSeparator();
  AddButton(pgHelp);
  AddButton(pgClose);
}

bool CCommonPressgate::EnableButtonByType(PGButtonType type, bool enable) {
  CWnd* button = ButtonOfType(type);
  if (!button) return false;
  button->EnableWindow(enable);
  return true;
}

BOOL CCommonPressgate::OnCommand(WPARAM wParam, LPARAM lParam) {
  const auto found = callbacks_.find(TypeOfButtonID(LOWORD(wParam)));
  // An empty function counts as no call-back, so setting one sends the type's clicks back to the
  // command target.
  if (found == callbacks_.end() || !found->second) return CPressgateBase::OnCommand(wParam, lParam);
  const Callback callback = found->second;  // it may replace the bar's call-backs
  callback();
  return TRUE;
}

// The order of the calls also settles the access keys. With c reserved, New, Find and Save take n,
// f and s, Cancel takes a, Delete d and Previous p; Next then finds n taken and gets e, and
// Attachments gets t.
void CDocPressgate::CreateButtons() {
  AddButton(pgNew);
  AddButton(pgFind);
  AddButton(pgSave);
  AddButton(pgCancel);
  AddButton(pgDelete);
  AddSeparator();
  AddSplitButton(pgPrevious, pgNext);
  AddSeparator();
  AddButton(pgAttachments);
  AddButton(pgPrint);
  AddButton(pgHelp);
  AddButton(pgClose);
}

void CSetupPressgate::CreateButtons() {
  AddButton(pgSave);
  AddButton(pgCancel);
  AddSeparator();
  AddButton(pgHelp);
  AddButton(pgClose);
}
