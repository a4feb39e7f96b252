// One column of a custom-log design: its kind, heading, field name, place
// in the display order and the format of its kind.
#pragma once

#include "customlogs/logcolumntype.h"

#include <QString>
#include <vector>

class LogDesign;

// The attributes of all three formats live in the column whatever its kind, and SetType leaves
// them alone, so a reader must go by Type() to know which of them counts.
class LogColumn {
 public:
  class TextAttributes {
   public:
    virtual ~TextAttributes() = default;
    unsigned short MaxCharacters() const { return m_nMaxCharacters; }
    void SetMaxCharacters(unsigned short count) { m_nMaxCharacters = count; }

   private:
    unsigned short m_nMaxCharacters = 0;
  };

  class ListAttributes {
   public:
    virtual ~ListAttributes() = default;
    void AddItem(const QString& text) { m_Items.push_back(text); }
    void Clear() { m_Items.clear(); }
    // The count is narrowed to 16 bits, so it is exact up to 65535 items.
    unsigned short ItemCount() const { return static_cast<unsigned short>(m_Items.size()); }
    // Item n, counted from 1; empty beyond the end.
    QString Item(unsigned short n) const { return n >= 1 && n <= m_Items.size() ? m_Items[n - 1] : QString(); }
    // A view of the column's own list: AddItem or Clear may invalidate iterators taken from it.
    const std::vector<QString>& Items() const { return m_Items; }

   private:
    std::vector<QString> m_Items;
  };

  class NumberAttributes {
   public:
    virtual ~NumberAttributes() = default;
    unsigned short DecimalPlaces() const { return m_nDecimals; }
    void SetDecimalPlaces(unsigned short places) { m_nDecimals = places; }

   private:
    unsigned short m_nDecimals = 0;
  };

  // The design is kept as a plain pointer and is not owned; when it is null, SetHeading takes any
  // heading unchecked.
  explicit LogColumn(LogDesign* design) : m_pDesign(design) {}
  virtual ~LogColumn() = default;
  // Columns are told apart by address: a copy would see its original in the design as a rival with
  // the same heading.
  LogColumn(const LogColumn&) = delete;
  LogColumn& operator=(const LogColumn&) = delete;

  // kHeadingTaken, the heading unchanged, when another visible column of the
  // design has it already (ignoring case).
  short SetHeading(const QString& heading);
  const QString& Heading() const { return m_sHeading; }
  void SetType(LogColumnType type) { m_Type = type; }
  LogColumnType Type() const { return m_Type; }
  // Once a column has a field name, the designer no longer lets its kind be changed.
  void SetFieldName(const QString& name) { m_sFieldName = name; }
  const QString& FieldName() const { return m_sFieldName; }

  bool IsDeleted() const { return m_bDeleted; }
  // Only a mark: the object stays and keeps its data, and it can be taken back.
  void SetDeleted(bool deleted) { m_bDeleted = deleted; }
  bool IsHidden() const { return m_bHidden; }
  void SetHidden(bool hidden) { m_bHidden = hidden; }
  // Neither deleted nor hidden.
  bool IsVisible() const { return !m_bDeleted && !m_bHidden; }
  unsigned short Sequence() const { return m_nSequence; }
  void SetSequence(unsigned short sequence) { m_nSequence = sequence; }

  TextAttributes& Text() { return m_Text; }
  const TextAttributes& Text() const { return m_Text; }
  ListAttributes& List() { return m_List; }
  const ListAttributes& List() const { return m_List; }
  NumberAttributes& Number() { return m_Number; }
  const NumberAttributes& Number() const { return m_Number; }

 private:
  LogDesign* m_pDesign;
  bool m_bDeleted = false;
  bool m_bHidden = false;
  unsigned short m_nSequence = 0;
  LogColumnType m_Type = LogColumnType::None;
  TextAttributes m_Text;
  ListAttributes m_List;
  NumberAttributes m_Number;
  QString m_sHeading;
  QString m_sFieldName;
};
