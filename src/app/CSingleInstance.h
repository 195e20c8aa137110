#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

// One interactive instance per user: the first instance listens on a local
// socket named from the instance text and the user id, reachable only by the
// same user. A later start connects, asks the first to bring its window to
// the front, and ends.
class CSingleInstance : public QObject {
    Q_OBJECT

  public:
    // strKey: the instance text; the socket name adds the user id to it.
    explicit CSingleInstance(const QString& strKey);
    ~CSingleInstance() override;

    // True when this process is now the one instance; false when another
    // instance already runs, after that instance has been asked to come to
    // the front.
    bool Claim();

    // Requests that arrive while no raise handler is set are dropped (the
    // first instance has no main window yet). DropWaitingRequests() drops
    // the ones that are already queued.
    void SetRaiseHandler(std::function<void()> raise) { m_raise = std::move(raise); }
    void DropWaitingRequests();

    QString ServerName() const { return m_strName; }

  private:
    void OnNewConnection();

    QString m_strName;
    std::unique_ptr<QLocalServer> m_pServer;
    std::function<void()> m_raise;
};
