// The XML documents of contacts and view columns, and the view-detail cursor
// that keeps a pricing view's columns as rows.
#include "com/errorinfo.h"
#include "com/ptr.h"
#include "dataaccess/framework/ViewDetailCursor.h"
#include "core/contacts/xmldocuments.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlDocuments, ContactsAreWrittenInOrderAndReadBack) {
  CContactsXML empty;
  // An empty text counts as an empty document, not as an error. With no items, the list element is
  // left out as well.
  ASSERT_TRUE(empty.LoadXML(QString()));
  EXPECT_EQ(QStringLiteral("<Contacts/>"), empty.GetXML());

  CContactsXML contacts;
  contacts.AddContact(QStringLiteral("C7"), QStringLiteral("Ann & Bo \"Builders\""));
  contacts.AddContact(QStringLiteral("C8"), QStringLiteral("Zoë Müller"));
  const QString text = contacts.GetXML().value();
  // The ampersand and the quotation marks are escaped inside the attributes, while letters beyond
  // ASCII are written as they are.
  EXPECT_EQ(QStringLiteral("<Contacts><ContactList><Contact Id=\"C7\" Name=\"Ann &amp; Bo &quot;Builders&quot;\"/>"
                           "<Contact Id=\"C8\" Name=\"Zoë Müller\"/></ContactList></Contacts>"),
            text);
  CContactsXML read;
  ASSERT_TRUE(read.LoadXML(text));
  QString id;
  QString name;
  ASSERT_TRUE(read.GetContact(1, &id, &name));
  EXPECT_EQ(QStringLiteral("C8"), id);
  EXPECT_EQ(QStringLiteral("Zoë Müller"), name);
  // Index 2 is one past the end. The call must also clear both texts, which still hold the values
  // of C8 from the call before.
  EXPECT_FALSE(read.GetContact(2, &id, &name));
  EXPECT_TRUE(id.isEmpty() && name.isEmpty());
}

TEST(XmlDocuments, TextThatIsNotTheDocumentIsRefused) {
  // The four texts fail for different reasons: elements left open, no markup at all, a different
  // root element, and a second root after the first.
  for (const char* text : {"<Contacts><ContactList>", "not xml at all", "<Other><ContactList/></Other>",
                           "<Contacts></Contacts><Contacts/>"}) {
    CContactsXML contacts;
    EXPECT_FALSE(contacts.LoadXML(QString::fromUtf8(text))) << text;
    EXPECT_EQ(0, contacts.ItemCount());
  }
}

TEST(XmlDocuments, NestingDeeperThanTheDocumentIsRefused) {
  // With the two outer elements, 9 makes a depth of 11, which is already refused. The 40000 levels
  // check that a very deep text is turned down without exhausting the stack.
  for (const int depth : {9, 40000}) {
    const QString text = QStringLiteral("<Contacts><ContactList>") + QStringLiteral("<a>").repeated(depth) +
                         QStringLiteral("</a>").repeated(depth) + QStringLiteral("</ContactList></Contacts>");
    CContactsXML contacts;
    EXPECT_FALSE(contacts.LoadXML(text)) << depth;
    EXPECT_EQ(0, contacts.ItemCount());
  }
}

TEST(XmlDocuments, WhatIsWrittenReadsBackWhenTheTextDeclaresNamespaces) {
  // The declarations stand in four places: a prefix on the root, a default namespace on the root,
  // a prefix on the list and a prefix on the contact. A prefix such as c:Role is readable only
  // while its declaration is kept in reach, so writing must not lose it.
  const char* const texts[] = {
      R"(<Contacts xmlns:c="urn:contacts"><ContactList><Contact Id="C1" Name="Ann" c:Role="Owner"/></ContactList></Contacts>)",
      R"(<Contacts xmlns="urn:contacts"><ContactList><Contact Id="C1" Name="Ann"/></ContactList></Contacts>)",
      R"(<Contacts><ContactList xmlns:c="urn:contacts"><Contact Id="C1" Name="Ann" c:Role="Owner"/></ContactList></Contacts>)",
      R"(<Contacts><ContactList><Contact xmlns:c="urn:contacts" Id="C1" Name="Ann" c:Role="Owner"/></ContactList></Contacts>)",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    CContactsXML contacts;
    ASSERT_TRUE(contacts.LoadXML(QString::fromUtf8(text)));
    // The written text now mixes a loaded contact with one made here. In the second text the new
    // one must also be found again despite the default namespace.
    contacts.AddContact(QStringLiteral("C2"), QStringLiteral("Bo"));
    const std::optional<QString> written = contacts.GetXML();
    ASSERT_TRUE(written.has_value());
    CContactsXML read;
    ASSERT_TRUE(read.LoadXML(*written)) << written->toStdString();
    QString id;
    QString name;
    ASSERT_TRUE(read.GetContact(0, &id, &name));
    EXPECT_EQ(QStringLiteral("Ann"), name);
    ASSERT_TRUE(read.GetContact(1, &id, &name));
    EXPECT_EQ(QStringLiteral("Bo"), name);
    // The text that was read back must itself be writable, so repeated loading and saving does not
    // end in a failure.
    EXPECT_TRUE(read.GetXML().has_value());
  }
}

