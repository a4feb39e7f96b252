// Property routing through a data source: each column policy's write type,
// lengths, empty and null text, decimals, notes and file links, names routed
// to a sub-handler, refused values that write nothing and say why, and the
// class-wide maps with their rebuild.
#include "testsource.h"

#include "vycommon/textvalues.h"

#include <gmock/gmock.h>

namespace datasourcetest {
namespace {

// The comparisons below check a value's type as well as its content, so these helpers fix the
// VARIANT type at the call: a text travels as VT_BSTR, a short as VT_I2 and not as the VT_I4 that
// a long gives.
CComVariant Text(const QString& text) { return CComVariant(text); }
CComVariant Short(short value) { return CComVariant(value); }
// A failed conversion is reported with EXPECT because ASSERT needs a function that returns void.
// FromDate marks the value as a date; a plain double would make a VT_R8, which the Date column
// refuses.
CComVariant Date(int year, int month, int day) {
  DATE date = 0;
  EXPECT_TRUE(VyDateFromParts(year, month, day, 0, 0, 0, &date));
  return CComVariant::FromDate(date);
}
CComVariant Bool(bool value) { return CComVariant(value); }

// An empty row 1 in the open data source, the current row.
class Routing : public DataSourceTest {
 protected:
  // The row has to be saved under a known key before a test starts, because RoundTrip finds it
  // again by ID 1.
  void SetUp() override {
    DataSourceTest::SetUp();
    ASSERT_EQ(S_OK, Source()->Open());
    ASSERT_EQ(S_OK, Source()->AddNewRow());
    ASSERT_EQ(S_OK, Set("ID", CComVariant(1L)));
    ASSERT_EQ(S_OK, Source()->SaveRow());
  }
  // Writes, saves and reads the row back from the file.
  CComVariant RoundTrip(const char* property, const VARIANT& value) {
    EXPECT_EQ(S_OK, Set(property, value)) << property;
    EXPECT_EQ(S_OK, Source()->SaveRow());
    VARIANT_BOOL found = VARIANT_FALSE;
    // The search expects ID to be 1 still, so ID itself can pass through here with no other value,
    // as in the first case below.
    EXPECT_EQ(S_OK, Source()->FindRowEQ(ObjectId({{"ID", CComVariant(1L)}}), &found));
    EXPECT_EQ(VARIANT_TRUE, found);
    return Get(property);
  }
};

struct WriteCase {
  const char* property;
  CComVariant value;
  CComVariant read;  // what reading gives back
};

TEST_F(Routing, EachPolicyKeepsItsValueWithItsExactType) {
  // Name holds at most 80 characters, so this is the longest text that must survive; 81 are
  // refused further down.
  const QString eighty(80, u'x');
  // The 500 characters of Description show that the limit of 80 is not common to all text columns.
  // The time 0.75 is three quarters of a day, 18:00, and the line break in Notes must come back
  // unchanged.
  const WriteCase cases[] = {
      {"ID", CComVariant(1L), CComVariant(1L)},
      {"Name", Text(eighty), Text(eighty)},
      {"Description", Text(QString(500, u'y')), Text(QString(500, u'y'))},
      {"Amount", CComVariant(123.45), CComVariant(123.45)},
      {"Quantity", Short(7), Short(7)},
      {"Active", Bool(true), Bool(true)},
      {"Date", Date(2023, 11, 30), Date(2023, 11, 30)},
      {"Time", CComVariant::FromDate(0.75), CComVariant::FromDate(0.75)},
      {"Phone", Text(QStringLiteral("5551234")), Text(QStringLiteral("5551234"))},
      {"Status", CComVariant(2L), CComVariant(2L)},
      {"StatusList", CComVariant(3L), CComVariant(3L)},
      {"StatusCombo", CComVariant(1L), CComVariant(1L)},
      {"SSN", CComVariant(123456789L), CComVariant(123456789L)},
      {"Notes", Text(QStringLiteral("Call the owner.\nTwice.")), Text(QStringLiteral("Call the owner.\nTwice."))},
  };
  for (const WriteCase& c : cases) {
    const CComVariant read = RoundTrip(c.property, c.value);
    // The type is checked on its own first, so a failure tells a wrong type from a wrong content.
    EXPECT_EQ(c.read.vt, read.vt) << c.property;
    EXPECT_EQ(c.read, read) << c.property;
  }
}

TEST_F(Routing, EmptyAndNullTextWriteTheEmptyValueAndReadAsEmptyText) {
  // Without this text the first pass could succeed on a column that was blank from the start.
  ASSERT_EQ(S_OK, Set("Name", Text(QStringLiteral("something"))));
  for (const CComVariant& empty : {Text(QStringLiteral("")), CComVariant(static_cast<const OLECHAR*>(nullptr))}) {
    const CComVariant read = RoundTrip("Name", empty);
    ASSERT_EQ(VT_BSTR, read.vt);
    // The answer must be an allocated string of length zero even when a null pointer was written,
    // so a reader need not handle a null BSTR.
    EXPECT_NE(nullptr, read.bstrVal);
    EXPECT_EQ(0u, SysStringLen(read.bstrVal));
  }
}

TEST_F(Routing, ANumberIsReadWithItsColumnsDecimalPlaces) {
  // The column keeps a whole number of hundredths, and writing 12345 through the cursor goes past
  // the property's scaling. With two decimal places it must read as 123.45.
  Object()->Cursor()->SetColumnData(QStringLiteral("TAMT"), vyDouble(12345.0, 0));
  EXPECT_EQ(CComVariant(123.45), Get("Amount"));
  ASSERT_EQ(S_OK, Set("Amount", CComVariant(-0.07)));
  vyDouble stored(0.0, 0);
  Object()->Cursor()->GetColumnData(QStringLiteral("TAMT"), stored);
  // In binary floating point -0.07 * 100 comes out slightly beyond -7, so this exact comparison
  // also shows that the scaled number is rounded to a whole one before it is stored.
  EXPECT_EQ(-7.0, stored.Value());
}

TEST_F(Routing, TwoPropertiesOnOneColumnReadAndWriteTheSameValue) {
  ASSERT_EQ(S_OK, Set("Name", Text(QStringLiteral("first"))));
  // Nothing is saved in between, so the second name must see the pending value of the current row.
  EXPECT_EQ(Text(QStringLiteral("first")), Get("NameAlias"));
  ASSERT_EQ(S_OK, Set("NameAlias", Text(QStringLiteral("second"))));
  EXPECT_EQ(Text(QStringLiteral("second")), Get("Name"));
}

struct RefusedCase {
  const char* property;
  CComVariant value;
  HRESULT expected;
  const char* reason;  // the end of the error's description
};

TEST_F(Routing, AValueOfTheWrongTypeOrSizeWritesNothingAndSaysWhy) {
  // A number of another type is taken if the conversion keeps its value: 2.5 has no VT_I4 form,
  // and 70000 is above the VT_I2 maximum of 32767. Amounts are scaled by 100, so 1e14 would become
  // 1e16, above 2^53 (about 9.007e15), where a double no longer holds every whole number. 1.8e306
  // would become 1.8e308 and overflow to infinity.
  const RefusedCase cases[] = {
      {"ID", CComVariant(2.5), E_INVALIDARG,
       "the column \"TID\" was refused: the VT_R8 value would change as a value of type VT_I4."},
      {"ID", Text(QStringLiteral("42")), E_INVALIDARG, "it takes a value of type VT_I4, not VT_BSTR."},
      {"Name", Text(QString(81, u'z')), E_INVALIDARG, "the text is longer than 80 characters."},
      {"Phone", Text(QString(81, u'9')), E_INVALIDARG, "the text is longer than 80 characters."},
      {"Quantity", CComVariant(70000L), E_INVALIDARG, "the VT_I4 value would change as a value of type VT_I2."},
      {"Amount", CComVariant(std::numeric_limits<double>::quiet_NaN()), E_FAIL,
       "the value does not fit the column."},
      {"Amount", CComVariant(1.8e306), E_INVALIDARG, "the number is too large to be stored exactly."},
      {"Amount", CComVariant(1e14), E_INVALIDARG, "the number is too large to be stored exactly."},
      {"Name", Text(QString(QChar(0xD800)) + QLatin1Char('x')), E_INVALIDARG,
       "the text is not valid Unicode (it holds a lone surrogate)."},
      {"Date", CComVariant(2.0), E_INVALIDARG, "it takes a value of type VT_DATE, not VT_R8."},
      {"Status", CComVariant(70000L), E_FAIL, "the value does not fit the column."},
      {"Notes", CComVariant(1L), E_INVALIDARG, "it takes a value of type VT_BSTR, not VT_I4."},
      {"FileLinks", Text(QStringLiteral("a.doc")), E_INVALIDARG, "it takes a value of type VT_DISPATCH, not VT_BSTR."},
  };
  for (const RefusedCase& c : cases) {
    const CComVariant before = Get(c.property);
    // Discards the log entries made so far, so the single entry expected below must come from this
    // one write.
    NewEvents();
    EXPECT_EQ(c.expected, Set(c.property, c.value)) << c.property;
    const TakenError error = TakeError();
    EXPECT_TRUE(error.description.endsWith(QString::fromUtf8(c.reason))) << c.property << ": "
                                                                          << error.description.toStdString();
    // The error's source ends in the version number .1, while the log entry checked below gives
    // the same name without it.
    EXPECT_EQ(QStringLiteral("Brackwater.ChangeManagement.TestDataSource.1"), error.source);
    EXPECT_EQ(IIDOf<vyMiddleLayerDataAccess::IDataSource>, error.guid);
    const QList<EventLogEntry> events = NewEvents();
    ASSERT_EQ(1, events.size());
    EXPECT_TRUE(events[0].text.startsWith(QStringLiteral(
        "Message Source: Brackwater.ChangeManagement.TestDataSource\nIDataSourceImpl::SetColumnValue()\n\n")));
    // FileLinks reads as an object, and comparing two object pointers would say nothing about the
    // links behind them.
    if (before.vt != VT_DISPATCH) {
      EXPECT_EQ(before, Get(c.property)) << c.property;
    }
  }
}

TEST_F(Routing, ANumberThatConvertsWithoutLossAndAnEmptyValueAreWritten) {
  struct Case {
    const char* property;
    CComVariant value;
    CComVariant stored;
  };
  // A CY counts ten-thousandths, so 123400 is 12.34. The amount -9.0e13 becomes -9.0e15
  // hundredths, still within 2^53, unlike the refused 1e14. An empty VARIANT is stored as the
  // column's own empty value: no text for Name, day 0 for Date.
  const Case cases[] = {
      {"ID", Short(42), CComVariant(42L)},
      {"Quantity", CComVariant(7L), Short(7)},
      {"Amount", CComVariant(CY{123400}), CComVariant(12.34)},
      {"Amount", CComVariant(-9.0e13), CComVariant(-9.0e13)},
      {"Status", Short(2), CComVariant(2L)},
      {"Name", CComVariant(), Text(QString())},
      {"Date", CComVariant(), CComVariant(0.0, VT_DATE)},
  };
  for (const Case& c : cases) {
    // Date and Name are filled again before each case, so the empty values have something to
    // clear.
    ASSERT_EQ(S_OK, Set("Date", CComVariant(45000.0, VT_DATE)));
    ASSERT_EQ(S_OK, Set("Name", Text(QStringLiteral("before"))));
    EXPECT_EQ(S_OK, Set(c.property, c.value)) << c.property;
    EXPECT_EQ(c.stored, Get(c.property)) << c.property;
  }
}

TEST_F(Routing, NamesAreExactAndUnknownNamesFailWithError) {
  CComVariant value;
  // The property is called Description, so the small first letter alone makes the name unknown.
  EXPECT_EQ(E_FAIL, Source()->GetColumnValue(CComBSTR(QStringLiteral("description")), &value));
  EXPECT_TRUE(TakeError().description.contains(QStringLiteral("\"description\"")));
  EXPECT_EQ(E_FAIL, Set("Orphan", Text(QStringLiteral("x"))));  // routed to no handler
  EXPECT_TRUE(TakeError().present);
  EXPECT_EQ(vyioStatus::ConvertToHRESULT(vyioStatus::Failed),
            Source()->GetColumnValue(CComBSTR(QStringLiteral("Missing")), &value));
}

TEST_F(Routing, RoutedNamesAreAnsweredByTheSubHandler) {
  ASSERT_EQ(S_OK, Set("Extra", Text(QStringLiteral("from the sub-handler"))));
  EXPECT_EQ(Text(QStringLiteral("from the sub-handler")), Get("Extra"));
  vyAlpha stored;
  // Reading the column from the cursor shows that the sub-handler wrote into this data source's
  // own row and not into a store of its own.
  Object()->Cursor()->GetColumnData(QStringLiteral("TEXTRA"), stored);
  EXPECT_EQ(QStringLiteral("from the sub-handler"), stored.Value());
  EXPECT_EQ(E_INVALIDARG, Set("Extra", Text(QString(81, u'e'))));  // the sub-handler's refusal comes back
}

TEST_F(Routing, FileLinksTravelAsStringCollections) {
  CComPtr<vyComUtils::IStringCollection> links;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &links));
  long index = -1;
  links->Add(CComBSTR(QStringLiteral("C:\\plans\\a.doc")), &index);
  links->Add(CComBSTR(QStringLiteral("C:\\plans\\b.xls")), &index);
  // The property takes a VT_DISPATCH, so the collection is handed over through its IDispatch and
  // queried back for its own interface after reading.
  CComQIPtr<IDispatch> dispatch(links.p);
  const CComVariant read = RoundTrip("FileLinks", CComVariant(dispatch.p));
  ASSERT_EQ(VT_DISPATCH, read.vt);
  CComQIPtr<vyComUtils::IStringCollection> back(read.pdispVal);
  ASSERT_TRUE(back);
  long count = 0;
  back->get_Count(&count);
  ASSERT_EQ(2, count);
  CComBSTR second;
  // Items count from 0, so this is the second link; checking it shows that the order survived too.
  back->Item(1, &second);
  EXPECT_EQ(QStringLiteral("C:\\plans\\b.xls"), second.ToQString());
}

