// The header of each page of a custom-log listing: the company, the log and
// the date with the page number on one line, the job on the next.
#pragma once

#include <QString>

class PrintLogHeader {
 public:
  PrintLogHeader(short context, QString logName, QString jobText);
  virtual ~PrintLogHeader() = default;

  // Prints the header at the top of a new page.
  void Print();
  short PageNumber() const { return page_; }

 private:
  short context_;
  short page_ = 0;
  QString companyName_;
  QString logName_;
  QString jobText_;
  QString dateText_;
};
