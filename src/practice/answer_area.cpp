/*
 * A stacked widget of six answer pages, each with a vertical caption: single choice, multiple
 * choice, fill-in, 对/错, a 会/不会 choice and indefinite choice. showQuestion clears every page, picks
 * a page from the type code and key, hides unused option buttons and restores the learner's given
 * answer. Each change the user makes, by click or through takeKey, emits answerChanged. state()
 * reads the widgets back for callers, and the tooltip follows the page shown when the mouse
 * enters.
 */
#include "practice/answer_area.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "store/codes.h"
#include "toolkit/vertical_label.h"

namespace {

QToolButton* MakeChoice(const QString& caption, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(caption);
  button->setObjectName(name);
  button->setAccessibleName(caption);
  button->setCheckable(true);
  // At most the designed 36 × 34; on a smaller answer area it shrinks rather than
  // losing its lower edge.
  button->setMaximumSize(36, 34);
  button->setMinimumSize(22, 20);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral(
      "QToolButton { border: 1px solid #6d8db3; border-radius: 5px; background: #f4f8fc; font-size: 16px; }"
      "QToolButton:checked { background: #2f6db3; color: white; border-color: #1d4d86; }"));
  return button;
}

// The 主观 page is labelled by the question's own type: 简答, 计算, 申论综述 …
QString SubjectiveCaption(const QString& typeName) {
  QString caption = typeName.trimmed();
  // A one-character name is kept whole. For example, "简答题" becomes "简答", "题" stays "题", and a
  // blank name gives "主观".
  if (caption.size() > 1 && caption.endsWith(QStringLiteral("题"))) caption.chop(1);
  return caption.isEmpty() ? QStringLiteral("主观") : caption;
}

}  // namespace

AnswerArea::AnswerArea(QWidget* parent) : QStackedWidget(parent) {
  setObjectName(QStringLiteral("answerArea"));
  single_ = makeOptions(true, QStringLiteral("single"));
  // makeOptions returns only the buttons, so the page is built around their holder, reached
  // through the first button's parent.
  addWidget(makePage(QStringLiteral("单选"), single_.buttons.first()->parentWidget()));
  multiple_ = makeOptions(false, QStringLiteral("multiple"));
  addWidget(makePage(QStringLiteral("多选"), multiple_.buttons.first()->parentWidget()));

  fillIn_ = new QLineEdit;
  fillIn_->setObjectName(QStringLiteral("fillIn"));
  fillIn_->setAccessibleName(QStringLiteral("填空答案"));
  connect(fillIn_, &QLineEdit::textEdited, this, &AnswerArea::answerChanged);
  addWidget(makePage(QStringLiteral("填空"), fillIn_));

  auto* trueFalse = new QWidget;
  auto* tfLayout = new QHBoxLayout(trueFalse);
  tfLayout->setContentsMargins(0, 0, 0, 0);
  trueButton_ = MakeChoice(QStringLiteral("对"), QStringLiteral("true"), trueFalse);
  falseButton_ = MakeChoice(QStringLiteral("错"), QStringLiteral("false"), trueFalse);
  for (QToolButton* b : {trueButton_, falseButton_}) {
    b->setFixedWidth(60);
    tfLayout->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, b](bool on) {
      (b == trueButton_ ? falseButton_ : trueButton_)->setChecked(false);
      b->setChecked(on);
      Q_EMIT answerChanged();
    });
  }
  tfLayout->addStretch();
  addWidget(makePage(QStringLiteral("判断"), trueFalse));

  subjective_ = new QComboBox;
  subjective_->setObjectName(QStringLiteral("subjective"));
  subjective_->setAccessibleName(QStringLiteral("会不会"));
  subjective_->addItems({QStringLiteral("不会"), QStringLiteral("会")});
  subjective_->setPlaceholderText(QStringLiteral("请选择：会 / 不会"));
  // Index -1 shows the placeholder, which stands for no answer. restore maps a stored "0" and "1"
  // to 不会 and 会.
  subjective_->setCurrentIndex(-1);
  // activated fires only on a user's choice, not on setCurrentIndex, so restoring an answer emits
  // nothing.
  connect(subjective_, &QComboBox::activated, this, &AnswerArea::answerChanged);
  auto* subjectivePage = makePage(QStringLiteral("主观"), subjective_);
  // The page's only VerticalLabel is its caption; showQuestion later sets it from the question's
  // type name.
  subjectiveLabel_ = subjectivePage->findChild<VerticalLabel*>();
  subjectiveLabel_->setObjectName(QStringLiteral("subjectiveLabel"));
  addWidget(subjectivePage);

  indefinite_ = makeOptions(false, QStringLiteral("indefinite"));
  addWidget(makePage(QStringLiteral("不定项"), indefinite_.buttons.first()->parentWidget()));
  setCurrentIndex(kPageIndefinite);
}

