// The Word add-in played through Word's object model: its template, the
// checks of "Add to Log", a mail's click handed to Outlook's add-in, and the
// documents folder of a new document closed with a pending entry.
#include "corrlog/addin/AddinSettings.h"
#include "corrlog/addin/qzAddin.h"
#include "corrlog/addin/qzDocApplicationAddin.h"
#include "corrlog/addin/qzOutlookAddin.h"
#include "corrlog/addin/qzWordAddin.h"
#include "scriptedcorrlog.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "office/outlook.h"
#include "office/word.h"
#include "testsupport/testenv.h"
#include "win/eventlog.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

// The module that the class factories below are tied to.
extern CComModule theModule;

namespace {

using office::CommandBarControl;
using office::CommandBars;
using scripted::Phrase;
using scripted::Script;
using word::_Document;

// The programs running while a test needs them: Outlook (0) and Word (1),
// handed out by their classes.
IUnknown* running[2] = {};

// The factory's creator, which makes nothing: it hands out the program in slot `N`. The slot is a
// template argument because a plain function has nowhere else to keep it. An empty slot answers
// E_FAIL, as if the program were not running.
template <int N>
HRESULT GiveRunning(IUnknown*, REFIID iid, void** out) {
  return running[N] ? running[N]->QueryInterface(iid, out) : E_FAIL;
}

// The slot holds a bare pointer without a reference, so the caller must keep `program` alive until
// the slot is cleared, and must revoke the returned cookie. The fixture does both through its
// members and `TearDown`.
template <int N>
DWORD RegisterRunning(REFCLSID clsid, IUnknown* program) {
  running[N] = program;
  CComObjectNoLock<CComClassFactory>* factory = nullptr;
  CComObjectNoLock<CComClassFactory>::CreateInstance(&factory);
  CComPtr<IUnknown> held(factory->GetUnknown());
  factory->SetCreator(&GiveRunning<N>, &theModule);
  DWORD cookie = 0;
  EXPECT_EQ(S_OK, CoRegisterClassObject(clsid, held, CLSCTX_ALL, 0, &cookie));
  return cookie;
}

// Gives each test a scripted log, a folder of its own and the programs it starts. Tests call
// `StartOutlook` or `StartWord` themselves, since the order and the version of Word matter to some
// of them.
class WordAddinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted::ResetScript();
    classes_ = std::make_unique<scripted::ScriptedClasses>();
    folder_ = vytest::MakeTestFolder(QStringLiteral("wordaddin"));
    dataHome_ = qgetenv("XDG_DATA_HOME");
    // Moves the user's data folder into the test folder, so Word's startup folder, and the
    // template made there, do not touch the real one.
    qputenv("XDG_DATA_HOME", (folder_ + QStringLiteral("/data")).toUtf8());
    cwd_ = QDir::currentPath();
    // The number in brackets names the job's folder: job 7 gets "Jobs/1042" under the test folder.
    Script().jobs = {{7, QStringLiteral("Hall (1042)")}};
    Script().jobFolderRoot = folder_ + QStringLiteral("/Jobs");
    Script().loginCount = 1;
  }
  void TearDown() override {
    // The add-ins are shut down first, while their applications and the scripted classes still
    // exist. The slots are emptied before Outlook is released, because they hold bare pointers.
    Disconnect(addin_, addinHold_);
    Disconnect(outlookAddin_, outlookHold_);
    word_.Release();
    running[0] = running[1] = nullptr;
    for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
    outlook_.Release();
    classes_.reset();
    QDir::setCurrent(cwd_);
    qputenv("XDG_DATA_HOME", dataHome_);
    RegDeleteTree(HKEY_CURRENT_USER, QString::fromLatin1(kToolbarSettingsKey));
  }

  // Clears the caller's pointer and reference, so a second call does nothing. A test may therefore
  // disconnect an add-in itself and leave `TearDown` as it is.
  static void Disconnect(CqzAddin*& addin, CComPtr<IUnknown>& hold) {
    if (!addin) return;
    addin->OnBeginShutdown(nullptr);
    hold.Release();
    addin = nullptr;
  }
  // `hold` owns the add-in; `addin` is the same object by its class, for calls outside its
  // interfaces. A failed ASSERT leaves just this function, so the test itself runs on.
  static void Connect(IDispatch* application, CqzAddin*& addin, CComPtr<IUnknown>& hold) {
    CComObject<CqzAddin>* made = nullptr;
    ASSERT_EQ(S_OK, CComObject<CqzAddin>::CreateInstance(&made));
    addin = made;
    hold = made->GetUnknown();
    ASSERT_EQ(S_OK, addin->OnConnection(application, office::ext_cm_Startup, nullptr, nullptr));
  }
  void StartWord(const QString& version = QStringLiteral("12.0.6211")) {
    ASSERT_EQ(S_OK, word::CreateApplication(version, &word_));
    // Word's documents folder at the start, which the closing test expects to find restored.
    word_->put_DefaultFilePath(word::wdDocumentsPath, CComBSTR(folder_));
    Connect(word_, addin_, addinHold_);
  }
  // An Outlook running beside Word with its add-in connected.
  void StartOutlook() {
    ASSERT_EQ(S_OK, outlook::CreateApplication(QStringLiteral("12.0.4518"), &outlook_));
    CComPtr<outlook::COMAddIns> addIns;
    outlook_->get_COMAddIns(&addIns);
    // The add-in is listed under its ProgID before it connects, so that others can look it up in
    // Outlook.
    addIns->Register(CComBSTR(QString::fromLatin1(kAddinProgId)));
    Connect(outlook_, outlookAddin_, outlookHold_);
    // From here on, asking for Outlook's class yields this running instance.
    cookies_.push_back(RegisterRunning<0>(outlook::CLSID_OutlookApplication, outlook_));
  }
  // Usable after `StartWord`; the cast is unchecked and relies on the add-in having been connected
  // to Word.
  qzWordAddin* Host() { return static_cast<qzWordAddin*>(addin_->HostAddin()); }
  CComPtr<word::Documents> Documents() {
    CComPtr<word::Documents> documents;
    word_->get_Documents(&documents);
    return documents;
  }
  CComPtr<_Document> NewDocument() {
    CComPtr<_Document> document;
    EXPECT_EQ(S_OK, Documents()->Add(&document));
    return document;
  }
  long TemplateCount() {
    CComPtr<word::Templates> templates;
    word_->get_Templates(&templates);
    long count = 0;
    templates->get_Count(&count);
    return count;
  }
  // Null when the log bar is missing or has no button, so tests can assert on the result directly.
  CComPtr<CommandBarControl> Button() {
    CComPtr<CommandBars> bars;
    word_->get_CommandBars(&bars);
    CComPtr<CommandBarControl> button;
    CComPtr<office::CommandBar> bar;
    Host()->FindBrackwaterBar(QString::fromLatin1(kLogBarName), bars, &bar);
    if (bar) bar->FindControl(office::msoControlButton, nullptr, &button);
    return button;
  }
  // Compares whole texts with the Phrasebank, so a message with filled-in parts would not match
  // its id.
  static bool Shown(UINT id) {
    for (const scripted::ShownMessage& message : Script().messages)
      if (message.text == Phrase(id)) return true;
    return false;
  }

  std::unique_ptr<scripted::ScriptedClasses> classes_;
  QString folder_;
  QByteArray dataHome_;
  QString cwd_;
  CComPtr<word::_Application> word_;
  CComPtr<outlook::_Application> outlook_;
  std::vector<DWORD> cookies_;
  // Bare pointers, valid as long as the reference declared after each of them is held.
  CqzAddin* addin_ = nullptr;
  CComPtr<IUnknown> addinHold_;
  CqzAddin* outlookAddin_ = nullptr;
  CComPtr<IUnknown> outlookHold_;
};

