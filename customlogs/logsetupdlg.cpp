/*
 * Runs the window's life as one chain: start-up builds the manager, the button bar and an empty
 * list, a message posted to itself then opens the files and fills the list, and destruction offers
 * the entry upgrade and lets the manager go. Bar buttons, the context menu, the keyboard and a
 * double click end in the same handlers, which act on the log at m_nSelected and hand its name to
 * the manager. Writes of designs go through Unrefused, so a file failure becomes a message and the
 * window stays usable. Creating, redesigning or deleting a log sets m_bDesignsChanged, which
 * OnDestroy reads to decide whether to ask about upgrading.
 */
#include "customlogs/logsetupdlg.h"

#include "core/datafiles/qzdatafilenotopened.h"
#include "core/dialogs/qztaskframe.h"
#include "core/dialogs/qzwindowhelpers.h"
#include "core/suite/qzlocks.h"
#include "customlogs/eventwatch.h"
#include "customlogs/logcolumnsdlg.h"
#include "customlogs/logdesign.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/logmanager.h"
#include "customlogs/logmessages.h"
#include "customlogs/lognamedlg.h"
#include "customlogs/logresources.h"
#include "customlogs/logupgrader.h"
#include "hqm/rcstring.h"
#include "mfc/datafailure.h"
#include "mfc/dlgtemplate.h"
#include "mfc/vygetapp.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vyprsgate/pressgate.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

namespace {

constexpr UINT kListLabel = 1010;
constexpr UINT kMsgDeleteLog = 103;
constexpr UINT kMsgUpgradeData = 106;
constexpr UINT kMsgTooManyLogs = 109;
constexpr UINT kStringMoveText = 407;  // Phrasebank
constexpr DWORD kListHelp = 13108206;
// The open status that Load reports as a missing file; other nonzero statuses get the general
// message that the file could not be opened.
constexpr int kFileMissing = 3;

// Tallykit strings of the bar and the menu.
constexpr UINT kStringNewButton = 1101;
constexpr UINT kStringBarCaption = 1102;
constexpr UINT kStringChangeButton = 1103;
constexpr UINT kStringRenameButton = 1104;
constexpr UINT kStringDeleteButton = 1105;
constexpr UINT kStringCloseButton = 1106;
constexpr UINT kStringHelpButton = 1107;
// The refused writes of the designs (#log name#, #reason#; an upgrade's
// #reason# alone).
constexpr UINT kStringDesignNotSaved = 1175;
constexpr UINT kStringOrderNotSaved = 1176;
constexpr UINT kStringLogNotDeleted = 1177;
constexpr UINT kStringLogNotRenamed = 1178;
constexpr UINT kStringDataNotUpgraded = 1179;
constexpr UINT kStringChangeMenu = 1109;
constexpr UINT kStringRenameMenu = 1111;

// Holds the label alone, because OnInitDialog creates the bar and the list itself. Layout replaces
// the label's rectangle, and the 250 by 160 size appears again in OnInitDialog's resize.
vyDialogTemplate SetupTemplate() {
  vyDialogTemplate dialog;
  dialog.size = QSize(250, 160);
  dialog.style = WS_CHILD;
  dialog.items = {
      {kListLabel, vyControlKind::Text, QRect(10, 10, 150, 10), QStringLiteral("Custom Log name:"), WS_VISIBLE, {}},
  };
  return dialog;
}

// Constructed during static initialization, which registers the template under the dialog number
// without a call from the class.
const vyDialogTemplates::Registration setupTemplate(kLogSetupDialog, SetupTemplate());

// The window of a custom log's entry window open in this program, or null.
QWidget* OpenEntryWindow() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    // The search covers all descendants, since the dialog sits inside a frame. A widget with no
    // CWnd gives null, which dynamic_cast passes on as null. The top-level window is returned, not
    // the dialog, because that is what can be raised.
    for (QWidget* child : top->findChildren<QWidget*>())
      if (dynamic_cast<LogEntryDlg*>(CWnd::FromHandlePermanent(child))) return top;
  }
  return nullptr;
}