QWidget* AnswerArea::makePage(const QString& label, QWidget* content) {
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(4);
  layout->addWidget(new VerticalLabel(label, page));
  layout->addWidget(content, 1);
  return page;
}

AnswerArea::OptionPage AnswerArea::makeOptions(bool exclusive, const QString& pageName) {
  OptionPage page;
  page.exclusive = exclusive;
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(3);
  for (int i = 0; i < 6; ++i) {
    QToolButton* button = MakeChoice(QString(QChar('A' + i)), pageName + QChar('A' + i), holder);
    layout->addWidget(button);
    page.buttons.append(button);
  }
  layout->addStretch();
  for (int i = 0; i < 6; ++i) {
    connect(page.buttons[i], &QToolButton::clicked, this, [this, pageName, i] {
      // The page is found by name at click time, not captured. This is because the OptionPage this
      // function returns is copied into its member only afterwards.
      OptionPage& p = pageName == QLatin1String("single") ? single_
                      : pageName == QLatin1String("multiple") ? multiple_ : indefinite_;
      optionClicked(p, i);
    });
  }
  return page;
}

void AnswerArea::optionClicked(OptionPage& page, int index) {
  // On an exclusive page, the clicked button keeps its new state and every other button is
  // cleared. Clicking the checked one therefore leaves none checked.
  if (page.exclusive) {
    const bool on = page.buttons[index]->isChecked();
    for (QToolButton* b : page.buttons) b->setChecked(false);
    page.buttons[index]->setChecked(on);
  }
  Q_EMIT answerChanged();
}

const AnswerArea::OptionPage* AnswerArea::optionPage(int p) const {
  if (p == kPageSingle) return &single_;
  if (p == kPageMultiple) return &multiple_;
  if (p == kPageIndefinite) return &indefinite_;
  return nullptr;
}

void AnswerArea::showPage(int p) {
  // Indexes outside 0 … 5 are ignored.
  if (p >= 0 && p <= 5) setCurrentIndex(p);
}

void AnswerArea::showQuestion(const AnswerQuestion& question) {
  // Every page is cleared first, so an answer from the previous question cannot linger on a page
  // switched to later.
  clearAll();
  setCurrentIndex(AnswerPageOfQuestion(question.typeCode, question.key));
  // setOptionCount must come before restore, because restore checks only buttons below the option
  // count.
  setOptionCount(question.optionCount);
  subjectiveLabel_->setCaption(SubjectiveCaption(question.typeName));
  restore(question.given);
}

void AnswerArea::clearAll() {
  for (const OptionPage* p : {&single_, &multiple_, &indefinite_})
    for (QToolButton* b : p->buttons) b->setChecked(false);
  fillIn_->clear();
  trueButton_->setChecked(false);
  falseButton_->setChecked(false);
  subjective_->setCurrentIndex(-1);
}

QString AnswerArea::subjectiveLabel() const { return subjectiveLabel_->caption(); }

void AnswerArea::setOptionCount(int count) {
  // Counts above 6 are capped and negative ones become 0, which hides every option.
  optionCount_ = std::clamp(count, 0, 6);
  for (const OptionPage* p : {&single_, &multiple_, &indefinite_})
    for (int i = 0; i < 6; ++i) p->buttons[i]->setVisible(i < optionCount_);
}

