// qzContactLookupSource: the contacts a multi-contact field completes typed
// names from, the rows of the form's contact set (qzContactComboDataSet),
// read afresh for each search so that they follow the form's job.  One row
// at a time can be the current one: the contact last completed or found.
#pragma once

#include "com/ptr.h"

#include <QString>
#include <optional>
#include <vector>

class qzContactLookupSource {
 public:
  struct Row {
    QString id;
    QString name;
  };

  explicit qzContactLookupSource(IUnknown* contactSet) : contactSet_(contactSet) {}

  // The first contact whose name begins with the word, ignoring case (the
  // current one when it does); it becomes the current one.  None when no
  // name begins so; the current one is then forgotten.
  std::optional<Row> Complete(const QString& word);
  // Makes current the contact whose name is the text, ignoring case; none
  // when no contact has it.
  void PositionOn(const QString& text);
  void ClearCurrent() { current_.reset(); }
  const std::optional<Row>& Current() const { return current_; }
  // The contacts as the set has them now, in its order.
  std::vector<Row> Rows() const;

 private:
  CComPtr<IUnknown> contactSet_;
  std::optional<Row> current_;
};
