// A value object of the kind that fits a dictionary field (internal).
#pragma once

#include "vycommon/dictionary.h"

#include <memory>

std::unique_ptr<vyData> vyioValueForField(const vyioFieldInfo& field);