TEST_F(WordAddinTest, TheBarsTemplateIsMadeOnceInTheStartupFolderAndReused) {
  StartWord();
  // Starting Word alone must not make the template; the first new document does.
  ASSERT_FALSE(QFileInfo::exists(qzWordAddin::TemplatePath()));
  NewDocument();
  EXPECT_TRUE(QFileInfo::exists(qzWordAddin::TemplatePath()));
  EXPECT_TRUE(qzWordAddin::TemplatePath().startsWith(folder_ + QStringLiteral("/data/")));
  EXPECT_EQ(2, TemplateCount());
  CComPtr<word::Template> context;
  word_->get_CustomizationContext(&context);
  ASSERT_TRUE(context);
  CComBSTR name;
  context->get_Name(&name);
  EXPECT_EQ(QStringLiteral("qzCorrLog.dot"), name.ToQString());
  ASSERT_TRUE(Button());

  NewDocument();
  EXPECT_EQ(2, TemplateCount()) << "found again, not made twice";
  // Two documents were asked for, so a count of 3 would mean the template's own blank document was
  // left open.
  EXPECT_EQ(2, [&] {
    long count = 0;
    Documents()->get_Count(&count);
    return count;
  }()) << "the blank document that became the template is closed";
}

TEST_F(WordAddinTest, AddToLogRefusesLongPathsReadOnlyAndEmbeddedDocuments) {
  StartWord();
  // Two folders of 80 characters bring the path near the limit while each single name stays short.
  const QString deep = folder_ + u'/' + QString(80, u'd') + u'/' + QString(80, u'e');
  QDir().mkpath(deep);
  // Pads the file name so that the whole path has exactly `length` characters: the 1 is the slash
  // and the 4 is ".doc".
  const auto fileOf = [&](int length) {
    return deep + u'/' + QString(length - deep.size() - 1 - 4, u'f') + QStringLiteral(".doc");
  };
  struct Case {
    const char* what;
    std::function<CComPtr<_Document>()> open;
    UINT message;  // 0: the form opens
  };
  // The order matters: the read-only case opens the file that the 254-character case has saved.
  // The first two cases pin the limit, as 255 is refused and 254 still opens the form.
  const Case cases[] = {
      {"255 characters", [&] {
         CComPtr<_Document> document = NewDocument();
         document->SaveAs(CComBSTR(fileOf(255)));
         return document;
       }, 1727},
      {"254 characters", [&] {
         CComPtr<_Document> document = NewDocument();
         document->SaveAs(CComBSTR(fileOf(254)));
         return document;
       }, 0},
      {"read-only", [&] {
         CComPtr<_Document> document;
         Documents()->Open(CComBSTR(fileOf(254)), VARIANT_TRUE, &document);
         return document;
       }, 1720},
      {"embedded", [&] {
         CComPtr<_Document> document;
         Documents()->AddEmbedded(&document);
         return document;
       }, 1726},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    // The script is shared by the cases, so the messages and calls of the one before must go.
    Script().messages.clear();
    Script().calls.clear();
    CComPtr<_Document> document = each.open();
    ASSERT_TRUE(document);
    Host()->OnClickButton();
    if (each.message) {
      EXPECT_TRUE(Shown(each.message));
      // No calls at all shows that the refusal comes before the log is touched.
      EXPECT_EQ("", scripted::Calls());
    } else {
      EXPECT_TRUE(Script().messages.empty());
      EXPECT_NE(std::string::npos, scripted::Calls().find("Form:"));
    }
  }
}

