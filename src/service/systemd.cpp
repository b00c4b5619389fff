/*
 * Builds a Unix datagram address from NOTIFY_SOCKET and sends the state text with one sendto on a
 * new socket, which is closed right away.
 */
#include "service/systemd.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qv {

bool NotificarSystemd(std::string_view estado) {
    const char* nome = std::getenv("NOTIFY_SOCKET");
    if (!nome || (nome[0] != '/' && nome[0] != '@')) return false;
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    const size_t tamanho = std::strlen(nome);
    // The name needs room for the terminating NUL that a path address keeps.
    if (tamanho >= sizeof endereco.sun_path) return false;
    std::memcpy(endereco.sun_path, nome, tamanho);
    if (nome[0] == '@') endereco.sun_path[0] = '\0';  // an abstract socket
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A path address counts its trailing NUL, already zeroed by endereco{}; for example, "/run/x"
    // (6 characters) gives offset plus 7. An abstract address counts only its bytes, the '@' now
    // being the leading NUL.
    const auto comprimento = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + tamanho +
                                                    (nome[0] == '@' ? 0 : 1));
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    const ssize_t enviado = ::sendto(fd, estado.data(), estado.size(), MSG_NOSIGNAL,
                                     reinterpret_cast<const sockaddr*>(&endereco), comprimento);
    ::close(fd);
    return enviado == static_cast<ssize_t>(estado.size());
}

}  // namespace qv
