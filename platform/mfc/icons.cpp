/*
 * Keeps icons by module and id behind one mutex and drops them with the application. Registration
 * objects add and remove entries over their own lifetime, and AfxFindIcon searches the resource
 * chain before the program's own module.
 */
#include "mfc/icons.h"

#include "mfc/applicationdrop.h"
#include "mfc/dlgtemplate.h"
#include "win/module.h"

#include <QIcon>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct IconStore {
  std::mutex mutex;
  std::map<std::pair<HMODULE, UINT>, std::unique_ptr<QIcon>> icons;
};

IconStore& Store() {
  static IconStore store;
  return store;
}

// The icons are the running application's (a host registers its own once
// and keeps it for the run).
void DropTheIcons() {
  const std::lock_guard lock(Store().mutex);
  Store().icons.clear();
}
const vyApplicationDrop kIconsDrop(&DropTheIcons);

}  // namespace

void vyRegisterIcon(HMODULE module, UINT id, const QIcon& icon) {
  const std::lock_guard lock(Store().mutex);
  // Registering the same key again destroys the earlier icon, and handles given out for it end
  // with it.
  Store().icons[{module, id}] = std::make_unique<QIcon>(icon);
  kIconsDrop.WithTheApplication();
}

void vyUnregisterIcon(HMODULE module, UINT id) {
  const std::lock_guard lock(Store().mutex);
  Store().icons.erase({module, id});
}

HICON LoadIconA(HINSTANCE module, UINT id) {
  const std::lock_guard lock(Store().mutex);
  auto found = Store().icons.find({module, id});
  return found == Store().icons.end() ? nullptr : found->second.get();
}

vyIconRegistration::vyIconRegistration(UINT id, const QIcon& icon)
    : module_(GetModuleHandleFromAddress(this)), id_(id) {
  vyRegisterIcon(module_, id_, icon);
}

vyIconRegistration::~vyIconRegistration() { vyUnregisterIcon(module_, id_); }

HICON AfxFindIcon(UINT id) {
  // LoadIconA locks the store itself and std::mutex is not recursive, so this search must run
  // without the lock held.
  if (HMODULE module = AfxFindResourceHandle([id](HMODULE held) { return LoadIconA(held, id) != nullptr; })) {
    return LoadIconA(module, id);
  }
  return LoadIconA(GetModuleHandleA(nullptr), id);
}
