// The entry grid's window and its columns: each column's editor over an
// exchange with the source's column of its property.
#include "corrlog/view/EntryGrid.h"

#include "core/contacts/qzcontactcombodataset.h"
#include "core/contacts/qzcontactdbxmlcombo.h"
#include "core/contacts/qzmulticontacteditcombo.h"
#include "core/lookups/qzspecsectiondbcombo.h"
#include "corrlog/view/CLDataSource.h"
#include "corrlog/view/PropertyTypeInfoCache.h"
#include "com/bstr.h"
#include "hqm/terminology.h"
#include "suite/dataaccess/vyPropertyTypeInfo.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/customlist.h"
#include "vydm/strformatter.h"
#include "vydm/timeformatter.h"

#include <algorithm>

namespace {

// These ids share one number range with the public ones in the class, so a new control must avoid
// both sets. The Cc button (240) comes before its field (241), while the To button (239) follows
// its field (238).
constexpr UINT kFileName = 223;
constexpr UINT kSubject = 224;
constexpr UINT kStatus = 225;
constexpr UINT kUrgency = 227;
constexpr UINT kResolution = 229;
constexpr UINT kType = 230;
constexpr UINT kSentVia = 231;
constexpr UINT kComments = 232;
constexpr UINT kSpecSection = 233;
constexpr UINT kFrom = 236;
constexpr UINT kFromButton = 237;
constexpr UINT kToButton = 239;
constexpr UINT kCcButton = 240;
// The two bitmaps of each picture column: a row that has links or
// attachments, and one that has none.
constexpr UINT kLinksBitmap = 208;
constexpr UINT kNoLinksBitmap = 209;
constexpr UINT kAttachmentsBitmap = 19907;
constexpr UINT kNoAttachmentsBitmap = 19906;
// The length of a To or Cc field's text.
constexpr int kContactsLength = 2000;
// The contact list's rows in the From column's drop-down.
constexpr int kContactRows = 100;
// The height given to the Spec Section column's combo.  Its list is the
// job's sections in the order of the table's first index, as in the entry
// form (an index the table lacks listed none).
constexpr int kSpecSectionCellHeight = 16;
constexpr int kSpecSectionCellIndex = 0;

constexpr DWORD kGridStyle = 0x50B10000;
constexpr DWORD kPictureStyle = 0x50810020;
constexpr DWORD kCellComboStyle = 0x40010002;
constexpr DWORD kCellEditStyle = 0x40010084;
constexpr DWORD kCellListStyle = 0x40010042;
constexpr DWORD kPictureColumn = 0x201;
// Despite the name, only the Date column gets this style. Due By and Completed On are also
// calendar columns but take kEditColumn, which lacks the 0x10000 bit and adds 0x40.
constexpr DWORD kDateColumn = 0x10000 | 0xC211;
constexpr DWORD kEditColumn = 0xC251;
constexpr UINT kArrowCursor = 0x7F00;
constexpr unsigned kWhite = 0xFFFFFF;
// The suite's column sizes, in its units; the grid measures in characters.
constexpr int kNarrow = 25;
constexpr int kWide = 75;
constexpr int kUnitsPerCharacter = 5;

// Where the suite keeps the grid's layout.
constexpr char kRegistryKey[] = "Corvell\\Correspondence Log\\CLEntryGrid";

// The first three arguments are zero for every control; only the From and Spec Section combos pass
// a height.
vydmControlAttribs Attribs(DWORD style, int height = 0) { return vydmControlAttribs(0, 0, 0, height, style); }

// The type information of one of the grid's properties (null when the
// entry class gives none).
CComPtr<vyMiddleLayer::IPropertyTypeInfo> TypeInfo(const char* property) {
  // The result of Find is dropped because the pointer itself tells the outcome: it starts null,
  // and each caller tests it before asking for a length or a list.
  CComPtr<vyMiddleLayer::IPropertyTypeInfo> info;
  (void)PropertyTypeInfoCache::EntryGrid().Find(QString::fromLatin1(property), &info);
  return info;
}

}  // namespace

