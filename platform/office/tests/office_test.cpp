// The Office object models played as a user plays them: bars and their
// controls, custom properties kept in a document's file, Excel's workbook
// events, and the universal names of mapped folders.
#include "office/excel.h"
#include "office/universalname.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/dispevents.h"
#include "com/variant.h"
#include "testsupport/testenv.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace office;

CComModule theModule;  // the object kit wants one per program

namespace {

// Records the events that reach it: (DISPID, first argument as an object).
struct EventLog {
  // The pointers hold no reference of their own; the tests compare them and do not call through
  // them.
  std::vector<std::pair<DISPID, IDispatch*>> seen;
  // The answer given to an event whose last argument is a by-reference flag; VARIANT_TRUE cancels
  // the save or close that raised it.
  VARIANT_BOOL cancelWith = VARIANT_FALSE;
  std::vector<VARIANT_BOOL> saveAsUI;

  // The sink's callback captures this log by address, so the log must stay in place and outlive
  // the connection; tests declare it before their Connection. EXPECT is used because a fatal
  // ASSERT cannot stand in a function that returns a value.
  CComPtr<IUnknown> SinkFor(const IID& iid) {
    CComPtr<IUnknown> sink;
    EXPECT_EQ(S_OK, CreateDispEventSink(iid, [this](DISPID id, DISPPARAMS& params) { Record(id, params); }, &sink));
    return sink;
  }
  void Record(DISPID id, DISPPARAMS& params) {
    VARIANT* first = DispEventArgument(params, 0);
    seen.emplace_back(id, first && first->vt == VT_DISPATCH ? first->pdispVal : nullptr);
    // Three arguments are taken to be a before-save event: the workbook, the save-as flag, then
    // the cancel flag.
    if (params.cArgs == 3) saveAsUI.push_back(DispEventArgument(params, 1)->boolVal);
    // With no arguments, cArgs - 1 would wrap round in an unsigned count, so index 0 is asked for
    // and the result is tested before use.
    VARIANT* last = DispEventArgument(params, params.cArgs ? params.cArgs - 1 : 0);
    if (last && last->vt == (VT_BOOL | VT_BYREF)) *last->pboolVal = cancelWith;
  }
  std::vector<DISPID> Ids() const {
    std::vector<DISPID> ids;
    for (const auto& [id, object] : seen) ids.push_back(id);
    return ids;
  }
};

// Connects `sink` to `source`'s point for `iid` for the life of the object.
class Connection {
 public:
  // Keeps the cookie from Advise, which the destructor needs to disconnect. Failures are only
  // recorded, since a constructor cannot use the fatal ASSERT macros.
  Connection(IUnknown* source, const IID& iid, IUnknown* sink) {
    CComQIPtr<IConnectionPointContainer> container(source);
    EXPECT_TRUE(container);
    if (container) container->FindConnectionPoint(iid, &point_);
    if (point_) EXPECT_EQ(S_OK, point_->Advise(sink, &cookie_));
  }
  ~Connection() {
    if (point_) point_->Unadvise(cookie_);
  }