// The message that the custom-log files are in use asks the person to
// close the entry window: it comes to the front, where the person can.
void ShowEntryWindowInTheWay() {
  QWidget* entry = OpenEntryWindow();
  // Null when the files are held by something other than an entry window of this program; there is
  // then nothing to bring forward.
  if (!entry) return;
  // Raising alone would leave a minimized window minimized.
  if (entry->isMinimized()) entry->showNormal();
  entry->raise();
  entry->activateWindow();
}

// The set-up bar: New, Change Columns, Rename, Delete, Close, Help.
class LogSetupPressgate : public CPressgateBase {
 public:
  using CPressgateBase::CPressgateBase;
  // Each button is added under its LogSetupDlg::Button id, the same id that OnCommandButton
  // switches on and BarButton looks up.
  void CreateButtons() override {
    AddButton(LogSetupDlg::kNewButton, TallykitText(kStringNewButton), 152);
    AddButton(LogSetupDlg::kChangeColumnsButton, TallykitText(kStringChangeButton), 134);
    AddButton(LogSetupDlg::kRenameButton, TallykitText(kStringRenameButton), 0);
    AddButton(LogSetupDlg::kDeleteButton, TallykitText(kStringDeleteButton), CBitmapResource::GetBmpResourceID(5));
    AddButton(LogSetupDlg::kCloseButton, TallykitText(kStringCloseButton), 0);
    AddButton(LogSetupDlg::kHelpButton, TallykitText(kStringHelpButton), 0);
  }
};

}  // namespace

LogSetupDlg::LogSetupDlg() : ccFramedDialog<vyTask>(kLogSetupDialog) {
  // Load's answer can be dropped here because on failure it has already closed the window.
  OnMessage(kMsgDeferredLoad, [this](WPARAM, LPARAM) -> LRESULT {
    (void)Load();
    return 0;
  });
  OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
    OnDestroy();
    return 0;
  });
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    Layout();
    return 0;
  });
}

// Defaulted here rather than in the header, where LogManager and CPressgateBase are only forward
// declared and unique_ptr could not delete them.
LogSetupDlg::~LogSetupDlg() = default;

void LogSetupDlg::GetTitle(QString& title) const { title = TallykitText(kStringSetupTitle); }

bool LogSetupDlg::GetWindowID(QString& id) const {
  id = QStringLiteral("LogSetupDlg");
  return true;
}

HWND LogSetupDlg::GetFirstFocus() { return m_List.GetSafeHwnd(); }

bool LogSetupDlg::GetMinimumSize(bool& inPixels, QSize& size) const {
  inPixels = false;
  // These are dialog units, as inPixels is false.
  size = QSize(185, 150);
  return true;
}

