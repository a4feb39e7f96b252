#include "host/defaultdata.h"

#include "suite/datafolder.h"
#include "suite/jobcostdata/fixture.h"
#include "vycommon/paths.h"
#include "vycommon/workfolder.h"

#include <QDir>
#include <QFileInfo>

const char kSampleCompanyName[] = "Sample Company (sample data)";

namespace {

// Earlier versions built the sample company in a folder beside the default
// one ("data.new-XXXXXX", vycommon/workfolder.h) and moved it in place.
constexpr char kCopyBesideInfix[] = ".new-";

// Jobs are kept in the master file (the module's jobs: what the job fields
// offer) and, when job costing has them too ("JDUAL"), in the job-cost file
// under the same index.  Cost codes are stored without their punctuation
// ("01100", shown "01-100" by the cost-code format).
const char kSampleCompany[] = R"(# The sample company that a new per-user data folder starts as.
[company]
Name
%1

[keyformats]
Code | Width | Punctuation | Capitals
18   | 5     | ##-###      | 1

[customlists]
List | Items
646  | Open,Open,Pending,Answered,Closed
647  | Letter,Letter,E-mail,Fax,Memo,Phone Call,Transmittal
600  | Normal,Low,Normal,High,Urgent
648  | E-mail,E-mail,Mail,Courier,Hand Delivery,Fax

[QZM.JOB]
JID | JNUM  | JDESC             | JNAME                     | JSTATUS | JCOMETH | JDUAL | JADDR1          | JCITY      | JSTATE | JZIP  | JCNTLST
1   | J-100 | Harbour Offices   | Harbour Offices (J-100)   | 1       | 1       | 1     | 12 Quay Street  | Port Alder | WA     | 98001 | L-HARBOUR
2   | J-200 | Mill Street Lofts | Mill Street Lofts (J-200) | 1       | 1       | 1     | 40 Mill Street  | Port Alder | WA     | 98003 | L-MILL
3   | J-300 | Riverside Clinic  | Riverside Clinic (J-300)  | 1       | 1       | 0     | 7 River Road    | Elm Bay    | WA     | 98010 | L-RIVER
4   | J-050 | Depot Re-roof     | Depot Re-roof (J-050)     | 3       | 1       | 1     | 2 Yard Lane     | Port Alder | WA     | 98002 |

[QZM.SPECSECTION]
SSVALUE  | SSDESC
03 30 00 | Cast-in-Place Concrete
05 12 00 | Structural Steel Framing
06 10 00 | Rough Carpentry
07 50 00 | Membrane Roofing
08 11 13 | Hollow Metal Doors and Frames
09 29 00 | Gypsum Board
26 05 00 | Common Work Results for Electrical

[QZM.JOBSPECSECTION]
JSID | JSVALUE  | JSDESC
1    | 03 30 00 | Cast-in-Place Concrete: footings and slab on grade
1    | 05 12 00 | Structural Steel Framing: moment frames
2    | 06 10 00 | Rough Carpentry: loft framing
2    | 09 29 00 | Gypsum Board: unit partitions
4    | 07 50 00 | Membrane Roofing: depot roof

[jobs]
JobIndex | JobID | Name              | BillingMethod | BillingLevel | Dual | NewCOMethod | ContactID
1        | J-100 | Harbour Offices   | 2             | 1            | 1    | 1           | C-HARB
2        | J-200 | Mill Street Lofts | 1             | 0            | 1    | 1           | C-MILL
4        | J-050 | Depot Re-roof     | 1             | 0            | 1    | 1           | C-CITY

[extras]
JobID | ExtraID | Description
J-100 | PH1     | Phase one: shell
J-100 | PH2     | Phase two: fit-out

[costcodes]
JobID | ExtraID | CostCodeID | Description          | UnitOfMeasure | CostType
J-100 | PH1     | 03300      | Concrete             | CY            | 2
J-100 | PH1     | 05120      | Steel framing        | TN            | 3
J-100 | PH2     | 09290      | Drywall              | SF            | 3
J-100 | PH2     | 26050      | Electrical           | LS            | 3
J-200 |         | 06100      | Rough carpentry      | MBF           | 1
J-200 |         | 09290      | Drywall              | SF            | 3
J-050 |         | 07500      | Roofing              | SQ            | 3

[categories]
JobID | ExtraID | CostCodeID | CategoryID | Description | UnitOfMeasure | CostType
J-100 | PH1     | 03300      | L          | Labor       | HR            | 1
J-100 | PH1     | 03300      | M          | Material    | CY            | 2
J-200 |         | 06100      | L          | Labor       | HR            | 1
J-200 |         | 06100      | M          | Material    | MBF           | 2

[stdcostcodes]
STDCostCodeID | Description     | ProductionUnits
03300         | Concrete        | CY
05120         | Steel framing   | TN
06100         | Rough carpentry | MBF
07500         | Roofing         | SQ
09290         | Drywall         | SF
26050         | Electrical      | LS

[stdcategories]
STDCategoryID | Description | UnitOfMeasure | CostType
L             | Labor       | HR            | 1
M             | Material    | EA            | 2
S             | Subcontract | LS            | 3
E             | Equipment   | HR            | 4

[taxgroups]
TaxGroupID | Name      | Rate | NonCostedShare
ST         | State tax | 6.5  | 0
EX         | Exempt    | 0    | 0

[vendors]
VendorID | ContactID | TaxGroup | CostCodeID | CategoryID
V-ELEC   | C-ELEC    | ST       | 26050      | S
V-CONC   | C-CONC    | EX       | 03300      | M

[commitments]
CommitmentID | Type | VendorID | Number | JobID | Description
SC-100       | 1    | V-ELEC   | 1      | J-100 | Electrical subcontract
PO-101       | 2    | V-CONC   | 2      | J-100 | Ready-mix concrete

[commitmentitems]
CommitmentID | ItemNumber | ItemID | JobID | ExtraID | CostCodeID | CategoryID | Description | TaxGroup | UnitCost | UnitDescription
SC-100       | 1          | 101    | J-100 | PH2     | 26050      |            | Rough-in    | ST       | 18500    | LS
PO-101       | 1          | 201    | J-100 | PH1     | 03300      | M          | 4000 psi mix | EX      | 152      | CY

[apsettings]
Setting         | Value
DefaultTaxGroup | ST

# Companies, people and each job's contact list (a distribution list whose
# members carry its id as their group).
[contacts]
ID        | Name                          | Type | RelatedID | SortAs      | GroupID   | EmailAddress
C-HARB    | Harbour Holdings              | 1    |           | HARBOUR     | L-HARBOUR | office@harbour.example.com
P-LIND    | Ada Lindqvist                 | 2    | C-HARB    | LINDQVIST   | L-HARBOUR | ada.lindqvist@harbour.example.com
C-NLA     | Northlight Architects         | 1    |           | NORTHLIGHT  | L-HARBOUR | studio@northlight.example.com
P-OKAF    | Ben Okafor                    | 2    | C-NLA     | OKAFOR      | L-HARBOUR | ben.okafor@northlight.example.com
C-MILL    | Mill Street Partners          | 1    |           | MILL        | L-MILL    | info@millstreet.example.com
P-RAMO    | Lucia Ramos                   | 2    | C-MILL    | RAMOS       | L-MILL    | lucia.ramos@millstreet.example.com
C-RIVH    | Riverside Health              | 1    |           | RIVERSIDE   | L-RIVER   | projects@riverside.example.com
P-CHEN    | Wei Chen                      | 2    | C-RIVH    | CHEN        | L-RIVER   | wei.chen@riverside.example.com
C-CITY    | Port Alder Building Dept.     | 1    |           | PORT ALDER  |           | permits@portalder.example.com
P-HART    | Sam Hart                      | 2    | C-CITY    | HART        |           | sam.hart@portalder.example.com
C-ELEC    | Bright Electric               | 1    |           | BRIGHT      |           | bids@bright.example.com
C-CONC    | Grey Concrete Supply          | 1    |           | GREY        |           | orders@grey.example.com
L-HARBOUR | Harbour Offices project team  | 3    |           | HARBOUR     |           |
L-MILL    | Mill Street Lofts project team| 3    |           | MILL        |           |
L-RIVER   | Riverside Clinic project team | 3    |           | RIVERSIDE   |           |
)";

