/*
 * Turns a drawn paper table into an ODF text document and saves it under a name no earlier export
 * holds. PaperWriter reads the paper's rows ordered by type and id. It then uses DocumentTypist to
 * type the title, one headed section per type with each question's stem, a page break, and the
 * answer part with keys, analyses and tested articles. Stored RTF is converted into a separate
 * document and inserted as a fragment. ExportPaper wraps the build and the write in the progress
 * window and busy cursor, and turns any exception or failed write into a single warning.
 */
#include "exam/paper_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>

#include "exam/paper_assembly.h"
#include "shell/services/progress_window.h"
#include "store/bank.h"
#include "store/schema.h"
#include "toolkit/fonts.h"
#include "toolkit/logging.h"
#include "toolkit/modal_responder.h"
#include "toolkit/odf_styles.h"
#include "toolkit/rtf_codec.h"
#include "toolkit/saved_file_dialog.h"
#include "toolkit/screen_cursor.h"

namespace {

// Columns a question row may name tested articles in, read in this order by writePoints. A blank
// or absent column is skipped.
const QStringList kPointColumns = {
    QStringLiteral("K3"), QStringLiteral("K4"), QStringLiteral("K5"),  QStringLiteral("K6"),  QStringLiteral("K7"),
    QStringLiteral("K8"), QStringLiteral("K9"), QStringLiteral("K10"), QStringLiteral("K11"), QStringLiteral("K12")};

// Writes at the end of a document as a person types: text runs, paragraph breaks,
// formatted blocks and page breaks.
class DocumentTypist {
 public:
  explicit DocumentTypist(QTextDocument& doc) : cursor_(&doc) {
    QFont font = SongFont(16);
    // Only the face of SongFont is kept; every typed run is 12 points.
    font.setPointSize(12);
    doc.setDefaultFont(font);
    face_.setFontFamilies(font.families());
    // The Song families are set both as the family list and as the single family property. This
    // way typed runs and pasted text merged with face_ carry the same face.
    face_.setProperty(QTextFormat::FontFamily, font.families().value(0));
    typed_.setFont(font);
    typed_.merge(face_);
    // Every insertion then goes after whatever the document already holds.
    cursor_.movePosition(QTextCursor::End);
  }

  void typeText(const QString& text) { cursor_.insertText(text, typed_); }
  void paragraph(int count = 1) {
    // Each new block carries typed_, so empty paragraphs keep the typed face and size.
    // paragraph(3) after a line leaves two blank lines before the next text.
    for (int i = 0; i < count; ++i) cursor_.insertBlock(QTextBlockFormat(), typed_);
  }
  // Stored rich text with its formatting; an empty text adds nothing.
  void paste(const QVariant& stored) {
    const QByteArray rtf = stored.toByteArray();
    if (rtf.isEmpty()) return;
    QTextDocument rich;
    RtfToDocument(rtf, &rich);
    // A conversion that yields nothing, such as RTF the codec cannot read, also adds nothing.
    if (rich.isEmpty()) return;
    // Stored rich text names no face the document keeps; it is set in the Song face.
    QTextCursor all(&rich);
    all.select(QTextCursor::Document);
    all.mergeCharFormat(face_);
    cursor_.insertFragment(QTextDocumentFragment(&rich));
  }
  // The paragraph at the insertion point starts a new page, as a break typed there does.
  void pageBreak() {
    QTextBlockFormat format;
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // Merging sets only the break policy and keeps the block's other formatting. It is called
    // right after paragraph(), so the break lands before the block the answer heading is typed
    // into.
    cursor_.mergeBlockFormat(format);
  }

 private:
  QTextCursor cursor_;
  QTextCharFormat face_;
  QTextCharFormat typed_;
};

// For example, section 2 with type name X, 10 questions and 2 points gives "二、X[共10题，每题2分，总计20分]".
// A type missing from the table arrives as a default PaperType, so its counts and total read 0.
QString SectionHeading(int section, const QString& typeName, const PaperType& type) {
  return SectionNumeral(section) + typeName + QStringLiteral("[共") + QString::number(type.count) +
         QStringLiteral("题，每题") + QString::number(type.points) + QStringLiteral("分，总计") +
         QString::number(type.count * type.points) + QStringLiteral("分]");
}

QString AnswerLine(int typeCode, const QString& key) {
  // Only types 11, 21 and 41 get a key line. For 41, the letters A and B are written as 正确 and 错误,
  // and any other key is written as stored. Every other type returns empty, and writeAnswers then
  // skips the line.
  if (typeCode == 11 || typeCode == 21) return QStringLiteral("试题答案：") + key;
  if (typeCode != 41) return {};
  if (key == QLatin1String("A")) return QStringLiteral("试题答案：正确");
  if (key == QLatin1String("B")) return QStringLiteral("试题答案：错误");
  return QStringLiteral("试题答案：") + key;
}

class PaperWriter {
 public:
  PaperWriter(Bank& dm, QTextDocument& doc, int paperNo) : dm_(dm), typist_(doc), types_(PaperTypesOf(dm, paperNo)) {}

