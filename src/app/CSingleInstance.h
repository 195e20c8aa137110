#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QLockFile;

// One interactive instance per user. The instance that holds the lock file
// serves a local socket beside it; a later start finds the lock held,
// connects, hands over what it was asked to open (or only asks the first to
// come to the front), waits for the first to answer, and ends. The lock
// makes the choice: two starts at the same moment never both serve, and
// neither removes the other's socket.
//
// Both live in a folder only this user can enter: $XDG_RUNTIME_DIR when it
// is the user's own and closed to others, otherwise a private folder of the
// user in the temporary folder, made 0700 and checked to be the user's own
// folder and not a link. A server whose process runs as another user is
// never trusted. Without such a folder the program runs without the guard
// rather than trust a stranger.
class CSingleInstance : public QObject {
    Q_OBJECT

  public:
    // strKey: the instance text; the socket and lock names are made from it.
    explicit CSingleInstance(const QString& strKey);
    ~CSingleInstance() override;

    // True when this process is now the one instance (or runs unguarded);
    // false when another instance already runs, after that instance has
    // been handed strOpenPath (an absolute path; empty: only come to the
    // front). WasAnswered() then says whether it took the request.
    bool Claim(const QString& strOpenPath = {});
    bool WasAnswered() const { return m_bAnswered; }

    // Called on this thread for each later start of this user, with the
    // path it hands over (empty: only come to the front). Requests that
    // arrive before a handler is set are answered and kept for it.
    using RequestHandler = std::function<void(const QString& strOpenPath)>;
    void SetRequestHandler(RequestHandler handle);

    // The socket's full path; empty when there is no safe folder for it.
    QString ServerName() const { return m_strName; }
    // Whether this process serves the socket.
    bool IsServing() const { return m_pServer != nullptr; }

    // The folder for the socket and the lock, as described above; empty
    // when none is safe.
    static QString PrivateFolder();

  private:
    bool AskRunningInstance(const QString& strOpenPath);
    void OnNewConnection();
    void Deliver(const QString& strOpenPath);

    QString m_strName;
    std::unique_ptr<QLockFile> m_pLock;
    std::unique_ptr<QLocalServer> m_pServer;
    RequestHandler m_handle;
    std::vector<QString> m_arrWaiting;
    bool m_bAnswered = false;
};
