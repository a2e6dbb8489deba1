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
        {"company", "Company"},
        {"delete", "Delete"},
        {"delete_contacts_hint", "These contacts will be permanently deleted"},
        {"delete_contacts_title", "Delete contacts"},
        {"dragHint", "Drop a vcf file here"},
        {"empty", "Empty"},
        {"first_name", "First name"},
        {"import_damaged", "the file is damaged"},
        {"import_done", "“{file}”: contacts imported: {cards}"},
        {"import_done_skipped",
         "“{file}”: contacts imported: {cards}, empty rows skipped: {skipped}"},
        {"import_encoding", "its text encoding cannot be recognised"},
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
        {"import_unreadable", "the file cannot be read"},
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
