/*
 * Finds out which SQLCipher version is linked, sets connections and attachments to the portable or
 * the SQLCipher 4 default format, and recognises a SQLCipher 4 default file without reading it
 * through the library. The version is read once through an in-memory connection and cached.
 * LinkedCipherReads, which depends on the major number, decides what the format setters may do.
 * IsSqlCipher4DefaultFile checks a file's first page by hand with OpenSSL, repeating SQLCipher 4's
 * key derivation and page HMAC. UnreadableFormatProblem uses that check to tell the learner about
 * a file in a format the library cannot read.
 */
#include "store/cipher_format.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <array>

namespace {

QString ReadLinkedCipherVersion() {
  sqlite3* db = nullptr;
  QString version;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "pragma cipher_version", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      version = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return version;
}

}  // namespace

QString LinkedCipherVersion() {
  static const QString version = ReadLinkedCipherVersion();
  return version;
}

int LinkedCipherMajorVersion() {
  // "4.6.1 community" gives 4. An empty version gives 0, and then only the portable format counts
  // as readable.
  static const int major = LinkedCipherVersion().section(QLatin1Char('.'), 0, 0).toInt();
  return major;
}

bool LinkedCipherReads(CipherFormat format) {
  return format == CipherFormat::Portable || LinkedCipherMajorVersion() >= 4;
}

namespace {

// SQLCipher 3's defaults are the portable format, and it knows none of the pragmas.
bool SetCompatibility(sqlite3* db, const char* pragma, CipherFormat format) {
  if (!LinkedCipherReads(format)) return false;
  if (LinkedCipherMajorVersion() < 4) return true;
  const QByteArray statement =
      QByteArray("pragma ") + pragma + (format == CipherFormat::Portable ? " = 3" : " = 4");
  return sqlite3_exec(db, statement.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

bool ApplyCipherFormat(sqlite3* db, CipherFormat format) {
  // The default is set to portable first. If that fails, the connection's own format is never set.
  return SetCompatibility(db, "cipher_default_compatibility", CipherFormat::Portable) &&
         SetCompatibility(db, "cipher_compatibility", format);
}

bool SetAttachFormat(sqlite3* db, CipherFormat format) {
  return SetCompatibility(db, "cipher_default_compatibility", format);
}

namespace {

// SQLCipher 4's defaults, as its file format documents them.
constexpr int kPageSize = 4096;
constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;
constexpr int kHmacSize = 64;
constexpr int kKdfIterations = 256000;
constexpr int kHmacKdfIterations = 2;
constexpr unsigned char kHmacSaltMask = 0x3a;

using Key = std::array<unsigned char, kKeySize>;

bool DeriveKey(const unsigned char* secret, int secretSize, const unsigned char* salt, int iterations, Key& key) {
  return PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(secret), secretSize, salt, kSaltSize, iterations,
                           EVP_sha512(), kKeySize, key.data()) == 1;
}

}  // namespace

bool IsSqlCipher4DefaultFile(const QString& path, const QByteArray& key) {
  QFile file(path);
  // An empty key, a file that cannot be opened, or a file shorter than one 4096-byte page all give
  // false before any key is derived.
  if (key.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
  const QByteArray page = file.read(kPageSize);
  if (page.size() != kPageSize) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(page.constData());

  Key cipherKey;
  if (!DeriveKey(reinterpret_cast<const unsigned char*>(key.constData()), int(key.size()), bytes, kKdfIterations,
                 cipherKey))
    return false;
  std::array<unsigned char, kSaltSize> hmacSalt;
  // The HMAC key's salt is the page salt with each byte XORed with 0x3a. It is derived from the
  // cipher key in only two iterations.
  for (int i = 0; i < kSaltSize; ++i) hmacSalt[i] = bytes[i] ^ kHmacSaltMask;
  Key hmacKey;
  if (!DeriveKey(cipherKey.data(), kKeySize, hmacSalt.data(), kHmacKdfIterations, hmacKey)) return false;

  // The first page's authenticated part: its encrypted content and IV after the salt,
  // then the page number (little-endian).
  const int macAt = kPageSize - kHmacSize;
  // The signed part runs from byte 16 up to byte 4032, 4016 bytes in all. The last 64 bytes of the
  // page hold the stored HMAC.
  QByteArray signedPart = page.mid(kSaltSize, macAt - kSaltSize);
  signedPart.append("\x01\x00\x00\x00", 4);
  std::array<unsigned char, kHmacSize> mac;
  unsigned int macSize = 0;
  if (!HMAC(EVP_sha512(), hmacKey.data(), kKeySize, reinterpret_cast<const unsigned char*>(signedPart.constData()),
            size_t(signedPart.size()), mac.data(), &macSize) ||
      macSize != kHmacSize)
    return false;
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  return CRYPTO_memcmp(mac.data(), bytes + macAt, kHmacSize) == 0;
}

std::optional<QString> UnreadableFormatProblem(const QString& path, const QByteArray& key) {
  // No message when the linked library reads the SQLCipher 4 default format itself, or when the
  // first page does not authenticate. A damaged file or a wrong key is therefore not reported as
  // this format.
  if (LinkedCipherReads(CipherFormat::SqlCipher4Default) || !IsSqlCipher4DefaultFile(path, key)) return std::nullopt;
  return QStringLiteral(
             "文件“%1”是 SQLCipher 4 的默认格式（Debian 13 等较新系统上的程序写的），本机的 SQLCipher %2 "
             "读不了这种格式。文件没有改动。请在 Debian 13 或更新的系统上用本软件打开它一次：本软件会把它转换成"
             "各个系统都能读的格式（先另存一份原文件），之后本机也能使用。")
      .arg(QFileInfo(path).fileName(), LinkedCipherVersion());
}
