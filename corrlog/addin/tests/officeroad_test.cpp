// The whole road of a log entry from an Office program, over the suite's
// servers, the real log client and the real entry in a fresh data folder: a
// user logs a Word document or an Outlook mail from the bar, fills the entry
// form, and a second process reads the saved entry back from the log's file.
#include "corrlog/addin/AddinSettings.h"
#include "corrlog/addin/qzAddin.h"
#include "corrlog/addin/qzCorrLog.h"
#include "corrlog/addin/qzOutlookAddin.h"
#include "corrlog/addin/qzWordAddin.h"
#include "corrlogsuite.h"
#include "corrlog/view/tests/entryformuser.h"

#include "business/corrlog/ICorrLogEntry.h"
#include "com/bstr.h"
#include "com/variant.h"
#include "core/contacts/qzaddressbook.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/records/jobrecords.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzrecordids.h"
#include "core/suite/qzsuitemanager.h"
#include "corrlog/view/CorrLogEntryDetailsDlg.h"
#include "hqm/messagebox.h"
#include "office/outlook.h"
#include "office/word.h"
#include "suite/tests/jobcostsample.h"
#include "suite/tests/suitetest.h"
#include "suite/vyComUtils.h"
#include "testsupport/keptservers.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/status.h"
#include "win/eventlog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

extern CComModule theModule;

namespace {

constexpr long kHarbourJob = 1;  // J-100 of the sample jobs
const QString kHarbourName = QStringLiteral("J-100 - Harbour Offices");

// The log client Office makes by its ProgID: the real one, kept so that a
// test can act as the suite's mail extension does with it.
class RealCorrLogClass {
 public:
  RealCorrLogClass() {
    Made() = nullptr;
    CComObjectNoLock<CComClassFactory>* factory = nullptr;
    CComObjectNoLock<CComClassFactory>::CreateInstance(&factory);
    CComPtr<IUnknown> held(factory->GetUnknown());
    factory->SetCreator(&Create, &theModule);
    EXPECT_EQ(S_OK, CoRegisterClassObject(CLSID_qzCorrLog, held, CLSCTX_ALL, 0, &cookie_));
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CLASSES_ROOT, QString::fromLatin1(kCorrLogProgId) + QStringLiteral("\\CLSID"), &key);
    RegSetValueEx(key, QString(), GuidToString(CLSID_qzCorrLog));
    RegCloseKey(key);
  }
  ~RealCorrLogClass() {
    CoRevokeClassObject(cookie_);
    RegDeleteTree(HKEY_CLASSES_ROOT, QString::fromLatin1(kCorrLogProgId));
    Made() = nullptr;
  }
  // The last log client made (held by the add-in that asked for it).
  static IqzCorrLog* Last() { return Made(); }

 private:
  static IqzCorrLog*& Made() {
    static IqzCorrLog* made = nullptr;
    return made;
  }
  static HRESULT Create(IUnknown*, REFIID iid, void** out) {
    CComPtr<IqzCorrLog> log;
    const HRESULT hr = CqzCorrLog::CreateInstance(&log);
    if (FAILED(hr)) return hr;
    Made() = log;
    return log->QueryInterface(iid, out);
  }
  DWORD cookie_ = 0;
};

class OfficeRoadTest : public suitetest::SuiteTest {
 protected:
  static constexpr const char* kServers[] = {"Alterstore", "Alterwise", "Phrasebank", "Letterview"};

