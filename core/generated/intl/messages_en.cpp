#include "messages_en.h"

namespace qf::intl::messages_en {

constinit const MessageLookup messages;

const Messages& MessageLookup::messages() const {
    static const Messages table = _notInlinedMessages();
    return table;
}

Messages MessageLookup::_notInlinedMessages() {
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
        {"title", "Quillfold"},
        {"unsaved_changes_hint",
         "“{file}” has changes that are not saved. Save them before going on?"},
        {"unsaved_changes_title", "Unsaved changes"},
        {"untitled", "Untitled"},
    };
}

}  // namespace qf::intl::messages_en
