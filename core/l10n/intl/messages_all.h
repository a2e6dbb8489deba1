// The registry of message tables: which tables the program carries, which of them have
// been loaded, and the lookup of one text for the current locale name. Internal to the
// message catalogue; views read their texts through S (l10n/l10n.h).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf::intl {

using Messages = std::map<std::string, std::string, std::less<>>;

// One language's table: its locale name and its texts by message key. Each table unit
// derives its MessageLookup from this.
class MessageLookupByLibrary {
  public:
    constexpr MessageLookupByLibrary() = default;
    virtual ~MessageLookupByLibrary() = default;
    virtual std::string_view localeName() const = 0;
    virtual const Messages& messages() const = 0;
    // The table's text for the key, or none when the table lacks the key.
    std::optional<std::string> lookupMessage(std::string_view key) const;
};

// Every table is part of the program, so a loader has nothing to fetch.
using LibraryLoader = void (*)();

// The loaders by locale name: "en", "zh_CN" and "zh_TW", in this order.
const std::vector<std::pair<std::string, LibraryLoader>>& _deferredLibraries();

// Registers the table for the locale name (or for its canonical or language-only form,
// or "fallback") unless it already is. True when a table was found for the name.
bool initializeMessages(const std::string& localeName);

// The table for the name after verification against the tables the program carries.
const MessageLookupByLibrary* _findGeneratedMessagesFor(const std::string& localeName);
// The table whose locale name is exactly the name (case-sensitive), or none.
const MessageLookupByLibrary* _findExact(std::string_view localeName);
bool _messagesExistFor(const std::string& localeName);

// "zh-cn" -> "zh_CN": the language part, "_" and the rest, the rest upper-cased when it has
// fewer than four characters. A name without separator stays as it is.
std::string canonicalizedLocale(std::string_view name);
// "en_US" -> "en": the language part in lower case.
std::string shortLocale(std::string_view name);
// The first of the name, its canonical form, its language-only form and "fallback" that
// the test accepts, or the failure result when it accepts none.
std::optional<std::string> verifiedLocale(std::string_view name,
                                          const std::function<bool(const std::string&)>& isValid,
                                          std::optional<std::string> onFailure);

// The text of the key for the given current locale name, or none when no registered table
// answers (the caller then uses its built-in English text).
std::optional<std::string> lookupMessage(std::string_view key,
                                         const std::optional<std::string>& currentLocaleName);

// The names under which tables are registered, in name order; empty before the registry
// exists.
std::vector<std::string> registeredLocaleNames();
bool registryExists();

// Drops the registry, as at start. For tests only.
void resetRegistryForTesting();

}  // namespace qf::intl
