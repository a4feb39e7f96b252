// vy_silentprogram [ARGUMENTS]: a program that starts and does nothing,
// whatever it is asked, until it is ended, or by itself after a minute: a
// server that hangs on its way up and never listens, a registration run
// that never ends.
#include <chrono>
#include <thread>

int main() {
  std::this_thread::sleep_for(std::chrono::minutes(1));
  return 0;
}
