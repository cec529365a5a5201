#pragma once

#include <QApplication>
#include <functional>

// The program's application object. An exception that a handler let through (a
// database error, above all) never reaches Qt's event loop, which cannot carry it:
// notify() catches it, logs it and tells the learner that the step did not happen.
// Handlers catch their own failures first; this is the last resort.
class GuardedApplication : public QApplication {
  Q_OBJECT

 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// What notify() does around the delivery of one event: the delivery's result, or
// false after an exception was caught, logged and reported.
bool DeliverGuarded(const std::function<bool()>& delivery);