TEST(XmlDocuments, ALoadedDocumentIsWrittenBackAsItWasRead) {
  // Role and Zone are attributes the contact methods do not offer, yet they must survive, as must
  // the order of the attributes and the place of each namespace declaration.
  const char* const texts[] = {
      R"(<Contacts><ContactList><Contact Id="C1" Name="Ann" Role="Owner"/><Contact Id="C2" Name="Bo"/></ContactList></Contacts>)",
      R"(<Contacts xmlns:c="urn:contacts"><ContactList><Contact Id="C1" c:Role="Owner" Name="Ann"/></ContactList></Contacts>)",
      R"(<Contacts><ContactList><Contact xmlns:c="urn:contacts" Id="C1" Name="Ann" c:Role="Owner"/></ContactList></Contacts>)",
      R"(<Contacts><ContactList><Contact Zone="2" Name="A &amp; B" Id="C1"/></ContactList></Contacts>)",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    CContactsXML contacts;
    ASSERT_TRUE(contacts.LoadXML(QString::fromUtf8(text)));
    EXPECT_EQ(QString::fromUtf8(text), contacts.GetXML());
  }
  // Only the first list under the root holds the items, and only its own
  // item elements are items.
  CContactsXML nested;
  // Of the four Contact elements only C1 counts: X lies under another element, In lies inside a
  // contact, and C2 is in a second list. Whatever is not an item is dropped on writing, so such a
  // text does not come back unchanged.
  ASSERT_TRUE(nested.LoadXML(QStringLiteral(
      R"(<Contacts><Other><Contact Id="X"/></Other><ContactList><Contact Id="C1"><Contact Id="In"/></Contact><Note/>)"
      R"(</ContactList><ContactList><Contact Id="C2"/></ContactList></Contacts>)")));
  EXPECT_EQ(QStringLiteral(R"(<Contacts><ContactList><Contact Id="C1"/></ContactList></Contacts>)"), nested.GetXML());
}

TEST(XmlDocuments, TextThatXmlCannotCarryIsNeverWrittenChanged) {
  // These are a NUL, a control character, the noncharacter U+FFFE, a high surrogate with no low
  // one after it, and a low surrogate with no high one before it. XML 1.0 allows none of them, not
  // even as a character reference.
  for (const QString& name : {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("bell\a"),
                              QString(QChar(0xFFFE)), QStringLiteral("x") + QChar(0xD800),
                              QString(QChar(0xDC00)) + QStringLiteral("y")}) {
    CContactsXML contacts;
    contacts.AddContact(QStringLiteral("C1"), name);
    // The contact is accepted when added and the problem shows on writing: the result has no
    // value, which is different from an empty text.
    EXPECT_FALSE(contacts.GetXML().has_value());
  }
  CContactsXML fine;
  // An XML reader turns a raw tab or line break in an attribute into a space, so these must be
  // written as character references to come back. The emoji is a complete surrogate pair and
  // therefore allowed.
  fine.AddContact(QStringLiteral("C1"), QStringLiteral("Tab\tLine\r\nSmile \U0001F600"));
  ASSERT_TRUE(fine.GetXML().has_value());
  CContactsXML read;
  ASSERT_TRUE(read.LoadXML(*fine.GetXML()));
  QString id;
  QString name;
  ASSERT_TRUE(read.GetContact(0, &id, &name));
  EXPECT_EQ(name, QStringLiteral("Tab\tLine\r\nSmile \U0001F600"));
}

