/*
 * Builds a fresh value object for a dictionary field, its class chosen by the field's type and,
 * for numbers, by how they are stored.
 */
#include "vycommon/fieldvalue.h"

#include "vycommon/choice.h"
#include "vycommon/datetime.h"
#include "vycommon/textvalues.h"

std::unique_ptr<vyData> vyioValueForField(const vyioFieldInfo& field) {
  switch (field.type) {
    case vyioFieldType::Number:
      // Double() without decimals still sets real, so it gets a vyDouble, while Long and Short
      // have neither and hold whole numbers.
      if (field.real || field.decimals > 0) return std::make_unique<vyDouble>(0.0, field.decimals);
      return std::make_unique<vyNum<long>>(0);
    case vyioFieldType::Bool: return std::make_unique<vyBool>();
    case vyioFieldType::Date: return std::make_unique<vyDate>();
    case vyioFieldType::Time: return std::make_unique<vyTime>();
    case vyioFieldType::Phone: return std::make_unique<vyPhone>();
    case vyioFieldType::Text: return std::make_unique<vyText>();
    case vyioFieldType::Choice: return std::make_unique<vyChoice>();
    case vyioFieldType::SSNum: return std::make_unique<vySSNum>();
    case vyioFieldType::Alpha:
    // An item list takes the text value, as Alpha does.
    case vyioFieldType::ItemList: break;
  }
  return std::make_unique<vyAlpha>();
}