// Needs source_, contacts_ and objects_ to exist already, since the column helpers use them. The
// order of the Add calls is the order in which columns are added to the grid. It returns S_OK in
// every case: a property without type information still gets its column, with a default length or
// an empty list.
HRESULT CCLEntryGrid::BuildGrid(CWnd* dialog) {
  DWORD gridStyle = STD_GRID_STYLE | GRID_ALLOW_HIDESHOW_COLS_UI;
  // The delete right goes to the grid twice, as a style bit here and through SetAllowRowDelete
  // below; keep the two in step.
  if (deleteAllowed_) gridStyle |= GRID_ALLOWROWDELETE;
  const vydmGridAttribs attribs(gridStyle, STD_GRIDCOL_STYLE | COLS_RESIZE, STD_GRIDROW_STYLE | ROWS_SELECT);
  grid_ = std::make_unique<vydmGridWnd>(dialog, kGridId, Attribs(kGridStyle), attribs, source_.get());
  grid_->SetAllowRowDelete(deleteAllowed_);
  AddQuickLaunchColumn();
  AddDateColumn(kDate, QStringLiteral("Date"), "Date");
  AddEditColumn(kTime, QStringLiteral("Time"), "Time", std::make_unique<vyTimeEditFormatter>());
  // Stays 0 when there is no type information or get_Length leaves it alone, and the formatter
  // then falls back to 255 characters.
  short length = 0;
  if (CComPtr<vyMiddleLayer::IPropertyTypeInfo> info = TypeInfo("FileName")) (void)info->get_Length(&length);
  AddEditColumn(kFileName, QStringLiteral("File Name"), "FileName",
                std::make_unique<vyStrEditFormatter>(length > 0 ? length : 255, 0, 0));
  AddFromColumn();
  AddContactsColumn(kTo, kToButton, QStringLiteral("To"), "ToXML");
  AddContactsColumn(kCc, kCcButton, QStringLiteral("Cc"), "CcXML");
  AddTextColumn(kSubject, QStringLiteral("Subject"), "Subject");
  AddListColumn(kStatus, hqmRepTermCode(QStringLiteral("<646I>")), "Status");
  AddDateColumn(kDueBy, QStringLiteral("Due By"), "DueBy");
  AddListColumn(kUrgency, hqmRepTermCode(QStringLiteral("<600I>")), "Urgency");
  AddDateColumn(kCompletedOn, QStringLiteral("Completed On"), "CompletedOn");
  AddTextColumn(kResolution, QStringLiteral("Resolution"), "Resolution");
  AddListColumn(kType, hqmRepTermCode(QStringLiteral("<647I>")), "Type");
  AddListColumn(kSentVia, hqmRepTermCode(QStringLiteral("<648I>")), "SentVia");
  AddTextColumn(kComments, QStringLiteral("Comments"), "Comments");
  AddSpecSectionColumn();
  AddAttachmentsColumn();
  // Names ten of the eighteen columns, by property and not by heading, so each string must match
  // the property given to AddColumn. Time, FileName, CcXML, Urgency, CompletedOn, Resolution, Type
  // and SpecSection are left out.
  grid_->SetColsLive({QStringLiteral("FileLinksExist"), QStringLiteral("Date"), QStringLiteral("FromXML"),
                      QStringLiteral("ToXML"), QStringLiteral("Subject"), QStringLiteral("Status"),
                      QStringLiteral("DueBy"), QStringLiteral("SentVia"), QStringLiteral("Comments"),
                      QStringLiteral("AttachmentsExist")});
  grid_->SetRegistryKey(QString::fromLatin1(kRegistryKey));
  return S_OK;
}

