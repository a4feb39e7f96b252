// The entry grid's columns: the attachments column, then one column per
// visible column of the design, edited by the control of its kind.

#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/logentrydatasource.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/logmessages.h"
#include "customlogs/logpreviewgrid.h"
#include "core/contacts/qzcontactcombodataset.h"
#include "core/contacts/qzcontactdbcombo.h"
#include "core/datafiles/datafilemanagerhelper.h"
#include "core/lookups/qzcategorycombo.h"
#include "core/lookups/qzcommitmentcombo.h"
#include "core/lookups/qzcostcodecombo.h"
#include "core/lookups/qzdbcombobase.h"
#include "core/lookups/qzextracombo.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/lookups/qzlookupdex.h"
#include "core/lookups/qzspecsectiondbcombo.h"
#include "vydm/calendarcombo.h"
#include "suite/CostrailLookups.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vydm/controls.h"
#include "vydm/customlist.h"
#include "vydm/gridcontrols.h"
#include "vydm/phoneformatter.h"
#include "vydm/query.h"
#include "vydm/timeformatter.h"

#include <algorithm>

namespace {

constexpr UINT kArrowCursor = 32512;
constexpr DWORD kColumnStyle = 0x241;
constexpr unsigned kWhite = 0xFFFFFF;
constexpr int kCustomList = 600;
constexpr UINT kAttachedBitmap = 19907;
constexpr UINT kNotAttachedBitmap = 19906;
constexpr UINT kStringNotADate = 1150;
constexpr UINT kStringNotANumber = 1155;
constexpr UINT kStringNotATime = 1156;
constexpr UINT kStringNotAPhoneNumber = 1157;

// The id depends on the kind alone, so two columns of one kind share it. A callback set by control
// id therefore serves all columns of that kind, and its handler has to take the cell from
// info->control.
constexpr UINT ControlId(LogColumnType type) { return 200 + static_cast<UINT>(type); }

// Characters a column needs to show its values (the grid adds what its
// editor's buttons take): a date or a time is shown wider than it is
// stored ("MM/DD/YYYY", "11:59:59 PM", digits being wider than the average
// character, and the cell's margins).
int ShownWidth(LogColumnType type, int storedWidth) {
  constexpr int kShownDate = 12;
  constexpr int kShownTime = 12;
  // The shown width is a lower limit: a date stored in 8 characters gets 12, one stored in 15
  // keeps 15.
  if (type == LogColumnType::Date) return std::max(storedWidth, kShownDate);
  if (type == LogColumnType::Time) return std::max(storedWidth, kShownTime);
  return storedWidth;
}

}  // namespace

int LogEntryDlg::CategoryExtraWidth(int defaultWidth, int labelLength) {
  // Both lengths are put on the same scale before they are compared, and the result is in quarters
  // of a character, as AddColumnControl divides it by 4. A default width of 10 with a label of 8
  // compares 44 with 36 and gives the full 20. A width of 3 with a label of 6 compares 16 with 28
  // and gives 8. With a label of 10 it compares 16 with 44 and gives 0, the heading being wide
  // enough by itself.
  const int d = defaultWidth * 4 + 4;
  const int l = labelLength * 4 + 4;
  if (d > l) return 20;
  if (d + 20 > l) return d - l + 20;
  return 0;
}

namespace {

// The message that refuses what a typed cell of a kind holds (0: none).
UINT NotReadableMessage(UINT controlId) {
  // The kinds listed here are also the ones whose cells are checked on leaving: AddColumnControl
  // sets the check only where this gives a message. A new typed kind needs its case here and a
  // control that CellIsReadable knows.
  switch (controlId) {
    case ControlId(LogColumnType::Date): return kStringNotADate;
    case ControlId(LogColumnType::Number): return kStringNotANumber;
    case ControlId(LogColumnType::Time): return kStringNotATime;
    case ControlId(LogColumnType::Phone): return kStringNotAPhoneNumber;
    default: return 0;
  }
}

// Whether a typed cell's field (a date, number, time or phone number) holds
// what its column holds, or nothing; otherwise the user is told, and what
// was typed stays in the field to be put right.
bool CellIsReadable(CWnd* control) {
  QString typed;
  if (const auto* date = dynamic_cast<const vydmCalendarCombo*>(control)) {
    // Blank text passes as an empty date; a cell is refused only when it has text from which no
    // date could be made.
    if (date->Text().trimmed().isEmpty() || !date->Date().IsNull()) return true;
    typed = date->Text();
  } else if (const auto* edit = dynamic_cast<const vydmEditLine*>(control)) {
    // A cell the user has not edited passes whatever it holds, so nobody is kept in a cell for a
    // value that was there before.
    if (!edit->Edited() || edit->InvalidReason().isEmpty()) return true;
    typed = edit->GetWindowText();
  } else {
    // A null control ends here as well, because dynamic_cast of null gives null; the code below
    // can rely on having a control.
    return true;
  }
  const UINT message = NotReadableMessage(control->GetDlgCtrlID());
  if (message == 0) return true;
  (void)ShowTallykitMessage(message, hqmStyleOK, {typed.trimmed()});
  return false;
}

}  // namespace

