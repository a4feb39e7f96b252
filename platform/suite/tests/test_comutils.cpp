// The COM-utility strings, pairs and pair collections, and the event logger.

#include "suitetest.h"

#include "suite/vyComUtils.h"
#include "suite/vyEventLogger.h"
#include "win/eventlog.h"

namespace {

using namespace suitetest;
using vyComUtils::ILoadString;
using vyComUtils::IPair;
using vyComUtils::IPairCollection;

// The ProgID is resolved to a CLSID first and the object is created from that. A failed lookup is
// recorded without stopping, as ASSERT macros need a void function, so callers check the returned
// pointer themselves.
CComPtr<ILoadString> stringsByProgId(const char* progId) {
  CLSID clsid{};
  EXPECT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(progId), &clsid));
  return Create<ILoadString>(clsid);
}

using ComUtilsStrings = SuiteTest;

TEST_F(ComUtilsStrings, DescribeEveryDataFileHResultOfTheSuiteUnderBothNames) {
  for (const char* progId : {vyComUtils::kStringsProgId, "vyComUtils.vyComUtilsStrings"}) {
    auto strings = stringsByProgId(progId);
    ASSERT_TRUE(strings) << progId;
    // 0x330 to 0x346 is 816 to 838, so 23 texts; the 828 read below (0x33C) is one of them.
    for (long id = 0x330; id <= 0x346; ++id) {
      CComBSTR text;
      ASSERT_EQ(S_OK, strings->GetString(id, &text)) << id;
      EXPECT_GT(text.Length(), 10u) << id;
    }
    CComBSTR text;
    EXPECT_EQ(S_OK, strings->GetString(828, &text));
    EXPECT_EQ(text.ToQString(), "No record has that key.");
  }
}

TEST_F(ComUtilsStrings, AMissingTextFailsAndLeavesTheOutParameterAlone) {
  auto strings = stringsByProgId(vyComUtils::kStringsProgId);
  OLECHAR sentinelText[] = u"as set";
  // Zero, the neighbours of the range on both sides (815 and 839) and a negative id. The last,
  // 0x10330, has 0x330 in its low 16 bits, so a lookup that cut the id to a word would find a
  // text.
  for (long id : {0L, 0x32FL, 0x347L, -1L, 0x10000L + 0x330L}) {
    // A plain array stands in for a BSTR: it is compared by address and must not be freed.
    BSTR out = sentinelText;
    EXPECT_EQ(E_FAIL, strings->GetString(id, &out)) << id;
    EXPECT_EQ(out, sentinelText);
  }
  EXPECT_EQ(E_POINTER, strings->GetString(828, nullptr));
}

class Pairs : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    collection = Create<IPairCollection>(vyComUtils::CLSID_PairCollection);
    pair = Create<IPair>(vyComUtils::CLSID_Pair);
    ASSERT_TRUE(collection && pair);
  }
  void TearDown() override {
    collection.Release();
    pair.Release();
    SuiteTest::TearDown();
  }

  // Refills the one shared pair and adds it. A refused key still returns S_OK and shows as index
  // -1; the start value -2 is neither that nor a position, so an index left unwritten is noticed.
  long add(const char* key, const CComVariant& value) {
    pair->put_Key(Text(key));
    pair->put_Value(value);
    long index = -2;
    EXPECT_EQ(S_OK, collection->Add(pair, &index));
    return index;
  }
  // The variant's type picks the lookup: a number is a zero-based position, a string is a key. A
  // failed lookup is recorded and gives an empty variant.
  CComVariant valueAt(const CComVariant& indexOrKey) {
    CComPtr<IPair> found;
    CComVariant value;
    EXPECT_EQ(S_OK, collection->Item(indexOrKey, &found));
    if (found) found->get_Value(&value);
    return value;
  }

  CComPtr<IPairCollection> collection;
  CComPtr<IPair> pair;
};