// Common last step of every column helper. With gridOwns true the grid takes over a control made
// with new; it must be false for a combo that a lookup member keeps, or the combo would have two
// owners.
void CCLEntryGrid::AddColumn(CWnd* control, const QString& heading, const char* property, DWORD columnStyle,
                             int minimumWidth, int width, bool gridOwns) {
  // Integer division with a floor of two characters: 25 becomes 5, 75 becomes 15, 14 and 12 both
  // become 2, and a minimum of 0 is raised to 2.
  const auto characters = [](int size) { return std::max(2, size / kUnitsPerCharacter); };
  vydmGridColAttribs attribs(heading, characters(minimumWidth), characters(width), kArrowCursor, columnStyle, kWhite);
  // The cells show the property's column whatever exchange the editor writes through.
  attribs.sourceColumn = source_->IndexForColumn(QString::fromLatin1(property));
  grid_->AddColumn(control, attribs, gridOwns);
}

// Finds the column by property name, so the order of the grid's columns need not follow the
// source's. The proxy holds a bare pointer to the source, which is declared before grid_ and so
// outlives it in member destruction.
vydmDEXProxy CCLEntryGrid::ExchangeFor(const char* property) const {
  return vydmDEXProxy(source_.get(), source_->IndexForColumn(QString::fromLatin1(property)));
}

// A row without links gives an empty string, so its cell shows no text.
QString qzBmpCheckBoxBtn::CellText(const QString& value) const {
  return vydmIsChecked(value) ? QStringLiteral("\u2197") : QString();
}

void CCLEntryGrid::AddQuickLaunchColumn() {
  auto* cell = new qzBmpCheckBoxBtn(grid_.get(), kQuickLaunch, Attribs(kPictureStyle), QString(), kLinksBitmap,
                                    kNoLinksBitmap, ExchangeFor("FileLinksExist"));
  // The help id carries the major id in the high word and the control id in the low one: 1700 and
  // 220 give 111411420. majorHelpId_ must therefore be set before the columns are built.
  cell->SetWindowContextHelpId((majorHelpId_ << 16) | kQuickLaunch);
  // The heading is the picture alone.
  AddColumn(cell, QString(), "FileLinksExist", kPictureColumn, 14, 12);
  // NumColumns() - 1 is the column just added, so this has to follow AddColumn directly.
  grid_->SetColHeaderBmp(grid_->NumColumns() - 1, kLinksBitmap);
}

void CCLEntryGrid::AddDateColumn(UINT id, const QString& heading, const char* property) {
  auto* combo = new vydmCalendarCombo(grid_.get(), id, Attribs(kCellComboStyle), ExchangeFor(property));
  AddColumn(combo, heading, property, id == kDate ? kDateColumn : kEditColumn, kNarrow, kWide);
}

void CCLEntryGrid::AddEditColumn(UINT id, const QString& heading, const char* property,
                                 std::unique_ptr<vyEditFormatter> formatter) {
  // The editor gets a bare pointer to the formatter. Moving the unique_ptr into formatters_ leaves
  // the object at the same address, and formatters_ is declared before grid_, so the formatter
  // outlives the editor that uses it.
  auto* edit = new vydmEditLine(grid_.get(), id, Attribs(kCellEditStyle), ExchangeFor(property), formatter.get());
  formatters_.push_back(std::move(formatter));
  AddColumn(edit, heading, property, kEditColumn, kNarrow, kWide);
}

void CCLEntryGrid::AddFromColumn() {
  // The From lookup and the To and Cc fields all share the one contacts_ list. from_ must stay
  // alive as long as the grid shows its combo.
  from_ = std::make_unique<qzContactDBXMLCombo>(grid_.get(), kFrom, Attribs(kCellComboStyle, kContactRows), *contacts_,
                                                1, ExchangeFor("FromXML"));
  // The lookup keeps its combo: the grid shows it but does not own it.
  AddColumn(from_->ConstructDBCombo(kFromButton, 0), QStringLiteral("From"), "FromXML", kEditColumn, kNarrow, kWide,
            false);
}

