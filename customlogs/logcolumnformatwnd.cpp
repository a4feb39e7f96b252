/*
 * Keeps four property pages as children of one window, shows one at a time and passes the
 * designer's calls to it. Load picks the page by the column's kind before filling it; Store,
 * Validate, IsModified and CanCancel act on the page shown last, so they depend on an earlier Load
 * or ShowPage. For a kind without a page nothing is stored, validation passes and cancelling is
 * allowed.
 */
#include "customlogs/logcolumnformatwnd.h"

#include "customlogs/logcolumn.h"

#include <QWidget>

LogColumnFormatWnd::LogColumnFormatWnd() {
  // The pages' posts go on to the designer.
  for (UINT message : {kMsgValidateControl, kMsgCheckHeading}) {
    OnMessage(message, [this, message](WPARAM wParam, LPARAM lParam) -> LRESULT {
      // Posted, so this handler returns before the designer acts on the message.
      if (CWnd* designer = GetParent()) designer->PostMessage(message, wParam, lParam);
      return 0;
    });
  }
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    const QRect client = GetClientRect();
    for (PropertiesDlgBase* page : {static_cast<PropertiesDlgBase*>(&m_TextPage),
                                    static_cast<PropertiesDlgBase*>(&m_NumberPage),
                                    static_cast<PropertiesDlgBase*>(&m_ListPage),
                                    static_cast<PropertiesDlgBase*>(&m_CostCodePage)}) {
      // A page that has no window yet is skipped.
      if (page->GetSafeHwnd()) page->MoveWindow(client);
    }
    return 0;
  });
}

LogColumnFormatWnd::~LogColumnFormatWnd() = default;

BOOL LogColumnFormatWnd::Create(const QRect& rect, CWnd* parent, UINT id) {
  auto* window = new QWidget;
  window->setGeometry(rect);
  TakeWindow(window, parent, id, WS_CHILD | WS_VISIBLE);
  // The chain stops at the first page that fails, and those after it get no window, hence the test
  // in the loop below.
  const bool made = m_TextPage.CreatePage(this) && m_NumberPage.CreatePage(this) && m_ListPage.CreatePage(this) &&
                    m_CostCodePage.CreatePage(this);
  const QRect client = GetClientRect();
  for (PropertiesDlgBase* page : {static_cast<PropertiesDlgBase*>(&m_TextPage),
                                  static_cast<PropertiesDlgBase*>(&m_NumberPage),
                                  static_cast<PropertiesDlgBase*>(&m_ListPage),
                                  static_cast<PropertiesDlgBase*>(&m_CostCodePage)}) {
    if (page->GetSafeHwnd()) {
      page->MoveWindow(client);
      // With every page hidden and m_pCurrent null, ShowPage need only hide the page it showed
      // last.
      page->ShowWindow(SW_HIDE);
    }
  }
  return made;
}

PropertiesDlgBase* LogColumnFormatWnd::PageOfKind(LogColumnType kind) {
  switch (kind) {
    case LogColumnType::Text: return &m_TextPage;
    case LogColumnType::Number: return &m_NumberPage;
    case LogColumnType::List: return &m_ListPage;
    case LogColumnType::CostCode: return &m_CostCodePage;
    default: return nullptr;
  }
}

void LogColumnFormatWnd::ShowPage(LogColumnType kind) {
  PropertiesDlgBase* page = PageOfKind(kind);
  // Also true from one kind without a page to another, as from Date to Phone: both give null.
  if (page == m_pCurrent) return;
  if (m_pCurrent) m_pCurrent->ShowWindow(SW_HIDE);
  m_pCurrent = page;
  if (m_pCurrent) m_pCurrent->ShowWindow(SW_SHOW);
}

void LogColumnFormatWnd::Load(LogColumn& column) {
  ShowPage(column.Type());
  // Loaded even when ShowPage changed nothing, since two columns of one kind share the page.
  if (m_pCurrent) m_pCurrent->Load(column);
}

void LogColumnFormatWnd::Store(LogColumn& column) {
  if (m_pCurrent) m_pCurrent->Store(column);
}

bool LogColumnFormatWnd::Validate() { return !m_pCurrent || m_pCurrent->Validate(); }

bool LogColumnFormatWnd::IsModified() { return m_pCurrent && m_pCurrent->IsModified(); }

bool LogColumnFormatWnd::CanCancel() { return !m_pCurrent || m_pCurrent->CanCancel(); }

void LogColumnFormatWnd::SetCostCodeContext(LogDesign* design, bool extrasTracked) {
  m_CostCodePage.SetContext(design, extrasTracked);
}