BOOL LogSetupDlg::OnInitDialog() {
  ccFramedDialog<vyTask>::OnInitDialog();
  m_nIDHelp = kLogSetupDialog;
  const unsigned short taskId = FrameData() ? static_cast<unsigned short>(FrameData()->ID()) : 0;
  // Only constructs the manager; its files are opened later, in Load.
  m_pManager = std::make_unique<LogManager>(LogManager::Setup, taskId);

  m_pBar = std::make_unique<LogSetupPressgate>(this, TallykitText(kStringBarCaption), 0);
  m_pBar->CreateBar();
  m_pBar->SetCommandTarget([this](UINT id) { OnCommandButton(id); });
  const std::pair<UINT, DWORD> helpIds[] = {{kNewButton, 13107754},    {kChangeColumnsButton, 13107755},
                                            {kRenameButton, 13107757}, {kDeleteButton, 13107756},
                                            {kCloseButton, 13107309},  {kHelpButton, 3}};
  for (const auto& [id, help] : helpIds)
    if (CWnd* button = BarButton(id)) button->SetWindowContextHelpId(help);

  // The list sorts by name, so an item's index says nothing about the log's number in the manager,
  // and a new item may land elsewhere than at the end. That is why the handlers pass names to the
  // manager and not indexes.
  m_List.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                    LVS_SORTASCENDING | LVS_EDITLABELS,
                QRect(), this, kLogList);
  m_List.SetWindowContextHelpId(kListHelp);
  // Keeps m_nSelected in step with the list; the commands read that field and do not ask the list.
  m_List.SetSelectionHandler([this](int item) { m_nSelected = item; });
  m_List.SetLabelEditHandlers(
      [](QLineEdit* edit) { edit->setMaxLength(kLongestLogName); },
      [this](int item, const QString& text) { return OnEndLabelEdit(item, text); });
  // The list is both sender and context of the connections below, so Qt drops them when the list
  // is destroyed.
  if (auto* list = qobject_cast<QListWidget*>(m_List.GetSafeHwnd())) {
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QListWidget::customContextMenuRequested, list,
                     vyGuarded(list, [this](const QPoint& point) { OnListContextMenu(point); }));
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, vyGuarded(list, [this] { OnChangeColumns(); }));
  }
  // With no log to pick, the focus goes on to New.
  WatchFocus(m_List.GetSafeHwnd(), [this](bool gained) {
    // Before the load the list is empty merely because it has not been filled, so without the
    // m_bLoaded test the first focus would jump to New even when logs exist.
    if (!gained || !m_bLoaded || m_List.GetItemCount() > 0) return;
    if (CWnd* button = BarButton(kNewButton)) button->SetFocus();
  });
  if (QWidget* window = GetSafeHwnd()) window->resize(vyDialogUnitsX(250), vyDialogUnitsY(160));
  // The icon shows on the frame's title bar; the dialog is inside it.
  if (CWnd* frame = GetParent()) {
    if (HICON icon = AppIcon(false)) frame->SendMessage(WM_SETICON, ICON_SMALL, AsLParam(icon));
  }
  SetStaticTextHelp(this, kLogSetupDialog);
  Layout();
  // The list is still empty, so this disables Change Columns, Rename and Delete until Load has
  // filled it.
  EnableLogButtons();
  // Posted, not called, so that initialization finishes before Load shows messages or closes the
  // window.
  PostMessage(kMsgDeferredLoad);
  return TRUE;
}

CWnd* LogSetupDlg::BarButton(UINT id) const { return m_pBar ? m_pBar->GetDlgItem(id) : nullptr; }

// The bar down the right side; the label above the list on the left.
void LogSetupDlg::Layout() {
  // WM_SIZE can arrive before OnInitDialog has made the bar, or after OnDestroy has released it.
  if (!m_pBar || !m_pBar->GetSafeHwnd()) return;
  const QRect client = GetClientRect();
  // The bar takes the width its buttons ask for, but at least 70 dialog units. With a client area
  // of 250 by 160 units and a 70-unit bar, the label and list are 250 - 70 - 20 = 160 wide, and
  // the list starts at 10 + 13 = 23 and is 160 - 23 - 3 = 134 high, apart from rounding to pixels.
  const int barWidth = std::max(m_pBar->GetSafeHwnd()->sizeHint().width(), vyDialogUnitsX(70));
  m_pBar->MoveWindow(client.width() - barWidth, 0, barWidth, client.height());
  const int margin = vyDialogUnitsX(10);
  const int top = vyDialogUnitsY(10);
  GetDlgItem(kListLabel)->MoveWindow(margin, top, client.width() - barWidth - 2 * margin, vyDialogUnitsY(10));
  const int listTop = top + vyDialogUnitsY(13);
  m_List.MoveWindow(margin, listTop, client.width() - barWidth - 2 * margin,
                    client.height() - listTop - vyDialogUnitsY(3));
}

void LogSetupDlg::OnCommandButton(UINT id) {
  switch (id) {
    case kNewButton: OnNew(); break;
    case kChangeColumnsButton: OnChangeColumns(); break;
    case kRenameButton: OnRename(); break;
    case kDeleteButton: OnDelete(); break;
    case kCloseButton:
      // Posted so that the button's own click handling returns before the window, and the bar with
      // it, is torn down.
      if (CWnd* frame = GetParent()) frame->PostMessage(WM_CLOSE);
      break;
    // The dialog number goes in the high word and 0xFFFF in the low word: 200 * 65536 + 65535 =
    // 13172735.
    case kHelpButton: VYGetApp()->HtmlHelp((kLogSetupDialog << 16) | 0xFFFF, HH_HELP_CONTEXT); break;
    default: break;
  }
}

