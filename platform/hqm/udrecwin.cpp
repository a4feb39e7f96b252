/*
 * Builds a dialog at run time from a record's field definitions and moves values between its edits
 * and the record buffer. The constructor reads the fields, Run lays out and shows the window,
 * OnInitDialog fills the edits, and OnOK checks the typed values and puts them back. All of these
 * share fields_, where a field's index is also its row and the offset of its control ids, so the
 * order must not change while the window is open.
 */
#include "hqm/udrecwin.h"

#include "hqm/messagebox.h"
#include "vycommon/fieldvalue.h"
#include "vycommon/xio.h"

#include <algorithm>

namespace {

constexpr int kRowHeight = 16;
constexpr int kLabelWidth = 90;
constexpr int kEditWidth = 140;
constexpr int kMargin = 7;

// The dictionary's field, as the value classes know it.
vyioFieldInfo FieldInfo(short number, const xio_fld_def& def) {
  vyioFieldInfo info;
  info.number = number;
  info.table = def.ownerRecord;
  info.name = def.name;
  info.type = static_cast<vyioFieldType>(def.type);
  info.length = def.length;
  info.decimals = def.decimals;
  info.real = def.real;
  info.description = def.description;
  return info;
}

}  // namespace

// The base class gets no template resource (0), because the layout depends on the fields and is
// supplied by Run. The fields are read here already, so NumFields can be asked before the window
// is shown.
hqmUDRecWin::hqmUDRecWin(short, short file, short recordType, const QString& title, unsigned short help,
                         CWnd* parent)
    : CDialog(0, parent), file_(file), recordType_(recordType), title_(title), help_(help) {
  m_nIDHelp = help_;
  ReadFields();
}

// Defined here because the header only declares vyData, and destroying the fields' unique_ptrs
// needs the complete type.
hqmUDRecWin::~hqmUDRecWin() = default;

void hqmUDRecWin::ReadFields() {
  xio_rec_def record;
  // Without a record definition no fields are listed, and the window has just its buttons.
  if (xio_get_rec_def(file_, recordType_, record) != 0) return;
  xio_key_def key;
  (void)xio_get_key_def(file_, recordType_, 0, key);
  // The fields of a record are numbered consecutively: a first field of 10 and a count of 3 give
  // 10, 11 and 12.
  for (short number = record.firstField; number < record.firstField + record.fieldCount; ++number) {
    if (std::find(key.fields.begin(), key.fields.end(), number) != key.fields.end()) continue;
    xio_fld_def def;
    if (xio_get_fld_def(file_, number, def) != 0 || def.ownerRecord != recordType_) continue;
    Field field;
    field.number = number;
    field.label = (def.description.isEmpty() ? def.name : def.description) + QStringLiteral(":");
    field.value = vyioValueForField(FieldInfo(number, def));
    vyioXval stored;
    // A field that cannot be read still gets its row, with the value as it was created.
    if (xio_get_field(file_, number, stored) == 0) (void)field.value->SetVal(stored);
    fields_.push_back(std::move(field));
  }
}

vyDialogTemplate hqmUDRecWin::Layout() const {
  vyDialogTemplate dialog;
  dialog.title = title_;
  const int rows = static_cast<int>(fields_.size());
  // The extra row makes room for the buttons. Three fields give a height of 14 + 4 * 16 + 4 = 82.
  dialog.size = QSize(2 * kMargin + kLabelWidth + kEditWidth, 2 * kMargin + (rows + 1) * kRowHeight + 4);
  const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER;
  for (int row = 0; row < rows; ++row) {
    const int top = kMargin + row * kRowHeight;
    // The label is 8 high and the edit 12, so an offset of 2 centres the label on its edit.
    dialog.items.push_back({kFirstLabel + row, vyControlKind::Text, QRect(kMargin, top + 2, kLabelWidth - 4, 8),
                            fields_[static_cast<size_t>(row)].label, WS_VISIBLE, {}});
    dialog.items.push_back({kFirstEdit + row, vyControlKind::Edit, QRect(kMargin + kLabelWidth, top, kEditWidth, 12),
                            QString(), edit, {}});
  }
  const int buttons = kMargin + rows * kRowHeight + 4;
  // The right edge is 7 + 90 + 140 = 237, so OK spans 133 to 183 and Cancel 187 to 237.
  const int right = kMargin + kLabelWidth + kEditWidth;
  dialog.items.push_back({IDOK, vyControlKind::DefPushButton, QRect(right - 104, buttons, 50, 14), "OK",
                          WS_VISIBLE | WS_TABSTOP, {}});
  dialog.items.push_back({IDCANCEL, vyControlKind::PushButton, QRect(right - 50, buttons, 50, 14), "Cancel",
                          WS_VISIBLE | WS_TABSTOP, {}});
  return dialog;
}

bool hqmUDRecWin::Run() {
  // Must come before DoModal, which has no other template to create the window from.
  InitModalIndirect(Layout(), m_pParentWnd);
  return DoModal() == IDOK;
}

BOOL hqmUDRecWin::OnInitDialog() {
  CDialog::OnInitDialog();
  for (size_t row = 0; row < fields_.size(); ++row) {
    if (CWnd* edit = GetDlgItem(kFirstEdit + static_cast<UINT>(row))) edit->SetWindowText(fields_[row].value->Format());
  }
  // TRUE leaves it to the dialog to set the focus to its first control.
  return TRUE;
}

void hqmUDRecWin::OnOK() {
  // Every value is checked before any is put, so that a refused one leaves
  // the buffer whole.
  std::vector<std::unique_ptr<vyData>> typed;
  for (size_t row = 0; row < fields_.size(); ++row) {
    CWnd* edit = GetDlgItem(kFirstEdit + static_cast<UINT>(row));
    // The text is tried on a clone, so the field keeps its old value if this row or a later one is
    // refused. A missing edit is treated as a refusal too.
    std::unique_ptr<vyData> value = fields_[row].value->Clone();
    if (!edit || !value->SetVal(edit->GetWindowText())) {
      QString name = fields_[row].label;
      // Takes off the colon that ReadFields added to the label.
      name.chop(1);
      hqmMessageBox(QStringLiteral("\"%1\" is not a valid value for %2.").arg(edit ? edit->GetWindowText() : QString(), name),
                    title_, hqmStyleOK);
      if (edit) GotoDlgCtrl(edit);
      // Returning without CDialog::OnOK keeps the window open, with the focus on the refused edit.
      return;
    }
    typed.push_back(std::move(value));
  }
  // Reached only when every row was accepted, so typed has one value per field at the same index.
  // Each value is put before it is moved into its field, as the move empties its place in typed.
  for (size_t row = 0; row < fields_.size(); ++row) {
    (void)xio_put_field(file_, fields_[row].number, vyioXval(*typed[row]));
    fields_[row].value = std::move(typed[row]);
  }
  // Closes the window with IDOK, which makes Run return true.
  CDialog::OnOK();
}
