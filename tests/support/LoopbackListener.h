#pragma once

// A listening socket on the loopback address, for tests that must see that
// nothing connects to it.

#include "common/CFileDescriptor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qvvtest {

// A listening socket on the loopback address. Connections are counted from
// the kernel's backlog at the end, so nothing has to answer them.
class LoopbackListener {
  public:
    LoopbackListener()
    {
        m_socket.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        const int fd = m_socket.get();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 64) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_nPort = ntohs(address.sin_port);
    }

    int Port() const { return m_nPort; }
    // The connections made since the last call.
    int Connections()
    {
        int nCount = 0;
        for (int fd; (fd = ::accept4(m_socket.get(), nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++nCount)
            ::close(fd);
        return nCount;
    }

  private:
    CFileDescriptor m_socket;
    int m_nPort = 0;
};

} // namespace qvvtest