// 1 refuses the cell and 0 accepts it, as in the other validate handlers below. A call without
// info accepts.
int LogEntryDlg::OnTypedCellLoseFocus(vydmCallbackInfo* info) { return info && !CellIsReadable(info->control) ? 1 : 0; }

bool LogEntryDlg::ActiveCellIsReadable() const {
  if (!m_pGrid) return true;
  const QString active = m_pGrid->ActiveColumnId();
  // With no active column the loop does not run and the answer is true. OnBeforeWriteRow of the
  // data source asks this before a row is written, which covers a cell that is still being typed
  // in when the save comes.
  for (int column = 0; !active.isEmpty() && column < m_pGrid->NumColumns(); ++column) {
    if (m_pGrid->ColumnDataLabel(column).compare(active, Qt::CaseInsensitive) == 0)
      return CellIsReadable(m_pGrid->ColumnControl(column));
  }
  return true;
}

void LogEntryDlg::AddGridColumns() {
  auto* attachments = new vydmBmpCheckBox(m_pGrid, kLogEntryAttachments, vydmControlAttribs(0, 0, 0, 0, 0x50810020),
                                          QString(),
                                          vydmDEXProxy(m_pDataSource.get(), m_pDataSource->IndexForColumn("#ATTACH")),
                                          kAttachedBitmap, kNotAttachedBitmap);
  attachments->SetWindowContextHelpId(kLogEntryAttachments);
  vydmGridColAttribs attachmentsColumn(QString(), 10, 10, kArrowCursor, kColumnStyle, kWhite);
  attachmentsColumn.SetHideColumnUIEnabled(false);
  m_pGrid->AddColumn(attachments, attachmentsColumn);
  // The index is that of the column just added, so this has to follow AddColumn directly.
  m_pGrid->SetColHeaderBmp(m_pGrid->NumColumns() - 1, kNotAttachedBitmap);
  // Tells AddColumnControl whether the visible column just before is an extra, which decides the
  // pairing with a cost code. Extra, CostCode makes one pair; Extra, Text, CostCode makes two
  // half-filled ones.
  bool previousWasExtra = false;
  const unsigned short visible = m_pDesign->ColumnCount(LogDesign::kVisibleColumns);
  for (unsigned short n = 1; n <= visible; ++n) {
    LogColumn* column = m_pDesign->OrderedColumnAt(n);
    if (!column) continue;
    AddColumnControl(column, previousWasExtra);
    previousWasExtra = column->Type() == LogColumnType::Extra;
  }
}

