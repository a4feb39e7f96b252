#include "dataaccess/reporttotals/ReportTotalKinds.h"

#include <array>

namespace {

struct KindColumns {
  const char* changeEvent;
  const char* changeOrder;
};

// By kind value, CETT_UNKNOWN to CETT_LAST.  Kinds 21 and 22 have no second
// "T" in their names, and kind 24 ends in "C" although it is a cost.
constexpr std::array<KindColumns, CETT_LAST + 1> kColumns{{
    {nullptr, nullptr},
    {"CETTPCE", "COTTPCE"},
    {"CETTEST", "COTTEST"},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"CETTLP", "COTTLP"},
    {"CETTLE", "COTTLE"},
    {"CETTMP", "COTTMP"},
    {"CETTME", "COTTME"},
    {"CETTEP", "COTTEP"},
    {"CETTEE", "COTTEE"},
    {"CETTSP", "COTTSP"},
    {"CETTSE", "COTTSE"},
    {"CETTOP", "COTTOP"},
    {"CETTOE", "COTTOE"},
    {"CETTOTP", "COTTOTP"},
    {"CETTOTE", "COTTOTE"},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"CETSP", "COTSP"},
    {"CETSE", "COTSE"},
    {"CETTAP", "COTTAP"},
    {"CETTAC", "COTTAC"},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
}};

}  // namespace

QString TotalColumn(long kind, TotalsTable table) {
  if (kind < CETT_UNKNOWN || kind > CETT_LAST) return {};
  const KindColumns& columns = kColumns[static_cast<size_t>(kind)];
  const char* column = table == TotalsTable::ChangeEvent ? columns.changeEvent : columns.changeOrder;
  return column ? QString::fromLatin1(column) : QString();
}