 private:
  CComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

// Takes over the string: Attach makes `held` its owner, which frees it on return. A caller may
// reuse its BSTR variable for another getter but must not read the old pointer.
QString Text(BSTR text) {
  CComBSTR held;
  held.Attach(text);
  return held.ToQString();
}

TEST(CommandBarsTest, BarsAreFoundByIndexAndControlsByTypeAndTag) {
  CComPtr<CommandBars> bars;
  ASSERT_EQ(S_OK, CreateCommandBars(&bars));
  CComPtr<CommandBar> first, second;
  ASSERT_EQ(S_OK, bars->Add(CComBSTR(u"Standard"), 1, VARIANT_FALSE, &first));
  ASSERT_EQ(S_OK, bars->Add(CComBSTR(u"Log"), 1, VARIANT_TRUE, &second));
  long index = 0;
  second->get_Index(&index);
  EXPECT_EQ(1, index);
  first->get_Index(&index);
  EXPECT_EQ(2, index);

  CComPtr<CommandBarControl> button, plain, combo, found;
  // `plain` comes first and has no tag, so the search for "Mine" has to pass over a control of the
  // right type to reach `button`.
  ASSERT_EQ(S_OK, second->AddControl(msoControlButton, VARIANT_TRUE, &plain));
  ASSERT_EQ(S_OK, second->AddControl(msoControlButton, VARIANT_TRUE, &button));
  ASSERT_EQ(S_OK, second->AddControl(msoControlDropdown, VARIANT_TRUE, &combo));
  button->put_Tag(CComBSTR(u"Mine"));
  EXPECT_EQ(S_OK, second->FindControl(msoControlButton, CComBSTR(u"Mine"), &found));
  EXPECT_EQ(button.p, found.p);
  // A null tag matches on type alone; the dropdown was never tagged.
  EXPECT_EQ(S_OK, second->FindControl(msoControlDropdown, nullptr, &found));
  EXPECT_EQ(combo.p, found.p);
  // No match is S_FALSE, which SUCCEEDED accepts, so callers must compare with S_OK or look at the
  // pointer. `found` still held the combo, so this also shows that it is cleared.
  EXPECT_EQ(S_FALSE, second->FindControl(msoControlButton, CComBSTR(u"Other"), &found));
  EXPECT_EQ(nullptr, found.p);
  EXPECT_EQ(E_NOTIMPL, button->AddItem(CComBSTR(u"x")));

  // Only the bar added with VARIANT_TRUE goes, leaving a count of 1. The test's own references
  // keep that bar and its combo alive, yet cut off: their calls now return E_FAIL.
  ASSERT_EQ(S_OK, bars->ForgetTemporary());
  long count = 0;
  bars->get_Count(&count);
  EXPECT_EQ(1, count);
  EXPECT_EQ(E_FAIL, second->get_Index(&index));
  EXPECT_EQ(E_FAIL, combo->Execute());
}

TEST(CommandBarsTest, UsersClickButtonsPickItemsAndCloseBars) {
  CComPtr<CommandBars> bars;
  ASSERT_EQ(S_OK, CreateCommandBars(&bars));
  CComPtr<CommandBar> bar;
  ASSERT_EQ(S_OK, bars->Add(CComBSTR(u"Log"), 1, VARIANT_FALSE, &bar));
  CComPtr<CommandBarControl> button, combo;
  bar->AddControl(msoControlButton, VARIANT_FALSE, &button);
  bar->AddControl(msoControlDropdown, VARIANT_FALSE, &combo);
  EventLog events;
  Connection clicks(button, DIID_CommandBarButtonEvents, events.SinkFor(DIID_CommandBarButtonEvents));
  Connection changes(combo, DIID_CommandBarComboBoxEvents, events.SinkFor(DIID_CommandBarComboBoxEvents));
  Connection updates(bars, DIID_CommandBarsEvents, events.SinkFor(DIID_CommandBarsEvents));

  combo->AddItem(CComBSTR(u"Select Job"));
  combo->AddItem(CComBSTR(u"1 - Hall"));
  // Items count from 1: with two in the list, 3 is out of range and 2 picks "1 - Hall".
  EXPECT_EQ(E_INVALIDARG, combo->put_ListIndex(3));
  ASSERT_EQ(S_OK, combo->put_ListIndex(2));
  BSTR text = nullptr;
  combo->get_Text(&text);
  EXPECT_EQ(QStringLiteral("1 - Hall"), Text(text));
  ASSERT_EQ(S_OK, combo->Execute());
  ASSERT_EQ(S_OK, button->Execute());
  button->put_Enabled(VARIANT_FALSE);
  EXPECT_EQ(E_ACCESSDENIED, button->Execute());
  bar->put_Visible(VARIANT_TRUE);
  ASSERT_EQ(S_OK, bar->CloseByUser());
  VARIANT_BOOL visible = VARIANT_TRUE;
  bar->get_Visible(&visible);
  EXPECT_EQ(VARIANT_FALSE, visible);

  // Choosing the item and running the combo log one event between them, the button's click one and
  // the bars' update one. The click refused while disabled adds none.
  ASSERT_EQ(3u, events.seen.size());
  EXPECT_EQ(static_cast<IDispatch*>(combo.p), events.seen[0].second);
  EXPECT_EQ(static_cast<IDispatch*>(button.p), events.seen[1].second);
  EXPECT_EQ(kBarsOnUpdate, events.seen[2].first);
}

TEST(CommandBarsTest, ATaggedButtonsClickReachesEveryButtonOfItsTagInTheProgram) {
  CComPtr<CommandBars> first, second, other;
  ASSERT_EQ(S_OK, CreateCommandBars(&first));
  // Passing `first` puts the second set of bars in the same program; `other`, made without it,
  // stands for a separate program.
  ASSERT_EQ(S_OK, CreateCommandBars(&second, first));
  ASSERT_EQ(S_OK, CreateCommandBars(&other));
  const auto addButton = [](CommandBars* bars, const char16_t* tag) {
    CComPtr<CommandBar> bar;
    bars->Add(CComBSTR(u"Log"), 1, VARIANT_FALSE, &bar);
    CComPtr<CommandBarControl> button;
    bar->AddControl(msoControlButton, VARIANT_FALSE, &button);
    bar->put_Visible(VARIANT_TRUE);
    button->put_Tag(CComBSTR(tag));
    return button;
  };
  CComPtr<CommandBarControl> heard = addButton(first, u"Log");
  CComPtr<CommandBarControl> clicked = addButton(second, u"Log");
  CComPtr<CommandBarControl> otherTag = addButton(second, u"Other");
  CComPtr<CommandBarControl> otherProgram = addButton(other, u"Log");
  EventLog events;
  Connection clicks(heard, DIID_CommandBarButtonEvents, events.SinkFor(DIID_CommandBarButtonEvents));
  first.Release();  // the first window is gone; its button is still held

  // All three clicks succeed, but `heard` is told of just the first: same tag and same program.
  // The second differs in tag, the third in program. The event names the button that was clicked,
  // not the one whose sink receives it.
  ASSERT_EQ(S_OK, clicked->Execute());
  ASSERT_EQ(S_OK, otherTag->Execute());
  ASSERT_EQ(S_OK, otherProgram->Execute());
  ASSERT_EQ(1u, events.seen.size());
  EXPECT_EQ(static_cast<IDispatch*>(clicked.p), events.seen[0].second);
}

TEST(DocumentPropertiesTest, PropertiesKeepTheirTypeAndSurviveTheFile) {
  CComPtr<DocumentProperties> properties;
  ASSERT_EQ(S_OK, CreateDocumentProperties(&properties));
  // A short goes in and a VT_BOOL comes out below: the declared property type decides what is
  // kept. VARIANT_TRUE is -1, hence the value.
  ASSERT_EQ(S_OK, properties->Add(CComBSTR(u"Flag"), VARIANT_FALSE, msoPropertyTypeBoolean, CComVariant(short(-1)),
                                  nullptr, nullptr));
  ASSERT_EQ(S_OK, properties->Add(CComBSTR(u"Id"), VARIANT_FALSE, msoPropertyTypeNumber, CComVariant(42L), nullptr,
                                  nullptr));
  ASSERT_EQ(S_OK, properties->Add(CComBSTR(u"Folder"), VARIANT_FALSE, msoPropertyTypeString,
                                  CComVariant(u"/data/A"), nullptr, nullptr));
  // Names are compared without regard to case, so "ID" clashes with "Id". The next Add is refused
  // because its text is no number. Three properties remain.
  EXPECT_EQ(E_INVALIDARG, properties->Add(CComBSTR(u"ID"), VARIANT_FALSE, msoPropertyTypeNumber, CComVariant(1L),
                                          nullptr, nullptr));
  EXPECT_EQ(E_INVALIDARG, properties->Add(CComBSTR(u"Bad"), VARIANT_FALSE, msoPropertyTypeNumber,
                                          CComVariant(u"text"), nullptr, nullptr));

  CComPtr<DocumentProperty> flag;
  ASSERT_EQ(S_OK, properties->get_Item(CComVariant(u"flag"), &flag));
  CComVariant value;
  flag->get_Value(&value);
  EXPECT_EQ(VT_BOOL, value.vt);
  EXPECT_EQ(VARIANT_TRUE, value.boolVal);

  const QString file = vytest::MakeTestFolder(QStringLiteral("docfile")) + QStringLiteral("/a.doc");
  ASSERT_EQ(S_OK, WriteDocumentFile(file, properties, QStringLiteral("body")));
  // The file is read into an existing set, so a new empty one shows that the values come from the
  // file and not from memory.
  CComPtr<DocumentProperties> read;
  CreateDocumentProperties(&read);
  QString content;
  ASSERT_EQ(S_OK, ReadDocumentFile(file, read, &content));
  EXPECT_EQ(QStringLiteral("body"), content);
  CComPtr<DocumentProperty> id;
  ASSERT_EQ(S_OK, read->get_Item(CComVariant(u"Id"), &id));
  value.Clear();
  id->get_Value(&value);
  EXPECT_EQ(VT_I4, value.vt);
  EXPECT_EQ(42, value.lVal);

  ASSERT_EQ(S_OK, id->Delete());
  EXPECT_EQ(E_INVALIDARG, read->get_Item(CComVariant(u"Id"), &id));
  long count = 0;
  read->get_Count(&count);
  EXPECT_EQ(2, count);
  EXPECT_EQ(E_INVALIDARG, ReadDocumentFile(file + QStringLiteral(".missing"), read, nullptr));
}

class ExcelTest : public ::testing::Test {
 protected:
  // The sink is connected before any workbook is added, so the log misses none. A failed ASSERT
  // here makes gtest skip the test body.
  void SetUp() override {
    ASSERT_EQ(S_OK, excel::CreateApplication(&excel_));
    connection_ = std::make_unique<Connection>(excel_, excel::DIID_AppEvents, events_.SinkFor(excel::DIID_AppEvents));
    excel_->get_Workbooks(&workbooks_);
    folder_ = vytest::MakeTestFolder(QStringLiteral("excel"));
  }
  void TearDown() override { connection_.reset(); }

