#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <utility>

class QDialog;

// What the learner is told when a step on the bank fails: what did not happen (a lead
// such as "无法开始练习：") and then, from store/bank_trouble.h, why and what to do.
QString BankFailureText(const QString& lead, const std::exception& failure);

// Logs the failure, takes the hourglass and the progress window down and shows the
// message. The caller leaves the screen as it was before the step.
void ReportBankFailure(const QString& lead, const std::exception& failure);

// Runs a step on the bank; one that throws is reported with the lead, and false says
// the step did not happen.
template <typename Step>
bool GuardBankStep(const QString& lead, Step&& step) {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (const std::exception& failure) {
    ReportBankFailure(lead, failure);
    return false;
  }
}

// A screen's opening step (run from its show event): one that throws is reported with
// the lead and the screen closes again at once, before the learner can use it.
bool GuardOpeningStep(QDialog* screen, const QString& lead, const std::function<void()>& step);

// The leads of the messages, one for each kind of step.
namespace BankLead {
// An answer the bank refused (practice and exam): it stays on the page.
inline const QString kAnswerNotSaved = QStringLiteral("答案未能保存：");
inline const QString kPracticeNotStarted = QStringLiteral("无法开始练习：");
inline const QString kScreenNotOpened = QStringLiteral("无法打开此窗口：");
inline const QString kNoteNotSaved = QStringLiteral("笔记未能保存：");
inline const QString kSettingsNotSaved = QStringLiteral("设置未能保存：");
inline const QString kStudyTimeNotSaved = QStringLiteral("本次学习时间未能记入学习日志：");
// The last-resort net (guarded_application.h): a step nobody caught.
inline const QString kStepNotDone = QStringLiteral("操作未能完成：");
}  // namespace BankLead
