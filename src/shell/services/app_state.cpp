/*
 * Gives the shared state its start values: the 1024 layout, no paper opened, music off, and three
 * answerless question types.
 */
#include "shell/services/app_state.h"

namespace AppState {

QString programDir;
QString screenMode = QStringLiteral("1024");
int currentPaperNo = 0;
int showKnowledgePoints = 0;
bool musicOn = false;
QString musicFile;
QVector<QPair<int, int>> answerSteps;
QString practiceSql;
QString chapterHint;
int noteFilled = 0;
const QVector<int> noAnswerTypes = {61, 62, 72};

}  // namespace AppState
