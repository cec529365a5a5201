#pragma once

class Database;

// How many questions are still new (never answered, not voided), kept in a table of
// its own by triggers in the transaction of every change to the questions, so that
// today's target reads one row instead of counting the bank after every screen.

// Creates the tally, its triggers and its count (inside CreateBankSchema).
void CreateQuestionTally(Database& db);
// Makes the tally anew where a bank lacks it or lost a trigger (another version drops
// triggers it does not know, and the count no longer follows the questions).
void AddQuestionTally(Database& db);
// Questions never answered, voided ones aside.
int NewQuestionsLeft(Database& db);