TEST_F(Routing, TheMapsAreBuiltOncePerClassAndAgainOnlyAfterARefresh) {
  Get("Name");
  const int builds = CTestPropertyHandler::builds;
  // An earlier test in the same process may have built the maps already, so the exact count is
  // unknown. The checks below compare with this starting value instead.
  EXPECT_GE(builds, 1);
  CComPtr<TestObject> second = NewSource();
  ASSERT_EQ(S_OK, second->Open());
  CComVariant value;
  ASSERT_EQ(S_OK, second->GetColumnValue(CComBSTR(QStringLiteral("Name")), &value));
  Get("Name");
  EXPECT_EQ(builds, CTestPropertyHandler::builds);

  ASSERT_EQ(S_OK, second->RefreshCustomFields());
  // The refresh went through the second data source and shows on the first, since the request
  // belongs to the class. It sets a mark and builds nothing itself; the next access does the work
  // and clears the mark.
  EXPECT_TRUE(Object()->GetAccessor().IsRoutingRebuildRequested());
  Get("Name");  // the first access of any data source of the class rebuilds
  EXPECT_EQ(builds + 1, CTestPropertyHandler::builds);
  EXPECT_FALSE(Object()->GetAccessor().IsRoutingRebuildRequested());
  CComVariant again;
  ASSERT_EQ(S_OK, second->GetColumnValue(CComBSTR(QStringLiteral("Name")), &again));
  // The second source made the request, yet it finds the maps already rebuilt by the first and
  // must not build them again.
  EXPECT_EQ(builds + 1, CTestPropertyHandler::builds);
  ASSERT_EQ(S_OK, second->Close());
}

TEST_F(Routing, CustomFieldNamesCarryTheirIndex) {
  EXPECT_EQ(QStringLiteral("CustomFieldIndex3"), CPropertyHandlerCore::MakeCustomFieldPropertyName(3).ToQString());
  // Starting at -1 shows that the call wrote the 0 itself.
  long count = -1;
  ASSERT_EQ(S_OK, Object()->GetHandler()->GetCustomFieldCount(&count));
  EXPECT_EQ(0, count);
}

}  // namespace
}  // namespace datasourcetest
