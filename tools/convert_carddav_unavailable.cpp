// The build without Qt Network (QUILLFOLD_WITH_NETWORK=OFF): an address book URL fails with
// its reason before anything is read.
#include <cstdio>

#include "convert_carddav.h"

namespace convert {

std::string addressBooksUnavailable() {
    return "Address books at a URL are not available in this build (it was built without the "
           "network features)";
}

std::string downloadAddressBook(qf::MyHomePageState&, const std::string&,
                                const AddressBookOptions&) {
    return addressBooksUnavailable();
}

std::string rememberDownload(const qf::MyHomePageState&, const std::string&) { return {}; }

int uploadToAddressBook(qf::MyHomePageState&, const std::string&, bool, const std::string&,
                        const AddressBookOptions&) {
    std::fprintf(stderr, "quillfold-convert: %s\n", addressBooksUnavailable().c_str());
    return 1;
}

}  // namespace convert
