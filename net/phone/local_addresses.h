// The addresses of this computer a phone on the same network can reach: its IPv4
// addresses other than loopback, private ones (RFC 1918) first.
#pragma once

#include <QHostAddress>
#include <QString>

#include <vector>

namespace qf::net {

struct LocalAddress {
    QHostAddress address;
    QString interfaceName;  // "wlan0", "Ethernet", ... as the system names it
};

// 10.0.0.0/8, 172.16.0.0/12 and 192.168.0.0/16: the networks of homes and offices.
bool isPrivateIPv4(const QHostAddress& address);

// Of candidates, the IPv4 addresses other than loopback and the null address, each once:
// private addresses first, then other addresses, then link-local ones (169.254.0.0/16,
// which a network without a router hands out); otherwise in the order given.
std::vector<LocalAddress> orderLocalAddresses(std::vector<LocalAddress> candidates);

// The addresses of the interfaces that are up and running, ordered as above; empty when
// the computer is on no local network.
std::vector<LocalAddress> localAddresses();

}  // namespace qf::net