// Where the folder a path names really is: a link in its place is
// followed (to a folder that may not exist yet), so that the company is
// made in the folder the link names, and the link stays.
QString FollowLinks(const QString& path) {
  constexpr int kMostLinks = 40;  // as the kernel follows at most
  QFileInfo place(QFileInfo(path).absoluteFilePath());
  for (int hops = 0; hops < kMostLinks && place.isSymLink(); ++hops) place.setFile(place.symLinkTarget());
  return place.absoluteFilePath();
}

// Makes the folder `building` a data folder, with empty data files; the
// reason it could not, or an empty text.
QString BuildEmptyCompany(const QString& building) {
  // Making the folder makes it the process's data folder for a while.
  const struct Restore {
    ~Restore() { vyPath::SetDataFolder(QString()); }
  } restore;
  QString error;
  (void)vysuite::EnsureDataFolder(building, &error);
  return error;
}

// Makes the folder `building` the sample company; the reason it could
// not, or an empty text.
QString BuildSampleCompany(const QString& building) {
  if (QString error = BuildEmptyCompany(building); !error.isEmpty()) return error;
  const vysuite::jc::FixtureResult loaded = vysuite::jc::FixtureLoader(building).LoadText(SampleCompanyFixture());
  if (!loaded.loaded) return QStringLiteral("the sample data cannot be loaded: %1").arg(loaded.error);
  return {};
}

