#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per user: the first start listens on a per-user local socket;
// a later start asks it to come forward and ends.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(const QString& name = DefaultName(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when another copy answered (and was asked to come forward); otherwise this
  // copy starts listening.
  bool IsAnotherInstanceRunning();

  static QString DefaultName();

 Q_SIGNALS:
  void raiseRequested();

 private:
  QString name_;
  QLocalServer* server_ = nullptr;
};
