/*
 * Keeps the registry that maps locale names to the compiled-in message tables, and finds a text
 * for the current locale name. initializeMessages picks a loader by trying the given name, its
 * canonical form, its language-only form and "fallback" in turn. It then registers the matching
 * table under both the chosen name and its canonical form. lookupMessage runs the same sequence of
 * candidate names against the registry. The registry is an optional map shared by all calls; it is
 * created on the first successful initialization, and only resetRegistryForTesting drops it.
 */
#include "messages_all.h"

#include "messages_en.h"
#include "messages_zh_CN.h"
#include "messages_zh_TW.h"

namespace qf::intl {
namespace {

// The registry does not exist until the first initializeMessages; until then every read
// falls back to the built-in English text.
using Registry = std::map<std::string, const MessageLookupByLibrary*, std::less<>>;
// A function-local static, so it is built at first use rather than during the static
// initialization of other units.
std::optional<Registry>& registry() {
    static std::optional<Registry> instance;
    return instance;
}

void loadLibrary() {}

bool isSeparator(char c) { return c == '-' || c == '_'; }

// The text before the first separator, or the whole name when it has none.
std::string_view languagePart(std::string_view name) {
    // Examples: "zh-cn" gives "zh"; "en" has no separator and comes back whole; "-x" gives an
    // empty language part.
    for (size_t i = 0; i < name.size(); ++i) {
        if (isSeparator(name[i])) return name.substr(0, i);
    }
    return name;
}

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string> MessageLookupByLibrary::lookupMessage(std::string_view key) const {
    const Messages& table = messages();
    // The transparent std::less<> lets find search with the string_view directly, without building
    // a std::string.
    auto it = table.find(key);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

const std::vector<std::pair<std::string, LibraryLoader>>& _deferredLibraries() {
    static const std::vector<std::pair<std::string, LibraryLoader>> loaders = {
        {"en", &loadLibrary}, {"zh_CN", &loadLibrary}, {"zh_TW", &loadLibrary}};
    return loaders;
}

std::string canonicalizedLocale(std::string_view name) {
    std::string_view language = languagePart(name);
    // An equal size means no separator was found.
    if (language.size() == name.size()) return std::string(name);
    std::string rest(name.substr(language.size() + 1));
    // Only the first separator becomes "_": "zh-tw" gives "zh_TW", while "zh-Hant-TW" gives
    // "zh_Hant-TW", whose seven-character rest keeps its case. The language part is never recased.
    if (rest.size() < 4) {
        for (char& c : rest) c = asciiUpper(c);
    }
    return std::string(language) + "_" + rest;
}

std::string shortLocale(std::string_view name) {
    std::string language(languagePart(name));
    // Only ASCII letters change case; other bytes, including UTF-8 sequences, pass through
    // unchanged.
    for (char& c : language) c = asciiLower(c);
    return language;
}

std::optional<std::string> verifiedLocale(std::string_view name,
                                          const std::function<bool(const std::string&)>& isValid,
                                          std::optional<std::string> onFailure) {
    // All four candidates are built before the first test, and the first one accepted wins.
    // Against the known tables, "en_US" fails as itself and in canonical form, then passes as
    // "en".
    for (std::string candidate : {std::string(name), canonicalizedLocale(name), shortLocale(name),
                                  std::string("fallback")}) {
        if (isValid(candidate)) return candidate;
    }
    return onFailure;
}

const MessageLookupByLibrary* _findExact(std::string_view localeName) {
    // The comparison is exact, so "zh_cn" and "zh-CN" give none here; only verification through
    // the canonical form maps them to "zh_CN".
    if (localeName == "en") return &messages_en::messages;
    if (localeName == "zh_CN") return &messages_zh_CN::messages;
    if (localeName == "zh_TW") return &messages_zh_TW::messages;
    return nullptr;
}

bool _messagesExistFor(const std::string& localeName) { return _findExact(localeName) != nullptr; }

const MessageLookupByLibrary* _findGeneratedMessagesFor(const std::string& localeName) {
    std::optional<std::string> actualLocale =
        verifiedLocale(localeName, &_messagesExistFor, std::nullopt);
    if (!actualLocale) return nullptr;
    return _findExact(*actualLocale);
}

bool initializeMessages(const std::string& localeName) {
    const auto& loaders = _deferredLibraries();
    auto findLoader = [&loaders](std::string_view name) {
        for (const auto& entry : loaders) {
            if (entry.first == name) return entry.second;
        }
        return LibraryLoader{nullptr};
    };
    // The loader list holds only "en", "zh_CN" and "zh_TW", so "fallback" never passes this test.
    // An unknown name such as "fr" returns false before the registry is created.
    std::optional<std::string> availableLocale = verifiedLocale(
        localeName, [&](const std::string& name) { return findLoader(name) != nullptr; },
        std::nullopt);
    if (!availableLocale) return false;

    // Each loader is loadLibrary, which does nothing.
    findLoader (*availableLocale)();

    if (!registry()) registry().emplace();
    Registry& tables = *registry();
    // A name already registered is left alone. emplace also keeps an existing entry, so when the
    // canonical name equals the chosen one, as it does for each loader name, only one entry
    // results.
    if (!tables.contains(*availableLocale)) {
        std::string canonical = canonicalizedLocale(*availableLocale);
        if (const MessageLookupByLibrary* table = _findGeneratedMessagesFor(canonical)) {
            tables.emplace(*availableLocale, table);
            tables.emplace(canonical, table);
        }
    }
    return true;
}

std::optional<std::string> lookupMessage(std::string_view key,
                                         const std::optional<std::string>& currentLocaleName) {
    // Before any successful initialization, or with no current name, there is nothing to consult.
    if (!registry() || !currentLocaleName) return std::nullopt;
    const Registry& tables = *registry();
    // The current name itself is the failure result, so verified always holds a value. "fr" goes
    // through "fr", "fr", "fr" and "fallback", comes back as "fr", is not in the map, and the
    // caller gets none.
    std::optional<std::string> verified = verifiedLocale(
        *currentLocaleName, [&tables](const std::string& name) { return tables.contains(name); },
        *currentLocaleName);
    auto it = tables.find(*verified);
    if (it == tables.end()) return std::nullopt;
    return it->second->lookupMessage(key);
}

std::vector<std::string> registeredLocaleNames() {
    std::vector<std::string> names;
    if (registry()) {
        // std::map iterates in key order, so the names come out sorted.
        for (const auto& entry : *registry()) names.push_back(entry.first);
    }
    return names;
}

bool registryExists() { return registry().has_value(); }

void resetRegistryForTesting() { registry().reset(); }

}  // namespace qf::intl
