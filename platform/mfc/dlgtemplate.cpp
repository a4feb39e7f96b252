/*
 * Keeps dialog templates in one process-wide table, keyed by module and id, and turns dialog units
 * into pixels. A Registration enters its template when constructed and takes it out when
 * destroyed. A lookup by id alone asks the current resource module first, then the chained modules
 * in the order they were added. One mutex guards both the table and the chain.
 */
#include "mfc/dlgtemplate.h"

#include "win/module.h"

#include <QFont>
#include <QFontMetrics>
#include <map>
#include <mutex>

namespace {

struct Store {
  std::mutex mutex;
  std::map<std::pair<HMODULE, UINT>, vyDialogTemplate> templates;
  std::vector<HMODULE> chain;
};

// Built on first use, so a static Registration can register during start-up; the store is then
// destroyed after it.
Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

namespace vyDialogTemplates {

void Register(HMODULE module, UINT id, vyDialogTemplate dialog) {
  Store& store = TheStore();
  const std::lock_guard lock(store.mutex);
  store.templates[{module, id}] = std::move(dialog);
}

void Unregister(HMODULE module, UINT id) {
  Store& store = TheStore();
  const std::lock_guard lock(store.mutex);
  store.templates.erase({module, id});
}

std::optional<vyDialogTemplate> Find(HMODULE module, UINT id) {
  Store& store = TheStore();
  const std::lock_guard lock(store.mutex);
  auto found = store.templates.find({module, id});
  if (found == store.templates.end()) return std::nullopt;
  // A copy, still good once the lock is released and the entry is replaced or erased.
  return found->second;
}

// The module is found from the object's own address, so the object must lie in that module's
// static storage.
Registration::Registration(UINT id, vyDialogTemplate dialog)
    : module_(GetModuleHandleFromAddress(this)), id_(id) {
  Register(module_, id_, std::move(dialog));
}

Registration::~Registration() { Unregister(module_, id_); }

}  // namespace vyDialogTemplates

namespace {

QSize BaseUnits() {
  static const QSize units = [] {
    const QFontMetrics metrics{QFont()};
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average letter width, rounded: 390 pixels for 52 letters give 15, then 16 / 2 = 8.
    return QSize((width / 26 + 1) / 2, metrics.height());
  }();
  return units;
}

}  // namespace

// Multiplies before dividing to keep the fraction: 50 units at width 7 give 87, not 50.
int vyDialogUnitsX(int units) { return units * BaseUnits().width() / 4; }
int vyDialogUnitsY(int units) { return units * BaseUnits().height() / 8; }

QRect vyMapDialogRect(const QRect& units) {
  return QRect(vyDialogUnitsX(units.x()), vyDialogUnitsY(units.y()), vyDialogUnitsX(units.width()),
               vyDialogUnitsY(units.height()));
}

void AfxAddResourceChain(HMODULE module) {
  Store& store = TheStore();
  const std::lock_guard lock(store.mutex);
  if (std::find(store.chain.begin(), store.chain.end(), module) == store.chain.end()) store.chain.push_back(module);
}

void AfxRemoveResourceChain(HMODULE module) {
  Store& store = TheStore();
  const std::lock_guard lock(store.mutex);
  std::erase(store.chain, module);
}

HMODULE AfxFindResourceHandle(const std::function<bool(HMODULE)>& holds) {
  HMODULE current = AfxGetResourceHandle();
  if (holds(current)) return current;
  std::vector<HMODULE> chain;
  {
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    // Copied so that `holds` runs unlocked: it may call Find, which takes this same non-recursive
    // mutex.
    chain = store.chain;
  }
  for (HMODULE module : chain) {
    if (holds(module)) return module;
  }
  return nullptr;
}

HMODULE AfxFindDialogResourceHandle(UINT id) {
  return AfxFindResourceHandle([id](HMODULE module) { return vyDialogTemplates::Find(module, id).has_value(); });
}
