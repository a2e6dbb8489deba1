// The build without the network features (QUILLFOLD_WITH_NETWORK=OFF): --send fails with its
// reason before the input is read.
#include "convert_send.h"

namespace convert {

std::string sendUnavailable() {
    return "--send is not available in this build (it was built without the network features)";
}

int sendToPhone(int&, char**, std::string, std::size_t, const SendOptions&) { return 1; }

}  // namespace convert
