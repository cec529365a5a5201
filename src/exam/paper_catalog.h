#pragma once

#include <QString>
#include <QStringList>

// Fixed titles of the five mock papers of this product, by paper number 1 … 5.
QString PaperTitle(int paperNo);
QStringList PaperTitles();
