// The Simplified Chinese message table ("zh_CN").
#pragma once

#include "messages_all.h"

namespace qf::intl::messages_zh_CN {

class MessageLookup final : public MessageLookupByLibrary {
  public:
    constexpr MessageLookup() = default;
    std::string_view localeName() const override { return "zh_CN"; }
    // Built by _notInlinedMessages at the first use, unchanged afterwards.
    const Messages& messages() const override;
    static Messages _notInlinedMessages();
};

extern const MessageLookup messages;

}  // namespace qf::intl::messages_zh_CN