  void write(const QString& tableName, const QString& paperName) {
    // Only a name IsPaperTableName accepts reaches the concatenated statement. Any other name
    // throws SqlError, which ExportPaper turns into its warning.
    if (!IsPaperTableName(tableName)) throw SqlError(QStringLiteral("no paper table"));
    const QueryResult paper = dm_.ADOCn1.select(QStringLiteral("select * from ") + QuoteSqlIdentifier(tableName) +
                                                QStringLiteral(" order by A13,A1"));
    // Positions are keyed by upper-cased name, so value() finds A13, jx or K3 in whatever case the
    // bank reports them.
    for (int i = 0; i < paper.columns.size(); ++i) columns_.insert(paper.columns.at(i).name.toUpper(), i);
    typist_.typeText(paperName);
    typist_.paragraph(3);
    writeQuestions(paper.rows);
    typist_.pageBreak();
    typist_.typeText(QStringLiteral("答案："));
    typist_.paragraph(3);
    writeAnswers(paper.rows);
  }

 private:
  QVariant value(const QVariantList& row, const QString& column) const {
    // A column the result lacks maps to -1, and QList::value gives an invalid QVariant for it.
    // That reads as null, 0 or empty.
    return row.value(columns_.value(column.toUpper(), -1));
  }

  void writeQuestions(const QVector<QVariantList>& rows) {
    // Types are kept in the order first met. Since rows are ordered by A13, each type is headed
    // once and numbered by its position.
    QList<int> headed;
    for (int k = 0; k < rows.size(); ++k) {
      const QVariantList& row = rows.at(k);
      const int typeCode = value(row, QStringLiteral("A13")).toInt();
      const QString id = value(row, QStringLiteral("A1")).toString();
      if (!headed.contains(typeCode)) {
        headed.append(typeCode);
        const QString name = types_.contains(typeCode) ? types_[typeCode].name : QStringLiteral("未知题型");
        typist_.typeText(SectionHeading(headed.size(), name, types_.value(typeCode)));
        typist_.paragraph();
      }
      // Only a part of a composite question has a shared stem; own questions may have short ids.
      if (id.contains(QLatin1Char('-'))) {
        // The shared stem is looked up in tab_title by the first 16 characters of the part's id.
        // It is typed above the question number.
        typist_.paste(dm_.ADOCn1.scalar(QStringLiteral("select a15 from tab_title where a1=?"), {id.left(16)}));
        typist_.paragraph();
      }
      // Questions are numbered 1 … n across the whole paper, not per section; writeAnswers uses
      // the same numbering.
      typist_.typeText(QString::number(k + 1) + QStringLiteral("、"));
      typist_.paste(dm_.ADOCn1.scalar(QStringLiteral("select a15 from tab_exer where a1=?"), {id}));
      typist_.paragraph();
    }
  }

  void writeAnswers(const QVector<QVariantList>& rows) {
    for (int k = 0; k < rows.size(); ++k) {
      const QVariantList& row = rows.at(k);
      typist_.typeText(QStringLiteral("第") + QString::number(k + 1) + QStringLiteral("题"));
      typist_.paragraph();
      const QString answer =
          AnswerLine(value(row, QStringLiteral("A13")).toInt(), value(row, QStringLiteral("A2")).toString());
      if (!answer.isEmpty()) {
        typist_.typeText(answer);
        typist_.paragraph();
      }
      // A null jx skips both the 试题解析 heading and the text.
      const QVariant analysis = value(row, QStringLiteral("jx"));
      if (!analysis.isNull()) {
        typist_.typeText(QStringLiteral("试题解析："));
        typist_.paragraph();
        typist_.paste(analysis);
        typist_.paragraph();
      }
      // A null K3 is taken to mean no tested article, so K4 … K12 are not read either.
      if (!value(row, QStringLiteral("K3")).isNull()) writePoints(row);
    }
  }

