/*
 * Wrappers with C linkage take the place of the C library's file-status calls, add one to a shared
 * counter and forward to the next definition in library search order.
 */
#include "statcount.h"

#include <atomic>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Constant-initialized, so calls made by other static constructors before main are counted too.
std::atomic<long long> looks{0};

// glibc's own definition of `name`, found past this program's, once.
template <class Function>
Function Next(const char* name) {
  // RTLD_NEXT starts the search after this object; RTLD_DEFAULT could return the wrapper itself,
  // which would then call itself without end.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The total never resets, so an operation's cost is the difference between two readings.
long long statcount::Looks() { return looks.load(); }

// Each counts the call and passes it on with its arguments as they came.
#define VY_COUNTED(Result, name, Parameters, Arguments)              \
  Result name Parameters noexcept {                                  \
    static const auto next = Next<Result(*) Parameters>(#name);      \
    ++looks;                                                         \
    return next Arguments;                                           \
  }

extern "C" {
// The count rises before forwarding, so a call that fails, such as stat on a missing path, still
// adds one.
VY_COUNTED(int, stat, (const char* __restrict p, struct stat* __restrict b), (p, b))
VY_COUNTED(int, stat64, (const char* __restrict p, struct stat64* __restrict b), (p, b))
VY_COUNTED(int, lstat, (const char* __restrict p, struct stat* __restrict b), (p, b))
VY_COUNTED(int, lstat64, (const char* __restrict p, struct stat64* __restrict b), (p, b))
VY_COUNTED(int, fstatat, (int d, const char* __restrict p, struct stat* __restrict b, int f), (d, p, b, f))
VY_COUNTED(int, fstatat64, (int d, const char* __restrict p, struct stat64* __restrict b, int f), (d, p, b, f))
VY_COUNTED(int, statx, (int d, const char* __restrict p, int f, unsigned int m, struct statx* __restrict b),
           (d, p, f, m, b))
VY_COUNTED(int, access, (const char* p, int m), (p, m))
}  // extern "C"

#undef VY_COUNTED
