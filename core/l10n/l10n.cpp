/*
 * Serves every user-visible text through S: each method asks the message registry for its key
 * under the current locale name, and returns the English literal it carries when no table answers.
 * S::load turns a Locale into a canonical name, has initializeMessages register the matching
 * table, and stores the name in a shared static. Every later text call reads that static, so the
 * last load decides the language for all S objects. Texts with fields in braces pass through fill
 * after the lookup, so a translated text may place its fields anywhere. resetLocalisation returns
 * both the name and the registry to their unset start for tests.
 */
#include "l10n.h"

#include <initializer_list>
#include <utility>

#include "intl/messages_all.h"
#include "l10n_testing.h"

namespace qf {
namespace {

// Set by S::load; unset until the first load.
std::optional<std::string>& currentName() {
    // A function-local static created at first call; every S reads this one shared name.
    static std::optional<std::string> name;
    return name;
}

// The current table's text for the key, or the built-in English text when no table
// answers.
std::string text(std::string_view key, std::string_view english) {
    // lookupMessage returns none when there is no registry or no name yet, when the name resolves
    // to no registered table, or when that table lacks the key. It does not try the English table
    // next. Example: after loading "zh_CN", text("export", "Export") gives "Export", because the
    // zh_CN table has no "export" key.
    std::optional<std::string> found = intl::lookupMessage(key, currentName());
    return found ? std::move(*found) : std::string(english);
}

// The text with every "{name}" replaced by its value, in one pass over the text, so that a
// value holding a field's name is not filled again.
std::string fill(std::string_view text,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string out;
    // Sized for the template; values longer than their fields just let the string grow.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        bool filled = false;
        // Only an opening brace can start a field; anything else, including a stray "}", is copied
        // as it is.
        if (text[at] == '{') {
            for (const auto& [name, value] : values) {
                // The first substr may start exactly at the end, which yields an empty view. The
                // second runs only after the name matched, so its start never passes the end and
                // substr cannot throw. Requiring "}" right after the name keeps "n" from matching
                // inside "{names}".
                if (text.substr(at + 1).starts_with(name) &&
                    text.substr(at + 1 + name.size()).starts_with('}')) {
                    out += value;
                    // Skips the opening brace, the name and the closing brace: for "{n}" that is 3
                    // characters.
                    at += name.size() + 2;
                    filled = true;
                    break;
                }
            }
        }
        // An unknown field such as "{x}", or a "{" at the very end, is copied one character at a
        // time.
        if (!filled) out += text[at++];
    }
    return out;
}

// "en", "zh_CN", "zh_TW": the language code, then the script and country codes where
// present, joined by "_"; a country code that is present but empty gives the language code
// alone.
std::string localeName(const Locale& locale) {
    // An empty country code wins over a script: {"zh", "Hant", ""} gives "zh".
    if (locale.countryCode && locale.countryCode->empty()) return locale.languageCode;
    std::string name = locale.languageCode;
    // An empty script code is skipped, so {"zh", "", "TW"} gives "zh_TW", while {"zh", "Hant",
    // "TW"} gives "zh_Hant_TW".
    if (locale.scriptCode && !locale.scriptCode->empty()) name += "_" + *locale.scriptCode;
    // A country code is appended in whatever case it has. When no script precedes it, S::load's
    // canonicalizing upper-cases it ("zh_tw" becomes "zh_TW"). After a script the rest is four or
    // more characters long and keeps its case.
    if (locale.countryCode) name += "_" + *locale.countryCode;
    return name;
}

}  // namespace

const std::vector<Locale>& supportedLocales() {
    // The three locales that have message tables; isSupported compares only their language codes
    // with a request.
    static const std::vector<Locale> locales = {
        {"en", std::nullopt, std::nullopt}, {"zh", std::nullopt, "CN"}, {"zh", std::nullopt, "TW"}};
    return locales;
}

S S::load(const Locale& locale) {
    // Example: {"zh", nullopt, "tw"} gives "zh_tw", canonicalized to "zh_TW", the name that both
    // the registry and the current name then use. {"en", nullopt, nullopt} stays "en".
    std::string name = intl::canonicalizedLocale(localeName(locale));
    // Whether a table was found does not matter: without one every text is the English one.
    intl::initializeMessages(name);
    // Stored even when initializeMessages found no table; lookups then resolve this name, its
    // canonical form and its language-only form against whatever is registered. Example: loading
    // "en_US" registers "en", and later reads find "en" through the language-only form. Loading
    // one locale after another keeps every table registered, and only this name picks which one
    // answers.
    currentName() = name;
    return S();
}