TEST_F(WordAddinTest, AClickInAMailGoesToOutlooksAddinOrIsRefusedOnOldWord) {
  // Outlook must be running with an open mail before the click, since Word's add-in passes the
  // click on to it.
  StartOutlook();
  CComPtr<outlook::_MailItem> mail;
  outlook_->CreateItem(outlook::olMail, nullptr, &mail);
  CComPtr<outlook::Inspectors> inspectors;
  outlook_->get_Inspectors(&inspectors);
  CComPtr<outlook::_Inspector> inspector;
  ASSERT_EQ(S_OK, inspectors->Add(mail, VARIANT_TRUE, &inspector));

  StartWord();
  CComPtr<_Document> message;
  ASSERT_EQ(S_OK, Documents()->AddMail(&message));
  Host()->OnClickButton();
  // Word's add-in shows no refusal and a new entry appears in the log, so the click was taken up.
  EXPECT_NE(std::string::npos, scripted::Calls().find("New:2")) << scripted::Calls();
  EXPECT_FALSE(Shown(1716));

  // `StartWord` fills the same members again, so the first Word and its add-in are put away first.
  // Outlook stays connected, which leaves Word's version as the difference between the two halves.
  Disconnect(addin_, addinHold_);
  word_.Release();
  Script().calls.clear();
  StartWord(QStringLiteral("9.0.3821"));
  CComPtr<_Document> oldMessage;
  ASSERT_EQ(S_OK, Documents()->AddMail(&oldMessage));
  Host()->OnClickButton();
  EXPECT_TRUE(Shown(1716));
  EXPECT_EQ("", scripted::Calls());
}

