// A business class's failures: the HRESULT, the error info of its class and
// interface, and one event-log entry of the class, over a real data source
// of the test table; the texts of middle-layer, module and system messages.
#include "business/framework/BusinessModule.h"
#include "businesstest.h"

namespace businesstest {
namespace {

using datasourcetest::LoggedReport;
using datasourcetest::NewEvents;
using datasourcetest::OneLoggedReport;
using datasourcetest::TakeError;

using BusinessReporting = BusinessObjectTest;

TEST_F(BusinessReporting, AFoundRowIsReadThroughADataSourceMadeByClsid) {
  CComBSTR name;
  ASSERT_EQ(S_OK, object_->ReadName(2, &name));
  EXPECT_EQ(QStringLiteral("Steel"), name.ToQString());
  EXPECT_FALSE(object_->HoldsDataSource());  // closed and let go of when the call ends
  EXPECT_FALSE(TakeError().present);
  EXPECT_TRUE(NewEvents().isEmpty());
}

TEST_F(BusinessReporting, AMissingRowGivesItsHresultTheClassErrorInfoAndOneEntryOfTheClass) {
  CComBSTR name;
  // Key 99 has no row, so the read fails. One failure goes to two places, the error info for the
  // caller and the event log for the operator, and the checks below cover both.
  EXPECT_EQ(E_FAIL, object_->ReadName(99, &name));
  const auto error = TakeError();
  // The error info carries the ProgID with its version suffix ".1". The log entry further down
  // names the class without the suffix and adds, after a line break, the class and method that
  // failed.
  EXPECT_EQ(QStringLiteral("Brackwater.ChangeManagement.TestBusinessObject.1"), error.source);
  EXPECT_EQ(IIDOf<ITestBusinessObject>, error.guid);
  EXPECT_EQ(QStringLiteral("No row has the key of the object."), error.description);
  const LoggedReport entry = OneLoggedReport();
  EXPECT_EQ(QStringLiteral("Brackwater.ChangeManagement.TestBusinessObject\nCTestBusinessObject::ReadName()"),
            entry.source);
  // A report made through the class is logged with type 6. The report without a class in the last
  // test gets type 1.
  EXPECT_EQ(6, entry.type);
  EXPECT_EQ(error.description, entry.description);
  // The data source must be let go of on the failing path as well as after a successful read.
  EXPECT_FALSE(object_->HoldsDataSource());
}

TEST_F(BusinessReporting, ASucceedingResultIsNeitherReportedNorLogged) {
  // S_FALSE is not S_OK but is still a success code, since its top bit is clear. The report must
  // therefore test for failure and not for a difference from S_OK, even though a message id is
  // given.
  EXPECT_EQ(S_FALSE, object_->ReportMiddleLayer(S_FALSE, 151));
  EXPECT_EQ(S_OK, object_->ReportModule(S_OK, 118));
  EXPECT_FALSE(TakeError().present);
  EXPECT_TRUE(NewEvents().isEmpty());
}

TEST_F(BusinessReporting, MessageIdZeroTakesTheTextOfTheHresult) {
  // The low word holds the message id: 0x033C is 3*256 + 3*16 + 12 = 828. The set top bit makes
  // the value a failure, without which nothing would be reported.
  const HRESULT noRow = static_cast<HRESULT>(0x8044033C);  // facility 0x44: middle-layer message 828
  EXPECT_EQ(noRow, object_->ReportMiddleLayer(noRow, 0));
  EXPECT_EQ(QStringLiteral("There is no row with this key, or it was deleted by another user."),
            TakeError().description);
  EXPECT_EQ(QStringLiteral("There is no row with this key, or it was deleted by another user."),
            OneLoggedReport().description);
  // E_FAIL is 0x80004005, whose facility is 0, so its low word is not taken as a middle-layer
  // message id.
  EXPECT_EQ(E_FAIL, object_->ReportMiddleLayer(E_FAIL, 0));  // another facility: the system's text
  EXPECT_EQ(QStringLiteral("The operation failed for an unspecified reason"), TakeError().description);
  OneLoggedReport();
}

TEST_F(BusinessReporting, ModuleMessagesComeFromAlterwiseAndAnIdWithoutTextReadsUnknownError) {
  EXPECT_EQ(E_FAIL, object_->ReportModule(E_FAIL, 118));
  EXPECT_EQ(QStringLiteral("The object factory is not set."), TakeError().description);
  EXPECT_EQ(QStringLiteral("The object factory is not set."), OneLoggedReport().description);
  // For an id without text the two places differ: the error info reads "Unknown Error" while the
  // log entry has an empty description. An id with text, such as 118 above, gives both the same
  // words.
  for (const long id : {99L, 119L, 122L}) {
    EXPECT_EQ(E_FAIL, object_->ReportModule(E_FAIL, id));
    EXPECT_EQ(QStringLiteral("Unknown Error"), TakeError().description) << id;
    EXPECT_TRUE(OneLoggedReport().description.isEmpty()) << id;
  }
}

TEST_F(BusinessReporting, AMiddleLayerExceptionLeavesAsItsHresultAndAnyOtherAsReportedAbort) {
  const HRESULT carried = static_cast<HRESULT>(0x80440200);
  // The first argument picks what is thrown. The exception that carries an HRESULT comes out as
  // that very value, with no error info and no log entry added on the way.
  EXPECT_EQ(carried, object_->Throw(1, carried));
  EXPECT_FALSE(TakeError().present);
  EXPECT_TRUE(NewEvents().isEmpty());

  // An exception of another kind has no HRESULT to hand on, so the caller gets E_ABORT, and this
  // time the failure is reported under the method's name.
  EXPECT_EQ(E_ABORT, object_->Throw(2, 0));
  EXPECT_EQ(QStringLiteral("An unexpected error occurred while the operation was carried out."),
            TakeError().description);
  EXPECT_EQ(QStringLiteral("Brackwater.ChangeManagement.TestBusinessObject\nCTestBusinessObject::Throw()"),
            OneLoggedReport().source);
}

TEST_F(BusinessReporting, ErrorInfoIsDeclaredForTheClassInterfaceAlone) {
  EXPECT_EQ(S_OK, object_->InterfaceSupportsErrorInfo(IIDOf<ITestBusinessObject>));
  // S_FALSE is a success code too, so a SUCCEEDED test could not tell a supported interface from
  // an unsupported one. The exact values are compared for that reason.
  EXPECT_EQ(S_FALSE, object_->InterfaceSupportsErrorInfo(IIDOf<vyMiddleLayerBusiness::IConcurrency>));
  EXPECT_EQ(S_FALSE, object_->InterfaceSupportsErrorInfo(IIDOf<vyFactoryManager::IRequireFactoryManager>));
}

TEST_F(BusinessReporting, ANullOutArgumentIsReportedAsEPointerWithMessage158) {
  EXPECT_EQ(E_POINTER, object_->ReadName(1, nullptr));
  EXPECT_EQ(QStringLiteral("A required output argument was not supplied for this object."), TakeError().description);
  OneLoggedReport();
}

TEST_F(BusinessReporting, ClassFreeReportsHaveNoClassAndLogUnderTheDefaultSource) {
  // With no class to ask, the error info has a null GUID and an empty source. The log entry still
  // needs a source, so it takes the default text, followed by the name passed in here.
  EXPECT_EQ(E_FAIL, vyBusinessReport::ReportModuleError(E_FAIL, 118, "ChangeManagementValidationHelper::GetJobObject()"));
  const auto error = TakeError();
  EXPECT_EQ(GUID_NULL, error.guid);
  EXPECT_TRUE(error.source.isEmpty());
  EXPECT_EQ(QStringLiteral("The object factory is not set."), error.description);
  const LoggedReport entry = OneLoggedReport();
  EXPECT_EQ(QStringLiteral("Unspecified source.\nChangeManagementValidationHelper::GetJobObject()"), entry.source);
  EXPECT_EQ(1, entry.type);
}

}  // namespace
}  // namespace businesstest