// Closes through the task frame when there is one; without a frame the dialog destroys itself.
// Either way members may be gone afterwards, so callers should touch only locals.
void LogSetupDlg::CloseTask() {
  if (Frame()) {
    (void)Frame()->Close(false);
  } else {
    DestroyWindow();
  }
}

void LogSetupDlg::OnCancel() { CloseTask(); }

bool LogSetupDlg::Load() {
  bool loaded = false;
  {
    // The master file is needed only for the lock test, so it lives in this block and is out of
    // scope before the manager opens the log files.
    vyioDataFile master;
    const short status = master.OpenPrenamed(QStringLiteral("QZM"));
    if (status == kFileMissing) {
      (void)ShowLogMessage(kMessageFileMissing, 103, {qzDataFilePath(QStringLiteral("QZM"))});
    } else if (status != 0) {
      qzShowDataFileNotOpened(qzDataFilePath(QStringLiteral("QZM")), vyioStatus::Convert(status));
    } else {
      // An answer of 0 lets the load go on; any other ends it.
      loaded = qzUtilsTestProgramLock(master.FileNum(), kCustomLogProgramLock, hqmRCString("Phrasebank").Get(kStringMoveText),
                                      TallykitText(kStringSetupTitle)) == 0;
    }
  }
  // A failed open is not final: ReportOpenStatus may still answer that the files are open, and the
  // load then continues.
  if (loaded && m_pManager->Open(LogManager::kOpenExisting) != kLogFilesOpen)
    loaded = m_pManager->ReportOpenStatus() == kLogFilesOpen;
  if (!loaded) {
    // Read before CloseTask, because destroying the window resets m_pManager in OnDestroy.
    const LogManagerStatus status = m_pManager->Status();
    CloseTask();
    if (status == kDataFileInUse || status == kDictionaryLocked) ShowEntryWindowInTheWay();
    return false;
  }
  m_bLoaded = true;
  m_List.InsertColumn(0, QString(), m_List.GetClientRect().width());
  // Logs are numbered from 1. A number whose name cannot be had is skipped, so the list may hold
  // fewer items than LogCount.
  for (unsigned short n = 1; n <= m_pManager->LogCount(); ++n) {
    QString name;
    if (m_pManager->LogName(n, name) == kLogOk) (void)m_List.InsertItem(m_List.GetItemCount(), name);
  }
  if (m_List.GetItemCount() > 0) {
    FitColumnWidth();
    // The selection mark is -1 when nothing has been marked, which the max turns into the first
    // item.
    SelectItem(std::max(0, m_List.GetSelectionMark()));
  }
  EnableLogButtons();
  return true;
}

