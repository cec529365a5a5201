/*
 * Loads the current question records of the bank into three rich-text editors and an attribute
 * panel, and writes the changes back in one transaction. Loading happens once, on the first show
 * that the application itself makes, and a failed read disables saving. An id containing '-'
 * brings in a shared stem from tab_title, and that decides how arrangeEditors stacks the editors.
 * Saving writes the texts, the question record and a changed shared stem. It then recounts every
 * knowledge point linked before or after the edit. On failure, pending edits are cancelled and the
 * window stays open with what was typed.
 */
#include "authoring/edit_window.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

#include "authoring/point_picker.h"
#include "shell/services/app_state.h"
#include "shell/services/bank_failure.h"
#include "shell/services/message_dialog.h"
#include "store/bank.h"
#include "toolkit/fonts.h"

namespace {

const QString kSharedStemStatement = QStringLiteral("select * from tab_title where A1=:A1");

}  // namespace

// The window is designed at 944×623 and shown at 774×511 in the compact arrangement; the heading
// uses 16-point type only in the "800" screen mode, 20 otherwise.
EditWindow::EditWindow(Bank& dm, QWidget* parent) : AuthoringWindow({944, 623}, {774, 511}, parent), dm_(dm) {
  setObjectName(QStringLiteral("EditWindow"));
  setWindowTitle(QStringLiteral("试题修改"));
  auto* heading = new QLabel(QStringLiteral("试题修改"), this);
  heading->setObjectName(QStringLiteral("heading"));
  heading->setFont(InterfaceFont(AppState::screenMode == QLatin1String("800") ? 16 : 20, true));
  heading->setStyleSheet(QStringLiteral("color: #1d3d66;"));
  place(heading, {20, 10, 680, 36});

  sharedCaption_ = addCaption(QStringLiteral("共用题干："), {20, 52, 200, 22});
  sharedStem_ = new RichTextEditor(QStringLiteral("sharedStem"), QStringLiteral("共用题干"), this);
  // The stem caption starts on the shared caption's rectangle; arrangeEditors, at the end of the
  // constructor and again after loading, gives every caption and editor its final place.
  stemCaption_ = addCaption(QStringLiteral("试题内容："), {20, 52, 200, 22});
  stem_ = new RichTextEditor(QStringLiteral("stem"), QStringLiteral("试题内容"), this);
  analysisCaption_ = addCaption(QStringLiteral("试题解析："), {20, 384, 200, 22});
  analysis_ = new RichTextEditor(QStringLiteral("analysis"), QStringLiteral("试题解析"), this);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("buttonPanel"));
  panel->setStyleSheet(
      QStringLiteral("#buttonPanel { background: rgba(255,255,255,110); border: 1px solid #8ea9cc;"
                     " border-radius: 8px; }"));
  place(panel, {716, 52, 208, 551});
  attributes_ = new QuestionAttributePanel(
      dm_,
      {QStringLiteral("备选个数："), QStringLiteral("答　　案："), QStringLiteral("题　　型："),
       QStringLiteral("添加知识点"),
       QStringLiteral(
           "试题对应知识点最多为10条！\n如果要去掉知识点，请选中要\n去掉的知识点，再按键盘上的\n[Delete]键！")},
      this);
  place(attributes_, {728, 64, 184, 392});
  connect(addButton(QStringLiteral("保存"), QStringLiteral("save"), {740, 468, 160, 34}), &QPushButton::clicked, this,
          &EditWindow::save);
  connect(addButton(QStringLiteral("取消"), QStringLiteral("cancel"), {740, 512, 160, 34}), &QPushButton::clicked, this,
          &QDialog::reject);
  connect(addButton(QStringLiteral("使用说明"), QStringLiteral("instructions"), {740, 556, 160, 34}),
          &QPushButton::clicked, this, [this] { ShowAuthoringInstructions(dm_, this); });
  arrangeEditors();
}

void EditWindow::showEvent(QShowEvent* event) {
  AuthoringWindow::showEvent(event);
  // Shows that come from the window system, and every show after the first, leave the editors
  // alone, so a reload never overwrites what was typed.
  if (event->spontaneous() || loaded_) return;
  loaded_ = true;
  try {
    loadFromBank();
  } catch (const std::exception& failure) {
    // A question that cannot be read completely is not written back.
    findChild<QPushButton*>(QStringLiteral("save"))->setEnabled(false);
    ReportBankFailure(QStringLiteral("无法读取本题："), failure);
  }
}

void EditWindow::loadFromBank() {
  attributes_->setPointRowVisible(AppState::showKnowledgePoints == 1);
  Dataset& question = dm_.Cn1Query_tm;
  loadTexts();
  attributes_->optionCount()->setValue(int(question.integer(QStringLiteral("a2_1"))));
  attributes_->answer()->setText(question.text(QStringLiteral("a2")));
  const QString id = question.text(QStringLiteral("a1"));
  // Only an id containing '-' is looked up for a shared stem; for any other id hasSharedStem_
  // stays false and the shared editor stays hidden.
  if (id.contains(QLatin1Char('-'))) loadSharedStem(id);
  // Runs after loadSharedStem because the layout depends on hasSharedStem_.
  arrangeEditors();
  // The type is applied after the option count and answer, because for a subjective type
  // applyTypeRule replaces both with its locked values.
  loadType(int(question.integer(QStringLiteral("a13"))));
  loadPoints();
}

