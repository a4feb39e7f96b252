/*
 * Puts MFC-style controls and menus over Qt widgets. Create of a combo, rich edit or list makes
 * the Qt widget and hands it to CWnd through TakeWindow; later calls get the widget back by
 * casting the window handle, and mostly answer with a failure or empty value when the cast gives
 * null. User actions travel the other way through connections made in Create: a combo sends its
 * parent a command, a list calls the handlers stored in it. A menu is plain data until it is
 * tracked, when it is either answered by the installed chooser or built as a QMenu.
 */
#include "mfc/afxcmn.h"

#include "mfc/datafailure.h"
#include "mfc/detail.h"

#include <algorithm>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTextEdit>

// ---- combo

BOOL CComboBox::Create(DWORD style, const QRect& rect, CWnd* parent, UINT id) {
  auto* combo = new QComboBox;
  combo->setGeometry(rect);
  vymfc_detail::ApplyTabStop(combo, style);
  TakeWindow(combo, parent, id, style);
  // Qt emits activated for a choice the user makes, not for setCurrentIndex, so SetCurSel does not
  // reach the parent. Choosing the entry already selected also sends the command.
  QObject::connect(combo, &QComboBox::activated, combo, vyGuarded(combo, [this] {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), CBN_SELCHANGE), 0);
  }));
  return TRUE;
}

namespace {
QComboBox* Combo(const CWnd* window) { return qobject_cast<QComboBox*>(window->GetSafeHwnd()); }
QListWidget* List(const CWnd* window) { return qobject_cast<QListWidget*>(window->GetSafeHwnd()); }
}  // namespace

// Entries are appended, so the new index is the count less one: 0 for the first. Qt selects the
// first entry put into an empty combo, so GetCurSel can answer 0 with no SetCurSel before it.
int CComboBox::AddString(const QString& text) {
  QComboBox* combo = Combo(this);
  if (!combo) return CB_ERR;
  combo->addItem(text);
  return combo->count() - 1;
}

void CComboBox::ResetContent() {
  if (QComboBox* combo = Combo(this)) combo->clear();
}

int CComboBox::GetCount() const { return Combo(this) ? Combo(this)->count() : 0; }

int CComboBox::GetCurSel() const { return Combo(this) ? Combo(this)->currentIndex() : CB_ERR; }

int CComboBox::SetCurSel(int index) {
  QComboBox* combo = Combo(this);
  // -1 is accepted and clears the selection; with three entries the valid range is -1 to 2. The
  // answer for -1 equals CB_ERR.
  if (!combo || index < -1 || index >= combo->count()) return CB_ERR;
  combo->setCurrentIndex(index);
  return index;
}

QString CComboBox::GetLBText(int index) const { return Combo(this) ? Combo(this)->itemText(index) : QString(); }

// ---- menus

namespace {
// The one chooser shared by all menus; empty while no vyScopedMenuChooser lives, which makes
// TrackPopupMenu show a real menu.
vyScopedMenuChooser::Chooser& MenuChooser() {
  static vyScopedMenuChooser::Chooser chooser;
  return chooser;
}
}  // namespace

// The chooser in force is saved before the new one replaces it, so scopes can nest. They must end
// in the reverse order of their making, or an outer chooser would be put back too late.
vyScopedMenuChooser::vyScopedMenuChooser(Chooser chooser) : previous_(std::move(MenuChooser())) {
  MenuChooser() = std::move(chooser);
}

vyScopedMenuChooser::~vyScopedMenuChooser() { MenuChooser() = std::move(previous_); }

BOOL CMenu::CreatePopupMenu() {
  items_.clear();
  return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT id, const QString& text) {
  items_.push_back({flags, id, text, false});
  return TRUE;
}

BOOL CMenu::InsertMenu(UINT place, UINT flags, UINT id, const QString& text) {
  // MF_BYPOSITION only says how to read `place`, so it is not stored with the item.
  const Item item{flags & ~MF_BYPOSITION, id, text, false};
  if (flags & MF_BYPOSITION) {
    // A place past the end is cut to the size: place 9 in a menu of three items inserts at 3, the
    // end.
    items_.insert(items_.begin() + std::min<size_t>(place, items_.size()), item);
    return TRUE;
  }
  // Separators are passed over because their id defaults to 0 and is no command.
  const auto before = std::find_if(items_.begin(), items_.end(), [place](const Item& each) {
    return each.id == place && !(each.flags & MF_SEPARATOR);
  });
  if (before == items_.end()) return FALSE;
  items_.insert(before, item);
  return TRUE;
}

