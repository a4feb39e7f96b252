/*
 * Builds one filter-template item by filling three numbered placeholders with the arguments in
 * order.
 */
#include "dataaccess/framework/FilteringSupport.h"

QString MakeFilterItemXml(const QString& property, long type, long operation) {
  return QStringLiteral("<FilterItem Property=\"%1\" Type=\"%2\" Operation=\"%3\"/>")
      .arg(property)
      .arg(type)
      .arg(operation);
}
