// A second process for the registry tests:
//   vywin_reghelper set <subkey> <name> <value> [count]   sets <name>0.. <name>count-1 one change at a time
//                                                          (or just <name> without a count)
//   vywin_reghelper dump <subkey>                          prints RegDumpTree of the key, one line each
#include "win/registry.h"

#include <cstdio>

int main(int argc, char** argv) {
  const QStringList args = [&] {
    QStringList list;
    for (int i = 1; i < argc; ++i) list << QString::fromUtf8(argv[i]);
    return list;
  }();
  if (args.size() >= 2 && args[0] == QLatin1String("dump")) {
    for (const QString& line : RegDumpTree(HKEY_CURRENT_USER, args[1])) std::printf("%s\n", qPrintable(line));
    return 0;
  }
  if (args.size() < 4 || args[0] != QLatin1String("set")) return 2;
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, args[1], &key) != ERROR_SUCCESS) return 1;
  LONG status = ERROR_SUCCESS;
  if (args.size() == 4) {
    status = RegSetValueEx(key, args[2], args[3]);
  } else {
    for (int i = 0; i < args[4].toInt() && status == ERROR_SUCCESS; ++i)
      status = RegSetValueEx(key, args[2] + QString::number(i), args[3]);
  }
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? 0 : 1;
}
