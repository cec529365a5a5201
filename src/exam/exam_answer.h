#pragma once

#include <QString>

class Dataset;
class Bank;

// Records the answer to the question on the current row of an open paper: counters
// and the bank row when it is new or changed (judged against the paper's copy), then
// the paper row. An empty answer clears the paper's answer only. Returns whether an
// answer was given.
bool RecordPaperAnswer(Bank& dm, Dataset& paper, const QString& answer);

// The bank row of an answered question, unless it was voided since: error
// score and count by the practice rules, then the answer and today's date.
void UpdateBankRow(Bank& dm, const QString& questionId, const QString& answer);