  void SetUp() override {
    SuiteTest::SetUp();
    corrlogtest::LoadSampleJobs(Folder());
    for (const char* server : kServers)
      ASSERT_EQ(S_OK, vytest::RegisterKeptServer(server)) << server;
    corrlogtest::LogInSilentlyTo(Folder());
    MakeDocumentFile();
    corrlogtest::SetContactEmail(Folder(), "P-010", "ada@harbour.example");
    QFile lists(QDir(Folder()).filePath(QStringLiteral("lookuplists.ini")));
    ASSERT_TRUE(lists.open(QIODevice::WriteOnly));
    lists.write("[646]\n1=Open\n2=Answered\n[600]\n1=Normal\n2=Urgent\n[647]\n1=Letter\n2=Drawing\n"
                "[648]\n1=None\n2=E-mail\n");
    lists.close();
    dataHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QDir(Folder()).filePath(QStringLiteral("home")).toUtf8());
    scopedSink_ = std::make_unique<hqmScopedMessageSink>(sink_);
    corrLogClass_ = std::make_unique<RealCorrLogClass>();
    timers_ = std::make_unique<QObject>();
  }
  void TearDown() override {
    timers_.reset();
    if (addin_) {
      addin_->OnBeginShutdown(nullptr);
      addinHold_.Release();
      addin_ = nullptr;
    }
    word_.Release();
    outlook_.Release();
    corrLogClass_.reset();
    scopedSink_.reset();
    qputenv("XDG_DATA_HOME", dataHome_);
    RegDeleteTree(HKEY_CURRENT_USER, QString::fromLatin1(kToolbarSettingsKey));
    qzAddressBookInterface::Instance()->ClearCache();
    qzJobDBCombo::_ClearAllHandlers();
    qzPreferredJob::DeleteInstance();
    qzRecordIds::DeleteKeyFactory();
    // The other tests of the program stand in for these servers.
    for (const char* server : kServers) EXPECT_EQ(S_OK, vytest::UnregisterKeptServer(server)) << server;
    SuiteTest::TearDown();
  }

  // The log's data file, made with its tables.
  static void MakeDocumentFile() {
    vyioDataFile file;
    ASSERT_EQ(vyioStatus::Success, file.OpenOrCreatePrenamed(QStringLiteral("QZD")));
  }
  void Connect(IDispatch* application) {
    CComObject<CqzAddin>* made = nullptr;
    ASSERT_EQ(S_OK, CComObject<CqzAddin>::CreateInstance(&made));
    addin_ = made;
    addinHold_ = made->GetUnknown();
    ASSERT_EQ(S_OK, addin_->OnConnection(application, office::ext_cm_Startup, nullptr, nullptr));
  }

  // The user at the entry form, once it is up: picks the job by its
  // number, types a subject when the form has one, presses OK and closes
  // the logging notice that follows.
  void FillTheFormWhenItShows(const QString& subject) {
    constexpr int kFormOpensMs = 15000;
    vytest::user::OnNextModalThat(
        [](QWidget* modal) { return modal->windowTitle() == QStringLiteral("Correspondence Log - Entry Form"); },
        [this, subject](QWidget* window) {
          CWnd* form = CWnd::FromHandlePermanent(window);
          formShown_ = true;
          QTest::keyClicks(form->GetDlgItem(entryform::kJob)->GetSafeHwnd()->findChild<QLineEdit*>(), "J-100");
          QWidget* subjectEdit = form->GetDlgItem(entryform::kSubject)->GetSafeHwnd();
          if (subjectEdit->isVisible()) QTest::keyClicks(subjectEdit, subject);
          EXPECT_TRUE(vytest::SaveScreenshot(form->GetSafeHwnd(), QStringLiteral("officeroad-entry-form.png")));
          corrlogtest::AcceptNotice(&noticeShown_);
          qobject_cast<QAbstractButton*>(form->GetDlgItem(IDOK)->GetSafeHwnd())->click();
          CancelWhatStaysOpen();
        },
        kFormOpensMs);
  }
  // A window still open a while after OK is a failure; it is closed so
  // that the test ends.
  void CancelWhatStaysOpen() {
    QTimer::singleShot(3000, timers_.get(), [this] {
      auto* left = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!left) return;
      QStringList shown;
      for (const hqmMessage& message : sink_.messages) shown << message.text;
      QStringList texts;
      for (QLabel* label : left->findChildren<QLabel*>()) texts << label->text();
      ADD_FAILURE() << "still open: " << left->windowTitle().toStdString() << " ("
                    << left->metaObject()->className() << ": " << texts.join(u'|').toStdString()
                    << "); messages: " << shown.join(u'|').toStdString() << "; events: "
                    << EventsSince(0).filter(QStringLiteral("Exception")).join(u'|').toStdString();
      vytest::SaveScreenshot(left, QStringLiteral("officeroad-left-open.png"));
      left->reject();
      CancelWhatStaysOpen();
    });
  }
  // The stored properties of an entry as a fresh process reads them.
  QStringList PeerReads(long id) { return corrlogtest::PeerReads(Folder(), id); }
  static QStringList EventsSince(qsizetype from) {
    QStringList texts;
    const auto entries = ReadEventLog();
    for (qsizetype i = from; i < entries.size(); ++i) texts << entries[i].text;
    return texts;
  }
  static QString StoredValue(const QStringList& stored, const QString& name) {
    for (const QString& line : stored)
      if (line.startsWith(name + u'=')) return line.mid(name.size() + 1);
    return QStringLiteral("<missing>");
  }
  static CComPtr<office::CommandBarControl> BarControl(office::CommandBars* bars, long type) {
    long count = 0;
    bars->get_Count(&count);
    for (long i = count; i >= 1; --i) {
      CComPtr<office::CommandBar> bar;
      bars->get_Item(i, &bar);
      CComBSTR name;
      bar->get_Name(&name);
      if (name.ToQString() != QString::fromLatin1(kLogBarName)) continue;
      CComPtr<office::CommandBarControl> control;
      bar->FindControl(type, nullptr, &control);
      return control;
    }
    return nullptr;
  }
  static QString ComboText(office::CommandBars* bars) {
    CComBSTR text;
    if (auto combo = BarControl(bars, office::msoControlDropdown)) combo->get_Text(&text);
    return text.ToQString();
  }

  vytest::ScriptedSink sink_;
  std::unique_ptr<hqmScopedMessageSink> scopedSink_;
  std::unique_ptr<RealCorrLogClass> corrLogClass_;
  std::unique_ptr<QObject> timers_;
  QByteArray dataHome_;
  CqzAddin* addin_ = nullptr;
  CComPtr<IUnknown> addinHold_;
  CComPtr<word::_Application> word_;
  CComPtr<outlook::_Application> outlook_;
  bool formShown_ = false;
  bool noticeShown_ = false;
};

