// quillfold-convert with a CardDAV address book on either side: URL OUTPUT downloads it, INPUT
// URL uploads the file's cards to it. Two units define these: one over net/ and, for a build
// without Qt Network, one that says the addresses are not available.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/my_home_page_state.h"

namespace convert {

struct AddressBookOptions {
    std::string user;                              // --user NAME, else the URL's user part
    bool mirror = false;                           // --mirror
    bool force = false;                            // --force
    bool writeUids = false;                        // --write-uids
    bool allowHttp = false;                        // --allow-http
    std::vector<std::string> trustedCertificates;  // --trust-certificate SHA256
};

// True for an argument that names an address book: an http:// or https:// address.
inline bool isAddressBookUrl(std::string_view argument) {
    const auto startsWith = [argument](std::string_view scheme) {
        if (argument.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            char c = argument[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != scheme[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// Empty where this build reaches address books; otherwise the reason it cannot, as one line.
std::string addressBooksUnavailable();

// Loads the cards of the address book at url (or the one address book found from a server's
// address) into document; the failure as one line when it cannot.
std::string downloadAddressBook(qf::MyHomePageState& document, const std::string& url,
                                const AddressBookOptions& options);

// Remembers, for the vCard file at path just written from the downloaded document, where each
// card lives on the server and its ETag; a warning line when it cannot, else empty.
std::string rememberDownload(const qf::MyHomePageState& document, const std::string& path);

// Uploads the cards of document, opened from the file at input (decodedAsVcard: a vCard file,
// which --write-uids may write back), to the address book at url. Prints what failed on
// standard error and a summary on standard output; the exit status.
int uploadToAddressBook(qf::MyHomePageState& document, const std::string& input,
                        bool decodedAsVcard, const std::string& url,
                        const AddressBookOptions& options);

}  // namespace convert