void LogEntryDlg::AddColumnControl(LogColumn* column, bool previousWasExtra) {
  const LogColumnType type = column->Type();
  const int kind = static_cast<int>(type);
  if (kind < 1 || kind > 15) return;
  vydmDataSource* source = m_pDataSource.get();
  const QString field = column->FieldName();
  const int place = source->IndexForColumn(field);
  // A column whose field has no place in the data source is left out of the grid, as its control
  // would have nothing to exchange values with.
  if (place < 0) return;
  const vydmQueryColumn* queryColumn = m_pQuery->Column(field);
  const int defaultWidth = queryColumn ? queryColumn->DefaultWidth() : 10;
  // At least as wide as the column designer counts the kind's values.
  const int dataWidth = std::max(ShownWidth(type, defaultWidth), LogColumnWidth(*column));
  const vydmDEXProxy exchange(source, place);
  const vydmControlAttribs plain(0, 0, 0, 0, 0);
  const auto attribsOf = [](DWORD style, int height = 0) { return vydmControlAttribs(0, 0, 0, height, style); };
  // Stays null when there is no file manager helper, and the commitment, extra, cost code and
  // category combos are then built with a null factory.
  CComPtr<vyObjectFactory::IObjectFactory> factory =
      m_pFileManagerHelper ? m_pFileManagerHelper->FetchObjectFactory() : CComPtr<vyObjectFactory::IObjectFactory>();
  const auto jobCostProxy = [&] {
    auto proxy = std::make_unique<qzCommonControlProxy>(source, static_cast<unsigned short>(place));
    // The plain pointer is taken before the move, which empties the unique_ptr. m_Exchanges keeps
    // the proxy alive for the combo that is given the pointer.
    qzCommonControlProxy* kept = proxy.get();
    m_Exchanges.push_back(std::move(proxy));
    return kept;
  };

  CWnd* control = nullptr;
  // Turned off for contact, specification section and equipment cells. Their control comes from a
  // combo object that this window keeps in a list of its own, so the grid must not own the control
  // too.
  bool gridOwns = true;
  // Extra width in quarters of a character. The integer division at the end drops the remainder: 5
  // adds one character, 3 adds none and 20 adds five.
  int extra = 0;
  switch (type) {
    case LogColumnType::Text:
      control = new vydmMultiLineEditCombo(m_pGrid, ControlId(type), attribsOf(0x40018002), exchange,
                                           queryColumn ? queryColumn->Length() : column->Text().MaxCharacters(), 0);
      break;
    case LogColumnType::List: {
      QStringList items;
      for (const QString& item : column->List().Items()) items << item;
      // The empty item at the end lets the user set the cell back to nothing.
      items << QString();
      auto* list = new vydmCustomListDropdownCtrl(m_pGrid, ControlId(type), attribsOf(0x40010003),
                                                  new vydmDEXtoDSChoiceCol(source, place, items, 0), 0);
      list->ImplControl()->SetAllowBlank(true);
      control = list;
      break;
    }
    case LogColumnType::Number: {
      auto* formatter = new vyNumEditFormatter(column->Number().DecimalPlaces());
      formatter->SetFormat(0);
      // The flag is added to what GetFormat returns, so whatever the formatter still has set after
      // SetFormat(0) is kept beside it.
      formatter->SetFormat(formatter->GetFormat() | vyNUM_BLANK);
      auto* edit = new vydmEditLine(m_pGrid, ControlId(type), attribsOf(0x40010086), exchange, formatter);
      // The edit line works with this same formatter object, so the entry in m_Formatters has to
      // last as long as the control does.
      m_Formatters.emplace_back(formatter);
      control = edit;
      break;
    }
    case LogColumnType::Date:
      control = new vydmCalendarCombo(m_pGrid, ControlId(type), attribsOf(0x40010084), exchange);
      extra = 5;
      break;
    case LogColumnType::Time: {
      auto* formatter = new vyTimeEditFormatter();
      m_Formatters.emplace_back(formatter);
      control = new vydmEditLine(m_pGrid, ControlId(type), attribsOf(0x40010086), exchange, formatter);
      break;
    }
    case LogColumnType::CheckBox:
      control = new vydmCheckBox(m_pGrid, ControlId(type), attribsOf(0x40018303), QString(), exchange);
      break;
    case LogColumnType::Phone: {
      auto* formatter = new vyPhoneEditFormatter();
      m_Formatters.emplace_back(formatter);
      control = new vydmEditLine(m_pGrid, ControlId(type), attribsOf(0x40010084), exchange, formatter);
      break;
    }
    case LogColumnType::Contact: {
      auto stored = std::make_unique<vydmDEXtoDSCol>(source, place);
      // Values pass from the stored column through the contact proxy to the combo, each holding a
      // plain pointer to the one before. Moving the unique_ptrs into the window's lists leaves the
      // objects where they are, so those pointers stay good.
      auto proxy = std::make_unique<qzContactProxy>(stored.get());
      auto combo = std::make_unique<qzContactDBCombo>(m_pGrid, ControlId(type), attribsOf(0x40010002, 100),
                                                      *m_pContactDataSet, 0x40010002, vydmDEXProxy(proxy.get()));
      control = combo->ConstructDBCombo(ControlId(type), 1);
      // The proxy and the combo need each other: the combo was built on the proxy and is now made
      // known to it. This has to come before the moves below, which leave both local pointers
      // null.
      proxy->SetContactCombo(combo.get());
      m_Exchanges.push_back(std::move(stored));
      m_Exchanges.push_back(std::move(proxy));
      m_ContactCombos.push_back(std::move(combo));
      // ContactsAreValid of the data source goes through these names before a row is written; a
      // contact column missing here would be saved unchecked.
      m_ContactColumnNames.push_back(field);
      gridOwns = false;
      extra = -45;
      break;
    }
    case LogColumnType::SpecSection: {
      // Its list is the job's sections in the order of the table's first
      // index, as in the correspondence log (an index the table lacks
      // listed none).
      auto combo = std::make_unique<qzSpecSectionDBCombo>(m_pGrid, ControlId(type), attribsOf(0x40010002, 100),
                                                          *FrameData(), m_pObjectManager.get(), 0, 0x40010002, exchange);
      control = combo->ConstructDBCombo();
      m_SpecSectionCombos.push_back(std::move(combo));
      gridOwns = false;
      break;
    }
    case LogColumnType::CustomList: {
      auto* list = new vydmCustomListDropdownCtrl(
          m_pGrid, ControlId(type), attribsOf(0x40010084),
          new vydmDEXtoDSCustomListCol(source, field, kCustomList, 0), 0);
      list->ImplControl()->SetAllowEntry(false);
      control = list;
      break;
    }
    case LogColumnType::Commitment: {
      auto* combo = new qzDBCommitmentCombo(m_pGrid, ControlId(type), attribsOf(0x40010002, 100), jobCostProxy(),
                                            0x40010002, ControlId(type), factory);
      combo->BuildControl();
      combo->SetAllowNotFoundCommitment(true);
      m_pCallbacks->SetCtlCallback(ControlId(type), vydmCTL_EVT_VALIDATE,
                                   [this](vydmCallbackInfo* info) { return OnCommitmentLoseFocus(info); });
      m_CommitmentCombos.push_back(combo);
      control = combo;
      extra = 3;
      break;
    }
    case LogColumnType::Equipment: {
      auto combo = std::make_unique<qzDBEquipmentCombo>(m_pGrid, ControlId(type), attribsOf(0x40010002, 100),
                                                        *FrameData(), m_pObjectManager.get(), 1, 0x40010002, exchange);
      control = combo->ConstructDBCombo();
      m_EquipmentCombos.push_back(std::move(combo));
      gridOwns = false;
      break;
    }
    case LogColumnType::Extra: {
      auto* combo = new qzDBExtraCombo(m_pGrid, ControlId(type), attribsOf(0x40010002, 100), jobCostProxy(),
                                       0x40010002, 0, factory);
      combo->BuildControl();
      m_pCallbacks->SetCtlCallback(ControlId(type), vydmCTL_EVT_VALIDATE,
                                   [this](vydmCallbackInfo* info) { return OnExtraLoseFocus(info); });
      // Set by field and not by control id, so each extra column has its own change callback. It
      // carries a new extra over to the cost code paired with it.
      m_pCallbacks->SetColCallback(field, vydmCB_COLCHANGED, [this](vydmCallbackInfo* info) { return OnExtraChanged(info); });
      // The pair starts without a cost code; a cost code column that comes directly after fills in
      // the second half.
      m_ExtraCostCodePairs.emplace_back(combo, nullptr);
      control = combo;
      extra = 3;
      break;
    }
    case LogColumnType::CostCode: {
      auto* combo = new qzDBCostCodeCombo(m_pGrid, ControlId(type), attribsOf(0x40010002, 100), jobCostProxy(),
                                          16, ControlId(type), factory);
      combo->BuildControl();
      m_pCallbacks->SetCtlCallback(ControlId(type), vydmCTL_EVT_VALIDATE,
                                   [this](vydmCallbackInfo* info) { return OnCostCodeLoseFocus(info); });
      if (previousWasExtra && !m_ExtraCostCodePairs.empty()) {
        m_ExtraCostCodePairs.back().second = combo;
      } else {
        // A cost code without an extra before it still gets a pair, because CostCodesAreValid
        // finds the codes to check through this list. It is then checked with an empty extra.
        m_ExtraCostCodePairs.emplace_back(nullptr, combo);
      }
      control = combo;
      extra = 3;
      break;
    }
    case LogColumnType::Category: {
      auto* combo = new qzDBCategoryCombo(m_pGrid, ControlId(type), attribsOf(0x40010002, 100), jobCostProxy(),
                                          0x40010002, 0, factory);
      combo->BuildControl();
      combo->ImplControl()->SetAllowEntry(false);
      combo->ImplControl()->SetAllowBlank(true);
      m_CategoryCombos.push_back(combo);
      control = combo;
      extra = CategoryExtraWidth(defaultWidth, static_cast<int>(column->Heading().size()));
      break;
    }
    default:
      return;
  }
  if (!control) return;
  // Date, number, time and phone cells get the shared check here. Their cases above set no
  // validate callback, so this one takes the place of none.
  if (NotReadableMessage(ControlId(type)) != 0) {
    m_pCallbacks->SetCtlCallback(ControlId(type), vydmCTL_EVT_VALIDATE,
                                 [this](vydmCallbackInfo* info) { return OnTypedCellLoseFocus(info); });
  }
  // The heading has to fit as well. A date column 12 characters wide under a 13-character heading
  // gets width 13; with its extra of 5 / 4 = 1 the two widths handed over are 5 and 14.
  const int width = std::max<int>(dataWidth, static_cast<int>(column->Heading().size()));
  vydmGridColAttribs attribs(column->Heading(), std::min(width, 4) + extra / 4, width + extra / 4, kArrowCursor,
                             kColumnStyle, kWhite);
  // The value shows whole in the cell's field, beside the field's buttons.
  if (const auto* cell = dynamic_cast<const vydmGridCellControl*>(control); cell && control->GetSafeHwnd())
    attribs.editorButtons = cell->ButtonsWidth(control->GetSafeHwnd());
  // Comes last because attribs must already hold the button width, which can be measured only once
  // the control has a window.
  m_pGrid->AddColumn(control, attribs, gridOwns);
}

