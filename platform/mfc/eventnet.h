// The application of every program (the host's and the tests'), whose
// notify is the last net of what an event's handling throws.
//
// An exception that reaches notify has unwound through Qt's own frames,
// which Qt's Gui and Widgets libraries build without exceptions: none of
// their clean-ups ran (see mfc/datafailure.h).  So the program catches
// what it can go on from in its own code, at every entry from Qt, and this
// net only keeps a failure that one of those entries missed from ending
// the program: the window layer puts there what it does with one
// (vyInstallDataFailureNet); anything else goes on as before.  Qt alone,
// so that every program links it; what the net does is kept on the
// application object, which the program and its libraries share.
#pragma once

#include <QApplication>
#include <QString>
#include <QVariant>

#include <cstdio>

class vyEventNetApplication : public QApplication {
 public:
  vyEventNetApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// What the net does with the exception being handled (it may rethrow it to
// look at it): true when it dealt with it, false to let it go on.
using vyEventNet = bool (*)(QObject* receiver);
// Who hears of each exception the net dealt with (the tests fail the test
// that let one through).
using vyEventNetWitness = void (*)(const QString& what);

namespace vyeventnet {
inline constexpr char kNetProperty[] = "vyEventNet";
inline constexpr char kWitnessProperty[] = "vyEventNetWitness";
template <class Function>
void Put(const char* property, Function function) {
  if (QCoreApplication* app = QCoreApplication::instance())
    app->setProperty(property, QVariant::fromValue(reinterpret_cast<quintptr>(function)));
}
template <class Function>
Function Get(const char* property) {
  const QCoreApplication* app = QCoreApplication::instance();
  return app ? reinterpret_cast<Function>(app->property(property).value<quintptr>()) : nullptr;
}
}  // namespace vyeventnet

inline void vySetEventNet(vyEventNet net) { vyeventnet::Put(vyeventnet::kNetProperty, net); }
inline void vySetEventNetWitness(vyEventNetWitness witness) {
  vyeventnet::Put(vyeventnet::kWitnessProperty, witness);
}
// Tells the witness, and stderr, what the net dealt with.
inline void vyEventNetTells(const QString& what) {
  std::fprintf(stderr, "%s\n", what.toLocal8Bit().constData());
  if (const auto witness = vyeventnet::Get<vyEventNetWitness>(vyeventnet::kWitnessProperty)) witness(what);
}
