#pragma once

#include <QString>

class QLCDNumber;
class QLabel;

// A shown value is read by screen readers as it is now: the accessible name follows
// the text, after a fixed caption when there is one ("总习题数：120").
void ShowSpokenText(QLabel* label, const QString& text, const QString& caption = QString());
void ShowSpokenCount(QLCDNumber* counter, int value, const QString& caption);