void CCLEntryGrid::AddContactsColumn(UINT id, UINT buttonId, const QString& heading, const char* property) {
  auto* field = new qzMultiContactEditCombo(grid_.get(), id, buttonId, Attribs(kCellComboStyle), ExchangeFor(property),
                                            kContactsLength, *contacts_, 0);
  AddColumn(field, heading, property, kEditColumn, kNarrow, kWide);
}

// Unlike File Name, there is no fallback length here: if the type information gives none, the
// editor is made with 0.
void CCLEntryGrid::AddTextColumn(UINT id, const QString& heading, const char* property) {
  short length = 0;
  if (CComPtr<vyMiddleLayer::IPropertyTypeInfo> info = TypeInfo(property)) (void)info->get_Length(&length);
  auto* edit = new vydmMultiLineEditCombo(grid_.get(), id, Attribs(kCellEditStyle), ExchangeFor(property), length);
  AddColumn(edit, heading, property, kEditColumn, kNarrow, kWide);
}

// The choices come from the property's type information. If the information, the list or its count
// can't be had, the column is still added with no choices; a single item that fails is skipped and
// the rest are kept.
void CCLEntryGrid::AddListColumn(UINT id, const QString& heading, const char* property) {
  QStringList choices;
  CComPtr<vyComUtils::IStringCollection> list;
  if (CComPtr<vyMiddleLayer::IPropertyTypeInfo> info = TypeInfo(property); info && SUCCEEDED(info->get_List(&list))) {
    long count = 0;
    if (list && SUCCEEDED(list->get_Count(&count))) {
      for (long i = 0; i < count; ++i) {
        CComBSTR choice;
        if (SUCCEEDED(list->Item(i, &choice))) choices << choice.ToQString();
      }
    }
  }
  const int column = source_->IndexForColumn(QString::fromLatin1(property));
  // This editor doesn't go through ExchangeFor: its exchange also carries the choices. It is bound
  // to the same source column that AddColumn looks up for the cells.
  auto* combo = new vydmCustomListDropdownCtrl(grid_.get(), id, Attribs(kCellListStyle),
                                               new vydmDEXtoDSChoiceCol(source_.get(), column, choices, 0), 0);
  combo->ImplControl()->SetAllowEntry(false);
  AddColumn(combo, heading, property, kEditColumn, kNarrow, kWide);
}

// As with From, the lookup member keeps the combo, hence the final false. The section list is
// drawn through the task and objects_, so both must be there first.
void CCLEntryGrid::AddSpecSectionColumn() {
  specSection_ =
      std::make_unique<qzSpecSectionDBCombo>(grid_.get(), kSpecSection, Attribs(kCellComboStyle, kSpecSectionCellHeight),
                                             task_, objects_.get(), kSpecSectionCellIndex, 0, ExchangeFor("SpecSection"));
  AddColumn(specSection_->ConstructDBCombo(), hqmRepTermCode(QStringLiteral("<602I>")), "SpecSection", kEditColumn,
            kNarrow, kWide, false);
}

void CCLEntryGrid::AddAttachmentsColumn() {
  // The base check box takes the exchange before the two bitmaps, whereas qzBmpCheckBoxBtn takes
  // it after them.
  auto* cell = new vydmBmpCheckBox(grid_.get(), kAttachments, Attribs(kPictureStyle), QString(),
                                   ExchangeFor("AttachmentsExist"), kAttachmentsBitmap, kNoAttachmentsBitmap);
  cell->SetWindowContextHelpId((majorHelpId_ << 16) | kAttachments);
  // Both sizes come out as the two-character floor. The heading is empty and, unlike Quick Launch,
  // no header picture is set.
  AddColumn(cell, QString(), "AttachmentsExist", kPictureColumn, 0, 12);
}
