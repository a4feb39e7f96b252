// The stored form of a shown key as a value (xk_unformat_field's result
// without its status), for callers that compare or filter on it.
#pragma once

#include <QString>

// Unformatted as xk_unformat_field does; a key longer than the code's width
// is kept whole (it then matches no record).
QString xk_unformat_alpha(short code, short mode, const QString& shown);
