/*
 * Finds a loopback port that refuses connections by binding port 0, reading back the port the
 * system assigned, and closing the socket without ever listening on it.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

int ClosedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error(std::string("no socket: ") + std::strerror(errno));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    // Saved before close(), which may overwrite errno, so the thrown message reports the failure
    // of bind or getsockname.
    const int error = errno;
    close(fd); // bound but never listening: connections to it are refused
    if (!bound)
        throw std::runtime_error(std::string("no loopback port: ") + std::strerror(error));
    return ntohs(addr.sin_port);
}
