// quillfold-convert --send: serves the saved text of the cards to a phone on the local
// network until one download. Two units define these: one over net/phone/ and, for a build
// without the network features, one that says so.
#pragma once

#include <cstddef>
#include <string>

namespace convert {

struct SendOptions {
    std::string bind;   // --bind ADDRESS; empty: the first local address (a private one)
    int port = 0;       // --port N; 0: one the system picks
    int seconds = 600;  // --time-limit SECONDS, at most the default of 10 minutes
};

// Empty where this build can send; otherwise the reason it cannot, as one line.
std::string sendUnavailable();

// Prints the QR code and the link, then serves text (the saved text of `cards` cards) until
// one complete download (0) or the time limit (1); 1 also when it cannot listen, after a
// line on standard error. argc and argv go to the event loop.
int sendToPhone(int& argc, char** argv, std::string text, std::size_t cards,
                const SendOptions& options);

}  // namespace convert