// Why the sample company is not made in `folder`, which a first start found
// holding names it did not make and none of them a data folder's (a stray
// file or folder a member left in a folder prepared for the company); empty
// when it holds none, or holds a company already.  Made over them, or
// started on as it is, the folder would be an empty company in place of
// the sample one, and their names would be taken for the company's.
QString StraysRefusal(const QString& folder) {
  if (vysuite::CheckNamedDataFolder(folder).kind != vysuite::NamedFolderKind::ForeignFiles) return {};
  QStringList names =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (QString& name : names) name = u'"' + name + u'"';
  return QStringLiteral("the folder holds what this program did not make, and no data file: %1. The sample company "
                        "is made only in an empty folder. Move what is there away and start again")
      .arg(names.join(QStringLiteral(", ")));
}

}  // namespace

QString SampleCompanyFixture() { return QString::fromUtf8(kSampleCompany).arg(QString::fromLatin1(kSampleCompanyName)); }

bool UseShippedDefaultData(const QString& programFolder) {
  if (!qEnvironmentVariableIsEmpty("VY_DEFAULT_DATA")) return true;
  const QString shipped = QDir(programFolder).filePath(QStringLiteral("defaultdata"));
  if (!QFileInfo(shipped).isDir()) return false;
  vyPath::SetDefaultDataFolder(shipped);
  return true;
}

SampleCompanyResult MakeSampleCompanyOnFirstRun() {
  SampleCompanyResult result;
  if (vyPath::DataFolder().isEmpty()) return result;
  const QString target = FollowLinks(vyPath::DataFolder());
  // What starts of an earlier version, killed while they built the sample
  // company beside the folder, left there goes first.
  for (const QString& kept : vyWorkFolder::RemoveDead(target, QLatin1String(kCopyBesideInfix)).kept)
    result.notices << QStringLiteral("The folder \"%1\" is named as the folders that a first start of an earlier "
                                     "version built the sample company in, but it was not made by this program for "
                                     "you (or it is another user's): it is left as it is.")
                          .arg(kept);
  const QString parent = QFileInfo(target).path();
  if (!QDir().mkpath(parent)) {
    result.error = QStringLiteral("the folder \"%1\" cannot be made").arg(parent);
    return result;
  }
  static_cast<FirstStartResult&>(result) = FillOnFirstStart(target, true, BuildSampleCompany);
  if (!result.made && result.error.isEmpty()) result.error = StraysRefusal(target);
  return result;
}

FirstStartResult MakeNamedFolderOnFirstStart(const QString& folder) {
  // A folder that cannot be a data folder is refused by the start, which
  // says why.
  switch (vysuite::CheckNamedDataFolder(folder).kind) {
    case vysuite::NamedFolderKind::Missing:
    case vysuite::NamedFolderKind::File:
    case vysuite::NamedFolderKind::Unwritable: return {};
    case vysuite::NamedFolderKind::EmptyFolder:
    case vysuite::NamedFolderKind::DataFolder:
    case vysuite::NamedFolderKind::ForeignFiles: break;
  }
  return FillOnFirstStart(FollowLinks(folder), false, BuildEmptyCompany);
}

QString FirstStartFailure(const QString& folder, const FirstStartResult& result, bool sample) {
  QString why = result.error;
  if (!why.isEmpty()) why[0] = why[0].toUpper();
  if (!why.endsWith(u'.')) why += u'.';
  QString told = sample ? QStringLiteral("The sample company could not be made in the data folder \"%1\".").arg(folder)
                        : QStringLiteral("The folder \"%1\" could not be made a data folder.").arg(folder);
  told += u'\n' + why + u'\n';
  told += result.partlyMovedIn ? QStringLiteral("A part of it was moved into the folder, and the next start finishes it.")
                               : QStringLiteral("The folder was left as it was, and the next start tries again.");
  if (sample) told += QStringLiteral(" To start on another folder, name it with --data-folder.");
  return told;
}
