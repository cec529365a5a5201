#pragma once

#include <QString>
#include <memory>

class QTextDocument;
class QWidget;
class Bank;

// "一、" … "五、" for sections 1 to 5, "--" for any other.
QString SectionNumeral(int n);

// The paper as a document: its name, the questions in sections by the type table of
// its paper number ("未知题型" for a type missing there), a page break, then answers,
// analyses and the articles each question tests. Throws SqlError when the bank
// refuses a statement.
std::unique_ptr<QTextDocument> BuildPaperDocument(Bank& dm, const QString& tableName, const QString& paperName,
                                                  int paperNo);

// Where an exported paper is written: "Quorvane" in the learner's documents folder (in
// the home folder when there is none), under a name no earlier export holds, so an
// earlier document the learner may have worked on stays. Empty when no folder can be made.
QString PaperExportPath(const QString& paperName);

// 生成文档: writes the paper as an ODF text document, showing the progress window
// meanwhile, then says where it went, with 打开 and 打开所在文件夹. A document that
// cannot be made ends with the warning "导出试题发生错误，请退出后重试！". Returns the
// document's path, empty when it was not written.
QString ExportPaper(Bank& dm, const QString& tableName, const QString& paperName, int paperNo, QWidget* parent);
