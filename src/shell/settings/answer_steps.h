#pragma once

class Bank;

// Step of the 100-step answer timer for an answer time in minutes: the whole-number
// part of minutes × 600 ms (1.5 minutes give 900 ms).
int AnswerStepMs(double minutes);

// Reads answerSteps from "tab_tx" + currentPaperNo; an empty table keeps the old list.
void LoadAnswerSteps(Bank& dm);
