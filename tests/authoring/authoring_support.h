#pragma once

#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include "authoring/point_picker.h"
#include "bank_source.h"
#include "fixture_bank.h"
#include "store/sql_database.h"
#include "toolkit/modal_responder.h"
#include "toolkit/rtf_codec.h"

// The small fixture tree plus subjective types, a second regulation of group A and
// a composite question, for the authoring screens.
inline void AuthoringContent(BankWriter& w) {
  FixtureBank::DefaultContent(w);
  w.addType(1, {62, QStringLiteral("综合"), 1, 8, 10.0});
  w.addType(1, {64, QStringLiteral("计算"), 1, 15, 15.0});
  w.addType(2, {61, QStringLiteral("简答"), 1, 10, 8.0});
  w.addArticle(QStringLiteral("A00001003"), QStringLiteral("第三条"), SourceRichText(QStringLiteral("生产经营单位……")));
  w.addRegulation(QStringLiteral("A00002"), QStringLiteral("安全生产许可证条例"));
  w.addArticle(QStringLiteral("A00002002"), QStringLiteral("第二条    "),
               SourceRichText(QStringLiteral("国家对矿山企业……")));
  w.addSharedStem(QStringLiteral("010203620000T001"), SourceRichText(QStringLiteral("共用题干：某厂发生火灾")));
  QuestionRow part;
  part.id = QStringLiteral("010203620000T001-1");
  part.chapter = QStringLiteral("010203");
  part.type = 62;
  part.key = QStringLiteral("1");
  part.optionCount = 1;
  part.stem = SourceRichText(QStringLiteral("小题一"));
  part.order = 10;
  w.addQuestion(part);
}

// Every question counter of the bank and the number of question rows, in one text.
inline QString CounterDump(Database& db) {
  QStringList lines;
  const char* const statements[] = {
      "select C1, C3 from tab_kmmc order by C1", "select ftid, q from tab_rule order by ftid",
      "select id, q from tab_fgmc order by id", "select count(*) from tab_answ", "select count(*) from tab_exer"};
  for (const char* statement : statements) {
    for (const QVariantList& row : db.select(QString::fromLatin1(statement)).rows) {
      QStringList cells;
      for (const QVariant& cell : row) cells.append(cell.toString());
      lines.append(cells.join(QLatin1Char('=')));
    }
  }
  return lines.join(QLatin1Char(';'));
}

inline qint64 CounterOf(Database& db, const QString& table, const QString& keyColumn, const QString& key,
                        const QString& counter = QStringLiteral("q")) {
  return db.scalar(QStringLiteral("select %1 from %2 where %3=?").arg(counter, table, keyColumn), {key}).toLongLong();
}

// True when some text of the stored rich text is bold.
inline bool HasBoldText(const QByteArray& stored, const QString& text) {
  QTextDocument doc;
  RtfToDocument(stored, &doc);
  const QTextCursor found = doc.find(text);
  if (found.isNull()) return false;
  QTextCursor inside(&doc);
  inside.setPosition(found.selectionStart() + 1);
  return inside.charFormat().fontWeight() >= QFont::Bold;
}

// Text committed by an input method, as Chinese text reaches a box.
inline void TypeText(QWidget* box, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QCoreApplication::sendEvent(box, &event);
}

// Works the knowledge-point picker when it opens: checks the given article rows of
// 中华人民共和国安全生产法 and confirms. Message boxes are answered OK.
inline QVariant PickSafetyLawArticles(const ModalResponder::Question& q, const QList<int>& rows) {
  auto* picker = qobject_cast<PointPicker*>(q.window);
  if (!picker) return QMessageBox::Ok;
  picker->regulationList()->setCurrentIndex(
      picker->regulationList()->findText(QStringLiteral("中华人民共和国安全生产法")));
  for (int row : rows) picker->articleList()->item(row)->setCheckState(Qt::Checked);
  QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("confirm")), Qt::LeftButton);
  return {};
}

// The texts of the message boxes a responder was asked.
inline QStringList MessageTexts(const QList<ModalResponder::Question>& asked) {
  QStringList texts;
  for (const ModalResponder::Question& q : asked)
    if (q.kind == QLatin1String("messagebox")) texts.append(q.caption + QLatin1Char('|') + q.text);
  return texts;
}
