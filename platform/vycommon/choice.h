// Choice values: a number picked from a list of items, and hqmVYEnum<E>, a
// choice whose value is an enumerator of E.
#pragma once

#include "vycommon/values.h"

#include <initializer_list>
#include <utility>
#include <vector>

// The items of a choice: each number with the text it shows.
class vyChoiceItems {
 public:
  vyChoiceItems(std::initializer_list<std::pair<short, QString>> items) : items_(items) {}
  // The text of a number; null when the list has no such item.
  QString TextOf(short value) const;
  // The number whose text equals the given text ignoring case.
  bool ValueOf(const QString& text, short& value) const;
  const std::vector<std::pair<short, QString>>& Items() const { return items_; }

 private:
  std::vector<std::pair<short, QString>> items_;
};

// A number from a list of items.  Shown as its item's text when the choice
// knows its items, else as the number.  Empty is 0.
class vyChoice : public vyData {
 public:
  vyChoice(short value = 0, const vyChoiceItems* items = nullptr) : value_(value), items_(items) {}  // NOLINT
  vyChoice& operator=(short value) {
    value_ = value;
    return *this;
  }

  short Value() const { return value_; }
  void Set(short value) { value_ = value; }
  const vyChoiceItems* Items() const { return items_; }

  void ConvertToXval(vyioXval& xval) const override;
  bool IsNull() const override { return value_ == 0; }
  std::unique_ptr<vyData> Clone() const override { return std::make_unique<vyChoice>(*this); }
  QString Format() const override;
  using vyData::SetVal;
  // Reads an item's text (ignoring case) or a number.
  bool SetVal(const QString& text, const vyFormatter* formatter = nullptr) override;
  bool SetVal(const vyioXval& xval) override;
  void Store(vyioValue& stored) const override;
  void Load(const vyioValue& stored) override;
  vyioFieldType FieldType() const override { return vyioFieldType::Choice; }

 private:
  short value_;
  const vyChoiceItems* items_;
};

// The items that hqmVYEnum<E> shows; specialise it next to E to give texts.
template <class E>
const vyChoiceItems* hqmVYEnumItems() {
  return nullptr;
}

// A choice whose value is an enumerator of E.
template <class E>
class hqmVYEnum : public vyChoice {
 public:
  hqmVYEnum(E value = E{}) : vyChoice(static_cast<short>(value), hqmVYEnumItems<E>()) {}  // NOLINT
  hqmVYEnum(const hqmVYEnum&) = default;
  hqmVYEnum& operator=(const hqmVYEnum&) = default;
  hqmVYEnum& operator=(E value) {
    Set(static_cast<short>(value));
    return *this;
  }

  E Enum() const { return static_cast<E>(Value()); }
  operator E() const { return Enum(); }  // NOLINT

  std::unique_ptr<vyData> Clone() const override { return std::make_unique<hqmVYEnum>(*this); }
};