  CComPtr<excel::_Application> excel_;
  CComPtr<excel::Workbooks> workbooks_;
  EventLog events_;
  std::unique_ptr<Connection> connection_;
  QString folder_;
};

TEST_F(ExcelTest, TheApplicationSaysItIsExcelThroughItsTypeInformation) {
  CComPtr<ITypeInfo> info;
  ASSERT_EQ(S_OK, excel_->GetTypeInfo(0, 0x800, &info));
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(S_OK, info->GetTypeAttr(&attributes));
  EXPECT_EQ(MakeGuid("000208D5-0000-0000-C000-000000000046"), attributes->guid);
  // A TYPEATTR has to go back through the ITypeInfo that gave it, so its guid is read first.
  info->ReleaseTypeAttr(attributes);
}

TEST_F(ExcelTest, ANewWorkbookSavedAsFromTheCloseDialogTakesItsPath) {
  CComPtr<excel::_Workbook> book;
  ASSERT_EQ(S_OK, workbooks_->Add(&book));
  BSTR name = nullptr;
  book->get_FullName(0, &name);
  EXPECT_EQ(QStringLiteral("Book1"), Text(name));
  book->Edit(CComBSTR(u"figures"));
  const QString path = folder_ + QStringLiteral("/costs.xls");
  // The book has no file yet, so Close has to use the path given here, as a save-as would; the one
  // saveAsUI entry below is therefore VARIANT_TRUE.
  ASSERT_EQ(S_OK, book->Close(VARIANT_TRUE, CComBSTR(path)));
  book->get_FullName(0, &name);
  EXPECT_EQ(path, Text(name));
  // Close asks first, the save asks second, and the workbook is deactivated only once both have
  // gone through.
  EXPECT_EQ((std::vector<DISPID>{excel::kNewWorkbook, excel::kWorkbookActivate, excel::kWorkbookBeforeClose,
                                 excel::kWorkbookBeforeSave, excel::kWorkbookDeactivate}),
            events_.Ids());
  EXPECT_EQ(std::vector<VARIANT_BOOL>{VARIANT_TRUE}, events_.saveAsUI);

  CComPtr<excel::_Workbook> again;
  ASSERT_EQ(S_OK, workbooks_->Open(CComBSTR(path), VARIANT_TRUE, &again));
  VARIANT_BOOL readOnly = VARIANT_FALSE;
  again->get_ReadOnly(&readOnly);
  EXPECT_EQ(VARIANT_TRUE, readOnly);
  EXPECT_EQ(E_ACCESSDENIED, again->Save());
  CComPtr<excel::_Workbook> active;
  excel_->get_ActiveWorkbook(&active);
  EXPECT_EQ(again.p, active.p);
}

TEST_F(ExcelTest, ACancelledSaveOrCloseChangesNothing) {
  CComPtr<excel::_Workbook> book;
  ASSERT_EQ(S_OK, workbooks_->Add(&book));
  events_.cancelWith = VARIANT_TRUE;
  const QString path = folder_ + QStringLiteral("/kept.xls");
  // S_FALSE marks a cancelled call: no error, but nothing was done. The missing file and the
  // unchanged count of 1 confirm it.
  EXPECT_EQ(S_FALSE, book->SaveAs(CComBSTR(path)));
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(S_FALSE, book->Close(VARIANT_FALSE, nullptr));
  long count = 0;
  workbooks_->get_Count(&count);
  EXPECT_EQ(1, count);
}

TEST_F(ExcelTest, ActivatingAnotherWorkbookDeactivatesTheFirst) {
  CComPtr<excel::_Workbook> first, second;
  workbooks_->Add(&first);
  workbooks_->AddEmbedded(&second);
  VARIANT_BOOL inPlace = VARIANT_FALSE;
  second->get_IsInplace(&inPlace);
  EXPECT_EQ(VARIANT_TRUE, inPlace);
  // Drops the events of adding, so the pair below comes from Activate alone. The embedded
  // workbook, added last, is active until then.
  events_.seen.clear();
  ASSERT_EQ(S_OK, first->Activate());
  ASSERT_EQ(2u, events_.seen.size());
  EXPECT_EQ(std::make_pair(excel::kWorkbookDeactivate, static_cast<IDispatch*>(second.p)), events_.seen[0]);
  EXPECT_EQ(std::make_pair(excel::kWorkbookActivate, static_cast<IDispatch*>(first.p)), events_.seen[1]);
}

TEST(UniversalNameTest, MappedFoldersGiveTheShareAndOthersNothing) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Network\\J"), &key));
  RegSetValueEx(key, QStringLiteral("LocalPath"), QStringLiteral("/mnt/jobs/"));
  RegSetValueEx(key, QStringLiteral("RemotePath"), QStringLiteral("//files/jobs"));
  RegCloseKey(key);

