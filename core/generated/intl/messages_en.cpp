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
        {"company", "Company"},
        {"delete", "Delete"},
        {"delete_contacts_hint", "These contacts will be permanently deleted"},
        {"delete_contacts_title", "Delete contacts"},
        {"discard", "Discard"},
        {"dragHint", "Drop a vcf file here"},
        {"empty", "Empty"},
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
        {"open_filter_all", "All files (*)"},
        {"open_filter_contacts", "Contacts (*.vcf *.xlsx *.csv)"},
        {"out_file_hint", "Please select an output file:"},
        {"phone", "Phone"},
        {"phone_home", "Home"},
        {"phone_work", "Work"},
        {"save", "Save"},
        {"save_Success", "Save Success!"},
        {"title", "Quillfold"},
        {"unsaved_changes_hint",
         "“{file}” has changes that are not saved. Save them before going on?"},
        {"unsaved_changes_title", "Unsaved changes"},
        {"untitled", "Untitled"},
    };
}

}  // namespace qf::intl::messages_en
