// The suite's user-defined-record window: the fields of a record buffer of
// an open file (by its file number and record type) that are not part of
// the record's primary key, each an edit labelled with the field's
// description, in field order.  It edits the buffer only: OK puts what was
// typed into it when every value fits its field (a value that does not is
// told to the user and the window stays open, nothing put); Cancel leaves
// the buffer as it was.  Reading and writing the record is the caller's.
#pragma once

#include "mfc/afxdlg.h"

#include <memory>
#include <vector>

class vyData;

class hqmUDRecWin : public CDialog {
 public:
  // The first label and edit ids; field n (from 0) has the ids plus n.
  static constexpr UINT kFirstLabel = 1000;
  static constexpr UINT kFirstEdit = 1200;

  // The window number and help number are kept for the callers' sake.
  hqmUDRecWin(short window, short file, short recordType, const QString& title, unsigned short help,
              CWnd* parent = nullptr);
  ~hqmUDRecWin() override;

  // Runs the window modally; true when the user confirmed it.
  bool Run();
  int NumFields() const { return static_cast<int>(fields_.size()); }

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  struct Field {
    short number = 0;
    QString label;
    std::unique_ptr<vyData> value;
  };
  void ReadFields();
  vyDialogTemplate Layout() const;

  short file_;
  short recordType_;
  QString title_;
  unsigned short help_;
  std::vector<Field> fields_;
};