void LogSetupDlg::SelectItem(int index) {
  // An index out of range leaves m_nSelected as it was; RemoveLog relies on this when the list has
  // become empty.
  if (index < 0 || index >= m_List.GetItemCount()) return;
  m_List.SetItemState(index, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  m_nSelected = index;
}

void LogSetupDlg::EnableLogButtons() {
  const bool any = m_List.GetItemCount() > 0;
  for (UINT id : {kChangeColumnsButton, kRenameButton, kDeleteButton})
    if (CWnd* button = BarButton(id)) button->EnableWindow(any);
}

void LogSetupDlg::FitColumnWidth() {
  // The text width counts as at least 50: names up to 40 wide give a column of 56, and a widest
  // name of 120 gives 126.
  int widest = 50;
  for (int item = 0; item < m_List.GetItemCount(); ++item)
    widest = std::max(widest, m_List.GetStringWidth(m_List.GetItemText(item)));
  m_List.SetColumnWidth(0, widest + 6);
}

// LogColumnsData carries the design in and the two flags out. The designer works on the caller's
// design object itself, so changes remain there after it closes, for the caller to store or
// discard.
std::pair<bool, bool> LogSetupDlg::RunDesigner(LogDesign* design, bool unsaved) {
  LogColumnsData data;
  data.m_pDesign = design;
  data.m_bUnsaved = unsaved;
  data.m_nTaskId = FrameData() ? static_cast<unsigned short>(FrameData()->ID()) : 0;
  LogColumnsFrame frame(nullptr, &data);
  TaskWindowLookup::PreModalDialogCall(this, &frame);
  (void)frame.DoModal();
  TaskWindowLookup::PostModalDialogCall();
  return {data.m_bSaved, data.m_bChanged};
}

void LogSetupDlg::OnNew() {
  // Checked before asking for a name, so nobody designs a log that has no slot to go into.
  if (m_pManager->LogCount() >= m_pManager->Capacity()) {
    (void)ShowLogMessage(kMsgTooManyLogs, 102, {QString::asprintf("%hd", static_cast<short>(m_pManager->Capacity()))},
                         true);
    return;
  }
  TallykitResources resources;
  LogNameDlg name(this);
  name.SetManager(m_pManager.get());
  TaskWindowLookup::PreModalDialogCall(this, &name);
  const INT_PTR answer = name.DoModal();
  TaskWindowLookup::PostModalDialogCall();
  if (answer != IDOK || !name.Design()) return;
  LogDesign* design = name.Design();
  const QString logName = design->Name();
  bool unsaved = false;
  // Goes round again only when storing was refused. A stored design returns from inside the loop;
  // a cancelled one, or one with no visible column, breaks out and is discarded below.
  for (;;) {
    const auto [saved, changed] = RunDesigner(design, unsaved);
    if (!saved || design->ColumnCount(LogDesign::kVisibleColumns) == 0) break;
    if (!StoreDesign(logName)) {
      unsaved = true;  // the designer opens again on the user's design
      continue;
    }
    m_bDesignsChanged = true;
    // The index asked for is the end, but sorting may place the item elsewhere, so the returned
    // index is the one to select.
    const int item = m_List.InsertItem(m_List.GetItemCount(), logName);
    FitColumnWidth();
    SelectItem(item);
    EnableLogButtons();
    return;
  }
  m_pManager->DiscardDesign();
}

void LogSetupDlg::OnChangeColumns() {
  if (m_nSelected < 0 || m_nSelected >= m_List.GetItemCount()) return;
  const QString logName = m_List.GetItemText(m_nSelected);
  LogDesign* design = nullptr;
  if (m_pManager->LoadDesign(logName, design) != kLogOk || !design) return;
  TallykitResources resources;
  bool unsaved = false;
  for (;;) {
    const auto [saved, changed] = RunDesigner(design, unsaved);
    // Saving a design with no visible column means deleting the log, so nothing is stored.
    if (saved && design->ColumnCount(LogDesign::kVisibleColumns) == 0) {
      // A refused deletion has already been explained by RemoveLog; the emptied design is then
      // discarded and the log stays as stored.
      if (!RemoveLog(logName)) break;  // the designer has asked already
      return;
    }
    if (saved) {
      if (StoreDesign(logName)) {
        m_bDesignsChanged = true;
        return;
      }
      unsaved = true;  // the designer opens again on the user's design
      continue;
    }
    // Closed without saving, yet something changed: only the column order is written. This leaves
    // m_bDesignsChanged alone, so a new order by itself does not bring up the upgrade question.
    if (changed) {
      const auto ordered = Unrefused(Refused::Order, logName, [design] { return design->SaveOrder(); });
      // An empty result means Unrefused has shown the reason already; only a plain false still has
      // to be reported.
      if (ordered && !*ordered) ReportRefused(Refused::Order, logName, design->OrderFailure());
    }
    break;
  }
  m_pManager->DiscardDesign();
}

bool LogSetupDlg::StoreDesign(const QString& name) {
  // The result has three forms: kLogOk, another status that this method must report, or nothing
  // when a file failure was caught and already shown. An empty optional compares unequal to
  // kLogOk, so it falls through to false.
  const auto saved = Unrefused(Refused::Design, name, [this] { return m_pManager->SaveDesign(); });
  if (saved == kLogOk) return true;
  if (saved) ReportRefused(Refused::Design, name, m_pManager->LastDataFileStatus());
  return false;
}

template <class Write>
auto LogSetupDlg::Unrefused(Refused act, const QString& name, Write write) const -> std::optional<decltype(write())> {
  try {
    return write();
  } catch (const x_abort_exception& failure) {
    // Only file failures are turned into a message; any other abort goes on to the caller.
    if (!vyIsFileFailure(failure)) throw;
    SayRefused(act, name, vyWhyWriteRefused(failure.DataFile(), failure));
    return std::nullopt;
  }
}

void LogSetupDlg::ReportRefused(Refused act, const QString& name, short status) const {
  SayRefused(act, name, m_pManager->WhyNotWritten(status));
}

void LogSetupDlg::SayRefused(Refused act, const QString& name, const QString& why) {
  // Upgrade leaves the switch for the return below it, which also gives the lambda a value on
  // every path without a default case.
  const UINT message = [act] {
    switch (act) {
      case Refused::Design: return kStringDesignNotSaved;
      case Refused::Order: return kStringOrderNotSaved;
      case Refused::Deletion: return kStringLogNotDeleted;
      case Refused::Rename: return kStringLogNotRenamed;
      case Refused::Upgrade: break;
    }
    return kStringDataNotUpgraded;
  }();
  (void)ShowTallykitMessage(message, hqmStyleError, act == Refused::Upgrade ? QStringList{why} : QStringList{name, why});
}

// Only opens the label editor; the rename itself happens in OnEndLabelEdit once the edit ends.
void LogSetupDlg::OnRename() {
  if (m_nSelected < 0 || m_nSelected >= m_List.GetItemCount()) return;
  m_List.SetFocus();
  (void)m_List.EditLabel(m_nSelected);
}

bool LogSetupDlg::OnEndLabelEdit(int item, const QString& text) {
  const QString oldName = m_List.GetItemText(item);
  // Blanks around the name are dropped first, so typing a space after the old name counts as no
  // change and writes nothing.
  const QString newName = text.trimmed();
  if (newName.isEmpty() || newName == oldName) return false;
  const auto renamed = Unrefused(Refused::Rename, oldName, [&] { return m_pManager->RenameLog(oldName, newName); });
  if (!renamed) return false;
  // The trimmed name is set explicitly, since the editor's text may still have the blanks. On
  // failure the causes are tried in order: a data-file status, then characters a name may not
  // have, and what remains is reported as a duplicate name.
  if (*renamed == kLogOk) {
    m_List.SetItemText(item, 0, newName);
    FitColumnWidth();
    return true;
  }
  // The log keeps its old name, listed as it was.
  if (const short written = m_pManager->LastDataFileStatus()) ReportRefused(Refused::Rename, oldName, written);
  else if (!HasOnlyNameCharacters(newName)) ShowBadNameCharacters();
  else (void)ShowLogMessage(kMsgDuplicateLogName, 102, {newName}, true);
  return false;
}

void LogSetupDlg::OnDelete() {
  if (m_nSelected < 0 || m_nSelected >= m_List.GetItemCount()) return;
  const QString logName = m_List.GetItemText(m_nSelected);
  if (logName.isEmpty()) return;
  // The question is asked here and not in RemoveLog, because OnChangeColumns also calls RemoveLog
  // after the designer has put its own question.
  if (ShowLogMessage(kMsgDeleteLog, hqmStyleYesNo, {logName}, true) != hqmAnswerYes) return;
  (void)RemoveLog(logName);
  FitColumnWidth();
}

bool LogSetupDlg::RemoveLog(const QString& name) {
  const auto deleted = Unrefused(Refused::Deletion, name, [&] { return m_pManager->DeleteLog(name); });
  if (deleted != kLogOk) {
    // Nothing was deleted: the log stays listed.
    if (deleted) ReportRefused(Refused::Deletion, name, m_pManager->LastDataFileStatus());
    return false;
  }
  m_bDesignsChanged = true;
  // Finds the item by name rather than trusting m_nSelected, and stops at the first match because
  // deleting shifts the later indexes.
  for (int item = 0; item < m_List.GetItemCount(); ++item) {
    if (m_List.GetItemText(item) != name) continue;
    m_List.DeleteItem(item);
    break;
  }
  // Keeps the selection near the deleted log. With m_nSelected at 2 and two logs left, it becomes
  // 1; with it at 1, it stays and now means the log that followed.
  if (m_nSelected >= m_List.GetItemCount()) --m_nSelected;
  SelectItem(m_nSelected);
  EnableLogButtons();
  if (m_List.GetItemCount() == 0) {
    m_nSelected = -1;
    // The other log buttons have just been disabled, so the focus moves to one that still works.
    if (CWnd* button = BarButton(kNewButton)) button->SetFocus();
  }
  return true;
}

void LogSetupDlg::OnListContextMenu(const QPoint& listPoint) {
  const int hit = m_List.HitTest(listPoint);
  CMenu menu;
  menu.CreatePopupMenu();
  // A click off the items gets only New and the help command, as there is no log for the others to
  // act on.
  if (hit >= 0) {
    // The commands work on m_nSelected, so the clicked log must be selected before one of them
    // runs.
    SelectItem(hit);
    menu.AppendMenu(MF_STRING, kMenuChange, TallykitText(kStringChangeMenu));
    menu.SetDefaultItem(kMenuChange);
    menu.AppendMenu(MF_STRING, kMenuDelete, TallykitText(kStringDeleteMenu));
    menu.AppendMenu(MF_STRING, kMenuRename, TallykitText(kStringRenameMenu));
    menu.AppendMenu(MF_SEPARATOR);
  }
  menu.AppendMenu(MF_STRING, kMenuNew, TallykitText(kStringNewMenu));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kMenuWhatsThis, TallykitText(kStringWhatsThis));
  const QPoint screen = m_List.GetSafeHwnd()->mapToGlobal(listPoint);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending a command. Dismissing the
  // menu returns 0, which no MenuCommand uses, and so does nothing.
  switch (menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x(), screen.y(), this)) {
    case kMenuChange: OnChangeColumns(); break;
    case kMenuDelete: OnDelete(); break;
    case kMenuRename: OnRename(); break;
    case kMenuNew: OnNew(); break;
    case kMenuWhatsThis: VYGetApp()->HtmlHelp(kListHelp, HH_HELP_CONTEXT); break;
    default: break;
  }
}