TEST_F(WordAddinTest, ClosingANewDocumentWithAPendingEntryOpensItsSaveInTheJobFolder) {
  StartWord();
  CComPtr<_Document> document = NewDocument();
  // The user picks job 7 in the form, which decides the folder expected below.
  Script().formJob = 7;
  Host()->OnClickButton();
  ASSERT_NE(std::string::npos, scripted::Calls().find("Form:"));
  const QString jobFolder = folder_ + QStringLiteral("/Jobs/1042");
  // Missing at this point, so the folder found later was made by the close.
  ASSERT_FALSE(QFileInfo::exists(jobFolder));

  // Word asks where to save while the document closes: the job's folder.
  Host()->OnDocumentClose(document);
  // The folder is offered by changing Word's default documents path for the time of the save.
  CComBSTR path;
  word_->get_DefaultFilePath(word::wdDocumentsPath, &path);
  EXPECT_EQ(jobFolder, path.ToQString());
  EXPECT_TRUE(QFileInfo(jobFolder).isDir());

  // Leaving the document's window ends that time, and the user's own path must be back.
  Host()->OnWindowDeactivate(document);
  CComBSTR restored;
  word_->get_DefaultFilePath(word::wdDocumentsPath, &restored);
  EXPECT_EQ(folder_, restored.ToQString());
}

TEST_F(WordAddinTest, UnregisteringTakesTheBarsOutOfWord) {
  StartWord();
  NewDocument();
  CComPtr<CommandBars> bars;
  word_->get_CommandBars(&bars);
  CComPtr<office::CommandBar> old;
  // A bar under the old name is planted by hand, so removal has to cover both names.
  bars->Add(CComBSTR(QString::fromLatin1(kOldLogBarName)), 1, VARIANT_FALSE, &old);
  ASSERT_TRUE(Button());
  // The cleaner below is not connected to any application, so the running Word is made available
  // through its class.
  cookies_.push_back(RegisterRunning<1>(word::CLSID_WordApplication, word_));

  CComObject<qzWordAddin>* cleaner = nullptr;
  ASSERT_EQ(S_OK, CComObject<qzWordAddin>::CreateInstance(&cleaner));
  CComPtr<IUnknown> held(cleaner->GetUnknown());
  cleaner->Uninstall();
  // Starts at a value no count can have, so 0 has to come from Word.
  long count = -1;
  bars->get_Count(&count);
  EXPECT_EQ(0, count);
  CComPtr<word::Template> normal;
  word_->get_NormalTemplate(&normal);
  // Starts as true: the false expected below must come from the Normal template, which the removal
  // leaves marked as changed.
  VARIANT_BOOL saved = VARIANT_TRUE;
  normal->get_Saved(&saved);
  EXPECT_EQ(VARIANT_FALSE, saved);
}

}  // namespace