TEST(XmlDocuments, ViewColumnsReadSortAsANumberAndVisibleAsAFlag) {
  CViewDetailColumnsXML columns;
  // Column B covers the odd cases: its attributes are in another order, its Sort "x" is no number
  // and reads as 0, and its Visible "-1", the numeric value of VARIANT_TRUE, counts as visible
  // just as "1" does.
  ASSERT_TRUE(columns.LoadXML(QStringLiteral(
      "<ViewDetailColumns><ColumnList><Column Name=\"A\" Sort=\"7\" Visible=\"1\"/>"
      "<Column Visible=\"-1\" Name=\"B\" Sort=\"x\"/><Column Name=\"C\" Sort=\"2\" Visible=\"0\"/>"
      "</ColumnList></ViewDetailColumns>")));
  CViewDetailColumnsXML::Column column;
  const std::tuple<const char*, quint32, bool> expected[] = {{"A", 7, true}, {"B", 0, true}, {"C", 2, false}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(columns.GetColumn(i, &column));
    EXPECT_EQ(QString::fromLatin1(std::get<0>(expected[i])), column.name);
    EXPECT_EQ(std::get<1>(expected[i]), column.sort);
    EXPECT_EQ(std::get<2>(expected[i]), column.visible);
  }
  EXPECT_FALSE(columns.GetColumn(3, &column));
  CViewDetailColumnsXML written;
  // Writing uses 1 for a visible column, so a "-1" that was read does not have to keep its form in
  // a new document.
  written.AddColumn({QStringLiteral("Cost"), 3, true});
  EXPECT_EQ(QStringLiteral("<ViewDetailColumns><ColumnList><Column Name=\"Cost\" Sort=\"3\" Visible=\"1\"/>"
                           "</ColumnList></ViewDetailColumns>"),
            written.GetXML());
}

// A view file with the rows of two views.
class ViewDetail : public ::testing::Test {
 protected:
  void SetUp() override {
    // A function's static is initialised once, so the first SetUp declares the file kind and the
    // later ones merely see the stored result.
    static const bool declared = [] {
      vyioTableDecl table;
      table.number = 2;
      table.name = QStringLiteral("ViewColumns");
      table.columns = {vyioColumnDecl::Long(QStringLiteral("VDVID")), vyioColumnDecl::Long(QStringLiteral("VDSEQ")),
                       vyioColumnDecl::Alpha(QStringLiteral("VDNAME"), 80), vyioColumnDecl::Bool(QStringLiteral("VDVIS")),
                       vyioColumnDecl::Long(QStringLiteral("VDSORT"))};
      // The index keeps the rows of a view together and in sequence order, which is the order of
      // the expected lists below.
      table.indexes = {{0, {QStringLiteral("VDVID"), QStringLiteral("VDSEQ")}, true}};
      vyioFileDecl file;
      file.code = QStringLiteral("TVD");
      file.baseName = QStringLiteral("testviews");
      file.tables = {table};
      return vyioFileKinds::Declare(file);
    }();
    ASSERT_TRUE(declared);
    // The folder has to be set before the file is opened, because the file is created there.
    vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("views")));
    ASSERT_EQ(vyioStatus::Success, file_.OpenOrCreatePrenamed(QStringLiteral("TVD")));
    cursor_ = std::make_unique<CViewDetailCursor>(file_);
    // View 6 follows directly after view 5 in the index, so reading or deleting one row too far
    // would touch it. View 5 starts at sequence 0 and view 6 at 1, which covers both possible
    // starts.
    AddRow(5, 0, "zero", 9, true);
    AddRow(5, 1, "one", 8, false);
    AddRow(6, 1, "other view", 1, true);
  }
  void TearDown() override {
    // The cursor works on the file, so it goes before the file is closed.
    cursor_.reset();
    file_.Close();
    // Error information belongs to the thread and would otherwise remain for the next test.
    SetErrorInfo(0, nullptr);
  }

  // Inserts through a plain cursor, so the starting rows do not depend on the view-detail cursor
  // under test.
  void AddRow(long view, long sequence, const char* name, long sort, bool visible) {
    vyioCursor rows(file_, 2, 0);
    rows.Initialize();
    rows.SetColumnData(QStringLiteral("VDVID"), vyNum<long>(view));
    rows.SetColumnData(QStringLiteral("VDSEQ"), vyNum<long>(sequence));
    rows.SetColumnData(QStringLiteral("VDNAME"), vyAlpha(name));
    rows.SetColumnData(QStringLiteral("VDSORT"), vyNum<long>(sort));
    rows.SetColumnData(QStringLiteral("VDVIS"), vyBool(visible));
    ASSERT_EQ(vyioStatus::Success, rows.Insert(nullptr));
  }
  // The rows of a view as "sequence:name:sort:visible".
  QStringList Rows(long view) {
    QStringList rows;
    vyioCursor reader(file_, 2, 0);
    // Walks the whole table and filters by view afterwards. This is slower than a search but
    // independent of the code under test, and it would also find rows left at an unexpected
    // sequence.
    for (auto status = reader.FetchFirst(false); status == vyioStatus::Success; status = reader.FetchNext(false)) {
      vyNum<long> id, sequence, sort;
      vyAlpha name;
      vyBool visible;
      reader.GetColumnData(QStringLiteral("VDVID"), id);
      reader.GetColumnData(QStringLiteral("VDSEQ"), sequence);
      reader.GetColumnData(QStringLiteral("VDNAME"), name);
      reader.GetColumnData(QStringLiteral("VDSORT"), sort);
      reader.GetColumnData(QStringLiteral("VDVIS"), visible);
      if (id.Value() == view)
        rows << QStringLiteral("%1:%2:%3:%4").arg(sequence.Value()).arg(name.Value()).arg(sort.Value()).arg(visible.Value());
    }
    return rows;
  }
  // A view without columns answers S_OK and a null string, which becomes an empty text here. A
  // test that needs the null itself calls GetColumnsXML directly.
  QString Read() {
    CComBSTR xml;
    EXPECT_EQ(S_OK, cursor_->GetColumnsXML(&xml));
    return xml.ToQString();
  }
  HRESULT Put(const QString& text) { return cursor_->PutColumnsXML(SysAllocStringFromQString(text)); }

  vyioDataFile file_;
  std::unique_ptr<CViewDetailCursor> cursor_;
};

