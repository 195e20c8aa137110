#include "app/CSingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {

constexpr int kConnectTimeoutMs = 1000;
// How long a later start keeps trying to reach the instance that holds the
// lock: that one may still be between taking the lock and listening.
constexpr int kReachInstanceMs = 5000;
constexpr int kRetryPauseMs = 50;
// How long a later start waits for the first to answer: the first answers
// from its event loop, which runs once its window is up.
constexpr int kAnswerMs = 30000;
// A request is one line: "raise", or "open " and the path, percent-encoded.
const QByteArray kRaiseRequest = "raise\n";
const QByteArray kOpenRequest = "open ";
const QByteArray kAnswer = "ok\n";
constexpr qsizetype kLongestRequest = 64 * 1024;

// A folder that is this user's own, not a link, and closed to everyone else.
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

// The peer of a connected local socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket)
{
    struct ucred peer {};
    socklen_t nSize = sizeof peer;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                        &nSize) == 0 &&
           peer.uid == ::getuid();
}

} // namespace

QString CSingleInstance::PrivateFolder()
{
    const QString strRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (strRuntime.startsWith(QLatin1Char('/')) && IsPrivateFolder(QFile::encodeName(strRuntime)))
        return strRuntime;
    // The temporary folder is shared: the user's folder there is made closed
    // to others, and one that someone else made or replaced is not used.
    const QString strFolder = QDir::tempPath() + QStringLiteral("/qvvplayer-%1").arg(::getuid());
    const QByteArray path = QFile::encodeName(strFolder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(path) ? strFolder : QString();
}

CSingleInstance::CSingleInstance(const QString& strKey)
{
    const QString strFolder = PrivateFolder();
    if (strFolder.isEmpty())
        return;
    m_strName = strFolder + QLatin1Char('/') + strKey;
    m_pLock = std::make_unique<QLockFile>(m_strName + QStringLiteral(".lock"));
    // Only an instance that ended without removing its lock leaves a stale
    // one; a lock is never taken from a live instance however old it is.
    m_pLock->setStaleLockTime(0);
}

CSingleInstance::~CSingleInstance()
{
    // The socket goes before the lock, so a start that takes the lock next
    // finds no socket of this instance.
    m_pServer.reset();
    if (m_pLock)
        m_pLock->unlock();
}

bool CSingleInstance::Claim(const QString& strOpenPath)
{
    if (!m_pLock) {
        // No safe place for the socket: run, unguarded.
        return true;
    }
    if (!m_pLock->tryLock(0)) {
        if (m_pLock->error() != QLockFile::LockFailedError) {
            // The lock cannot be made at all: run, unguarded.
            return true;
        }
        // Another instance holds the lock: it serves, or is about to.
        m_bAnswered = AskRunningInstance(strOpenPath);
        return false;
    }
    // This instance holds the lock: a socket left there is from an instance
    // that ended without cleaning up.
    m_pServer = std::make_unique<QLocalServer>();
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_strName);
    if (!m_pServer->listen(m_strName)) {
        m_pServer.reset();
        return true;
    }
    connect(m_pServer.get(), &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    return true;
}

bool CSingleInstance::AskRunningInstance(const QString& strOpenPath)
{
    const QByteArray request =
        strOpenPath.isEmpty() ? kRaiseRequest
                              : kOpenRequest + QFile::encodeName(strOpenPath).toPercentEncoding() + '\n';
    QElapsedTimer timer;
    timer.start();
    do {
        QLocalSocket socket;
        socket.connectToServer(m_strName);
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            if (!PeerIsThisUser(socket))
                return false;
            socket.write(request);
            socket.waitForBytesWritten(kConnectTimeoutMs);
            QByteArray answer;
            QElapsedTimer waiting;
            waiting.start();
            while (!answer.contains('\n') && waiting.elapsed() < kAnswerMs &&
                   socket.state() == QLocalSocket::ConnectedState) {
                if (socket.waitForReadyRead(kRetryPauseMs))
                    answer += socket.read(kAnswer.size() - answer.size());
            }
            answer += socket.readAll();
            return answer.startsWith(kAnswer);
        }
        QThread::msleep(kRetryPauseMs);
    } while (timer.elapsed() < kReachInstanceMs);
    return false;
}

void CSingleInstance::SetRequestHandler(RequestHandler handle)
{
    m_handle = std::move(handle);
    std::vector<QString> arrWaiting;
    arrWaiting.swap(m_arrWaiting);
    for (const QString& strPath : arrWaiting)
        Deliver(strPath);
}

void CSingleInstance::Deliver(const QString& strOpenPath)
{
    if (m_handle)
        m_handle(strOpenPath);
    else
        m_arrWaiting.push_back(strOpenPath);
}

void CSingleInstance::OnNewConnection()
{
    while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
        connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        // Only this user's own processes may hand over a request.
        if (!PeerIsThisUser(*pSocket)) {
            pSocket->abort();
            continue;
        }
        auto pLine = std::make_shared<QByteArray>();
        connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket, pLine] {
            *pLine += pSocket->readAll();
            const qsizetype nEnd = pLine->indexOf('\n');
            if (nEnd < 0) {
                if (pLine->size() > kLongestRequest)
                    pSocket->abort();
                return;
            }
            const QByteArray line = pLine->left(nEnd + 1);
            pLine->clear();
            QString strPath;
            if (line.startsWith(kOpenRequest))
                strPath = QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(kOpenRequest.size()).chopped(1)));
            else if (line != kRaiseRequest) {
                pSocket->abort();
                return;
            }
            // Answered at once: the later start ends as soon as the request
            // is taken, whatever the reviewer then answers here.
            pSocket->write(kAnswer);
            pSocket->flush();
            pSocket->disconnectFromServer();
            Deliver(strPath);
        });
    }
}
