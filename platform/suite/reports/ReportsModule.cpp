// The report component's server.

#include "suite/reports/ReportComponent.h"

namespace {
ObjectMapEntry objectMap[] = {ObjectEntry<CReportComponent>()};
}  // namespace

VY_SUITE_SERVER(objectMap)
