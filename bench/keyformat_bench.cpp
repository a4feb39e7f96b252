// The key format of a code read as every key shown reads it (xk_width, the
// layer's cached settings of the data folder's control file), in four data
// folders: a control file left alone for a while; none, in a folder left
// alone; none, in a folder whose entries come and go (as a data folder's
// journals and lock files do); and a control file written so lately that
// its times have not settled.  Beside the time of a read, each case counts
// the looks at files (stat, access) a read costs: the settings are
// looked at again only once their recheck time has passed, so a look every
// few thousand reads, in every folder alike (goal: under 0.01 a read).

#include "statcount.h"
#include "vycommon/controlfile.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

enum Folder { kSettledFile, kNoFileQuietFolder, kNoFileBusyFolder, kFreshFile, kFolders };
const char* const kFolderNames[kFolders] = {"a control file left alone", "no control file, folder left alone",
                                            "no control file, folder written", "a control file just written"};
constexpr short kCode = 16;
constexpr qint64 kSettleMs = 1200;  // longer than file times take to settle

void WriteControlFile(const QString& folder) {
  QFile file(QDir(folder).filePath(QStringLiteral("control.xcf")));
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write("[keyformat16]\nwidth=12\npunctuation=##-####\n");
}

// Times ahead of now: a file or folder so dated reads as changed within the
// last tick for as long as the benchmark runs, as one written again and
// again does.
void DateAhead(const QString& path) {
  timespec times[2]{};
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = ::time(nullptr) + 3600;
  (void)::utimensat(AT_FDCWD, path.toUtf8().constData(), times, 0);
}

// The four data folders, made once; those meant to be left alone have been.
class Folders {
 public:
  static Folders& Get() {
    static Folders folders;
    return folders;
  }
  QString Path(int folder) const { return QDir(root_.path()).filePath(QString::number(folder)); }

 private:
  Folders() {
    for (int folder = 0; folder < kFolders; ++folder) QDir().mkpath(Path(folder));
    WriteControlFile(Path(kSettledFile));
    QThread::msleep(kSettleMs);
    WriteControlFile(Path(kFreshFile));
    DateAhead(QDir(Path(kFreshFile)).filePath(QStringLiteral("control.xcf")));
    DateAhead(Path(kNoFileBusyFolder));
  }
  QTemporaryDir root_;
};

std::map<int, double> looksPerRead;

void ReadTheKeyFormat(benchmark::State& state) {
  const int folder = static_cast<int>(state.range(0));
  vyPath::SetDataFolder(Folders::Get().Path(folder));
  short width = xk_width(kCode);  // the folder's settings read once
  const long long before = statcount::Looks();
  for (auto _ : state) {
    width = xk_width(kCode);
    benchmark::DoNotOptimize(width);
  }
  const double looks = double(statcount::Looks() - before) / double(state.iterations());
  state.counters["looks/read"] = looks;
  looksPerRead[folder] = looks;
  state.SetLabel(kFolderNames[folder]);
}

BENCHMARK(ReadTheKeyFormat)->DenseRange(0, kFolders - 1)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nlooks at files per key format read (goal: under 0.01)\n");
  for (const auto& [folder, looks] : looksPerRead) std::printf("  %-36s %.4f\n", kFolderNames[folder], looks);
  benchmark::Shutdown();
  return 0;
}