void CMenu::SetDefaultItem(UINT id) {
  // Each item is rewritten, so the former default loses its mark; an id that matches nothing
  // leaves the menu without a default.
  for (Item& item : items_) item.isDefault = item.id == id && !(item.flags & MF_SEPARATOR);
}

BOOL CMenu::EnableMenuItem(UINT id, UINT enable) {
  for (Item& item : items_) {
    if (item.id != id || (item.flags & MF_SEPARATOR)) continue;
    // Only the two enabling bits are replaced, so a tick survives: flags 0x8 with MF_GRAYED become
    // 0x9, and enabling again gives 0x8.
    item.flags = (item.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return TRUE;
  }
  return FALSE;
}

UINT CMenu::GetMenuState(UINT id) const {
  for (const Item& item : items_) {
    if (item.id == id && !(item.flags & MF_SEPARATOR)) return item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  }
  // All bits are set in this value, so callers must compare with it before testing single flags;
  // otherwise a missing item looks grayed and checked.
  return static_cast<UINT>(-1);
}

int CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) {
  // 0 means that nothing was chosen, so a command in a menu needs an id other than 0.
  UINT chosen = 0;
  if (MenuChooser()) {
    chosen = MenuChooser()(*this);
    const UINT state = GetMenuState(chosen);
    // A grayed or missing item cannot be chosen.
    if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED))) chosen = 0;
  } else {
    QMenu menu(owner ? owner->GetSafeHwnd() : nullptr);
    for (const Item& item : items_) {
      if (item.flags & MF_SEPARATOR) {
        menu.addSeparator();
        continue;
      }
      QAction* action = menu.addAction(item.text);
      // exec answers with the action, not an id, so the id travels in the action's data.
      action->setData(item.id);
      action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
      if (item.flags & MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
      }
      if (item.isDefault) {
        QFont bold = action->font();
        bold.setBold(true);
        action->setFont(bold);
      }
    }
    // exec blocks until the menu closes, takes screen coordinates and answers null when the menu
    // is dismissed, which leaves `chosen` at 0.
    if (QAction* action = menu.exec(QPoint(x, y))) chosen = action->data().toUInt();
  }
  if (flags & TPM_RETURNCMD) return static_cast<int>(chosen);
  // The id takes the low word and is cut to 16 bits. The command is sent only without
  // TPM_RETURNCMD, so a caller never gets the same choice both ways.
  if (chosen && owner) owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), BN_CLICKED), 0);
  return chosen != 0;
}

// ---- rich edit

BOOL CRichEditCtrl::Create(DWORD style, const QRect& rect, CWnd* parent, UINT id) {
  auto* edit = new QTextEdit;
  edit->setGeometry(rect);
  edit->setLineWrapMode(QTextEdit::WidgetWidth);
  edit->setReadOnly(style & ES_READONLY);
  vymfc_detail::ApplyTabStop(edit, style);
  TakeWindow(edit, parent, id, style);
  return TRUE;
}

void CRichEditCtrl::SetReadOnly(BOOL readOnly) {
  if (auto* edit = qobject_cast<QTextEdit*>(GetSafeHwnd())) edit->setReadOnly(readOnly);
}

void CRichEditCtrl::SetBackgroundColor(BOOL systemColor, QColor color) {
  auto* edit = qobject_cast<QTextEdit*>(GetSafeHwnd());
  if (!edit) return;
  QPalette palette = edit->palette();
  // Base is the palette role a text edit fills its background with. `color` is ignored when the
  // system colour is asked for.
  palette.setColor(QPalette::Base, systemColor ? QApplication::palette().color(QPalette::Button) : color);
  edit->setPalette(palette);
}

