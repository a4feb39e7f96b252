/*
 * Field operands for conditions; this constructor ignores its data-file argument.
 */
#include "ccledger/conditions.h"

#include "vycommon/datafile.h"

ccCondField::ccCondField(const vyioDataFile&, short table, const QString& column) : table_(table), column_(column) {}