void EditWindow::loadTexts() {
  Dataset& texts = dm_.cn1query_nr;
  if (texts.isEmpty()) return;
  stem_->load(texts.field(QStringLiteral("a15")).toByteArray());
  analysis_->load(texts.field(QStringLiteral("jx")).toByteArray());
}

void EditWindow::loadSharedStem(const QString& questionId) {
  Dataset& shared = dm_.Cn1Query2;
  shared.close();
  shared.setSql(kSharedStemStatement);
  // The shared stem row is keyed by the first 16 characters of this question's id.
  shared.setParameter(QStringLiteral("A1"), questionId.left(16));
  shared.open();
  // An id with '-' whose shared row is missing is handled as a plain question: no shared editor is
  // shown and nothing is written to Cn1Query2.
  hasSharedStem_ = !shared.isEmpty();
  if (hasSharedStem_) sharedStem_->load(shared.field(QStringLiteral("A15")).toByteArray());
}

void EditWindow::loadType(int typeCode) {
  attributes_->setTypes(LoadTypeList(dm_));
  attributes_->selectTypeCode(typeCode);
  const auto type = attributes_->selectedType();
  if (type && IsSubjectiveTypeName(type->name)) attributes_->applyTypeRule();
}

void EditWindow::loadPoints() {
  attributes_->clearPoints();
  // The ids linked at load time are kept so writeBack can also recount points the user takes off.
  loadedPointIds_ = PointSlotIds(dm_.Cn1Query_tm);
  for (const QString& id : loadedPointIds_) attributes_->addPoint(id, LinkedPointLabel(dm_.ADOCn1, id));
}

// A composite question shows its shared stem above its own.
void EditWindow::arrangeEditors() {
  sharedCaption_->setVisible(hasSharedStem_);
  sharedStem_->setVisible(hasSharedStem_);
  if (hasSharedStem_) {
    place(sharedStem_, {20, 76, 680, 150});
    place(stemCaption_, {20, 232, 200, 22});
    place(stem_, {20, 256, 680, 170});
    place(analysisCaption_, {20, 432, 200, 22});
    place(analysis_, {20, 456, 680, 147});
  } else {
    place(stemCaption_, {20, 52, 200, 22});
    place(stem_, {20, 76, 680, 300});
    place(analysisCaption_, {20, 384, 200, 22});
    place(analysis_, {20, 408, 680, 195});
  }
  layOut();
}

void EditWindow::save() {
  try {
    // The texts, the question and its counts: all of the change or none of it.
    DatasetTransaction write(dm_.ADOCn1, {&dm_.cn1query_nr, &dm_.Cn1Query_tm, &dm_.Cn1Query2});
    writeBack();
    write.commit();
  } catch (const std::exception& failure) {
    // The editors keep what was typed, to be saved again.
    for (Dataset* record : {&dm_.cn1query_nr, &dm_.Cn1Query_tm, &dm_.Cn1Query2})
      if (record->active() && record->state() != Dataset::State::Browse) record->cancel();
    ReportBankFailure(QStringLiteral("试题未能保存："), failure);
    return;
  }
  accept();
}

void EditWindow::writeBack() {
  // A paper number of 0 becomes 1 before writeQuestion looks up the type code for the current
  // paper.
  if (AppState::currentPaperNo == 0) AppState::currentPaperNo = 1;
  writeTexts();
  writeQuestion();
  if (hasSharedStem_ && sharedStem_->changed()) {
    dm_.Cn1Query2.edit();
    dm_.Cn1Query2.setField(QStringLiteral("A15"), sharedStem_->rtf());
    dm_.Cn1Query2.post();
  }
  // Taken after the question is posted, so the count includes it; articles taken off
  // the question are recounted too, so none keeps counting it.
  QStringList recount = attributes_->pointIds();
  // Example: loaded {K1, K2}, now {K2, K3} gives {K2, K3, K1}; the comparison ignores case, so a
  // loaded "k2" is not added a second time.
  for (const QString& id : loadedPointIds_)
    if (!recount.contains(id, Qt::CaseInsensitive)) recount.append(id);
  RecountPointQuestions(dm_.ADOCn1, recount);
}

// Untouched texts keep their stored bytes; a blank analysis is stored as none.
void EditWindow::writeTexts() {
  Dataset& texts = dm_.cn1query_nr;
  // Without a text record the stem and analysis edits are not written anywhere.
  if (texts.isEmpty()) return;
  texts.edit();
  if (stem_->changed()) texts.setField(QStringLiteral("a15"), stem_->rtf());
  if (analysis_->changed())
    texts.setField(QStringLiteral("jx"),
                   analysis_->plainText().trimmed().isEmpty() ? QVariant() : QVariant(analysis_->rtf()));
  texts.post();
}

void EditWindow::writeQuestion() {
  Dataset& question = dm_.Cn1Query_tm;
  question.edit();
  question.setField(QStringLiteral("a2_1"), attributes_->optionCount()->value());
  question.setField(QStringLiteral("a2"), attributes_->answer()->text().trimmed());
  // With no type shown (a code the current type table lacks) the stored type stays.
  if (const auto type = attributes_->selectedType())
    question.setField(QStringLiteral("a13"), TypeCodeOfName(dm_.ADOCn1, AppState::currentPaperNo, type->name));
  WritePointSlots(question, attributes_->pointIds());
  // ecount goes up by one on every save, whether or not any field changed.
  question.setField(QStringLiteral("ecount"), question.integer(QStringLiteral("ecount")) + 1);
  question.post();
}
