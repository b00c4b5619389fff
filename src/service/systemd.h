#pragma once
// The notify protocol of systemd, the few lines of it the service needs: a datagram with
// "READY=1", "WATCHDOG=1", "STOPPING=1" or "STATUS=..." to the socket named by the environment
// variable NOTIFY_SOCKET (a path, or an abstract name after "@"). Without the variable (not
// started by systemd with Type=notify) nothing is sent. Any thread may call it.
#include <string_view>

namespace qv {

// False when there is no socket or the datagram could not be sent.
bool NotificarSystemd(std::string_view estado);

}  // namespace qv
