/*
 * Holds the English message table, which _findExact returns for the exact name "en".
 * initializeMessages registers it when the requested name, its canonical form or its language-only
 * form resolves to "en"; for example, "en_US" resolves through "en". messages() builds the
 * key-to-text map once and returns the same map on every call, and lookupMessage in
 * messages_all.cpp searches it by key. It carries keys the two Chinese tables lack, such as the
 * duplicates_, export_ and send_ texts. These come from this table under "en", and from the
 * literals in S under a Chinese locale. Fields in braces are replaced by fill in l10n.cpp after
 * the lookup.
 */
#include "messages_en.h"

namespace qf::intl::messages_en {

// constinit makes this constant initialization, so the object exists before any dynamic
// initializer in another unit can take its address.
constinit const MessageLookup messages;

const Messages& MessageLookup::messages() const {
    // Initialized on the first call only, and only once even when callers arrive concurrently;
    // every later call gets a reference to the same map.
    static const Messages table = _notInlinedMessages();
    return table;
}

Messages MessageLookup::_notInlinedMessages() {
    // Under "en", S returns the text here rather than the literal passed to text() in l10n.cpp,
    // while with no registered table or under a locale whose table lacks the key it returns that
    // literal. A wording change therefore needs both places edited to show everywhere. Field names
    // in braces must match the names S gives to fill exactly. fill copies an unmatched "{...}" as
    // it stands, so a misspelt field shows up verbatim. std::map sorts by key, so entry order here
    // does not matter.
    return {
        {"add", "Add"},
        {"address", "Address"},
        {"cancel", "Cancel"},
        {"cli_description", "Edits contact cards kept in vCard (.vcf) files."},
        {"cli_file", "A vCard file or a spreadsheet (.xlsx, .csv) to open."},
        {"close", "Close"},
        {"company", "Company"},
        {"delete", "Delete"},
        {"delete_contacts_hint", "These contacts will be permanently deleted"},
        {"delete_contacts_title", "Delete contacts"},
        {"discard", "Discard"},
        {"dragHint", "Drop a vcf file here"},
        {"duplicates_count", "{n} contacts"},
        {"duplicates_merge", "Merge"},
        {"duplicates_none", "No duplicate contacts found"},
        {"duplicates_title", "Find duplicates"},
        {"empty", "Empty"},
        {"encoding_no_names", "(no names)"},
        {"encoding_question_hint",
         "The text encoding of “{file}” could not be recognised. Choose the one in which the names "
         "read correctly:"},
        {"encoding_question_title", "Text encoding"},
        {"error_disk_full", "the disk is full"},
        {"error_encoding_unknown", "its text encoding could not be recognised"},
        {"error_folder_missing", "the folder does not exist"},
        {"error_io", "a read or write error occurred"},
        {"error_is_folder", "it is a folder"},
        {"error_no_contacts", "it holds no contacts"},
        {"error_no_permission", "permission denied"},
        {"error_not_found", "the file does not exist"},
        {"error_not_vcard", "it is not a vCard file, or it is damaged"},
        {"export", "Export"},
        {"export_csv", "CSV file"},
        {"export_failed", "Export failed:"},
        {"export_success", "Export Success!"},
        {"export_title", "Export contacts as:"},
        {"export_vcf", "vCard file"},
        {"export_xlsx", "Excel workbook"},
        {"first_name", "First name"},
        {"import_damaged", "the file is damaged"},
        {"import_done", "“{file}”: contacts imported: {cards}"},
        {"import_done_skipped",
         "“{file}”: contacts imported: {cards}, empty rows skipped: {skipped}"},
        {"import_encrypted",
         "it is protected with a password: open it in your spreadsheet program, remove the "
         "password and save it again"},
        {"import_failed", "Could not import “{file}”: {reason}."},
        {"import_no_rows", "the sheet has no row with values under its title row"},
        {"import_no_sheet", "the workbook has no sheet"},
        {"import_no_titles",
         "no column title names a name, a telephone or a note (such as 名字, 手機, 備註, Name, "
         "Mobile, Note)"},
        {"import_not_workbook", "it is neither an .xlsx workbook nor a CSV file"},
        {"import_old_xls",
         "it is an old .xls workbook: open it in your spreadsheet program and save it as .xlsx"},
        {"import_too_large", "it is too large to import"},
        {"language", "English"},
        {"last_name", "Name"},
        {"middle_name", "Middle name"},
        {"more", "More"},
        {"name_prefix", "Name prefix"},
        {"name_suffix", "Name suffix"},
        {"new_file", "New"},
        {"note", "Note"},
        {"open", "Open"},
        {"open_failed", "Could not open “{file}”: {reason}."},
        {"open_filter_all", "All files (*)"},
        {"open_filter_contacts", "Contacts (*.vcf *.xlsx *.csv)"},
        {"out_file_hint", "Please select an output file:"},
        {"phone", "Phone"},
        {"phone_home", "Home"},
        {"phone_work", "Work"},
        {"save", "Save"},
        {"save_Success", "Save Success!"},
        {"save_failed", "Could not save “{file}”: {reason}."},
        {"search", "Search"},
        {"search_clear", "Clear search"},
        {"search_count", "{shown} of {total}"},
        {"send_address", "Address of this computer:"},
        {"send_count", "Contacts to send: {n}"},
        {"send_downloaded", "Downloaded by {address}"},
        {"send_expired", "The link has expired. Close this window and send again."},
        {"send_failed", "Could not start sending: {reason}"},
        {"send_hint",
         "Scan the code with the phone's camera. The phone must be on the same network as this "
         "computer."},
        {"send_no_network",
         "This computer is on no local network. Connect it to the same Wi-Fi network as the phone, "
         "then send again."},
        {"send_to_phone", "Send to phone"},
        {"send_until", "The link works while this window is open, until {time}."},
        {"title", "Quillfold"},
        {"unsaved_changes_hint",
         "“{file}” has changes that are not saved. Save them before going on?"},
        {"unsaved_changes_title", "Unsaved changes"},
        {"untitled", "Untitled"},
    };
}

}  // namespace qf::intl::messages_en