void AnswerArea::restore(const QString& answer) {
  if (const OptionPage* p = optionPage(page())) {
    for (int i = 0; i < 6; ++i) {
      const QString letter(QChar('A' + i));
      const bool shown = i < optionCount_;
      // An exclusive page matches only the exact letter; other pages check each letter the answer
      // contains. For example, "ACD" with four options checks A, C and D, and "E" with four
      // options checks nothing.
      const bool on = shown && (p->exclusive ? answer == letter : answer.contains(letter));
      p->buttons[i]->setChecked(on);
    }
  } else if (page() == kPageFillIn) {
    fillIn_->setText(answer);
  } else if (page() == kPageTrueFalse) {
    trueButton_->setChecked(answer == QLatin1String("A"));
    falseButton_->setChecked(answer == QLatin1String("B"));
  } else if (page() == kPageSubjective) {
    // Any answer other than "0" or "1" leaves no choice.
    subjective_->setCurrentIndex(answer == QLatin1String("0") ? 0 : answer == QLatin1String("1") ? 1 : -1);
  }
}

AnswerPageState AnswerArea::state() const {
  AnswerPageState s;
  if (const OptionPage* p = optionPage(page())) {
    for (int i = 0; i < 6; ++i) {
      s.pressed[i] = p->buttons[i]->isChecked();
      // isHidden reads the visibility setOptionCount set, even while the area itself is not shown.
      s.visible[i] = !p->buttons[i]->isHidden();
    }
  }
  s.fillIn = fillIn_->text();
  // 1 for 对, 2 for 错, 0 for neither.
  s.trueFalse = trueButton_->isChecked() ? 1 : falseButton_->isChecked() ? 2 : 0;
  s.subjective = subjective_->currentIndex();
  return s;
}

void AnswerArea::pressOption(int index) {
  const OptionPage* p = optionPage(page());
  // Letter keys never press options on the indefinite page.
  if (!p || index < 0 || index >= 6 || page() == kPageIndefinite) return;
  QToolButton* button = p->buttons[index];
  if (p->exclusive) {
    for (QToolButton* b : p->buttons) b->setChecked(false);
    button->setChecked(true);
  } else {
    // On a non-exclusive page a key toggles the option, as a click does.
    button->setChecked(!button->isChecked());
  }
  Q_EMIT answerChanged();
}

bool AnswerArea::takeKey(int key, QAbstractButton* previous, QAbstractButton* next) {
  if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter) {
    QAbstractButton* move = key == Qt::Key_Backspace ? previous : next;
    // The key is consumed even when the target button is disabled.
    if (move->isEnabled()) move->click();
    return true;
  }
  // Only A … F go further. The Qt key codes run consecutively, so Key_C gives index 2.
  if (key < Qt::Key_A || key > Qt::Key_F) return false;
  if (page() == kPageTrueFalse) return pressTrueFalse(key - Qt::Key_A);
  // Fill-in, 会/不会 and indefinite pages return false for a letter, leaving the key to the caller.
  if (page() != kPageSingle && page() != kPageMultiple) return false;
  pressOption(key - Qt::Key_A);
  return true;
}

// A and B are the letters 判断 stores for 对 and 错.
bool AnswerArea::pressTrueFalse(int index) {
  // Keys C … F return false here. Unlike a click, pressing A or B again keeps that answer checked.
  if (index > 1) return false;
  trueButton_->setChecked(index == 0);
  falseButton_->setChecked(index == 1);
  Q_EMIT answerChanged();
  return true;
}

QString AnswerArea::HintOfPage(int p) {
  switch (p) {
    case kPageSingle:
      return QStringLiteral("选择一个选项作为正确答案");
    case kPageMultiple:
      return QStringLiteral("选择两个或者多个选项作为正确答案");
    case kPageFillIn:
      return QStringLiteral("填写正确答案，答案间用“,”隔开");
    case kPageTrueFalse:
      return QStringLiteral("根据判断选择“正确”或者“错误”");
    case kPageSubjective:
      return QStringLiteral("根据自己实际情况选择“会”或者“不会”");
    default:
      return QStringLiteral("选择若干个选项作为正确答案");
  }
}

bool AnswerArea::event(QEvent* e) {
  // The hint is set on each mouse entry, so it matches the page shown at that moment. The default
  // branch covers the indefinite page and any other index.
  if (e->type() == QEvent::Enter) setToolTip(HintOfPage(page()));
  return QStackedWidget::event(e);
}