TEST_F(ViewDetail, TheRowsOfOneViewAreReadFromSequenceZeroOnAndNoFurther) {
  cursor_->SetViewID(5);
  EXPECT_EQ(QStringLiteral("<ViewDetailColumns><ColumnList><Column Name=\"zero\" Sort=\"9\" Visible=\"1\"/>"
                           "<Column Name=\"one\" Sort=\"8\" Visible=\"0\"/></ColumnList></ViewDetailColumns>"),
            Read());
  cursor_->SetViewID(7);
  CComBSTR none;
  ASSERT_EQ(S_OK, cursor_->GetColumnsXML(&none));
  // No rows is a success without a document; the cursor does not make up an empty
  // ViewDetailColumns element.
  EXPECT_EQ(nullptr, none.m_str);
}

TEST_F(ViewDetail, ASecondReadGivesTheKeptTextWithoutReadingTheRows) {
  cursor_->SetViewID(5);
  const QString first = Read();
  // The rows are gone from the file now, so an equal second text can come only from memory.
  ASSERT_EQ(vyioStatus::Success, cursor_->Delete());
  EXPECT_EQ(first, Read());
  // Setting the view drops the kept text even though the number is the same, so the next read goes
  // to the file and finds nothing.
  cursor_->SetViewID(5);
  EXPECT_TRUE(Read().isEmpty());
}

TEST_F(ViewDetail, AnUpdateReplacesTheViewsRowsInDocumentOrderAndLeavesTheNextView) {
  cursor_->SetViewID(5);
  ASSERT_EQ(S_OK, Put(QStringLiteral("<ViewDetailColumns><ColumnList><Column Name=\"c\" Sort=\"3\" Visible=\"-1\"/>"
                                     "<Column Name=\"a\" Sort=\"1\" Visible=\"0\"/>"
                                     "<Column Name=\"b\" Sort=\"2\" Visible=\"1\"/></ColumnList></ViewDetailColumns>")));
  ASSERT_EQ(vyioStatus::Success, cursor_->Update());
  // New rows are numbered from 1 in document order; Sort is stored but does not decide the order.
  // The former rows, among them the one at sequence 0, are gone, and a Visible of -1 is kept as 1.
  EXPECT_EQ(QStringList({"1:c:3:1", "2:a:1:0", "3:b:2:1"}), Rows(5));
  EXPECT_EQ(QStringList({"1:other view:1:1"}), Rows(6));

  // Putting an empty text is an order to remove the columns, unlike putting nothing, which leaves
  // the rows alone.
  ASSERT_EQ(S_OK, Put(QString()));  // an empty text: the view keeps no columns
  ASSERT_EQ(vyioStatus::Success, cursor_->Update());
  EXPECT_TRUE(Rows(5).isEmpty());
  EXPECT_EQ(1, Rows(6).size());
}

TEST_F(ViewDetail, AViewWhoseColumnsWereNotPutKeepsItsRows) {
  cursor_->SetViewID(6);
  Read();
  cursor_->SetViewID(5);  // another view fetched: the text of view 6 is forgotten
  // If the text of view 6 were still held, this update could write "other view" into view 5.
  ASSERT_EQ(vyioStatus::Success, cursor_->Update());
  EXPECT_EQ(QStringList({"0:zero:9:1", "1:one:8:0"}), Rows(5));
  // A null text given directly writes nothing and still counts as a success.
  EXPECT_EQ(vyioStatus::Success, cursor_->WriteColumns(9, nullptr));
  EXPECT_TRUE(Rows(9).isEmpty());
}

