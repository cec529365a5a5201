/*
 * Sorts the cause of a failed bank step into a BankTrouble kind and gives the learner's sentence
 * for that kind. TroubleOf takes what was thrown, TroubleOfCode reads an engine result code, and
 * TroubleAdvice words the kind.
 */
#include "store/bank_trouble.h"

#include <sqlcipher/sqlite3.h>

#include "store/sql_database.h"

BankTrouble TroubleOfCode(int engineCode) {
  // Masking to the low byte turns an extended code into its primary one, so SQLITE_IOERR_READ
  // (266) reads as SQLITE_IOERR (10) and gives Unreadable.
  switch (engineCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return BankTrouble::Busy;
    case SQLITE_FULL:
      return BankTrouble::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      return BankTrouble::ReadOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return BankTrouble::Damaged;
    case SQLITE_IOERR:
      return BankTrouble::Unreadable;
    default:
      return BankTrouble::Other;
  }
}

BankTrouble TroubleOf(const std::exception& failure) {
  if (const auto* refused = dynamic_cast<const SqlError*>(&failure)) return TroubleOfCode(refused->code());
  return BankTrouble::Other;
}

QString TroubleAdvice(BankTrouble trouble) {
  switch (trouble) {
    case BankTrouble::Busy:
      return QStringLiteral("题库正被其他程序使用，请稍后再试！");
    case BankTrouble::DiskFull:
      return QStringLiteral("磁盘空间已满，请删除不需要的文件、腾出磁盘空间后再试！");
    case BankTrouble::ReadOnly:
      return QStringLiteral("题库文件不能写入，请检查文件和所在文件夹的权限！");
    case BankTrouble::Damaged:
      return QStringLiteral("题库文件已损坏，请在“数据备份”中用备份恢复题库！");
    case BankTrouble::Unreadable:
      return QStringLiteral("读写题库文件时出错，请检查磁盘后再试！");
    case BankTrouble::Other:
      break;
  }
  // Other leaves the switch and gets the general sentence.
  return QStringLiteral("题库暂时无法使用，请稍后再试！");
}
