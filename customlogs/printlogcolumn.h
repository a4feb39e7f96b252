// The columns of a custom-log listing: each prints its field's value (or
// its heading) into a print field, formatted by the column's type.
#pragma once

#include "print/printlib.h"
#include "vycommon/values.h"

#include <QString>

#include <memory>

struct xio_fld_def;
class PrintLogColumn;

// Prints the values of one column type.
class PrintLogColumnImpl {
 public:
  static constexpr short kDefaultFormat = kPrintClipped | kPrintLeft;

  PrintLogColumnImpl(PrintLogColumn& column, std::unique_ptr<vyData> value, short valueFormat = kDefaultFormat,
                     short headingFormat = kDefaultFormat);
  virtual ~PrintLogColumnImpl();
  PrintLogColumnImpl(const PrintLogColumnImpl&) = delete;
  PrintLogColumnImpl& operator=(const PrintLogColumnImpl&) = delete;

  // Puts the current value, or the heading, into the print field.
  virtual void PrintValue(const xpf_font& font);
  virtual void PrintHeading(const xpf_font& font);
  // The print field at x, as wide as the column; freed again after printing.
  virtual void CreateField(short context, int x);
  virtual void DestroyField();
  // The value the cursor reads each entry into.
  virtual vyData& Value() { return *value_; }
  virtual xpf_field* Field() { return field_.get(); }

 protected:
  // Sets the field's font, format and text.
  void Show(const xpf_font& font, short format, const QString& text);
  PrintLogColumn& Column() const { return column_; }
  short ValueFormat() const { return valueFormat_; }

 private:
  PrintLogColumn& column_;
  std::unique_ptr<vyData> value_;
  std::unique_ptr<xpf_field> field_;
  short valueFormat_;
  short headingFormat_;
};

class PrintLogColumn {
 public:
  // A column of a field printed `width` characters wide, with characters
  // `charWidth` print units wide.
  PrintLogColumn(const xio_fld_def& field, int width, int charWidth);
  virtual ~PrintLogColumn();
  PrintLogColumn(const PrintLogColumn&) = delete;
  PrintLogColumn& operator=(const PrintLogColumn&) = delete;

  const QString& Heading() const { return heading_; }
  const QString& FieldName() const { return fieldName_; }
  int PrintWidth() const { return printWidth_; }
  short Width() const { return width_; }
  short Decimals() const { return decimals_; }
  bool LongText() const { return longText_; }
  // The type's printer; null for a column type that prints empty.
  PrintLogColumnImpl* Printer() const { return printer_.get(); }

 private:
  QString heading_;
  QString fieldName_;
  int printWidth_;
  short width_;
  short decimals_;
  bool longText_;
  std::unique_ptr<PrintLogColumnImpl> printer_;
};
