/*
 * Turns the value read for a log entry into the text, font and format of a print field. Building a
 * PrintLogColumn picks its printer from the field's name, and that printer owns both the value the
 * cursor reads into and the print field. CreateField has to come before printing. After that, each
 * PrintValue converts the current value and passes it to Show, which fills the field for the
 * caller to insert into a line. DestroyField ends the print but leaves the value in place.
 */
#include "customlogs/printlogcolumn.h"

#include "core/contacts/qzaddressbook.h"
#include "customlogs/logcolumntype.h"
#include "print/valuetext.h"
#include "vycommon/controlfile.h"
#include "vycommon/datetime.h"
#include "vycommon/textvalues.h"
#include "vycommon/xio.h"

namespace {

constexpr short kRight = kPrintClipped | kPrintRight;     // 34
constexpr short kCentred = kPrintClipped | kPrintCentre;  // 36

std::unique_ptr<vyData> TextValue(bool longText) {
  if (longText) return std::make_unique<vyText>();
  return std::make_unique<vyAlpha>();
}

class PrintTextColumn : public PrintLogColumnImpl {
 public:
  explicit PrintTextColumn(PrintLogColumn& column)
      : PrintLogColumnImpl(column, TextValue(column.LongText()), kPrintLeft, kDefaultFormat) {}

  // A text wider than the field is cut, in proportion first and then a
  // character at a time, until it fits.
  void PrintValue(const xpf_font& font) override {
    // The base call comes first because the loop measures the field, which must already hold this
    // row's text and font. CreateField must have run, since the field is dereferenced here.
    PrintLogColumnImpl::PrintValue(font);
    xpf_field& field = *Field();
    // Each cut is measured again, because characters differ in width and a proportional cut may
    // still be too wide. The test for a width above zero ends the loop once nothing printable is
    // left.
    for (int printed = xpf_ptr_print_width(field); printed > field.width && printed > 0;
         printed = xpf_ptr_print_width(field)) {
      const auto length = field.text.size();
      // With a field 100 wide, a text of 12 characters that prints 200 wide keeps 100 / 200 * 12 =
      // 6 characters.
      auto keep = static_cast<qsizetype>(float(field.width) / float(printed) * float(length));
      // Float rounding could keep the full length; dropping at least one character makes sure that
      // the loop ends.
      if (keep != 0 && keep >= length) keep = length - 1;
      field.text.truncate(keep);
    }
  }
};

class PrintNumberColumn : public PrintLogColumnImpl {
 public:
  explicit PrintNumberColumn(PrintLogColumn& column)
      : PrintLogColumnImpl(column, std::make_unique<vyDouble>(0.0, column.Decimals()), kRight, kCentred) {}

  // Commas go, first to last, while the number is as wide as the column;
  // a number that still does not fit shows as asterisks.  An empty number
  // (stored as zero) prints empty, as the entry grid shows it.
  void PrintValue(const xpf_font& font) override {
    QString text;
    const auto& number = static_cast<const vyDouble&>(Value());
    if (number.IsNull()) {
      Show(font, ValueFormat(), text);
      return;
    }
    (void)xe_edit_field(number.Value(), Column().Decimals(), true, text);
    // The text must stay shorter than the column, not just equal to it. In a width of 9,
    // "1,234,567" has 9 characters, loses its first comma and prints as "1234,567". In a width of
    // 7 both commas go, the 7 digits still do not fit, and 7 asterisks are shown.
    const int width = Column().Width();
    while (text.size() >= width && text.contains(u','))
      text.remove(text.indexOf(u','), 1);
    if (text.size() < width) {
      Show(font, kPrintNumber, text);
    } else {
      Show(font, ValueFormat(), QString(width, u'*'));
    }
  }
};

class PrintCheckColumn : public PrintLogColumnImpl {
 public:
  explicit PrintCheckColumn(PrintLogColumn& column)
      : PrintLogColumnImpl(column, std::make_unique<vyBool>(), kPrintCentre, kCentred) {}
  void PrintValue(const xpf_font& font) override {
    Show(font, ValueFormat(), static_cast<const vyBool&>(Value()).Value() ? QStringLiteral("X") : QString());
  }
};

// A time as the entry window shows it ("9:30 AM").
class PrintTimeColumn : public PrintLogColumnImpl {
 public:
  explicit PrintTimeColumn(PrintLogColumn& column) : PrintLogColumnImpl(column, std::make_unique<vyTime>()) {}
  void PrintValue(const xpf_font& font) override {
    Show(font, ValueFormat(), static_cast<const vyTime&>(Value()).ClockText());
  }
};

class PrintContactColumn : public PrintLogColumnImpl {
 public:
  explicit PrintContactColumn(PrintLogColumn& column) : PrintLogColumnImpl(column, std::make_unique<vyAlpha>()) {}
  void PrintValue(const xpf_font& font) override {
    // An empty id prints as empty without asking the address book.
    const QString id = Value().Format();
    Show(font, ValueFormat(), id.isEmpty() ? id : qzAddressBookInterface::Instance()->GetName(id));
  }
};

class PrintSectionedColumn : public PrintLogColumnImpl {
 public:
  PrintSectionedColumn(PrintLogColumn& column, short code, short mode)
      : PrintLogColumnImpl(column, std::make_unique<vyAlpha>(), kRight, kCentred), code_(code), mode_(mode) {}
  void PrintValue(const xpf_font& font) override {
    // Starts as the plain value, the text handed to the formatter to replace. The formatter's
    // status is ignored, so whatever the text then holds is printed.
    QString shown = Value().Format();
    (void)xk_format_field(code_, mode_, Value().Format(), shown);
    Show(font, ValueFormat(), shown);
  }