// Each method without parameters is a single lookup: the first argument is the table key, and the
// second is what shows when no registered table holds that key.
std::string S::add() const { return text("add", "Add"); }
std::string S::address() const { return text("address", "Address"); }
std::string S::cancel() const { return text("cancel", "Cancel"); }
// None of the three tables holds a carddav_ key, so every carddav_ text below shows its English
// literal under every locale.
std::string S::carddav_bad_answer() const {
    return text("carddav_bad_answer", "The server's answer could not be read.");
}
std::string S::carddav_choose() const { return text("carddav_choose", "Choose an address book"); }
std::string S::carddav_conflict_hint() const {
    return text("carddav_conflict_hint",
                "Someone changed this contact on the server while you edited it. Nothing is lost: "
                "choose the version to keep, or merge both.");
}
std::string S::carddav_conflict_title() const {
    return text("carddav_conflict_title", "Changed on the server");
}
std::string S::carddav_deleted() const { return text("carddav_deleted", "Deleted on the server"); }
std::string S::carddav_keep_mine() const { return text("carddav_keep_mine", "Keep mine"); }
std::string S::carddav_kept_on_server() const {
    return text("carddav_kept_on_server", "changed on the server, so it was not deleted");
}
// Example: book "Work" gives "Loading “Work”…". The name is inserted as is, and a "{book}" inside
// it is not filled again.
std::string S::carddav_loading(std::string_view book) const {
    return fill(text("carddav_loading", "Loading “{book}”…"), {{"book", book}});
}
std::string S::carddav_merge() const { return text("carddav_merge", "Merge both"); }
std::string S::carddav_not_address_book() const {
    return text("carddav_not_address_book", "There is no address book at this address.");
}
// cards is a string here, not a count, and goes in unchanged: "Ann, Bo" gives "Not saved to the
// address book: Ann, Bo".
std::string S::carddav_not_saved(std::string_view cards) const {
    return fill(text("carddav_not_saved", "Not saved to the address book: {cards}"),
                {{"cards", cards}});
}
std::string S::carddav_open() const { return text("carddav_open", "Open address book…"); }
std::string S::carddav_open_hint() const {
    return text("carddav_open_hint",
                "The address of a CardDAV server, or of an address book on it.");
}
std::string S::carddav_password() const { return text("carddav_password", "Password"); }
std::string S::carddav_plain_http() const {
    return text("carddav_plain_http",
                "This address is not encrypted (http://): your password would travel readable over "
                "the network. Connect anyway?");
}
// Counts become decimal text through std::to_string before filling: done 3 and total 10 give "3 of
// 10 contacts".
std::string S::carddav_progress(std::size_t done, std::size_t total) const {
    return fill(text("carddav_progress", "{done} of {total} contacts"),
                {{"done", std::to_string(done)}, {"total", std::to_string(total)}});
}
std::string S::carddav_redirected(std::string_view address) const {
    return fill(
        text("carddav_redirected", "The server sent the request on to another server: {address}"),
        {{"address", address}});
}
// The fields are filled in a single pass in template order, whatever the order of the value list:
// 2, 1 and 0 give "From the server: 2 added, 1 changed, 0 deleted".
std::string S::carddav_refreshed(std::size_t added, std::size_t changed,
                                 std::size_t removed) const {
    return fill(text("carddav_refreshed",
                     "From the server: {added} added, {changed} changed, {removed} deleted"),
                {{"added", std::to_string(added)},
                 {"changed", std::to_string(changed)},
                 {"removed", std::to_string(removed)}});
}
// Example: reason "403" gives "refused by the server (403)".
std::string S::carddav_refused(std::string_view reason) const {
    return fill(text("carddav_refused", "refused by the server ({reason})"), {{"reason", reason}});
}
std::string S::carddav_refused_mark(std::string_view reason) const {
    return fill(text("carddav_refused_mark",
                     "Not saved to the address book: the server refused this contact ({reason}). "
                     "It stays here; change it and save again."),
                {{"reason", reason}});
}
std::string S::carddav_remember() const {
    return text("carddav_remember", "Remember the password");
}
std::string S::carddav_saved() const { return text("carddav_saved", "Saved to the address book."); }
std::string S::carddav_saving(std::string_view book) const {
    return fill(text("carddav_saving", "Saving to “{book}”…"), {{"book", book}});
}
std::string S::carddav_server() const { return text("carddav_server", "Server address"); }
std::string S::carddav_sign_in() const { return text("carddav_sign_in", "Sign In"); }
std::string S::carddav_sign_in_title(std::string_view book) const {
    return fill(text("carddav_sign_in_title", "Sign in to “{book}”"), {{"book", book}});
}
std::string S::carddav_take_theirs() const {
    return text("carddav_take_theirs", "Take the server's");
}
std::string S::carddav_theirs() const { return text("carddav_theirs", "On the server"); }
std::string S::carddav_timeout() const {
    return text("carddav_timeout", "The server did not answer in time.");
}
std::string S::carddav_unreachable() const {
    return text("carddav_unreachable", "The server cannot be reached.");
}
// The fingerprint string is inserted verbatim, so its grouping and case are whatever the caller
// passes.
std::string S::carddav_untrusted(std::string_view fingerprint) const {
    return fill(text("carddav_untrusted",
                     "The server's certificate is not trusted. Its SHA-256 fingerprint is "
                     "{fingerprint}. Trust it for this server?"),
                {{"fingerprint", fingerprint}});
}
std::string S::carddav_upload() const { return text("carddav_upload", "Upload to address book…"); }
// One string and four counts: book "Home" with 4, 2, 7 and 0 gives "Uploaded to “Home”: 4 new, 2
// changed, 7 unchanged, 0 not sent".
std::string S::carddav_uploaded(std::string_view book, std::size_t added, std::size_t changed,
                                std::size_t unchanged, std::size_t failed) const {
    return fill(text("carddav_uploaded",
                     "Uploaded to “{book}”: {added} new, {changed} changed, {unchanged} unchanged, "
                     "{failed} not sent"),
                {{"book", book},
                 {"added", std::to_string(added)},
                 {"changed", std::to_string(changed)},
                 {"unchanged", std::to_string(unchanged)},
                 {"failed", std::to_string(failed)}});
}
std::string S::carddav_user() const { return text("carddav_user", "User name"); }
std::string S::carddav_wrong_password() const {
    return text("carddav_wrong_password", "The server refused the user name or password.");
}
std::string S::carddav_yours() const { return text("carddav_yours", "Your version"); }
// cli_arguments, cli_help_option, cli_options, cli_usage and cli_version_option are in no table
// and show English in every locale. cli_description and cli_file are in all three tables and
// follow the locale.
std::string S::cli_arguments() const { return text("cli_arguments", "Arguments:"); }
std::string S::cli_description() const {
    return text("cli_description", "Edits contact cards kept in vCard (.vcf) files.");
}
std::string S::cli_file() const {
    return text("cli_file", "A vCard file or a spreadsheet (.xlsx, .csv) to open.");
}
std::string S::cli_help_option() const { return text("cli_help_option", "Displays this help."); }
std::string S::cli_options() const { return text("cli_options", "Options:"); }
// Example: program "prog" gives "Usage: prog [options] [FILE]".
std::string S::cli_usage(std::string_view program) const {
    return fill(text("cli_usage", "Usage: {program} [options] [FILE]"), {{"program", program}});
}
std::string S::cli_version_option() const {
    return text("cli_version_option", "Displays version information.");
}
std::string S::close() const { return text("close", "Close"); }
std::string S::company() const { return text("company", "Company"); }
// The trailing underscore is there because delete is a C++ keyword; the key read is still
// "delete", present in all three tables.
std::string S::delete_() const { return text("delete", "Delete"); }
std::string S::delete_contacts_hint() const {
    return text("delete_contacts_hint", "These contacts will be permanently deleted");
}
std::string S::delete_contacts_title() const {
    return text("delete_contacts_title", "Delete contacts");
}
// names is inserted as is: "Ann" gives "Delete 1 contact: Ann?".
std::string S::delete_contact_question(std::string_view names) const {
    return fill(text("delete_contact_question", "Delete 1 contact: {names}?"), {{"names", names}});
}
// The field is {n}, not {cards}: 3 and "Ann, Bo, Cy" give "Delete 3 contacts: Ann, Bo, Cy?".
// Because a field name must be followed by "}", the value for "n" never fills the start of
// "{names}".
std::string S::delete_contacts_question(std::size_t cards, std::string_view names) const {
    return fill(text("delete_contacts_question", "Delete {n} contacts: {names}?"),
                {{"n", std::to_string(cards)}, {"names", names}});
}
std::string S::delete_hidden_ticks(std::size_t cards) const {
    return fill(text("delete_hidden_ticks", "Ticked but hidden by the search: {n}"),
                {{"n", std::to_string(cards)}});
}
std::string S::discard() const { return text("discard", "Discard"); }
std::string S::disk_changed(std::string_view file) const {
    return fill(text("disk_changed", "\u201C{file}\u201D was changed on disk by another program."),
                {{"file", file}});
}
std::string S::disk_keep_mine() const { return text("disk_keep_mine", "Keep mine"); }
std::string S::disk_overwrite() const { return text("disk_overwrite", "Save over it"); }
// Example: file "a.vcf" gives a text that starts "“a.vcf” changed on disk"; no disk_ key is in any
// table, so this is English in every locale.
std::string S::disk_overwrite_hint(std::string_view file) const {
    return fill(text("disk_overwrite_hint",
                     "\u201C{file}\u201D changed on disk since it was opened or saved here. Save "
                     "over it? What the other program wrote there would be lost."),
                {{"file", file}});
}
std::string S::disk_overwrite_title() const {
    return text("disk_overwrite_title", "File changed on disk");
}
std::string S::disk_reload() const { return text("disk_reload", "Reload"); }
std::string S::dragHint() const { return text("dragHint", "Drop a vcf file here"); }
std::string S::duplicates_count() const { return text("duplicates_count", "{n} contacts"); }
std::string S::duplicates_merge() const { return text("duplicates_merge", "Merge"); }
std::string S::duplicates_none() const {
    return text("duplicates_none", "No duplicate contacts found");
}
std::string S::duplicates_title() const { return text("duplicates_title", "Find duplicates"); }
// email is in no table, so it is English in every locale; field_email below reads a separate key
// with the same English literal.
std::string S::email() const { return text("email", "E-mail"); }
std::string S::empty() const { return text("empty", "Empty"); }
// No table holds any encoding_ key except encoding_no_names, encoding_question_hint and
// encoding_question_title, so these language names are English in every locale.
std::string S::encoding_arabic() const { return text("encoding_arabic", "Arabic"); }
std::string S::encoding_baltic() const { return text("encoding_baltic", "Baltic"); }
std::string S::encoding_central_european() const {
    return text("encoding_central_european", "Central European");
}
std::string S::encoding_chinese_simplified() const {
    return text("encoding_chinese_simplified", "Chinese, Simplified");
}
std::string S::encoding_chinese_traditional() const {
    return text("encoding_chinese_traditional", "Chinese, Traditional");
}
std::string S::encoding_cyrillic() const { return text("encoding_cyrillic", "Cyrillic"); }
std::string S::encoding_greek() const { return text("encoding_greek", "Greek"); }
std::string S::encoding_hebrew() const { return text("encoding_hebrew", "Hebrew"); }
std::string S::encoding_japanese() const { return text("encoding_japanese", "Japanese"); }
std::string S::encoding_korean() const { return text("encoding_korean", "Korean"); }
// Joins two strings given by the caller: "Western European" and "windows-1252" give "Western
// European (windows-1252)".
std::string S::encoding_label(std::string_view language, std::string_view encoding) const {
    return fill(text("encoding_label", "{language} ({encoding})"),
                {{"language", language}, {"encoding", encoding}});
}
std::string S::encoding_no_names() const { return text("encoding_no_names", "(no names)"); }
// Under "zh_CN" or "zh_TW" the table text with its own "{file}" is filled the same way; fill looks
// only at field names, not at the language around them.
std::string S::encoding_question_hint(std::string_view file) const {
    return fill(text("encoding_question_hint",
                     "The text encoding of \u201C{file}\u201D could not be recognised. Choose the "
                     "one in which the names read correctly:"),
                {{"file", file}});
}
std::string S::encoding_question_title() const {
    return text("encoding_question_title", "Text encoding");
}
std::string S::encoding_thai() const { return text("encoding_thai", "Thai"); }
std::string S::encoding_turkish() const { return text("encoding_turkish", "Turkish"); }
std::string S::encoding_unicode() const { return text("encoding_unicode", "Unicode"); }
std::string S::encoding_vietnamese() const { return text("encoding_vietnamese", "Vietnamese"); }
std::string S::encoding_western() const { return text("encoding_western", "Western European"); }
// error_no_contacts is in the English table only, error_read_only and error_too_large are in none,
// and the other error_ keys are in all three tables.
std::string S::error_disk_full() const { return text("error_disk_full", "the disk is full"); }
std::string S::error_encoding_unknown() const {
    return text("error_encoding_unknown", "its text encoding could not be recognised");
}
std::string S::error_folder_missing() const {
    return text("error_folder_missing", "the folder does not exist");
}
std::string S::error_io() const { return text("error_io", "a read or write error occurred"); }
std::string S::error_is_folder() const { return text("error_is_folder", "it is a folder"); }
std::string S::error_no_contacts() const {
    return text("error_no_contacts", "it holds no contacts");
}
std::string S::error_no_permission() const {
    return text("error_no_permission", "permission denied");
}
std::string S::error_not_found() const {
    return text("error_not_found", "the file does not exist");
}
std::string S::error_not_vcard() const {
    return text("error_not_vcard", "it is not a vCard file, or it is damaged");
}
std::string S::error_read_only() const { return text("error_read_only", "the disk is read-only"); }
std::string S::error_too_large() const { return text("error_too_large", "the file is too large"); }
// The trailing underscore is there because export is a C++ keyword. The export and export_ keys
// exist only in the English table, and the export_title_ keys in none, so under a Chinese locale
// all of them show the literals here.
std::string S::export_() const { return text("export", "Export"); }
std::string S::export_csv() const { return text("export_csv", "CSV file"); }
std::string S::export_failed() const { return text("export_failed", "Export failed:"); }
std::string S::export_success() const { return text("export_success", "Export Success!"); }
std::string S::export_title() const { return text("export_title", "Export contacts as:"); }
std::string S::export_title_fax() const { return text("export_title_fax", "Fax"); }
std::string S::export_title_home() const { return text("export_title_home", "Home"); }
std::string S::export_title_mobile() const { return text("export_title_mobile", "Mobile"); }
std::string S::export_title_name() const { return text("export_title_name", "Name"); }
std::string S::export_title_note() const { return text("export_title_note", "Note"); }
std::string S::export_title_pager() const { return text("export_title_pager", "Pager"); }
std::string S::export_title_work() const { return text("export_title_work", "Work"); }
std::string S::export_vcf() const { return text("export_vcf", "vCard file"); }
std::string S::export_xlsx() const { return text("export_xlsx", "Excel workbook"); }
// No table holds a field_ key, so these labels are English in every locale.
std::string S::field_add_address() const { return text("field_add_address", "Add address"); }
std::string S::field_add_email() const { return text("field_add_email", "Add e-mail"); }
std::string S::field_add_group() const { return text("field_add_group", "Add group"); }
std::string S::field_add_telephone() const { return text("field_add_telephone", "Add telephone"); }
std::string S::field_add_web_site() const { return text("field_add_web_site", "Add web site"); }
std::string S::field_address() const { return text("field_address", "Address"); }
std::string S::field_birthday() const { return text("field_birthday", "Birthday"); }
std::string S::field_birthday_hint() const {
    return text("field_birthday_hint", "YYYY-MM-DD, or --MM-DD without a year");
}
std::string S::field_country() const { return text("field_country", "Country"); }
std::string S::field_email() const { return text("field_email", "E-mail"); }
std::string S::field_family_name() const { return text("field_family_name", "Family name"); }
std::string S::field_given_name() const { return text("field_given_name", "Given name"); }
std::string S::field_groups() const { return text("field_groups", "Groups"); }
std::string S::field_job_title() const { return text("field_job_title", "Job title"); }
std::string S::field_less() const { return text("field_less", "Less"); }
std::string S::field_locality() const { return text("field_locality", "City"); }
std::string S::field_middle_name() const { return text("field_middle_name", "Middle name"); }
std::string S::field_more() const { return text("field_more", "More"); }
std::string S::field_name() const { return text("field_name", "Name"); }
std::string S::field_nickname() const { return text("field_nickname", "Nickname"); }
std::string S::field_note() const { return text("field_note", "Note"); }
std::string S::field_organisation() const { return text("field_organisation", "Organisation"); }
std::string S::field_photo() const { return text("field_photo", "Photo"); }
std::string S::field_photo_choose() const { return text("field_photo_choose", "Choose photo…"); }
std::string S::field_photo_files() const { return text("field_photo_files", "Images"); }
std::string S::field_photo_link() const {
    return text("field_photo_link", "Linked photo, not loaded:");
}
std::string S::field_photo_remove() const { return text("field_photo_remove", "Remove photo"); }
std::string S::field_photo_unreadable() const {
    return text("field_photo_unreadable", "This image could not be read.");
}
std::string S::field_postcode() const { return text("field_postcode", "Postal code"); }
std::string S::field_prefix() const { return text("field_prefix", "Prefix"); }
std::string S::field_region() const { return text("field_region", "State or province"); }
std::string S::field_remove() const { return text("field_remove", "Remove"); }
std::string S::field_street() const { return text("field_street", "Street"); }
std::string S::field_suffix() const { return text("field_suffix", "Suffix"); }
std::string S::field_telephone() const { return text("field_telephone", "Telephone"); }
std::string S::field_web_site() const { return text("field_web_site", "Web site"); }
std::string S::first_name() const { return text("first_name", "First name"); }
std::string S::import_add() const { return text("import_add", "Add to these contacts"); }
std::string S::import_damaged() const { return text("import_damaged", "the file is damaged"); }
// Example: "a.vcf" and 12 give "“a.vcf”: contacts imported: 12"; under "zh_CN" the same values
// fill the Chinese template from the table.
std::string S::import_done(std::string_view file, std::size_t cards) const {
    return fill(text("import_done", "“{file}”: contacts imported: {cards}"),
                {{"file", file}, {"cards", std::to_string(cards)}});
}
// done is a whole sentence inserted verbatim: "“a.csv”: contacts imported: 3" and "Fax" give
// "“a.csv”: contacts imported: 3. Not imported: Fax". A "{columns}" inside the file name would not
// be filled again.
std::string S::import_done_not_imported(std::string_view done, std::string_view columns) const {
    return fill(text("import_done_not_imported", "{done}. Not imported: {columns}"),
                {{"done", done}, {"columns", columns}});
}
// Example: "a.csv", 12 and 2 give "“a.csv”: contacts imported: 12, empty rows skipped: 2".
std::string S::import_done_skipped(std::string_view file, std::size_t cards,
                                   std::size_t skipped) const {
    return fill(
        text("import_done_skipped",
             "“{file}”: contacts imported: {cards}, empty rows skipped: {skipped}"),
        {{"file", file}, {"cards", std::to_string(cards)}, {"skipped", std::to_string(skipped)}});
}
std::string S::import_encrypted() const {
    return text("import_encrypted",
                "it is protected with a password: open it in your spreadsheet program, remove the "
                "password and save it again");
}
// reason is inserted as given: "a.xlsx" and "the workbook has no sheet" give "Could not import
// “a.xlsx”: the workbook has no sheet.".
std::string S::import_failed(std::string_view file, std::string_view reason) const {
    return fill(text("import_failed", "Could not import “{file}”: {reason}."),
                {{"file", file}, {"reason", reason}});
}
std::string S::import_no_rows() const {
    return text("import_no_rows", "the sheet has no row with values under its title row");
}
std::string S::import_no_sheet() const {
    return text("import_no_sheet", "the workbook has no sheet");
}
std::string S::import_no_titles() const {
    // The literal here and the English table entry share the same wording, mixed example titles
    // included, so the text reads alike with or without the table.
    return text("import_no_titles",
                "no column title names a name, a telephone or a note (such as 名字, 手機, 備註, "
                "Name, Mobile, Note)");
}
// Both lists arrive as ready strings and go in unchanged; this key is in no table, so the result
// is English in every locale.
std::string S::import_no_titles_found(std::string_view titles, std::string_view unknown) const {
    return fill(text("import_no_titles_found",
                     "no column title names a field of a contact (titles found: {titles}; not "
                     "known: {unknown})"),
                {{"titles", titles}, {"unknown", unknown}});
}
std::string S::import_not_workbook() const {
    return text("import_not_workbook", "it is neither an .xlsx workbook nor a CSV file");
}
std::string S::import_old_xls() const {
    return text(
        "import_old_xls",
        "it is an old .xls workbook: open it in your spreadsheet program and save it as .xlsx");
}
// import_question_hint, import_question_title, import_add and import_replace are in no table and
// show English in every locale.
std::string S::import_question_hint(std::string_view file) const {
    return fill(text("import_question_hint",
                     "Add the contacts of “{file}” to the ones open now, or replace those?"),
                {{"file", file}});
}
std::string S::import_question_title() const {
    return text("import_question_title", "Import contacts");
}
std::string S::import_replace() const { return text("import_replace", "Replace them"); }
std::string S::import_too_large() const {
    return text("import_too_large", "it is too large to import");
}
// Each table gives its own language name for this key: "English" from the English table, and the
// zh_CN and zh_TW tables their own names.
std::string S::language() const { return text("language", "English"); }
// No list_ or menu_ key is in any table, so these texts are English in every locale.
std::string S::list_all_groups() const { return text("list_all_groups", "All groups"); }
std::string S::list_separator() const { return text("list_separator", ", "); }
std::string S::list_sort_file() const { return text("list_sort_file", "File order"); }
std::string S::list_sort_name() const { return text("list_sort_name", "By name"); }
std::string S::menu() const { return text("menu", "Menu"); }
std::string S::menu_add() const { return text("menu_add", "Add contact"); }
std::string S::menu_delete_ticked() const {
    return text("menu_delete_ticked", "Delete ticked contacts…");
}
std::string S::menu_duplicates() const { return text("menu_duplicates", "Find duplicates…"); }
std::string S::menu_export() const { return text("menu_export", "Export…"); }
std::string S::menu_language() const { return text("menu_language", "Switch language"); }
std::string S::menu_new() const { return text("menu_new", "New"); }
std::string S::menu_open() const { return text("menu_open", "Open…"); }
std::string S::menu_quit() const { return text("menu_quit", "Quit"); }
std::string S::menu_redo() const { return text("menu_redo", "Redo"); }
std::string S::menu_save() const { return text("menu_save", "Save…"); }
std::string S::menu_search() const { return text("menu_search", "Search"); }
std::string S::menu_undo() const { return text("menu_undo", "Undo"); }
// No merge_ key is in any table.
std::string S::merge_keep_name() const { return text("merge_keep_name", "Keep this name"); }
std::string S::merge_result() const { return text("merge_result", "The merged contact"); }
std::string S::merge_same_person() const { return text("merge_same_person", "Same person"); }
std::string S::merge_title() const { return text("merge_title", "Merge contacts"); }
std::string S::merge_too_few() const {
    return text("merge_too_few", "Tick at least two contacts to merge.");
}
std::string S::new_file() const { return text("new_file", "New"); }
std::string S::note() const { return text("note", "Note"); }
std::string S::open() const { return text("open", "Open"); }
// Example: "a.vcf" and "permission denied" give "Could not open “a.vcf”: permission denied.".
std::string S::open_failed(std::string_view file, std::string_view reason) const {
    return fill(text("open_failed", "Could not open \u201C{file}\u201D: {reason}."),
                {{"file", file}, {"reason", reason}});
}
std::string S::open_filter_all() const { return text("open_filter_all", "All files (*)"); }
std::string S::open_filter_contacts() const {
    return text("open_filter_contacts", "Contacts (*.vcf *.xlsx *.csv)");
}
// files is inserted as given, and the key is in no table, so the result is English in every
// locale.
std::string S::open_one_file(std::string_view files) const {
    return fill(text("open_one_file", "One file is opened at a time. Not opened: {files}"),
                {{"files", files}});
}
std::string S::out_file_hint() const {
    return text("out_file_hint", "Please select an output file:");
}
std::string S::phone() const { return text("phone", "Phone"); }
std::string S::phone_home() const { return text("phone_home", "Home"); }
std::string S::phone_work() const { return text("phone_work", "Work"); }
std::string S::progress_cancel() const { return text("progress_cancel", "Cancel"); }
std::string S::progress_duplicates() const {
    return text("progress_duplicates", "Looking for duplicates…");
}
// Example: "a.vcf" gives "Opening “a.vcf”…"; no progress_ key is in any table.
std::string S::progress_opening(std::string_view file) const {
    return fill(text("progress_opening", "Opening “{file}”…"), {{"file", file}});
}
std::string S::save() const { return text("save", "Save"); }
std::string S::save_Success() const { return text("save_Success", "Save Success!"); }
std::string S::save_failed(std::string_view file, std::string_view reason) const {
    return fill(text("save_failed", "Could not save \u201C{file}\u201D: {reason}."),
                {{"file", file}, {"reason", reason}});
}
// Neither save_exported nor save_not_all_kept is in any table, so both are English in every
// locale.
std::string S::save_exported(std::string_view file) const {
    return fill(text("save_exported",
                     "Written to \u201C{file}\u201D. A table keeps fewer fields than vCard: the "
                     "document stays unsaved."),
                {{"file", file}});
}
std::string S::save_not_all_kept(std::string_view file) const {
    return fill(text("save_not_all_kept",
                     "Saved \u201C{file}\u201D, but the new file could not keep everything of "
                     "the old one:"),
                {{"file", file}});
}
std::string S::search() const { return text("search", "Search"); }
std::string S::search_clear() const { return text("search_clear", "Clear search"); }
// shown and total are strings, so number formatting is left to the caller: "4" and "120" give "4
// of 120". Under "zh_CN" or "zh_TW" the table's template places the same values in its own
// wording.
std::string S::search_count(std::string_view shown, std::string_view total) const {
    return fill(text("search_count", "{shown} of {total}"), {{"shown", shown}, {"total", total}});
}
std::string S::send_address() const { return text("send_address", "Address of this computer:"); }
// The send_ keys exist only in the English table. Here 5 gives "Contacts to send: 5", and under a
// Chinese locale this literal is used.
std::string S::send_count(std::size_t cards) const {
    return fill(text("send_count", "Contacts to send: {n}"), {{"n", std::to_string(cards)}});
}
std::string S::send_downloaded(std::string_view address) const {
    return fill(text("send_downloaded", "Downloaded by {address}"), {{"address", address}});
}
std::string S::send_expired() const {
    return text("send_expired", "The link has expired. Close this window and send again.");
}
std::string S::send_failed(std::string_view reason) const {
    return fill(text("send_failed", "Could not start sending: {reason}"), {{"reason", reason}});
}
std::string S::send_hint() const {
    return text("send_hint",
                "Scan the code with the phone's camera. The phone must be on the same network as "
                "this computer.");
}
std::string S::send_no_network() const {
    return text("send_no_network",
                "This computer is on no local network. Connect it to the same Wi-Fi network as the "
                "phone, then send again.");
}
std::string S::send_to_phone() const { return text("send_to_phone", "Send to phone"); }
// time is inserted as given: "18:30" gives "The link works while this window is open, until
// 18:30.".
std::string S::send_until(std::string_view time) const {
    return fill(text("send_until", "The link works while this window is open, until {time}."),
                {{"time", time}});
}
std::string S::title() const { return text("title", "Quillfold"); }
// No type_ key is in any table. Their English texts match the export_title_ ones for fax, home,
// mobile, pager and work, but each method reads its own key.
std::string S::type_fax() const { return text("type_fax", "Fax"); }
std::string S::type_home() const { return text("type_home", "Home"); }
std::string S::type_mobile() const { return text("type_mobile", "Mobile"); }
std::string S::type_other() const { return text("type_other", "Other"); }
std::string S::type_pager() const { return text("type_pager", "Pager"); }
std::string S::type_work() const { return text("type_work", "Work"); }
// Example: "Save" and "Ctrl+S" give "Save (Ctrl+S)".
std::string S::tooltip_key(std::string_view action, std::string_view key) const {
    return fill(text("tooltip_key", "{action} ({key})"), {{"action", action}, {"key", key}});
}
std::string S::unsaved_changes_hint() const {
    return text("unsaved_changes_hint",
                "\u201C{file}\u201D has changes that are not saved. Save them before going on?");
}
std::string S::unsaved_changes_title() const {
    return text("unsaved_changes_title", "Unsaved changes");
}
std::string S::untitled() const { return text("untitled", "Untitled"); }

// Compares the language code only, case-sensitively, so "ZH" is not supported. {"zh", nullopt,
// "HK"} is supported, yet S::load then builds "zh_HK", which matches no loader, so no table is
// registered for it. Lookups try "zh_HK", "zh" and "fallback" against the registry, find none of
// them, and every text shows English.
bool AppLocalizationDelegate::isSupported(const Locale& locale) const {
    for (const Locale& supported : supportedLocales()) {
        if (supported.languageCode == locale.languageCode) return true;
    }
    return false;
}

// Forwards to S::load, which also replaces the shared current name that every S reads.
S AppLocalizationDelegate::load(const Locale& locale) const { return S::load(locale); }

bool AppLocalizationDelegate::shouldReload(const AppLocalizationDelegate&) const { return false; }

// Unset before the first load and after resetLocalisation; otherwise it is the canonical name from
// the last load, such as "zh_TW", even when no table matched it.
std::optional<std::string> currentLocaleName() { return currentName(); }

namespace testing {

// Clears both pieces of shared state, so a test starts as the program does: with no name and no
// registry, text() returns English before any table lookup.
void resetLocalisation() {
    currentName().reset();
    intl::resetRegistryForTesting();
}

}  // namespace testing
}  // namespace qf
