#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct sqlite3;

// How an encrypted file's pages are laid out and keyed. Debian 12 links SQLCipher 3,
// Debian 13 SQLCipher 4, whose defaults differ; the program writes one format on both,
// so a bank, a backup or a safety copy moves between systems and outlives an upgrade.
enum class CipherFormat {
  // SQLCipher 3's settings (1 KiB pages, PBKDF2-SHA1 64000, HMAC-SHA1): every file the
  // program writes, read by every build.
  Portable,
  // SQLCipher 4's own defaults (4 KiB pages, PBKDF2-SHA512 256000, HMAC-SHA512): what
  // other programs on newer systems write; read where the linked library can, never written.
  SqlCipher4Default,
};

// The linked library's version ("3.4.1", "4.6.1 community") and its major number.
QString LinkedCipherVersion();
int LinkedCipherMajorVersion();
bool LinkedCipherReads(CipherFormat format);

// Puts a connection just keyed (before its first read) in the format, and makes the
// portable format the one later attachments read and write. False when the linked
// library cannot use that format.
bool ApplyCipherFormat(sqlite3* db, CipherFormat format);
// The format the next ATTACH reads (the library keeps it for the whole process: set it
// back to Portable right after).
bool SetAttachFormat(sqlite3* db, CipherFormat format);

// True when the file's first page authenticates under SQLCipher 4's defaults with this
// key: tells such a file from a damaged one without a library that can read it.
bool IsSqlCipher4DefaultFile(const QString& path, const QByteArray& key);

// What the learner is told about a file in a format the linked library cannot read
// (nothing when the file is not such a file).
std::optional<QString> UnreadableFormatProblem(const QString& path, const QByteArray& key);