BOOL LogSetupDlg::PreTranslateMessage(MSG* message) {
  if (message->message == WM_KEYDOWN && message->hwnd == m_List.GetSafeHwnd()) {
    // While a name is being edited, Enter and Delete belong to the editor. Otherwise returning
    // TRUE keeps the key from the normal dialog handling.
    if (message->wParam == VK_RETURN && !m_List.GetEditControl()) {
      OnChangeColumns();
      return TRUE;
    }
    if (message->wParam == VK_DELETE && !m_List.GetEditControl()) {
      OnDelete();
      return TRUE;
    }
  }
  return ccFramedDialog<vyTask>::PreTranslateMessage(message);
}

void LogSetupDlg::OnDestroy() {
  // Stops the focus watcher from moving the focus to New while the window is being taken down.
  m_bLoaded = false;
  if (m_bDesignsChanged && m_pManager) {
    // Hidden first, so the question does not appear over a window that is already closing.
    if (CWnd* frame = GetParent()) frame->ShowWindow(SW_HIDE);
    if (ShowLogMessage(kMsgUpgradeData, hqmStyleYesNo, {}, true) == hqmAnswerYes) {
      // The manager gives up its files before the upgrade runs.
      m_pManager->Close();
      // An upgrade the files refuse leaves the data file as No does, and
      // says why.
      const auto upgraded = Unrefused(Refused::Upgrade, QString(), [this] { return m_pManager->UpgradeLogs(); });
      // Nothing is said for a finished upgrade or for kUpgradeRefused, and an empty result was
      // already explained by Unrefused. Other answers are reported with the manager's last status,
      // so the manager must still exist here.
      if (upgraded && *upgraded != LogUpgrader::kDone && *upgraded != LogUpgrader::kUpgradeRefused)
        ReportRefused(Refused::Upgrade, QString(), m_pManager->LastDataFileStatus());
    }
  }
  // The bar goes before the manager, as its buttons lead to handlers that use the manager without
  // a null check.
  m_pBar.reset();
  m_pManager.reset();
  // Comes last, when the question has been answered and the manager released, so the task is not
  // reported as ended while it still holds files.
  if (FrameData()) FrameData()->End(0);
}