// Word: the user saves a letter, logs it from the bar, and closes it; the
// document carries its four log properties in its file, and the entry with
// the document's path and job is in the log.
TEST_F(OfficeRoadTest, AWordDocumentLoggedFromTheBarIsInTheLogWithItsPathAndJob) {
  ASSERT_EQ(S_OK, word::CreateApplication(QStringLiteral("12.0.6211"), &word_));
  word_->put_DefaultFilePath(word::wdDocumentsPath, CComBSTR(Folder()));
  Connect(word_);
  CComPtr<word::Documents> documents;
  word_->get_Documents(&documents);
  CComPtr<word::_Document> letter;
  ASSERT_EQ(S_OK, documents->Add(&letter));
  letter->Edit(CComBSTR(u"Dear owner, the façade samples are on site."));
  // The log keeps a document's path in at most 80 characters.
  QTemporaryDir letters(QDir::tempPath() + QStringLiteral("/letters-XXXXXX"));
  ASSERT_TRUE(letters.isValid());
  const QString path = letters.filePath(QStringLiteral("Letter to owner.docx"));
  ASSERT_EQ(S_OK, letter->SaveAs(CComBSTR(path)));

  CComPtr<office::CommandBars> bars;
  word_->get_CommandBars(&bars);
  auto button = BarControl(bars, office::msoControlButton);
  ASSERT_TRUE(button);
  FillTheFormWhenItShows(QStringLiteral("Facade samples"));
  ASSERT_EQ(S_OK, button->Execute());
  ASSERT_TRUE(formShown_);
  EXPECT_TRUE(noticeShown_);
  EXPECT_EQ(kHarbourName, ComboText(bars));
  // The form's use of the suite ended with it, and with it what the
  // library kept of the suite: nothing is left to the program's end.
  EXPECT_FALSE(qzVYOrmoSuiteManager::GetFactory());

  // Stamped and saved silently: the file on disk carries the properties.
  VARIANT_BOOL saved = VARIANT_FALSE;
  letter->get_Saved(&saved);
  EXPECT_EQ(VARIANT_TRUE, saved);
  CComPtr<office::DocumentProperties> properties;
  {
    CComPtr<IDispatch> held;
    ASSERT_EQ(S_OK, letter->get_CustomDocumentProperties(&held));
    properties = CComQIPtr<office::DocumentProperties>(held);
  }
  ASSERT_TRUE(properties);
  auto property = [&](const char* name) {
    CComPtr<office::DocumentProperty> found;
    CComVariant value;
    if (SUCCEEDED(properties->get_Item(CComVariant(QString::fromLatin1(name)), &found))) found->get_Value(&value);
    return value;
  };
  const long id = property("qzLogID").lVal;
  ASSERT_GT(id, 0);
  EXPECT_EQ(VARIANT_TRUE, property("qzLogStatus").boolVal);
  EXPECT_EQ(kHarbourJob, property("qzLogJobID").lVal);
  EXPECT_EQ(Folder(), QStringFromBSTR(property("qzDataFolder").bstrVal));

  ASSERT_EQ(S_OK, letter->Close(VARIANT_FALSE, nullptr));
  ASSERT_FALSE(sink_.messages.isEmpty());
  EXPECT_TRUE(sink_.messages.last().text.contains(QStringLiteral("An entry was made to the correspondence log")))
      << sink_.messages.last().text.toStdString();

  const QStringList stored = PeerReads(id);
  EXPECT_EQ(QString::number(kEntryFromWordDocument), StoredValue(stored, QStringLiteral("EntryType")))
      << stored.join(u'\n').toStdString();
  EXPECT_EQ(QString::number(kHarbourJob), StoredValue(stored, QStringLiteral("JobID")));
  EXPECT_EQ(path, StoredValue(stored, QStringLiteral("DocumentPath")));
  EXPECT_EQ(QStringLiteral("Facade samples"), StoredValue(stored, QStringLiteral("Subject")));
}

