// Where a person's keys rest in each window, and how a window that held
// them elsewhere for a moment gives them back.
//
// The controls of a window take the keys on their way to act as well as
// for typing: a push button clicked or reached by its access key takes
// them, and a window about to close moves them onto its Close button first,
// so that the field left is checked.  The keys rest where the person last
// typed or moved them: in any control but a push button, and on a push
// button only when Tab (or Shift+Tab) took them there.  A close that a
// question kept from happening (Cancel) gives them back there, so that what
// the person types next goes on in the field, not on the button.
#pragma once

class QWidget;

class vyKeysRest {
 public:
  // Follows from now on where the keys rest in every window (once; later
  // calls do nothing).
  static void Follow();
  // Gives the keys back to where they rest in the window `window` belongs
  // to, when one of its push buttons holds them now (or none of its
  // controls does).  A field that holds them stays: the window put them
  // there to have what it refused put right.
  static void GiveBack(QWidget* window);
};
