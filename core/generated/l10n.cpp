/*
 * Supplies S with fixed English texts: load ignores the locale, and every text method returns a
 * literal without reading any message table. The delegate accepts any locale and asks for no
 * reload, and currentLocaleName reports no name.
 */
#include "l10n.h"

// Placeholder until the message catalogue lands: English texts only.

namespace qf {

const std::vector<Locale>& supportedLocales() {
    static const std::vector<Locale> locales = {
        {"en", std::nullopt, std::nullopt}, {"zh", std::nullopt, "CN"}, {"zh", std::nullopt, "TW"}};
    return locales;
}

// The locale is unused, so every locale gets the same English texts.
S S::load(const Locale&) { return S(); }
std::string S::add() const { return "Add"; }
std::string S::address() const { return "Address"; }
std::string S::cancel() const { return "Cancel"; }
std::string S::company() const { return "Company"; }
std::string S::delete_() const { return "Delete"; }
std::string S::delete_contacts_hint() const { return "These contacts will be permanently deleted"; }
std::string S::delete_contacts_title() const { return "Delete contacts"; }
std::string S::dragHint() const { return "Drop a vcf file here"; }
std::string S::empty() const { return "Empty"; }
std::string S::first_name() const { return "First name"; }
std::string S::language() const { return "English"; }
std::string S::new_file() const { return "New"; }
std::string S::note() const { return "Note"; }
std::string S::open() const { return "Open"; }
std::string S::out_file_hint() const { return "Please select an output file:"; }
std::string S::phone() const { return "Phone"; }
std::string S::save_Success() const { return "Save Success!"; }
std::string S::title() const { return "Quillfold"; }

// Accepts every locale, even ones not in supportedLocales, since all of them load the same texts.
bool AppLocalizationDelegate::isSupported(const Locale&) const { return true; }
S AppLocalizationDelegate::load(const Locale& locale) const { return S::load(locale); }
bool AppLocalizationDelegate::shouldReload(const AppLocalizationDelegate&) const { return false; }

std::optional<std::string> currentLocaleName() { return std::nullopt; }

}  // namespace qf
