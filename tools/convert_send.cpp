// quillfold-convert --send over net/phone/: the QR code in the terminal, then one download.
#include "convert_send.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QObject>

#include <chrono>
#include <cstdio>

#include "phone/local_addresses.h"
#include "phone/phone_server.h"
#include "phone/qr_code.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace convert {
namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "quillfold-convert: %s\n", message.c_str());
    return 1;
}

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// A terminal gets the code black on white whatever its own colours; a file or a pipe gets
// the plain characters.
bool colouredOutput() {
#ifdef _WIN32
    return false;
#else
    return isatty(fileno(stdout)) != 0;
#endif
}

// "10 minutes", "90 seconds".
std::string duration(int seconds) {
    // Whole minutes read as minutes: 600 gives "10 minutes", 60 gives "1 minute", 90 gives "90
    // seconds" and 1 gives "1 second".
    if (seconds % 60 == 0) {
        return std::to_string(seconds / 60) + (seconds == 60 ? " minute" : " minutes");
    }
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

std::string sendUnavailable() { return {}; }

int sendToPhone(int& argc, char** argv, std::string text, std::size_t cards,
                const SendOptions& options) {
    // The event loop object is made before the server, so the server and the connections below run
    // inside it once exec is called.
    QCoreApplication application(argc, argv);
    QHostAddress address;
    // With no --bind, the first address localAddresses returns is used, and an empty list fails
    // before any server is made.
    if (options.bind.empty()) {
        const std::vector<qf::net::LocalAddress> addresses = qf::net::localAddresses();
        if (addresses.empty()) {
            return fail(
                "This computer is on no local network: connect it to the phone's network, or "
                "name an address with --bind ADDRESS");
        }
        address = addresses.front().address;
    } else if (!address.setAddress(QString::fromStdString(options.bind))) {
        return fail("Not an IP address: " + options.bind);
    }

    qf::net::PhoneServer server(QByteArray::fromStdString(text));
    // QByteArray::fromStdString copied the text into the server, so swapping with an empty string
    // frees this buffer now rather than keeping the saved text twice while serving.
    std::string().swap(text);
    server.setTimeLimit(std::chrono::seconds(options.seconds));
    QString error;
    // A port of 0, the SendOptions default, lets the system pick one.
    if (!server.start(address, static_cast<quint16>(options.port), &error)) {
        return fail("Cannot listen on " + address.toString().toStdString() + " port " +
                    std::to_string(options.port) + ": " + error.toStdString());
    }

    // The fully encoded form is what the QR code and the printed line both carry, so the scanned
    // and the typed link match.
    const std::string link = server.url().toString(QUrl::FullyEncoded).toStdString();
    // When the link cannot be made into a QR code, only the link and the instructions are printed.
    if (const std::optional<qf::net::QrMatrix> code = qf::net::encodeQr(link))
        print(qf::net::qrHalfBlocks(*code, colouredOutput()));
    print("\n" + link + "\n\n" + std::to_string(cards) + (cards == 1 ? " contact" : " contacts") +
          ". Scan the code with the phone's camera; the phone must be on the same network.\n"
          "Serving until one download, Ctrl+C, or " +
          duration(options.seconds) + ".\n");

    // The exit code stays 1 unless the downloaded signal fires, so a time-limit stop returns 1.
    int exitCode = 1;
    QObject::connect(&server, &qf::net::PhoneServer::downloaded, &server,
                     [&server, &exitCode](const QHostAddress& peer) {
                         print("Downloaded by " + peer.toString().toStdString() + "\n");
                         exitCode = 0;
                         // Serving stops after the first complete download, so the text goes to
                         // one phone only.
                         server.stop();
                     });
    QObject::connect(&server, &qf::net::PhoneServer::stopped, &application,
                     [&application](qf::net::PhoneServer::StopReason reason) {
                         // Only a time-limit stop prints a message, but every stop reason quits
                         // the loop, which lets exec return exitCode.
                         if (reason == qf::net::PhoneServer::StopReason::timeLimit)
                             print("Nobody downloaded the contacts in time; the link is closed.\n");
                         application.quit();
                     });
    application.exec();
    return exitCode;
}

}  // namespace convert
