// The log window's cache of the entry's property type information: names
// and places, and the collection the entry class hands out, got once.

#include "corrlog/view/PropertyTypeInfoCache.h"
#include "jobcostfolder.h"

#include "com/bstr.h"
#include "dataaccess/framework/TypeConverters.h"
#include "suite/dataaccess/vyPropertyTypeInfo.h"
#include "suite/vyObjectFactory.h"

#include <gtest/gtest.h>

namespace {

// The entry grid's cache is reached through a static accessor and outlives a single test, so
// TearDown releases it, and does so before the teardown of the base class, whose factory manager
// supplied the collection.
class PropertyTypeInfoCacheTest : public sharedtest::JobCostFolder {
 protected:
  void TearDown() override {
    PropertyTypeInfoCache::ReleaseEntryGrid();
    JobCostFolder::TearDown();
  }
  static QString NameOf(vyMiddleLayer::IPropertyTypeInfo* info) {
    CComBSTR name;
    // Uses EXPECT because the ASSERT macros return without a value, which a helper returning
    // QString cannot do.
    EXPECT_EQ(S_OK, info->get_PropertyName(&name));
    return name.ToQString();
  }
};

TEST_F(PropertyTypeInfoCacheTest, TheCacheFindsEachPropertyByNameAndGetsItsCollectionOnce) {
  CComQIPtr<IObjectFactory> factory(FactoryManager());
  ASSERT_TRUE(factory);
  ASSERT_EQ(PropertyTypeInfoCache::EntryGridProperties().size(), 20);
  PropertyTypeInfoCache& cache = PropertyTypeInfoCache::EntryGrid();
  CComPtr<vyMiddleLayer::IPropertyTypeInfoCollection> infos;
  ASSERT_EQ(S_OK, cache.GetTypeInfoCollection(factory, PropertyTypeInfoCache::EntryGridProperties(), &infos)) << sharedtest::ErrorText();
  long count = 0;
  ASSERT_EQ(S_OK, infos->get_Count(&count));
  EXPECT_EQ(count, 20);
  for (const QString& name : PropertyTypeInfoCache::EntryGridProperties()) {
    CComPtr<vyMiddleLayer::IPropertyTypeInfo> info;
    // ASSERT stops at the first missing name, since NameOf would otherwise go through a null
    // pointer.
    ASSERT_EQ(S_OK, cache.Find(name, &info)) << name.toStdString();
    EXPECT_EQ(NameOf(info), name);
  }
  CComPtr<vyMiddleLayer::IPropertyTypeInfo> status;
  ASSERT_EQ(S_OK, cache.Find(QStringLiteral("Status"), &status));
  short list = 0;
  ASSERT_EQ(S_OK, status->get_LookupId(&list));
  EXPECT_EQ(list, 646);

  // The two flags derived from the notes and file links are Booleans.
  for (const char* flag : {"AttachmentsExist", "FileLinksExist"}) {
    CComPtr<vyMiddleLayer::IPropertyTypeInfo> info;
    ASSERT_EQ(S_OK, cache.Find(QString::fromLatin1(flag), &info)) << flag;
    long code = 0;
    ASSERT_EQ(S_OK, info->get_TypeCode(&code));
    EXPECT_EQ(code, vyPOTypeConverters::kBool) << flag;
  }

  CComPtr<vyMiddleLayer::IPropertyTypeInfo> none;
  EXPECT_EQ(E_INVALIDARG, cache.Find(QStringLiteral("status"), &none));  // names compare with case
  // Notes is a stored property of the entry but not one of the grid's names, so it is refused just
  // like a misspelt name.
  EXPECT_EQ(E_INVALIDARG, cache.Find(QStringLiteral("Notes"), &none));
  // Got once: a second call hands out the same collection.
  CComPtr<vyMiddleLayer::IPropertyTypeInfoCollection> again;
  // The null factory and empty name list show that the cache needs neither once it holds a
  // collection. Comparing the pointers then proves identity, not just equal contents.
  ASSERT_EQ(S_OK, cache.GetTypeInfoCollection(nullptr, {}, &again));
  EXPECT_EQ(again.p, infos.p);
}

TEST_F(PropertyTypeInfoCacheTest, ADriversOwnCacheKeepsTheNamesItWasGiven) {
  PropertyTypeInfoCache lists;
  ASSERT_EQ(S_OK, lists.Initialize(QStringList{"Status", "Urgency", "SentVia", "Type"}));
  CComPtr<vyMiddleLayer::IPropertyTypeInfo> info;
  // Initialize alone does not make the names findable. Until GetTypeInfoCollection has run, even a
  // listed name gives E_FAIL, whereas E_INVALIDARG is the answer of a filled cache to a name it
  // does not know.
  EXPECT_EQ(E_FAIL, lists.Find(QStringLiteral("Urgency"), &info));  // not got yet
  CComQIPtr<IObjectFactory> factory(FactoryManager());
  CComPtr<vyMiddleLayer::IPropertyTypeInfoCollection> infos;
  // Subject is passed here, but the four names from Initialize win, so the count below is 4 and
  // not 1.
  ASSERT_EQ(S_OK, lists.GetTypeInfoCollection(factory, {QStringLiteral("Subject")}, &infos));
  long count = 0;
  ASSERT_EQ(S_OK, infos->get_Count(&count));
  EXPECT_EQ(count, 4);
  ASSERT_EQ(S_OK, lists.Find(QStringLiteral("SentVia"), &info));
  EXPECT_EQ(NameOf(info), QStringLiteral("SentVia"));
}

}  // namespace