namespace {

// The HTML of the rich-text subset SetRTF shows.
QString RtfToHtml(const QString& rtf) {
  QString html;
  // An opening brace saves the style here and the closing one restores it: "{\b x}y" becomes
  // "<b>x</b>y".
  std::vector<std::pair<bool, bool>> groups;  // bold and italic of the enclosing groups
  bool bold = false;
  bool italic = false;
  // Closes the open tags and opens those of the new style. Italic always sits inside bold, so the
  // tags nest properly: going from bold to bold italic writes "</b><b><i>".
  const auto setStyle = [&](bool newBold, bool newItalic) {
    if (italic) html += QStringLiteral("</i>");
    if (bold) html += QStringLiteral("</b>");
    bold = newBold;
    italic = newItalic;
    if (bold) html += QStringLiteral("<b>");
    if (italic) html += QStringLiteral("<i>");
  };
  for (int at = 0; at < rtf.size(); ++at) {
    const QChar c = rtf.at(at);
    if (c == u'{') {
      groups.emplace_back(bold, italic);
    } else if (c == u'}') {
      // A closing brace without an opening one is dropped.
      if (!groups.empty()) {
        setStyle(groups.back().first, groups.back().second);
        groups.pop_back();
      }
    } else if (c == u'\\' && at + 1 < rtf.size() && !rtf.at(at + 1).isLetter()) {
      // Covers the escaped backslash and braces: the character after the backslash is shown as
      // text, and `++at` keeps it from being read again as a brace or a control word.
      html += QString(rtf.at(++at)).toHtmlEscaped();
    } else if (c == u'\\') {
      // Splits a control word into letters and number. In "\b0 x" the word is "b", the argument
      // "0", the space is swallowed and the next character read is "x". A lone backslash at the
      // end gives an empty word and shows nothing.
      int end = at + 1;
      while (end < rtf.size() && rtf.at(end).isLetter()) ++end;
      const QString word = rtf.mid(at + 1, end - at - 1);
      while (end < rtf.size() && (rtf.at(end).isDigit() || rtf.at(end) == u'-')) ++end;
      const QString argument = rtf.mid(at + 1 + word.size(), end - at - 1 - word.size());
      if (end < rtf.size() && rtf.at(end) == u' ') ++end;  // the delimiter belongs to the word
      // A missing argument counts as on, so \b and \b1 both start bold and only \b0 ends it.
      const bool on = argument != QStringLiteral("0");
      if (word == QStringLiteral("b")) setStyle(on, italic);
      if (word == QStringLiteral("i")) setStyle(bold, on);
      if (word == QStringLiteral("line") || word == QStringLiteral("par")) html += QStringLiteral("<br>");
      // The loop adds one, so stopping one short makes it go on at `end`.
      at = end - 1;
    } else {
      html += QString(c).toHtmlEscaped();
    }
  }
  // Closes the tags still open when the text ends inside a group or with a style on.
  setStyle(false, false);
  return html;
}

}  // namespace

void CRichEditCtrl::SetRTF(const QString& rtf) {
  if (auto* edit = qobject_cast<QTextEdit*>(GetSafeHwnd())) edit->setHtml(RtfToHtml(rtf));
}

QString CRichEditCtrl::GetText() const {
  auto* edit = qobject_cast<QTextEdit*>(GetSafeHwnd());
  return edit ? edit->toPlainText() : QString();
}

// ---- list

class vyListLabelDelegate : public QStyledItemDelegate {
 public:
  vyListLabelDelegate(CListCtrl* list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    if (!edit) edit = new QLineEdit(parent);
    // Recorded before the begin handler runs, so that GetEditControl already answers the box
    // there. Qt fills in the item's label after createEditor returns, so text set by the handler
    // would be overwritten.
    list_->editor_ = edit;
    if (list_->begin_) list_->begin_(edit);
    return edit;
  }

  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    // Qt deletes the box later, from the event loop, so the QPointer alone would still show it as
    // an edit in progress. The comparison keeps the end of an older box from clearing a newer one.
    if (list_->editor_ == editor) list_->editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) return;
    // With an end handler, the row and the typed text go to it and the model is not written here;
    // without one the text is stored directly.
    if (list_->end_) {
      vyGuardEntry(editor, [this, edit, &index] { (void)list_->end_(index.row(), edit->text()); });
      return;
    }
    model->setData(index, edit->text());
  }

 private:
  CListCtrl* list_;
};

BOOL CListCtrl::Create(DWORD style, const QRect& rect, CWnd* parent, UINT id) {
  auto* list = new QListWidget;
  list->setGeometry(rect);
  list->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                 : QAbstractItemView::ExtendedSelection);
  // Clicks and keys do not start an edit; EditLabel does, since editItem works without triggers.
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The view does not take ownership of a delegate, so the list widget is given as its parent to
  // delete it.
  list->setItemDelegate(new vyListLabelDelegate(this, list));
  style_ = style;
  vymfc_detail::ApplyTabStop(list, style);
  TakeWindow(list, parent, id, style);
  QObject::connect(list, &QListWidget::currentRowChanged, list, vyGuarded(list, [this](int row) {
    // The row is -1 when no item is current, and that is not passed on. The signal also comes from
    // changes made in code, such as SetItemState with LVIS_FOCUSED or the removal of the current
    // item.
    if (selected_ && row >= 0) selected_(row);
  }));
  return TRUE;
}

