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
        {"close", "Close"},
        {"company", "Company"},
        {"delete", "Delete"},
        {"delete_contacts_hint", "These contacts will be permanently deleted"},
        {"delete_contacts_title", "Delete contacts"},
        {"dragHint", "Drop a vcf file here"},
        {"duplicates_count", "{n} contacts"},
        {"duplicates_merge", "Merge"},
        {"duplicates_none", "No duplicate contacts found"},
        {"duplicates_title", "Find duplicates"},
        {"empty", "Empty"},
        {"export", "Export"},
        {"export_csv", "CSV file"},
        {"export_failed", "Export failed:"},
        {"export_success", "Export Success!"},
        {"export_title", "Export contacts as:"},
        {"export_vcf", "vCard file"},
        {"export_xlsx", "Excel workbook"},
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
        {"out_file_hint", "Please select an output file:"},
        {"phone", "Phone"},
        {"save", "Save"},
        {"save_Success", "Save Success!"},
        {"title", "Quillfold"},
    };
}

}  // namespace qf::intl::messages_en
