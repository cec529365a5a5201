#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// Process-wide state, read and written on the user-interface thread only.
namespace AppState {

// Folder of the executable, ending in "/"; every relative path is joined to it.
extern QString programDir;
// "800" or "1024": the layout most screens choose.
extern QString screenMode;
// Mock paper last opened (1 … 5), selecting the question-type table; 0 at start.
extern int currentPaperNo;
// Product switch for the knowledge-point controls; 0 as delivered.
extern int showKnowledgePoints;
extern bool musicOn;
extern QString musicFile;
// (type code, step in milliseconds) of each question type of the current type table.
extern QVector<QPair<int, int>> answerSteps;
// Statement of the question set handed from a browser to a practice screen.
extern QString practiceSql;
// Hint of the current chapter, shown on the practice screen's hint board.
extern QString chapterHint;
// 1 when the notes editor closed on a note that is not blank.
extern int noteFilled;
// Question types whose "答案" button stays disabled.
extern const QVector<int> noAnswerTypes;

}  // namespace AppState
