/*
 * Puts page windows on a QTabWidget and answers the tab messages through the same methods that
 * callers use. pages_ runs beside the widget's tabs, index for index. Create comes first: without
 * the widget AddTab answers -1 and no tab is selected.
 */
#include "vydm/tabnotebook.h"

#include <QTabWidget>

namespace {
QTabWidget* Tabs(const CWnd* notebook) { return qobject_cast<QTabWidget*>(notebook->GetSafeHwnd()); }
}  // namespace

vyTabNotebook::vyTabNotebook() {
  OnMessage(TCM_SETCURSEL, [this](WPARAM index, LPARAM) -> LRESULT {
    // Read before the change, because the message answers the tab that was selected until now,
    // even when the new index is out of range and ignored.
    const int previous = GetCurSel();
    SetCurSel(static_cast<int>(index));
    return previous;
  });
  OnMessage(TCM_GETCURSEL, [this](WPARAM, LPARAM) -> LRESULT { return GetCurSel(); });
}

BOOL vyTabNotebook::Create(DWORD style, const QRect& rect, CWnd* parent, UINT id) {
  auto* tabs = new QTabWidget;
  tabs->setGeometry(rect);
  TakeWindow(tabs, parent, id, style);
  return TRUE;
}

int vyTabNotebook::AddTab(CWnd* page, const QString& title) {
  QTabWidget* tabs = Tabs(this);
  // Refused before either list is touched, so pages_ and the tabs stay in step.
  if (!tabs || !page || !page->GetSafeHwnd()) return -1;
  pages_.push_back(page);
  return tabs->addTab(page->GetSafeHwnd(), title);
}

int vyTabNotebook::GetCurSel() const {
  const QTabWidget* tabs = Tabs(this);
  return tabs ? tabs->currentIndex() : -1;
}

void vyTabNotebook::SetCurSel(int index) {
  if (QTabWidget* tabs = Tabs(this); tabs && index >= 0 && index < tabs->count()) tabs->setCurrentIndex(index);
}

CWnd* vyTabNotebook::GetPage(int index) const {
  return index >= 0 && index < GetItemCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

QString vyTabNotebook::GetTabText(int index) const {
  const QTabWidget* tabs = Tabs(this);
  return tabs ? tabs->tabText(index) : QString();
}
