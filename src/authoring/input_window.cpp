/*
 * Shows a fixed-layout form for typing one question: rich-text stem and analysis editors beside a
 * QuestionAttributePanel holding option count, answer, type and points. SaveNewQuestion runs
 * validate, then collect, asks NextUserQuestionId for an id in the chapter given by setChapter and
 * inserts the question; only a successful insert clears the form and counts it. The constructor
 * and Clear both end by applying the selected type's rule, so the answer fields follow the type
 * shown.
 */
#include "authoring/input_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include "authoring/point_picker.h"
#include "shell/services/app_state.h"
#include "shell/services/bank_failure.h"
#include "shell/settings/config_window.h"
#include "shell/services/message_dialog.h"
#include "store/bank.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/spoken_text.h"

namespace {

// Option count the form starts with; Clear does not reset it, so a changed count carries over to
// the next question.
constexpr int kDefaultOptionCount = 5;
const QString kHeading = QStringLiteral("试题录入");

const QString kNotSaved = QStringLiteral("试题未能保存：");

void Inform(QWidget* parent, const QString& text) {
  ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok, parent);
}

}  // namespace

InputWindow::InputWindow(Bank& dm, QWidget* parent) : AuthoringWindow({931, 609}, {759, 478}, parent), dm_(dm) {
  setObjectName(QStringLiteral("InputWindow"));
  setWindowTitle(kHeading);
  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("heading"));
  ShowSpokenText(heading_, kHeading);
  heading_->setFont(InterfaceFont(AppState::screenMode == QLatin1String("800") ? 16 : 20, true));
  heading_->setStyleSheet(QStringLiteral("color: #1d3d66;"));
  place(heading_, {20, 10, 891, 36});

  addCaption(QStringLiteral("试题内容："), {20, 52, 200, 22});
  stem_ = new RichTextEditor(QStringLiteral("stem"), QStringLiteral("试题内容"), this);
  place(stem_, {20, 76, 610, 262});
  addCaption(QStringLiteral("试题解析："), {20, 346, 200, 22});
  analysis_ = new RichTextEditor(QStringLiteral("analysis"), QStringLiteral("试题解析"), this);
  place(analysis_, {20, 370, 610, 172});

  attributes_ = new QuestionAttributePanel(
      dm_,
      {QStringLiteral("待选答案个数："), QStringLiteral("试题答案："), QStringLiteral("题    型："),
       QStringLiteral("添加考点"),
       QStringLiteral("试题对应考点最多为10条！\n如果要去掉考点，请选中要\n去掉的考点，再按键盘上的\n[Delete]键！")},
      this);
  place(attributes_, {650, 76, 261, 466});
  // The points row is shown only when the setting equals 1.
  attributes_->setPointRowVisible(AppState::showKnowledgePoints == 1);
  attributes_->optionCount()->setValue(kDefaultOptionCount);
  // Types must be loaded before one is selected, and the type rule applied after that, since the
  // rule follows the selected type.
  attributes_->setTypes(LoadTypeList(dm_));
  attributes_->selectFirstType();
  attributes_->applyTypeRule();

  connect(addButton(QStringLiteral("设置"), QStringLiteral("settings"), {461, 558, 78, 34}), &QPushButton::clicked,
          this, &InputWindow::openSettings);
  connect(addButton(QStringLiteral("使用说明"), QStringLiteral("instructions"), {551, 558, 78, 34}),
          &QPushButton::clicked, this, [this] { ShowAuthoringInstructions(dm_, this); });
  connect(addButton(QStringLiteral("清除"), QStringLiteral("clear"), {641, 558, 78, 34}), &QPushButton::clicked, this,
          &InputWindow::Clear);
  connect(addButton(QStringLiteral("保存"), QStringLiteral("save"), {731, 558, 78, 34}), &QPushButton::clicked, this,
          &InputWindow::SaveNewQuestion);
  connect(addButton(QStringLiteral("关闭"), QStringLiteral("close"), {821, 558, 78, 34}), &QPushButton::clicked, this,
          &QDialog::accept);
  layOut();
}

void InputWindow::setChapter(const QString& chapterCode, const QString& chapterName) {
  // Only the code is kept; collect copies it into each question, so before any call questions get
  // an empty chapter code.
  chapterCode_ = chapterCode;
  ShowSpokenText(heading_, kHeading + QStringLiteral(" [") + chapterName + QLatin1Char(']'));
}

// The emptied form follows the rule of the type it shows again.
void InputWindow::Clear() {
  stem_->clear();
  analysis_->clear();
  attributes_->answer()->clear();
  attributes_->clearPoints();
  attributes_->selectFirstType();
  attributes_->applyTypeRule();
}

// Checks run stem, answer, type; the first one failing informs and moves focus to its field. The
// stem is judged by its plain text, so formatting with no characters counts as empty.
bool InputWindow::validate() {
  if (stem_->plainText().trimmed().isEmpty()) {
    Inform(this, QStringLiteral("请填写试题内容！"));
    stem_->edit()->setFocus();
    return false;
  }
  if (attributes_->answer()->text().trimmed().isEmpty()) {
    Inform(this, QStringLiteral("请填写试题答案！"));
    attributes_->answer()->setFocus();
    return false;
  }
  if (!attributes_->selectedType()) {
    Inform(this, QStringLiteral("请选择题型！"));
    attributes_->typeList()->setFocus();
    return false;
  }
  return true;
}

// Relies on validate having passed, since selectedType() is dereferenced without a check. The
// option count is stored as text: 4 becomes "4".
NewQuestion InputWindow::collect() const {
  NewQuestion q;
  q.chapter = chapterCode_;
  q.options = QString::number(attributes_->optionCount()->value());
  q.typeCode = attributes_->selectedType()->code;
  q.answer = attributes_->answer()->text().trimmed();
  q.pointIds = attributes_->pointIds();
  q.stem = stem_->rtf();
  // An analysis with no visible text is left out rather than stored as empty rich text.
  if (!analysis_->plainText().trimmed().isEmpty()) q.analysis = analysis_->rtf();
  return q;
}

void InputWindow::SaveNewQuestion() {
  // The same step closingStep runs, taken before the answer is read and checked.
  attributes_->enableAnswerFields();
  if (!validate()) return;
  const NewQuestion question = collect();
  std::optional<QString> id;
  try {
    // The id depends on chapter, type and option count; an empty result means no id is left,
    // reported as the 9999 limit.
    id = NextUserQuestionId(dm_.ADOCn1, question.chapter, question.typeCode, attributes_->optionCount()->value());
  } catch (const std::exception& failure) {
    ReportBankFailure(kNotSaved, failure);
    return;
  }
  if (!id) {
    ModalResponder::messageBox(QMessageBox::Warning, QStringLiteral("提示"), QStringLiteral("最多只能录入9999道题！"),
                               QMessageBox::Ok, this);
    return;
  }
  // Stored whole or not at all; refused, the form keeps what was typed.
  if (!GuardBankStep(kNotSaved, [&] { InsertNewQuestion(dm_.ADOCn1, *id, question); })) return;
  // Reached only after the insert succeeded, so a refused save keeps the form and the count
  // unchanged.
  Clear();
  ++savedCount_;
  Inform(this, QStringLiteral("试题已保存！"));
}

void InputWindow::openSettings() {
  ShowMusicSettings(dm_, this);
}

void InputWindow::closingStep() { attributes_->enableAnswerFields(); }
