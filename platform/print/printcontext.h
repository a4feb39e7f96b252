// A print context: the device printed on, the place reached on its current
// page and its default font.  The print process makes one for each print
// and its handle is what the print library's calls name.
#pragma once

#include "print/printlib.h"

#include <QFont>
#include <QPainter>

class QPagedPaintDevice;

class xpPrintContext {
 public:
  // Prints on `device`, which must outlive the context.  Nothing is written
  // to the device until the first line is printed.
  explicit xpPrintContext(QPagedPaintDevice& device);
  ~xpPrintContext();
  xpPrintContext(const xpPrintContext&) = delete;
  xpPrintContext& operator=(const xpPrintContext&) = delete;

  short Handle() const { return handle_; }
  // The context a handle names while it lives; null otherwise.
  static xpPrintContext* Find(short handle);

  xp_def Definition() const;
  void SetColumns(short columns);
  const xpf_font& DefaultFont() const { return defaultFont_; }
  QFont FontOf(const xpf_font& font) const;
  int TextWidth(const QString& text, const xpf_font& font) const;

  bool OnNextPage(const xpf_line& line) const;
  void Print(const xpf_line& line);
  void Skip(int units) { y_ += units; }
  void NewPage();
  int PageCount() const { return pages_; }
  // Why nothing was printed, as the printing task tells it (empty: it did not).
  void SetNothingPrintedNote(const QString& note) { nothingPrintedNote_ = note; }
  const QString& NothingPrintedNote() const { return nothingPrintedNote_; }
  // Ends the print: what was painted is written out.
  void Finish();

 private:
  int LineHeight(const xpf_line& line) const;
  int Ascent(const xpf_line& line) const;
  void BeginPage();
  void DrawField(const xpf_field& field, int baseline, int height);

  QPagedPaintDevice& device_;
  QPainter painter_;
  short handle_;
  short columns_ = 0;
  xpf_font defaultFont_;
  int y_ = 0;
  int pages_ = 0;
  bool pageHasLines_ = false;
  bool pageEnded_ = false;  // the next line starts a new page
  QString nothingPrintedNote_;
};
