// Counts the program's looks at files (the stat family and access, as glibc
// offers them), for benchmarks that show how many looks an operation costs:
// the benchmark program's own definitions of those functions stand before
// glibc's for every library it loads, and pass each call on.
#pragma once

namespace statcount {

// The looks made so far by every thread.
long long Looks();

}  // namespace statcount
