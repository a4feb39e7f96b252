// The contact list of a contacts document: taken with or without creation,
// its one item node moved from contact to contact, and stale after the
// document is loaded again.

#include "core/contacts/xmldocuments.h"

#include <gtest/gtest.h>

namespace {

TEST(ContactNodeList, AListTakenWithoutCreationReadsButWritesNothing) {
  CContactsXML contacts;
  ASSERT_TRUE(contacts.LoadXML(QStringLiteral(
      "<Contacts><ContactList><Contact Id=\"P-1\" Name=\"Ann Lee\"/><Contact Name=\"No Id\"/></ContactList></Contacts>")));
  CContactNodeList& list = contacts.GetContactList(false);
  ASSERT_EQ(list.Count(), 2);
  CContactNode& node = list.Item(1);
  EXPECT_EQ(node.GetId(), "");  // a missing attribute reads as empty
  EXPECT_EQ(node.GetName(), "No Id");
  EXPECT_EQ(list.Item(0).GetName(), "Ann Lee");  // the same node, moved
  EXPECT_EQ(&list.Item(0), &node);
  EXPECT_FALSE(node.SetName("Changed"));
  EXPECT_EQ(list.AppendItem().GetId(), "");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(2).GetName(), "");  // beyond the count: no contact

  CContactsXML empty;
  ASSERT_TRUE(empty.LoadXML({}));
  EXPECT_EQ(empty.GetContactList(false).Count(), 0);
  EXPECT_EQ(empty.GetXML(), "<Contacts/>");
  EXPECT_EQ(empty.GetContactList(true).Count(), 0);
  EXPECT_EQ(empty.GetXML(), "<Contacts><ContactList/></Contacts>");  // the list is made first
}

TEST(ContactNodeList, ACreatingListWritesAndANewLoadMakesItsNodeStale) {
  CContactsXML contacts;
  ASSERT_TRUE(contacts.LoadXML({}));
  CContactNodeList& list = contacts.GetContactList(true);
  CContactNode& added = list.AppendItem();
  EXPECT_TRUE(added.SetId("C-1"));
  EXPECT_TRUE(added.SetName("Carla Works"));
  EXPECT_EQ(contacts.GetXML(), "<Contacts><ContactList><Contact Id=\"C-1\" Name=\"Carla Works\"/></ContactList></Contacts>");

  CContactNode& first = list.Item(0);
  ASSERT_TRUE(contacts.LoadXML(QStringLiteral("<Contacts><ContactList><Contact Id=\"P-9\" Name=\"Other\"/>"
                                               "</ContactList></Contacts>")));
  EXPECT_EQ(first.GetName(), "");  // positioned before the load
  EXPECT_FALSE(first.SetName("Lost"));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Item(0).GetName(), "Other");
}

}  // namespace