// Outlook: the user writes a mail, logs it from the bar and sends it; the
// mail carries its log fields, and once the suite's mail extension has put
// the sender and recipients on the entry and saved it (played here through
// the same log client), the log holds a mail entry with its contacts.
TEST_F(OfficeRoadTest, ASentMailIsLoggedWithItsRecipientsAsContacts) {
  ASSERT_EQ(S_OK, outlook::CreateApplication(QStringLiteral("12.0.4518"), &outlook_));
  CComPtr<outlook::COMAddIns> addIns;
  outlook_->get_COMAddIns(&addIns);
  addIns->Register(CComBSTR(QString::fromLatin1(kAddinProgId)));
  Connect(outlook_);
  CComPtr<outlook::_MailItem> mail;
  ASSERT_EQ(S_OK, outlook_->CreateItem(outlook::olMail, nullptr, &mail));
  mail->Edit(CComBSTR(u"Pour schedule"), CComBSTR(u"ada@harbour.example"));
  CComPtr<outlook::Inspectors> inspectors;
  outlook_->get_Inspectors(&inspectors);
  CComPtr<outlook::_Inspector> inspector;
  ASSERT_EQ(S_OK, inspectors->Add(mail, VARIANT_FALSE, &inspector));

  CComPtr<office::CommandBars> bars;
  inspector->get_CommandBars(&bars);
  auto button = BarControl(bars, office::msoControlButton);
  ASSERT_TRUE(button);
  FillTheFormWhenItShows(QString());
  ASSERT_EQ(S_OK, button->Execute());
  ASSERT_TRUE(formShown_);
  EXPECT_EQ(kHarbourName, ComboText(bars));
  ASSERT_EQ(S_OK, mail->Send());

  // The log fields on the sent mail: a new entry of the job, to be logged.
  CComPtr<outlook::UserProperties> userProperties;
  mail->get_UserProperties(&userProperties);
  CComPtr<outlook::UserProperty> logProperty;
  userProperties->Find(CComBSTR(QString::fromLatin1(kLogProperty)), &logProperty);
  ASSERT_TRUE(logProperty);
  CComVariant packed;
  logProperty->get_Value(&packed);
  const QStringList fields = QStringFromBSTR(packed.bstrVal).split(u':');
  ASSERT_EQ(4, fields.size());
  const long id = fields[0].toLong();
  EXPECT_EQ((QStringList{QString::number(id), QString::number(kHarbourJob), QStringLiteral("1"), QStringLiteral("0")}),
            fields);

  // The mail extension's part: sender and recipients, then the save.
  IqzCorrLog* log = RealCorrLogClass::Last();
  ASSERT_TRUE(log);
  auto pair = [](const QString& name, const QString& address) {
    CComPtr<vyComUtils::IPair> made = suitetest::Create<vyComUtils::IPair>(vyComUtils::CLSID_Pair);
    made->put_Key(CComBSTR(name));
    made->put_Value(CComVariant(address));
    return made;
  };
  CComBSTR to;
  mail->get_To(&to);
  auto toList = suitetest::Create<vyComUtils::IPairCollection>(vyComUtils::CLSID_PairCollection);
  auto ccList = suitetest::Create<vyComUtils::IPairCollection>(vyComUtils::CLSID_PairCollection);
  long index = -1;
  toList->Add(pair(QStringLiteral("Ada Lindqvist"), to.ToQString()), &index);
  ASSERT_EQ(S_OK, log->PutEntryRecipients(id, pair(QStringLiteral("Site office"), QStringLiteral("site@us.example")),
                                          toList, ccList));
  long error = -1;
  CComBSTR validation;
  ASSERT_EQ(S_OK, log->SaveLogEntry(id, &error, &validation))
      << validation.ToQString().toStdString() << " / " << EventsSince(0).join(u'|').toStdString();

  const QStringList stored = PeerReads(id);
  EXPECT_EQ(QString::number(kEntryFromEmail), StoredValue(stored, QStringLiteral("EntryType")))
      << stored.join(u'\n').toStdString();
  EXPECT_EQ(QString::number(kHarbourJob), StoredValue(stored, QStringLiteral("JobID")));
  EXPECT_TRUE(StoredValue(stored, QStringLiteral("ToXML")).contains(QStringLiteral("P-010")))
      << stored.join(u'\n').toStdString();
  EXPECT_TRUE(StoredValue(stored, QStringLiteral("FromXML")).contains(QStringLiteral("Site office")));
}

}  // namespace