 private:
  short code_;
  short mode_;
};

// Called while the column is still being constructed, so printers may read only the members set
// before printer_. A type without a case gets no printer, yet its column keeps its width in the
// listing: PrintLogTask skips the printer but still moves x on.
std::unique_ptr<PrintLogColumnImpl> PrinterOf(PrintLogColumn& column, const xio_fld_def& field) {
  switch (ColumnTypeOfFieldName(field.name)) {
    case LogColumnType::Text:
    case LogColumnType::List:
    case LogColumnType::SpecSection:
    case LogColumnType::CustomList:
    case LogColumnType::Commitment:
    case LogColumnType::Extra:
    case LogColumnType::Category: return std::make_unique<PrintTextColumn>(column);
    case LogColumnType::Number: return std::make_unique<PrintNumberColumn>(column);
    case LogColumnType::Date:
      return std::make_unique<PrintLogColumnImpl>(column, std::make_unique<vyDate>(), kRight, kCentred);
    case LogColumnType::Time: return std::make_unique<PrintTimeColumn>(column);
    case LogColumnType::CheckBox: return std::make_unique<PrintCheckColumn>(column);
    case LogColumnType::Phone:
      return std::make_unique<PrintLogColumnImpl>(column, std::make_unique<vyPhone>(), kRight, kCentred);
    case LogColumnType::Contact: return std::make_unique<PrintContactColumn>(column);
    case LogColumnType::Equipment:
    case LogColumnType::CostCode:
      return std::make_unique<PrintSectionedColumn>(column, field.standardKind, field.equipmentFlag);
    default: return nullptr;
  }
}

}  // namespace

// The column is held by reference and owns this printer, so it outlives it. The value format
// serves the plain PrintValue and the overrides that pass ValueFormat; the heading format serves
// PrintHeading alone.
PrintLogColumnImpl::PrintLogColumnImpl(PrintLogColumn& column, std::unique_ptr<vyData> value, short valueFormat,
                                       short headingFormat)
    : column_(column), value_(std::move(value)), valueFormat_(valueFormat), headingFormat_(headingFormat) {}

PrintLogColumnImpl::~PrintLogColumnImpl() = default;

// Without a print field nothing happens, so a value or heading shown before CreateField or after
// DestroyField is dropped.
void PrintLogColumnImpl::Show(const xpf_font& font, short format, const QString& text) {
  if (!field_) return;
  field_->font = font;
  field_->format = format;
  field_->text = text;
}

void PrintLogColumnImpl::PrintValue(const xpf_font& font) { Show(font, valueFormat_, value_->Format()); }

void PrintLogColumnImpl::PrintHeading(const xpf_font& font) { Show(font, headingFormat_, column_.Heading()); }

// The text starts empty and the font is a placeholder, as Show sets both for each row.
void PrintLogColumnImpl::CreateField(short context, int x) {
  field_ = xpf_fd_construct(context, x, column_.PrintWidth(), QString(), xpf_default_font(context));
}

void PrintLogColumnImpl::DestroyField() { field_.reset(); }

// Members are initialized in the order the class declares them, and printer_ must stay last: its
// constructor reads longText_ and decimals_ through the column. A width of 10 characters at 60
// print units each gives a print width of 600.
PrintLogColumn::PrintLogColumn(const xio_fld_def& field, int width, int charWidth)
    : heading_(field.description),
      fieldName_(field.name),
      printWidth_(width * charWidth),
      width_(static_cast<short>(width)),
      decimals_(field.decimals),
      longText_(field.longText),
      printer_(PrinterOf(*this, field)) {}

PrintLogColumn::~PrintLogColumn() = default;