  // The starting text "unchanged" must survive a failed lookup. "/mnt/jobsold" begins with the
  // mapped folder's name but is another folder, while "/mnt/jobs" itself has an empty rest and
  // gives the bare share.
  struct Case {
    const char* path;
    DWORD result;
    const char* universal;
  } cases[] = {
      {"/mnt/jobs/1042/a.doc", ERROR_SUCCESS, "//files/jobs/1042/a.doc"},
      {"/MNT/Jobs/b.doc", ERROR_SUCCESS, "//files/jobs/b.doc"},
      {"/mnt/jobs", ERROR_SUCCESS, "//files/jobs"},
      {"/mnt/jobsold/c.doc", kNotConnected, "unchanged"},
      {"/home/c.doc", kNotConnected, "unchanged"},
  };
  for (const Case& each : cases) {
    QString universal = QStringLiteral("unchanged");
    EXPECT_EQ(each.result, GetUniversalName(QString::fromLatin1(each.path), &universal)) << each.path;
    EXPECT_EQ(QString::fromLatin1(each.universal), universal) << each.path;
  }
  EXPECT_TRUE(IsUniversalPath(QStringLiteral("\\\\files\\jobs")));
  EXPECT_TRUE(IsUniversalPath(QStringLiteral("//files/jobs")));
  EXPECT_FALSE(IsUniversalPath(QStringLiteral("/mnt/jobs")));
  // Removes the whole Network key with J under it, so the mapping does not reach later tests.
  RegDeleteTree(HKEY_CURRENT_USER, QStringLiteral("Network"));
}

}  // namespace
