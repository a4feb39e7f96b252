#include "suite/suitesecurity.h"

#include "win/registry.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace vysuite {

namespace {

constexpr char kSecurityOnValue[] = "Security On";
constexpr char kSaltValue[] = "Salt";
constexpr char kDigestValue[] = "Digest";
constexpr int kIterations = 100000;
constexpr int kDigestBytes = 32;

QString UserKey(const QString& user) {
  return QString::fromLatin1(kSecurityKey) + QStringLiteral("\\Users\\") + user.toLower();
}

QByteArray Digest(const QString& password, const QByteArray& salt) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, kIterations,
                                            kDigestBytes);
}

bool ValidUserName(const QString& user) { return !user.isEmpty() && !user.contains(QLatin1Char('\\')); }

}  // namespace

bool SecurityOn() { return RegGetNumber(HKEY_LOCAL_MACHINE, QString::fromLatin1(kSecurityKey), kSecurityOnValue).value_or(0) != 0; }

bool SetSecurityOn(bool on) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, QString::fromLatin1(kSecurityKey), &key) != ERROR_SUCCESS) return false;
  const bool written = RegSetValueEx(key, kSecurityOnValue, DWORD(on ? 1 : 0)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

bool SetCredentials(const QString& user, const QString& password) {
  if (!ValidUserName(user)) return false;
  QByteArray salt(16, '\0');
  QRandomGenerator::system()->generate(salt.begin(), salt.end());
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, UserKey(user), &key) != ERROR_SUCCESS) return false;
  const bool written =
      RegSetValueEx(key, kSaltValue, QString::fromLatin1(salt.toHex())) == ERROR_SUCCESS &&
      RegSetValueEx(key, kDigestValue, QString::fromLatin1(Digest(password, salt).toHex())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

bool CredentialsMatch(const QString& user, const QString& password) {
  if (!ValidUserName(user)) return false;
  const auto salt = RegGetString(HKEY_LOCAL_MACHINE, UserKey(user), kSaltValue);
  const auto digest = RegGetString(HKEY_LOCAL_MACHINE, UserKey(user), kDigestValue);
  if (!salt || !digest) return false;
  const QByteArray expected = QByteArray::fromHex(digest->toLatin1());
  const QByteArray actual = Digest(password, QByteArray::fromHex(salt->toLatin1()));
  // Compared in full, so that the time taken tells nothing.
  unsigned char difference = expected.size() == actual.size() ? 0 : 1;
  for (int i = 0; i < std::min(expected.size(), actual.size()); ++i) difference |= expected[i] ^ actual[i];
  return difference == 0;
}

}  // namespace vysuite