int CListCtrl::InsertColumn(int, const QString&, int width) {
  // There is one column, so place and heading are ignored and only the width is kept.
  SetColumnWidth(0, width);
  return 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
  QListWidget* list = List(this);
  if (!list || column != 0) return FALSE;
  // The width is stored as a property for GetColumnWidth to read back; until one is set that
  // answers 0.
  list->setProperty("vyColumnWidth", width);
  return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const {
  QListWidget* list = List(this);
  return list && column == 0 ? list->property("vyColumnWidth").toInt() : 0;
}

int CListCtrl::InsertItem(int index, const QString& text) {
  QListWidget* list = List(this);
  if (!list) return -1;
  // A sorted list ignores the index asked for. The new item goes after those that compare equal:
  // "ALPHA" put into "Alpha", "beta" lands at 1. The scan relies on the items being in order
  // already.
  if (style_ & LVS_SORTASCENDING) {
    index = 0;
    while (index < list->count() && QString::compare(list->item(index)->text(), text, Qt::CaseInsensitive) <= 0) ++index;
  }
  // Out-of-range places are moved to the nearest end: -1 becomes 0, and a large index appends.
  index = std::clamp(index, 0, list->count());
  auto* item = new QListWidgetItem(text);
  // List items are not editable by default, and without this flag EditLabel could not open a box.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  list->insertItem(index, item);
  return index;
}

BOOL CListCtrl::DeleteItem(int index) {
  QListWidget* list = List(this);
  if (!list || index < 0 || index >= list->count()) return FALSE;
  // takeItem hands the item over to the caller, so it must be deleted here.
  delete list->takeItem(index);
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  if (QListWidget* list = List(this)) list->clear();
  return TRUE;
}

int CListCtrl::GetItemCount() const { return List(this) ? List(this)->count() : 0; }

QString CListCtrl::GetItemText(int index, int) const {
  QListWidget* list = List(this);
  return list && index >= 0 && index < list->count() ? list->item(index)->text() : QString();
}

BOOL CListCtrl::SetItemText(int index, int, const QString& text) {
  QListWidget* list = List(this);
  if (!list || index < 0 || index >= list->count()) return FALSE;
  list->item(index)->setText(text);
  return TRUE;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  QListWidget* list = List(this);
  if (!list || index < 0 || index >= list->count()) return FALSE;
  // `mask` picks what may change and `state` gives the value, so state 0 with mask LVIS_SELECTED
  // deselects the item.
  if (mask & LVIS_SELECTED) list->item(index)->setSelected(state & LVIS_SELECTED);
  // The focus can be given to a row but not taken away. NoUpdate moves the current row without
  // touching the selection.
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
  return TRUE;
}

UINT CListCtrl::GetItemState(int index, UINT mask) const {
  QListWidget* list = List(this);
  if (!list || index < 0 || index >= list->count()) return 0;
  UINT state = 0;
  if (list->item(index)->isSelected()) state |= LVIS_SELECTED;
  // Focused means the current row, whether or not the list itself has the keyboard.
  if (list->currentRow() == index) state |= LVIS_FOCUSED;
  return state & mask;
}

int CListCtrl::GetSelectionMark() const {
  QListWidget* list = List(this);
  if (!list) return -1;
  return list->currentRow();
}

int CListCtrl::HitTest(const QPoint& point) const {
  QListWidget* list = List(this);
  if (!list) return -1;
  // indexAt expects viewport coordinates, while the point is relative to the whole list widget,
  // frame included.
  const QModelIndex index = list->indexAt(list->viewport()->mapFrom(list, point));
  return index.isValid() ? index.row() : -1;
}

int CListCtrl::GetStringWidth(const QString& text) const {
  QListWidget* list = List(this);
  return list ? QFontMetrics(list->font()).horizontalAdvance(text) : 0;
}

QLineEdit* CListCtrl::EditLabel(int index) {
  QListWidget* list = List(this);
  if (!list || index < 0 || index >= list->count()) return nullptr;
  list->setFocus();
  list->editItem(list->item(index));
  // editItem calls the delegate's createEditor before it returns, so the new box is already
  // recorded.
  return GetEditControl();
}

QLineEdit* CListCtrl::GetEditControl() const {
  return editor_.data();
}

void CListCtrl::EndEditLabelNow(bool cancel) {
  QListWidget* list = List(this);
  QLineEdit* edit = GetEditControl();
  if (!list || !edit) return;
  QAbstractItemDelegate* delegate = list->itemDelegate();
  // Committing must come first, because closing makes the view destroy the box. A cancelled edit
  // skips it, so the end handler is not called.
  if (!cancel) emit delegate->commitData(edit);
  emit delegate->closeEditor(edit, QAbstractItemDelegate::NoHint);
}

void CListCtrl::SetLabelEditHandlers(BeginLabelEdit begin, EndLabelEdit end) {
  begin_ = std::move(begin);
  end_ = std::move(end);
}
