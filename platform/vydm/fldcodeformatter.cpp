/*
 * Fixes the key format at construction for all later formatting calls.
 */
#include "vydm/fldcodeformatter.h"

vyFldCodeEditFormatter::vyFldCodeEditFormatter(short kind, short) : kind_(kind), format_(xk_key_format::Of(kind)) {}
