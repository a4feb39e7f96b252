// The custom-log windows that open modally (the name box, the column
// designer), found and answered by a test as they come up.
#pragma once

#include "mfc/afxwin.h"
#include "testsupport/useractions.h"

#include <QDialog>
#include <functional>

namespace customlogtest {

// The object of type T behind a modal window (or one of its dialogs).
template <class T>
T* WindowObject(QWidget* modal) {
  if (T* object = dynamic_cast<T*>(CWnd::FromHandlePermanent(modal))) return object;
  for (QWidget* child : modal->findChildren<QDialog*>())
    if (T* object = dynamic_cast<T*>(CWnd::FromHandlePermanent(child))) return object;
  return nullptr;
}

// Runs `act` on the first modal window whose object is a T, once it is up.
template <class T>
void WhenModal(std::function<void(T&)> act) {
  constexpr int kOpensMs = 15000;
  vytest::user::OnNextModalThat([](QWidget* modal) { return WindowObject<T>(modal) != nullptr; },
                                [act = std::move(act)](QWidget* modal) { act(*WindowObject<T>(modal)); }, kOpensMs);
}

}  // namespace customlogtest
