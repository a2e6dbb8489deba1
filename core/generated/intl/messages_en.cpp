/*
 * Holds the English texts of the user interface, keyed by message name, and hands them out through
 * a single constant lookup object. The table is built on the first call to messages() and then
 * kept.
 */
#include "messages_en.h"

namespace qf::intl::messages_en {

// constinit makes the object constant-initialized, so it exists before any dynamic initialization
// and other static initializers can already use it.
constinit const MessageLookup messages;

// The function-local static is built once, on the first call, and the language makes that
// initialization safe against concurrent first calls; every later call returns the same table.
const Messages& MessageLookup::messages() const {
    static const Messages table = _notInlinedMessages();
    return table;
}

// Entries stand in byte order of their keys. Texts carry named placeholders in braces, such as
// {file}, {reason} and {shown}, which stay literal in this table.
Messages MessageLookup::_notInlinedMessages() {
    return {
        {"add", "Add"},
        {"address", "Address"},
        {"cancel", "Cancel"},
        {"close", "Close"},
        {"company", "Company"},
        {"delete", "Delete"},
        {"delete_contacts_hint", "These contacts will be permanently deleted"},
        {"delete_contacts_title", "Delete contacts"},
        {"dragHint", "Drop a vcf file here"},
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
        {"error_no_permission", "permission denied"},
        {"error_not_found", "the file does not exist"},
        {"error_not_vcard", "it is not a vCard file, or it is damaged"},
        {"first_name", "First name"},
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
        {"out_file_hint", "Please select an output file:"},
        {"phone", "Phone"},
        {"save", "Save"},
        {"save_Success", "Save Success!"},
        {"save_failed", "Could not save “{file}”: {reason}."},
        {"search", "Search"},
        {"search_clear", "Clear search"},
        {"search_count", "{shown} of {total}"},
        {"title", "Quillfold"},
    };
}

}  // namespace qf::intl::messages_en