// ---- the checks of the job-cost cells

int LogEntryDlg::OnCommitmentLoseFocus(vydmCallbackInfo* info) {
  // The cast also gives null for a missing info or a control of another class, and such a call
  // refuses nothing.
  auto* combo = dynamic_cast<qzDBCommitmentCombo*>(info ? info->control : nullptr);
  return combo && combo->Validate() < 0 ? 1 : 0;
}

int LogEntryDlg::OnExtraLoseFocus(vydmCallbackInfo* info) {
  auto* combo = dynamic_cast<qzDBExtraCombo*>(info ? info->control : nullptr);
  if (!combo) return 0;
  // The job number is read at each check and not kept, so the extra is checked against the job
  // selected at that moment.
  CString job = m_pJobCombo->GetJobNumber();
  return combo->Validate(job) < 0 ? 1 : 0;
}

int LogEntryDlg::OnCostCodeLoseFocus(vydmCallbackInfo* info) {
  auto* combo = dynamic_cast<qzDBCostCodeCombo*>(info ? info->control : nullptr);
  if (!combo) return 0;
  // As for the extra, the code is checked against the job selected now; a negative result of
  // Validate refuses the cell.
  CString job = m_pJobCombo->GetJobNumber();
  return combo->Validate(job) < 0 ? 1 : 0;
}

