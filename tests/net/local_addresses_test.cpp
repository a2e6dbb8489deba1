// Which addresses of this computer are offered to serve a phone on, and in which order.
#include <QTest>

#include "phone/local_addresses.h"

using namespace qf::net;

// Qt Test class: each _data slot fills a table whose rows run through the slot of the same name.
class LocalAddressesTest : public QObject {
    Q_OBJECT

  private slots:
    void privateAddressesAreThoseOfRfc1918_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPrivate");
        const std::pair<const char*, bool> cases[] = {
            {"10.0.0.1", true},       {"10.255.255.255", true},  {"172.16.0.1", true},
            {"172.31.255.254", true}, {"172.15.255.255", false}, {"172.32.0.1", false},
            {"192.168.1.20", true},   {"192.169.0.1", false},    {"11.0.0.1", false},
            {"169.254.10.1", false},  {"127.0.0.1", false},      {"8.8.8.8", false},
            {"fd00::1", false},
        };
        for (const auto& [address, isPrivate] : cases)
            QTest::newRow(address) << QString::fromLatin1(address) << isPrivate;
    }

    void privateAddressesAreThoseOfRfc1918() {
        QFETCH(QString, address);
        QFETCH(bool, isPrivate);
        QCOMPARE(isPrivateIPv4(QHostAddress(address)), isPrivate);
    }

    void orderKeepsReachableIPv4PrivateFirst_data() {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("private before public") << QStringList{"203.0.113.5", "192.168.1.20"}
                                               << QStringList{"192.168.1.20", "203.0.113.5"};
        QTest::newRow("link-local last") << QStringList{"169.254.3.4", "198.51.100.7", "10.1.2.3"}
                                         << QStringList{"10.1.2.3", "198.51.100.7", "169.254.3.4"};
        QTest::newRow("given order among private")
            << QStringList{"172.17.0.1", "192.168.0.5", "10.0.0.9"}
            << QStringList{"172.17.0.1", "192.168.0.5", "10.0.0.9"};
        QTest::newRow("loopback, IPv6, null and repeats left out")
            << QStringList{"127.0.0.1", "::1", "fe80::1",    "192.168.1.2",
                           "0.0.0.0",   "",    "192.168.1.2"}
            << QStringList{"192.168.1.2"};
        QTest::newRow("nothing left") << QStringList{"127.0.0.1", "::1"} << QStringList{};
    }

    void orderKeepsReachableIPv4PrivateFirst() {
        QFETCH(QStringList, given);
        QFETCH(QStringList, offered);
        std::vector<LocalAddress> candidates;
        for (const QString& address : given)
            candidates.push_back({QHostAddress(address), QStringLiteral("if-") + address});
        QStringList result;
        for (const LocalAddress& kept : orderLocalAddresses(candidates)) {
            QCOMPARE(kept.interfaceName, QStringLiteral("if-") + kept.address.toString());
            result << kept.address.toString();
        }
        QCOMPARE(result, offered);
    }

    // Runs on the real interfaces of this machine. Any result, including an empty one, passes as
    // long as it holds only non-loopback IPv4 addresses.
    void thisComputerOffersNoLoopback() {
        for (const LocalAddress& local : localAddresses()) {
            QVERIFY(!local.address.isLoopback());
            QCOMPARE(local.address.protocol(), QAbstractSocket::IPv4Protocol);
        }
    }
};

QTEST_GUILESS_MAIN(LocalAddressesTest)
#include "local_addresses_test.moc"
