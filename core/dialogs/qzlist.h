// The file links of a document record in memory: an ordered list of items,
// each a link and its extra data, usable wherever the data layer expects a
// value.  ReadAttachments and WriteAttachments move a record's notes and
// links between the document file and a notes text and such a list.
#pragma once

#include "mfc/afxstr.h"
#include "qzfilespecs.h"
#include "vycommon/attachments.h"
#include "vycommon/status.h"
#include "vycommon/values.h"

#include <vector>

class vydmBufferedFileDataSource;
class vyText;

class qzList : public vyData {
 public:
  qzList() = default;
  explicit qzList(const CString& text) { FromString(text); }
  explicit qzList(const std::vector<_vyioFileLink>& links) : items_(links) {}
  qzList(const qzList& other) = default;
  qzList& operator=(const qzList& other) = default;

  void AppendItem(const CString& link, const CString& extra);
  void SetItem(short index, const CString& link, const CString& extra);
  void Clear() { items_.clear(); }
  short GetCount() const { return static_cast<short>(items_.size()); }
  const CString& GetItemLink(short index) const;
  const CString& GetItemExtraData(short index) const;
  // Clears the target and appends every item.
  void Copy(qzList& target) const;

  // The text form: items separated by the character with code 1, the link
  // and its extra data by code 2; a separator (or the escape, code 3) inside
  // a link or extra data is escaped with code 3, so that reading the text
  // back gives the same items.
  void FromString(const CString& text);

  void ConvertToXval(vyioXval& xval) const override;
  // Null when the list has no items.
  bool IsNull() const override { return items_.empty(); }
  bool Eq(const vyData& other) const override;
  bool Lt(const vyData& other) const override;
  std::unique_ptr<vyData> Clone() const override { return std::make_unique<qzList>(*this); }
  void Print(QTextStream& out) const override;
  QString Format() const override;
  bool SetVal(const QString& text, const vyFormatter* formatter = nullptr) override;
  bool SetVal(const vyioXval& xval) override;
  bool SetVal(const vyData& other) override;
  void Store(vyioValue& stored) const override;
  void Load(const vyioValue& stored) override;
  vyioFieldType FieldType() const override { return vyioFieldType::Text; }

 protected:
  const std::vector<_vyioFileLink>& GetList() const { return items_; }

 private:
  std::vector<_vyioFileLink> items_;
};

// The notes and file links of the focus row of a data source's table in the
// document file "QZD"; the status of the links' fetch.
vyioStatus::Status ReadAttachments(vydmBufferedFileDataSource* source, qzdTables table, vyText& notes, qzList& links);
// Writes them back to that row; the write's status.
vyioStatus::Status WriteAttachments(vydmBufferedFileDataSource* source, qzdTables table, vyText& notes, qzList& links);
