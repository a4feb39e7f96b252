/*
 * Checks a new heading against the design's other columns before storing it; deleted and hidden
 * ones do not block it, whatever their heading.
 */
#include "customlogs/logcolumn.h"

#include "customlogs/logdesign.h"

short LogColumn::SetHeading(const QString& heading) {
  if (m_pDesign) {
    for (unsigned short n = 1; n <= m_pDesign->ColumnCount(LogDesign::kAllColumns); ++n) {
      const LogColumn* other = m_pDesign->ColumnAt(n, LogDesign::kAllColumns);
      if (other != this && other->IsVisible() && other->Heading().compare(heading, Qt::CaseInsensitive) == 0)
        return kHeadingTaken;
    }
  }
  m_sHeading = heading;
  return kLogOk;
}
