// The suite's security state, kept for the whole machine: whether users must
// sign in, and the credentials they sign in with.  A password is never kept:
// only a salted PBKDF2 digest of it.
#pragma once

#include <QString>

namespace vysuite {

// HKLM key of the security state; "Security On" (DWORD) switches it on, and
// each user's credentials are a subkey of "Users".
inline constexpr char kSecurityKey[] = "SOFTWARE\\Brackwater\\Security";

bool SecurityOn();
// False when the state cannot be written.
bool SetSecurityOn(bool on);

// Stores the credentials of `user` (names compare without regard to case).
// False for an empty user name or when they cannot be written.
bool SetCredentials(const QString& user, const QString& password);
// Whether `password` is the one stored for `user`; false for an unknown or
// empty user.
bool CredentialsMatch(const QString& user, const QString& password);

}  // namespace vysuite
