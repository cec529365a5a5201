// Study times are stored as text that older versions and hand edits may have left in
// any shape: reading one either counts seconds or throws StudyTimeError, and counted
// seconds format, read back and spread over days consistently.
#include <QDateTime>
#include <algorithm>

#include "fuzz_support.h"
#include "store/codes.h"

namespace {

// A session lasts hours; a count this large only bounds the day-by-day walk.
constexpr qint64 kLongestSession = 400LL * 24 * 3600;

void CheckDays(const QDateTime& end, qint64 seconds) {
  qint64 total = 0;
  QDate previous;
  for (const auto& [day, spent] : StudyTimeByDay(end, seconds)) {
    if (spent <= 0 || spent > 24 * 3600) FuzzFail("a day holds no time or more than a day");
    if (end.isValid() && previous.isValid() && day <= previous) FuzzFail("days are not in order");
    previous = day;
    total += spent;
  }
  if (total != std::max<qint64>(seconds, 0)) FuzzFail("the days do not add up to the session");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QuietQtMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = FuzzText(data, size);
  try {
    const qint64 seconds = ParseStudyTime(text);
    const QString formatted = FormatStudyTime(seconds);
    if (seconds >= 0 && ParseStudyTime(formatted) != seconds) FuzzFail("a formatted time reads back otherwise");
    FormatElapsed(seconds);
    const qint64 session = seconds % kLongestSession;
    for (const QDateTime& end : {QDateTime(QDate(2024, 3, 10), QTime(0, 0, 5)),
                                 QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
                                 QDateTime()})
      CheckDays(end, session);
  } catch (const StudyTimeError&) {
  }

  const QDate date = BankDate(text);
  if (date.isValid() && date.year() >= 1 && date.year() <= 9999 && BankDate(BankDateValue(date)) != date)
    FuzzFail("a stored date reads back otherwise");
  BankDate(FuzzBytes(data, size));
  if (AnswerPageOfQuestion(int(size % 100), text) == kPageNone) FuzzFail("a question without a page");
  return 0;
}