TEST_F(Pairs, TheCollectionKeepsTheKeyAndValueAPairHadWhenItWasAdded) {
  EXPECT_EQ(add("CommitmentID", CComVariant("C-100")), 0);
  EXPECT_EQ(add("JobID", CComVariant(42L)), 1);  // the same pair object, refilled
  long count = 0;
  collection->get_Count(&count);
  EXPECT_EQ(count, 2);
  // Had the collection kept the pair object itself, this entry would now read 42, as the second
  // add refilled it. The key is found whatever its case.
  EXPECT_EQ(valueAt(CComVariant("commitmentid")), CComVariant("C-100"));
  EXPECT_EQ(valueAt(CComVariant(1L)), CComVariant(42L));
  EXPECT_EQ(valueAt(CComVariant(short{0})), CComVariant("C-100"));
}

TEST_F(Pairs, EmptyAndRepeatedKeysAreRefusedWithMinusOne) {
  add("Key", CComVariant(1L));
  // Keys that differ in case alone count as repeated, and the value first stored stays.
  EXPECT_EQ(add("KEY", CComVariant(2L)), -1);
  EXPECT_EQ(add("", CComVariant(3L)), -1);
  long count = 0;
  collection->get_Count(&count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(valueAt(CComVariant("Key")), CComVariant(1L));
  // Starts as a valid position, so the -1 shows that Add writes the index even when it fails.
  long index = 0;
  EXPECT_EQ(E_INVALIDARG, collection->Add(nullptr, &index));
  EXPECT_EQ(index, -1);
}

TEST_F(Pairs, MissingItemsAndRemovalsFail) {
  add("a", CComVariant(1L));
  add("b", CComVariant(2L));
  CComPtr<IPair> found;
  // Two items sit at 0 and 1, so 2 is the first position past the end.
  EXPECT_EQ(E_INVALIDARG, collection->Item(CComVariant(2L), &found));
  EXPECT_EQ(E_INVALIDARG, collection->Item(CComVariant("c"), &found));
  EXPECT_EQ(S_OK, collection->Remove(CComVariant("A")));
  EXPECT_EQ(E_INVALIDARG, collection->Remove(CComVariant("a")));
  // Removing "a" closes the gap: "b" moves from position 1 to 0.
  EXPECT_EQ(valueAt(CComVariant(0L)), CComVariant(2L));
}

TEST_F(Pairs, APairResetsAndTheCollectionHandsItselfOut) {
  pair->put_Key(Text("k"));
  pair->put_Value(CComVariant("v"));
  EXPECT_EQ(S_OK, pair->Reset());
  CComBSTR key;
  CComVariant value;
  pair->get_Key(&key);
  pair->get_Value(&value);
  EXPECT_EQ(key.Length(), 0u);
  EXPECT_EQ(value.vt, VT_EMPTY);

  CComPtr<IUnknown> handedOut;
  ASSERT_EQ(S_OK, collection->HandOut(&handedOut));
  // IsEqualObject compares COM identity, so a copy with the same items would fail here.
  EXPECT_TRUE(handedOut.IsEqualObject(collection));
}

using EventLogger = SuiteTest;

TEST_F(EventLogger, WritesOneEntryUnderTheSuitesSourceWithTheCallersSource) {
  auto logger = Create<vyEventLogger::ILogger>(vyEventLogger::CLSID_Logger);
  ASSERT_TRUE(logger);
  ASSERT_EQ(S_OK, logger->LogEvent(1, 6, Text("Brackwater.ChangeManagement.Test\nMethod()"), Text("It failed.")));
  const auto entries = ReadEventLog();
  // Stops here on any other count, as the lines below index the first entry.
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].source, "Brackwater");
  EXPECT_EQ(entries[0].type, 6);
  EXPECT_EQ(entries[0].eventId, 1u);
  // The caller's source goes into the text, its own line break kept, and a blank line parts it
  // from the message. The entry's source field holds the suite's name instead.
  EXPECT_EQ(entries[0].text, "Message Source: Brackwater.ChangeManagement.Test\nMethod()\n\nIt failed.");
}

}  // namespace
