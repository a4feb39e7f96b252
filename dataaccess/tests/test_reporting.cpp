// Error reporting of a data-source class: the three text tables and the
// system's texts, error info with and without a class, and the event-log
// entries, exactly as the reports leave them.
#include "testsource.h"

#include "testsupport/testenv.h"

#include <QDir>

namespace datasourcetest {
namespace {

using vyMiddleLayerDataAccess::IDataSource;
using Reports = CTestDataSource;

using Entry = LoggedReport;
Entry OneEntry() { return OneLoggedReport(); }

class Reporting : public DataSourceTest {};

// S_FALSE is included because it is a success code too: a report must test for failure and not for
// a value other than S_OK.
TEST_F(Reporting, ASucceedingResultIsNeitherReportedNorLogged) {
  EXPECT_EQ(S_OK, Reports::ReportMiddleLayerError<IDataSource>(S_OK, 151, "Anything()"));
  EXPECT_EQ(S_FALSE, Reports::ReportError<IDataSource>(S_FALSE, QStringLiteral("text"), "Anything()"));
  EXPECT_EQ(S_OK, ErrorNoClass(S_OK, QStringLiteral("text")));
  EXPECT_FALSE(TakeError().present);
  EXPECT_TRUE(NewEvents().isEmpty());
}

// The report is a function, so it runs inside the loop, where its error info and log entry can be
// taken before the next case starts.
struct TextCase {
  const char* name;
  std::function<HRESULT()> report;
  HRESULT hr;
  QString text;
};

TEST_F(Reporting, TextsComeFromTheirTablesAndFromTheHresult) {
  // The same HRESULT is reported through two tables below and gives a different text from each,
  // which proves that the table is chosen by the call. An id of 0 means that the text is looked up
  // by the HRESULT's own code.
  const HRESULT noRow = VYIO_E_NO_SUCH_ROW;
  const HRESULT fileMissing = HRESULT_FROM_WIN32(2);
  // This code has no system text, so it leads to the last resort, message 201 of the COM
  // utilities.
  const HRESULT unknownSystem = HRESULT_FROM_WIN32(9999);
  const TextCase cases[] = {
      {"middle layer by id", [] { return Reports::ReportMiddleLayerError<IDataSource>(E_FAIL, 206, "M()"); }, E_FAIL,
       QStringLiteral("The data source is not open.")},
      {"middle layer by the HRESULT's code",
       [=] { return Reports::ReportMiddleLayerError<IDataSource>(noRow, 0, "M()"); }, noRow,
       QStringLiteral("There is no row with this key, or it was deleted by another user.")},
      {"COM utilities by the HRESULT's code",
       [=] { return Reports::ReportComUtilsError<IDataSource>(noRow, 0, "M()"); }, noRow,
       QStringLiteral("No record has that key.")},
      {"module by id", [] { return Reports::ReportModuleError<IDataSource>(E_FAIL, 103, "M()"); }, E_FAIL,
       QStringLiteral("The Data source failed to open the document.qzd.")},
      {"module, last id", [] { return Reports::ReportModuleError<IDataSource>(E_FAIL, 121, "M()"); }, E_FAIL,
       QStringLiteral("The Data source failed to create the commitment CO detail property handler.")},
      {"system text without its closing full stop and line break",
       [=] { return Reports::ReportModuleError<IDataSource>(fileMissing, 0, "M()"); }, fileMissing,
       QStringLiteral("The file cannot be found")},
      {"no system text: the COM utilities' message 201",
       [=] { return Reports::ReportMiddleLayerError<IDataSource>(unknownSystem, 0, "M()"); }, unknownSystem,
       QStringLiteral("No description is available for this error.")},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(c.hr, c.report()) << c.name;
    const TakenError error = TakeError();
    EXPECT_EQ(c.text, error.description) << c.name;
    // The log must carry the same text as error info. OneEntry also takes the entry, so the next
    // case starts with none.
    EXPECT_EQ(c.text, OneEntry().description) << c.name;
  }
}

TEST_F(Reporting, AModuleIdWithoutTextReadsUnknownErrorAndLogsNoText) {
  // Id 99 lies just below the module's first message, 100. The two channels differ here: error
  // info gets the stand-by text "Unknown Error", while the log entry keeps an empty description.
  EXPECT_EQ(E_FAIL, Reports::ReportModuleError<IDataSource>(E_FAIL, 99, "M()"));
  EXPECT_EQ(QStringLiteral("Unknown Error"), TakeError().description);
  EXPECT_TRUE(OneEntry().description.isEmpty());
}

TEST_F(Reporting, AClassReportNamesTheVersionedProgIdTheInterfaceAndTheMethod) {
  EXPECT_EQ(E_ABORT, Reports::ReportMiddleLayerError<vyMiddleLayer::ISupportPropertyTypeInfo>(
                         E_ABORT, 151, "ISupportPropertyTypeInfoImpl::GetPropertyTypeInfo()"));
  const TakenError error = TakeError();
  // Error info names the ProgID with its version, while the log entry below names it without one
  // and adds the method on a second line.
  EXPECT_EQ(QStringLiteral("Brackwater.ChangeManagement.TestDataSource.1"), error.source);
  EXPECT_EQ(IIDOf<vyMiddleLayer::ISupportPropertyTypeInfo>, error.guid);
  const Entry entry = OneEntry();
  EXPECT_EQ(QStringLiteral("Brackwater.ChangeManagement.TestDataSource\n"
                           "ISupportPropertyTypeInfoImpl::GetPropertyTypeInfo()"),
            entry.source);
  EXPECT_EQ(6, entry.type);
  EXPECT_EQ(QStringLiteral("An unexpected error occurred while the operation was carried out."), entry.description);

  // Without an interface the id in error info is null, and without a method the log source is the
  // bare ProgID with no line break after it.
  Reports::ReportError(E_FAIL, QStringLiteral("No interface."), nullptr);
  EXPECT_EQ(GUID_NULL, TakeError().guid);
  EXPECT_EQ(QStringLiteral("Brackwater.ChangeManagement.TestDataSource"), OneEntry().source);
}

TEST_F(Reporting, TheClasslessFormLogsUnderUnspecifiedSourceWithType1) {
  EXPECT_EQ(E_FAIL, Reports::ReportClasslessError(E_FAIL, QStringLiteral("QZD file is not open."),
                                                  "CTestDataSource::_RetrieveFileNum()"));
  const TakenError error = TakeError();
  EXPECT_EQ(GUID_NULL, error.guid);
  EXPECT_EQ(QStringLiteral("QZD file is not open."), error.description);
  const Entry entry = OneEntry();
  // With no class to name, the source line reads "Unspecified source." and the entry has type 1,
  // where class reports have type 6.
  EXPECT_EQ(QStringLiteral("Unspecified source.\nCTestDataSource::_RetrieveFileNum()"), entry.source);
  EXPECT_EQ(1, entry.type);
  EXPECT_EQ(QStringLiteral("QZD file is not open."), entry.description);

  // ErrorNoClass only sets error info. It names neither source nor interface and writes nothing to
  // the event log, unlike ReportClasslessError above.
  EXPECT_EQ(E_FAIL, ErrorNoClass(E_FAIL, QStringLiteral("plain")));
  const TakenError plain = TakeError();
  EXPECT_EQ(QStringLiteral("plain"), plain.description);
  EXPECT_TRUE(plain.source.isEmpty());
  EXPECT_EQ(GUID_NULL, plain.guid);
  EXPECT_TRUE(NewEvents().isEmpty());
}

TEST_F(Reporting, WithoutTheOutsideServersAReportStillAnswersItsResult) {
  // Taking away the registration makes both helpers of a report unavailable: the server that
  // writes the log and the one that holds the message texts.
  for (const char* server : {"vyEventLogger", "vyMiddleLayerErrors"}) {
    ASSERT_EQ(S_OK, UnregisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QString::fromLatin1(server) +
                                                                                     QStringLiteral(".so"))));
  }
  // Message 206 normally has a text, but its server can no longer be created. The caller still
  // gets the E_FAIL it passed in, so trouble in reporting does not hide the original failure.
  EXPECT_EQ(E_FAIL, Reports::ReportMiddleLayerError<IDataSource>(E_FAIL, 206, "M()"));
  const TakenError error = TakeError();
  EXPECT_TRUE(error.present);
  EXPECT_EQ(QStringLiteral("Unknown Error"), error.description);  // no text was found
  EXPECT_TRUE(NewEvents().isEmpty());
}

}  // namespace
}  // namespace datasourcetest
