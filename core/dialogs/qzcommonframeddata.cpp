/*
 * Chooses the bar and the title of a framed window from its task type. Both switches name all the
 * task types and have no default, so a compiler can warn when a new one is left out.
 */
#include "core/dialogs/qzcommonframeddata.h"

#include "hqm/terminology.h"

qzCommonFramedData::BarKind qzCommonFramedData::ButtonBar() const {
  switch (m_eTaskType) {
    case RequestForInformation:
    case Submittal:
    case Transmittal:
    case MeetingMinutes:
    case Test:
      return BarKind::Document;
    case DrawingLog:
      return BarKind::Empty;
    case JobSetup:
      return BarKind::Setup;
    case SpecificationSections:
      return BarKind::Common;
    case None:
      break;
  }
  // None ends here, as does a number outside the enum.
  return BarKind::NoBar;
}

CString qzCommonFramedData::FrameTitle() const {
  switch (m_eTaskType) {
    case RequestForInformation: return hqmRepTermCode(QStringLiteral("<603I>"));
    case Submittal: return hqmRepTermCode(QStringLiteral("<605I>"));
    case Transmittal: return hqmRepTermCode(QStringLiteral("<616I>"));
    // The code in angle brackets is replaced by its term; the word after it is fixed text.
    case DrawingLog: return hqmRepTermCode(QStringLiteral("<611I> Log"));
    case JobSetup: return hqmRepTermCode(QStringLiteral("<16I> Setup"));
    case SpecificationSections: return hqmRepTermCode(QStringLiteral("<602I>"));
    case MeetingMinutes: return hqmRepTermCode(QStringLiteral("<608I>"));
    case Test: return QStringLiteral("Test");
    case None: break;
  }
  return {};
}
