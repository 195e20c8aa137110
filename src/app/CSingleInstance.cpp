#include "app/CSingleInstance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 1000;
const QByteArray kRaiseRequest = "raise\n";

} // namespace

CSingleInstance::CSingleInstance(const QString& strKey)
    : m_strName(QStringLiteral("%1-%2").arg(strKey).arg(::getuid()))
{
    // The user's private run-time folder when there is one; otherwise the
    // temporary folder, where the socket is still open to this user only.
    const QString strRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (strRuntime.startsWith(QLatin1Char('/')) && QFileInfo(strRuntime).isDir())
        m_strName = strRuntime + QLatin1Char('/') + m_strName;
}

CSingleInstance::~CSingleInstance() = default;

bool CSingleInstance::Claim()
{
    // Someone answering on the name is the first instance: ask it to come
    // to the front and leave it alone.
    {
        QLocalSocket socket;
        socket.connectToServer(m_strName);
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            socket.write(kRaiseRequest);
            socket.waitForBytesWritten(kConnectTimeoutMs);
            socket.disconnectFromServer();
            return false;
        }
    }

    m_pServer = std::make_unique<QLocalServer>();
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(m_strName)) {
        // Nobody answered, so the name is left over from an instance that
        // ended without cleaning up: take it over.
        QLocalServer::removeServer(m_strName);
        if (!m_pServer->listen(m_strName)) {
            // No socket can be made (no writable run-time folder): run
            // without the single-instance guard rather than not at all.
            m_pServer.reset();
            return true;
        }
    }
    connect(m_pServer.get(), &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    return true;
}

void CSingleInstance::DropWaitingRequests()
{
    if (!m_pServer)
        return;
    bool bTimedOut = false;
    while (m_pServer->waitForNewConnection(0, &bTimedOut) && !bTimedOut) {
        while (QLocalSocket* pSocket = m_pServer->nextPendingConnection())
            pSocket->deleteLater();
    }
    while (QLocalSocket* pSocket = m_pServer->nextPendingConnection())
        pSocket->deleteLater();
}

void CSingleInstance::OnNewConnection()
{
    while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
        // The request carries nothing but its arrival; any bytes are read
        // and dropped so the other side never blocks.
        connect(pSocket, &QLocalSocket::readyRead, pSocket, [pSocket] { pSocket->readAll(); });
        connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        if (m_raise)
            m_raise();
    }
}