  void writePoints(const QVariantList& row) {
    typist_.typeText(QStringLiteral("考点："));
    typist_.paragraph();
    for (const QString& column : kPointColumns) {
      const QString code = value(row, column).toString().trimmed();
      if (code.isEmpty()) continue;
      const QueryResult article = dm_.ADOCn1.select(QStringLiteral("select sn, n from tab_rule where ftid=?"), {code});
      // An article code with no tab_rule row still gets a line, with an empty label and no text.
      const QString label = article.rows.isEmpty() ? QString() : article.rows.first().at(0).toString();
      const QVariant regulation =
          dm_.ADOCn1.scalar(QStringLiteral("select n from tab_fgmc where id=?"), {code.left(6)});
      const QString line = regulation.isNull() ? label : regulation.toString() + QLatin1Char(' ') + label;
      typist_.typeText(line + QStringLiteral("；"));
      typist_.paragraph();
      if (!article.rows.isEmpty()) typist_.paste(article.rows.first().at(1));
      // This paragraph is added whether or not article text was pasted.
      typist_.paragraph();
    }
  }

  Bank& dm_;
  DocumentTypist typist_;
  QMap<int, PaperType> types_;
  QHash<QString, int> columns_;
};

// A paper name as a file name: characters no file system takes become "_".
QString SafeFileName(const QString& name) {
  QString safe = name.trimmed();
  for (QChar& c : safe)
    if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32) c = QLatin1Char('_');
  return safe.isEmpty() ? QStringLiteral("试卷") : safe;
}

// mkpath also succeeds on an existing folder, so a folder left by an earlier export is reused when
// it is writable.
bool WritableFolder(const QString& folder) { return QDir().mkpath(folder) && QFileInfo(folder).isWritable(); }

QString ExportFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The documents folder is tried first, then home. A platform reporting no documents location
  // gives an empty base, which is skipped.
  for (const QString& base : {documents, QDir::homePath()}) {
    const QString folder = base + QStringLiteral("/Quorvane");
    if (!base.isEmpty() && WritableFolder(folder)) return folder;
  }
  return {};
}

void WarnExportFailed(QWidget* parent) {
  ModalResponder::messageBox(QMessageBox::Warning, QStringLiteral("警告"),
                             QStringLiteral("导出试题发生错误，请退出后重试！"), QMessageBox::Ok, parent);
}

}  // namespace

QString SectionNumeral(int n) {
  static const QStringList numerals = {QStringLiteral("一、"), QStringLiteral("二、"), QStringLiteral("三、"),
                                       QStringLiteral("四、"), QStringLiteral("五、")};
  return n >= 1 && n <= numerals.size() ? numerals.at(n - 1) : QStringLiteral("--");
}

std::unique_ptr<QTextDocument> BuildPaperDocument(Bank& dm, const QString& tableName, const QString& paperName,
                                                  int paperNo) {
  auto doc = std::make_unique<QTextDocument>();
  // The writer is a temporary. If it throws, the exception propagates and the unique_ptr frees the
  // document.
  PaperWriter(dm, *doc, paperNo).write(tableName, paperName);
  return doc;
}

QString PaperExportPath(const QString& paperName) {
  const QString folder = ExportFolder();
  if (folder.isEmpty()) return {};
  const QString stem = folder + QLatin1Char('/') + SafeFileName(paperName);
  QString path = stem + QStringLiteral(".odt");
  // For example, with 试卷.odt and 试卷（2）.odt present, the loop returns 试卷（3）.odt.
  for (int n = 2; QFileInfo::exists(path); ++n) path = stem + QStringLiteral("（%1）.odt").arg(n);
  return path;
}

QString ExportPaper(Bank& dm, const QString& tableName, const QString& paperName, int paperNo, QWidget* parent) {
  ShowProgress(QStringLiteral("正在导出试卷，请等待..."));
  SetBusyCursor(true);
  QString path;
  try {
    const std::unique_ptr<QTextDocument> doc = BuildPaperDocument(dm, tableName, paperName, paperNo);
    path = PaperExportPath(paperName);
    // A failed write may leave a partial file, so the file is removed and the path cleared to mark
    // the failure.
    if (!path.isEmpty() && !QTextDocumentWriter(path, QByteArrayLiteral("odf")).write(doc.get())) {
      QFile::remove(path);
      path.clear();
    }
    // Readable as it is, only with a face the reader picks for the Chinese.
    if (!path.isEmpty() && !SetChineseOdfStyles(path, SongChineseFace()))
      qCWarning(lcExam) << "the paper's document names no Chinese face:" << path;
  } catch (const std::exception&) {
    // Any exception from the bank or the build ends as an empty path, so the learner sees one
    // warning whatever step failed.
    path.clear();
  }
  // Cursor and progress window are restored before any message box, on success and failure alike.
  SetBusyCursor(false);
  HideProgress();
  if (path.isEmpty()) {
    WarnExportFailed(parent);
    return {};
  }
  ShowSavedFile(QStringLiteral("生成文档"), QStringLiteral("试卷已导出到："), path, parent);
  return path;
}
