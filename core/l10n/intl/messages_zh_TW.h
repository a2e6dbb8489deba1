// The Traditional Chinese message table ("zh_TW").
#pragma once

#include "messages_all.h"

namespace qf::intl::messages_zh_TW {

class MessageLookup final : public MessageLookupByLibrary {
  public:
    constexpr MessageLookup() = default;
    std::string_view localeName() const override { return "zh_TW"; }
    // Built by _notInlinedMessages at the first use, unchanged afterwards.
    const Messages& messages() const override;
    static Messages _notInlinedMessages();
};

extern const MessageLookup messages;

}  // namespace qf::intl::messages_zh_TW