int LogEntryDlg::OnExtraChanged(vydmCallbackInfo* info) {
  if (!info || !info->source) return 0;
  const QString column = info->source->ColID(info->column);
  for (const auto& [extra, costCode] : m_ExtraCostCodePairs) {
    // The callback names only a source column, so the pair is found by comparing column ids. Pairs
    // without an extra are passed over, since a cost code standing alone follows no extra.
    if (!extra || !extra->ControlProxy() || m_pDataSource->ColID(extra->ControlProxy()->Column()) != column) continue;
    if (!costCode) return 0;
    // The new extra is handed over even when the cost code is empty, so that a code typed later is
    // checked under the right extra.
    costCode->SetExtra(info->source->NewValueAsString(info->column));
    if (!costCode->CtrlValue().isEmpty()) {
      CString job = m_pJobCombo->GetJobNumber();
      // Without a word: the extra is still being typed (each key changes
      // it); the code's own cell and the row's save say what is wrong.
      const bool suppressed = costCode->SuppressValidationErrors();
      costCode->SetSuppressValidationErrors(true);
      (void)costCode->Validate(job);
      // Puts back the setting found before instead of plain false, so a combo that was already
      // silent stays silent.
      costCode->SetSuppressValidationErrors(suppressed);
    }
    return 0;
  }
  return 0;
}