TEST_F(ViewDetail, MalformedColumnsAreRefusedAndWriteNothing) {
  cursor_->SetViewID(5);
  // The text is checked when it is put, so a malformed one never becomes pending and the update
  // below has nothing to write.
  EXPECT_EQ(E_INVALIDARG, Put(QStringLiteral("<ViewDetailColumns><ColumnList>")));
  CComPtr<IErrorInfo> info;
  // GetErrorInfo hands over the thread's error object and clears it, so it can be fetched once.
  ASSERT_EQ(S_OK, GetErrorInfo(0, &info));
  CComBSTR description;
  info->GetDescription(&description);
  EXPECT_FALSE(description.ToQString().isEmpty());
  ASSERT_EQ(vyioStatus::Success, cursor_->Update());
  EXPECT_EQ(2, Rows(5).size());
}

// The accessor face the column policy reads through.
class CursorAccess : public CColumnDataAccess {
 public:
  // All the data methods answer E_NOTIMPL, so a read or write that succeeds below must have gone
  // through the cursor set with SetColumnCursor and not through a column.
  HRESULT GetColumnData(const QString&, vyData&) override { return E_NOTIMPL; }
  HRESULT SetColumnData(const QString&, vyData&) override { return E_NOTIMPL; }
  HRESULT GetNotes(BSTR*) override { return E_NOTIMPL; }
  HRESULT SetNotes(BSTR) override { return E_NOTIMPL; }
  HRESULT GetFileLinks(vyComUtils::IStringCollection**) override { return E_NOTIMPL; }
  HRESULT SetFileLinks(vyComUtils::IStringCollection*) override { return E_NOTIMPL; }
  HRESULT GetColumnTypeInfo(IDataConnection*, const CPropertyColumnDataSpecBase&,
                            vyMiddleLayer::IPropertyTypeInfo*) override {
    return E_NOTIMPL;
  }
  HRESULT SetFindValue(const QString&, const vyData&) override { return E_NOTIMPL; }
  bool IsRoutingRebuildRequested() const override { return false; }
  void RequestRoutingRebuild(bool) override {}
};

TEST_F(ViewDetail, TheColumnsPropertyReadsAndPutsTheColumnsText) {
  CursorAccess access;
  CPropertyColumnDataSpec<CursorAccess, ViewDetail_ColumnDataPolicies> columns(QStringLiteral("VDNAME"));
  CComVariant value;
  EXPECT_EQ(E_FAIL, columns.GetValue(&access, &value));  // no view-detail cursor
  // The accessor gets a plain pointer while the fixture keeps ownership; the cursor outlives this
  // local accessor.
  access.SetColumnCursor(cursor_.get());
  cursor_->SetViewID(6);
  ASSERT_EQ(S_OK, columns.GetValue(&access, &value));
  EXPECT_EQ(CComVariant(QStringLiteral("<ViewDetailColumns><ColumnList><Column Name=\"other view\" Sort=\"1\" "
                                       "Visible=\"1\"/></ColumnList></ViewDetailColumns>")),
            value);
  // The property takes text alone. The refused number leaves nothing pending, so the put below
  // starts from a clean state.
  EXPECT_EQ(E_INVALIDARG, columns.SetValue(&access, CComVariant(3L)));
  // A root without a list is a valid document with no columns, so the update removes the one row
  // of view 6.
  const CComVariant text(QStringLiteral("<ViewDetailColumns/>"));
  ASSERT_EQ(S_OK, columns.SetValue(&access, text));
  ASSERT_EQ(vyioStatus::Success, cursor_->Update());
  EXPECT_TRUE(Rows(6).isEmpty());
}

TEST_F(ViewDetail, AFailedReadIsAnsweredNotHidden) {
  cursor_->SetViewID(5);
  // The view is set while the file is still open, so it is the read of the rows that fails.
  file_.Close();
  CComBSTR xml;
  // The file's status must come back as the error code. S_OK with a null string would look like a
  // view that has no columns.
  EXPECT_EQ(vyioStatus::ConvertToHRESULT(vyioStatus::FileNotOpen), cursor_->GetColumnsXML(&xml));
  EXPECT_EQ(nullptr, xml.m_str);
}

}  // namespace
