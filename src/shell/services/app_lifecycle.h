#pragma once

#include <QPixmap>
#include <initializer_list>
#include <memory>

class Bank;

// A request to stop made while windows are created or shown lets the pending steps
// finish and ends the message loop before any menu command runs.
void RequestStop();
bool StopRequested();
void ResetStopRequest();

// Ends the program at once after an unrecoverable error (a missing resource file).
// Tests replace the ending with one of their own.
[[noreturn]] void EndProgramNow();
void SetProgramEnding(void (*ending)());

// A picture of the program's pic folder.
QPixmap ProgramPicture(const QString& name);
// Pictures a screen cannot be drawn without: one that did not load says
// "无法提取资源文件！" and ends the program.
void RequirePictures(std::initializer_list<const QPixmap*> pictures);

// The bank (empty: the one in the program folder, itself empty for the executable's),
// connected. When it cannot be, says "无法连接数据库！" and why; if the file is there and an
// automatic backup passes its check, offers to restore the bank from the newest one.
std::unique_ptr<Bank> ConnectBank(const QString& programDir = {}, const QString& bankPath = {});
