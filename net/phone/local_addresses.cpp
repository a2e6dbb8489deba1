#include "local_addresses.h"

#include <QNetworkInterface>

#include <algorithm>

namespace qf::net {
namespace {

bool inSubnet(const QHostAddress& address, const char* network, int prefix) {
    return address.isInSubnet(QHostAddress(QString::fromLatin1(network)), prefix);
}

// 0 for a private address, 1 for another, 2 for a link-local one.
int rank(const QHostAddress& address) {
    // The link-local test comes after the private one; the two ranges do not overlap.
    if (isPrivateIPv4(address)) return 0;
    return inSubnet(address, "169.254.0.0", 16) ? 2 : 1;
}

}  // namespace

bool isPrivateIPv4(const QHostAddress& address) {
    return address.protocol() == QAbstractSocket::IPv4Protocol &&
           (inSubnet(address, "10.0.0.0", 8) || inSubnet(address, "172.16.0.0", 12) ||
            inSubnet(address, "192.168.0.0", 16));
}

std::vector<LocalAddress> orderLocalAddresses(std::vector<LocalAddress> candidates) {
    std::vector<LocalAddress> kept;
    for (LocalAddress& candidate : candidates) {
        const QHostAddress& address = candidate.address;
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() ||
            address.isEqual(QHostAddress(QHostAddress::AnyIPv4)) || address.isBroadcast() ||
            address.isMulticast()) {
            continue;
        }
        // For an address found on two interfaces, the first candidate and its interface name are
        // kept.
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const LocalAddress& k) {
            return k.address.isEqual(address);
        });
        if (!seen) kept.push_back(std::move(candidate));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const LocalAddress& a, const LocalAddress& b) {
        return rank(a.address) < rank(b.address);
    });
    return kept;
}

std::vector<LocalAddress> localAddresses() {
    std::vector<LocalAddress> candidates;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        const QString name = interface.humanReadableName();
        // IPv6 entries are collected too and dropped by orderLocalAddresses.
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            candidates.push_back({entry.ip(), name});
    }
    return orderLocalAddresses(std::move(candidates));
}

}  // namespace qf::net
