// The accessor S through which every view reads its texts, the supported locales and the
// localisation delegate. Texts are looked up by key at every read, so an S obtained before
// a language change returns the new language's texts once the new locale is loaded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

struct Locale {
    std::string languageCode;
    std::optional<std::string> scriptCode;
    std::optional<std::string> countryCode;
};

// English "en", Simplified Chinese "zh_CN", Traditional Chinese "zh_TW", in this order.
const std::vector<Locale>& supportedLocales();

class S {
  public:
    // Loads the locale's table (synchronously) and makes it current.
    static S load(const Locale& locale);

    std::string add() const;
    std::string address() const;
    std::string cancel() const;
    std::string carddav_bad_answer() const;
    std::string carddav_choose() const;
    std::string carddav_conflict_hint() const;
    std::string carddav_conflict_title() const;
    std::string carddav_deleted() const;
    std::string carddav_keep_mine() const;
    std::string carddav_kept_on_server() const;
    // "{book}" in the text stands for the book.
    std::string carddav_loading(std::string_view book) const;
    std::string carddav_merge() const;
    std::string carddav_not_address_book() const;
    // {cards} in the text stands for the values given.
    std::string carddav_not_saved(std::string_view cards) const;
    std::string carddav_open() const;
    std::string carddav_open_hint() const;
    std::string carddav_password() const;
    std::string carddav_plain_http() const;
    // "{done}" and "{total}" in the text stand for the contacts loaded and to load.
    std::string carddav_progress(std::size_t done, std::size_t total) const;
    // "{address}" in the text stands for the address.
    std::string carddav_redirected(std::string_view address) const;
    // {added}, {changed}, {removed} in the text stand for the values given.
    std::string carddav_refreshed(std::size_t added, std::size_t changed,
                                  std::size_t removed) const;
    // {reason} in the text stands for the values given.
    std::string carddav_refused(std::string_view reason) const;
    // {reason} in the text stands for the values given.
    std::string carddav_refused_mark(std::string_view reason) const;
    std::string carddav_remember() const;
    std::string carddav_saved() const;
    // {book} in the text stands for the values given.
    std::string carddav_saving(std::string_view book) const;
    std::string carddav_server() const;
    std::string carddav_sign_in() const;
    std::string carddav_sign_in_title(std::string_view book) const;
    std::string carddav_take_theirs() const;
    std::string carddav_theirs() const;
    std::string carddav_timeout() const;
    std::string carddav_unreachable() const;
    // "{fingerprint}" in the text stands for the fingerprint.
    std::string carddav_untrusted(std::string_view fingerprint) const;
    std::string carddav_upload() const;
    // {book}, {added}, {changed}, {unchanged}, {failed} in the text stand for the values given.
    std::string carddav_uploaded(std::string_view book, std::size_t added, std::size_t changed,
                                 std::size_t unchanged, std::size_t failed) const;
    std::string carddav_user() const;
    std::string carddav_wrong_password() const;
    std::string carddav_yours() const;
    std::string cli_arguments() const;
    std::string cli_description() const;
    std::string cli_file() const;
    std::string cli_help_option() const;
    std::string cli_options() const;
    // "{program}" in the text stands for the value given.
    std::string cli_usage(std::string_view program) const;
    std::string cli_version_option() const;
    std::string close() const;
    std::string company() const;
    std::string delete_() const;
    // "{names}" stands for the first names of the cards, "{n}" for their number.
    std::string delete_contact_question(std::string_view names) const;
    std::string delete_contacts_question(std::size_t cards, std::string_view names) const;
    std::string delete_contacts_hint() const;
    std::string delete_contacts_title() const;
    // "{n}" stands for the ticked cards the search hides.
    std::string delete_hidden_ticks(std::size_t cards) const;
    std::string discard() const;
    // "{file}" in the texts stands for the file's name.
    std::string disk_changed(std::string_view file) const;
    std::string disk_keep_mine() const;
    std::string disk_overwrite() const;
    std::string disk_overwrite_hint(std::string_view file) const;
    std::string disk_overwrite_title() const;
    std::string disk_reload() const;
    std::string dragHint() const;
    std::string duplicates_count() const;
    std::string duplicates_merge() const;
    std::string duplicates_none() const;
    std::string duplicates_title() const;
    std::string email() const;
    std::string empty() const;
    std::string encoding_arabic() const;
    std::string encoding_baltic() const;
    std::string encoding_central_european() const;
    std::string encoding_chinese_simplified() const;
    std::string encoding_chinese_traditional() const;
    std::string encoding_cyrillic() const;
    std::string encoding_greek() const;
    std::string encoding_hebrew() const;
    std::string encoding_japanese() const;
    std::string encoding_korean() const;
    // "{language}", "{encoding}" in the text stand for the values given.
    std::string encoding_label(std::string_view language, std::string_view encoding) const;
    std::string encoding_no_names() const;
    // "{file}" in the text stands for the file's name.
    std::string encoding_question_hint(std::string_view file) const;
    std::string encoding_question_title() const;
    std::string encoding_thai() const;
    std::string encoding_turkish() const;
    std::string encoding_unicode() const;
    std::string encoding_vietnamese() const;
    std::string encoding_western() const;
    // Reasons, ending the sentences of open_failed and save_failed.
    std::string error_disk_full() const;
    std::string error_encoding_unknown() const;
    std::string error_folder_missing() const;
    std::string error_io() const;
    std::string error_is_folder() const;
    std::string error_no_contacts() const;
    std::string error_no_permission() const;
    std::string error_not_found() const;
    std::string error_not_vcard() const;
    std::string error_read_only() const;
    std::string error_too_large() const;
    std::string export_() const;
    std::string export_csv() const;
    std::string export_failed() const;
    std::string export_success() const;
    std::string export_title() const;
    // The titles of an export's columns, each one the import knows.
    std::string export_title_fax() const;
    std::string export_title_home() const;
    std::string export_title_mobile() const;
    std::string export_title_name() const;
    std::string export_title_note() const;
    std::string export_title_pager() const;
    std::string export_title_work() const;
    std::string export_vcf() const;
    std::string export_xlsx() const;
    std::string field_add_address() const;
    std::string field_add_email() const;
    std::string field_add_group() const;
    std::string field_add_telephone() const;
    std::string field_add_web_site() const;
    std::string field_address() const;
    std::string field_birthday() const;
    std::string field_birthday_hint() const;
    std::string field_country() const;
    std::string field_email() const;
    std::string field_family_name() const;
    std::string field_given_name() const;
    std::string field_groups() const;
    std::string field_job_title() const;
    std::string field_less() const;
    std::string field_locality() const;
    std::string field_middle_name() const;
    std::string field_more() const;
    std::string field_name() const;
    std::string field_nickname() const;
    std::string field_note() const;
    std::string field_organisation() const;
    std::string field_photo() const;
    std::string field_photo_choose() const;
    std::string field_photo_files() const;
    std::string field_photo_link() const;
    std::string field_photo_remove() const;
    std::string field_photo_unreadable() const;
    std::string field_postcode() const;
    std::string field_prefix() const;
    std::string field_region() const;
    std::string field_remove() const;
    std::string field_street() const;
    std::string field_suffix() const;
    std::string field_telephone() const;
    std::string field_web_site() const;
    std::string first_name() const;
    std::string import_add() const;
    std::string import_damaged() const;
    // "{file}", "{cards}" and "{skipped}" in the texts stand for the values given.
    std::string import_done(std::string_view file, std::size_t cards) const;
    // "{done}", "{columns}" in the text stand for the values given.
    std::string import_done_not_imported(std::string_view done, std::string_view columns) const;
    std::string import_done_skipped(std::string_view file, std::size_t cards,
                                    std::size_t skipped) const;
    std::string import_encrypted() const;
    std::string import_failed(std::string_view file, std::string_view reason) const;
    std::string import_no_rows() const;
    std::string import_no_sheet() const;
    std::string import_no_titles() const;
    // "{titles}", "{unknown}" in the text stand for the values given.
    std::string import_no_titles_found(std::string_view titles, std::string_view unknown) const;
    std::string import_not_workbook() const;
    std::string import_old_xls() const;
    // "{file}" in the text stands for the file's name.
    std::string import_question_hint(std::string_view file) const;
    std::string import_question_title() const;
    std::string import_replace() const;
    std::string import_too_large() const;
    std::string language() const;
    std::string list_all_groups() const;
    std::string list_separator() const;
    std::string list_sort_file() const;
    std::string list_sort_name() const;
    std::string menu() const;
    std::string menu_add() const;
    std::string menu_delete_ticked() const;
    std::string menu_duplicates() const;
    std::string menu_export() const;
    std::string menu_language() const;
    std::string menu_new() const;
    std::string menu_open() const;
    std::string menu_quit() const;
    std::string menu_redo() const;
    std::string menu_save() const;
    std::string menu_search() const;
    std::string menu_undo() const;
    std::string merge_keep_name() const;
    std::string merge_result() const;
    std::string merge_same_person() const;
    std::string merge_title() const;
    std::string merge_too_few() const;
    std::string new_file() const;
    std::string note() const;
    std::string open() const;
    std::string open_failed(std::string_view file, std::string_view reason) const;
    std::string open_filter_all() const;
    std::string open_filter_contacts() const;
    // "{files}" stands for the names of the files not opened.
    std::string open_one_file(std::string_view files) const;
    std::string out_file_hint() const;
    std::string phone() const;
    std::string phone_home() const;
    std::string phone_work() const;
    std::string progress_cancel() const;
    std::string progress_duplicates() const;
    // "{file}" in the text stands for the file's name.
    std::string progress_opening(std::string_view file) const;
    std::string save() const;
    std::string save_Success() const;
    std::string save_failed(std::string_view file, std::string_view reason) const;
    // "{file}" stands for the name of the workbook or CSV table written.
    std::string save_exported(std::string_view file) const;
    std::string save_not_all_kept(std::string_view file) const;
    std::string search() const;
    std::string search_clear() const;
    // "N of M" for a search that shows `shown` of `total` cards, both already written out.
    std::string search_count(std::string_view shown, std::string_view total) const;
    std::string send_address() const;
    // "{n}" in the text stands for the number of cards.
    std::string send_count(std::size_t cards) const;
    // "{address}" in the text stands for the address of the phone that downloaded.
    std::string send_downloaded(std::string_view address) const;
    std::string send_expired() const;
    std::string send_failed(std::string_view reason) const;
    std::string send_hint() const;
    std::string send_no_network() const;
    std::string send_to_phone() const;
    // "{time}" in the text stands for the time of day the link stops working.
    std::string send_until(std::string_view time) const;
    std::string title() const;
    std::string type_fax() const;
    std::string type_home() const;
    std::string type_mobile() const;
    std::string type_other() const;
    std::string type_pager() const;
    std::string type_work() const;
    // "{action}", "{key}" in the text stand for an action's name and its key ("Save (Ctrl+S)").
    std::string tooltip_key(std::string_view action, std::string_view key) const;
    std::string unsaved_changes_hint() const;
    std::string unsaved_changes_title() const;
    std::string untitled() const;
};

class AppLocalizationDelegate {
  public:
    bool isSupported(const Locale& locale) const;
    S load(const Locale& locale) const;
    bool shouldReload(const AppLocalizationDelegate& old) const;
};

// The locale name set by the last S::load, or none before the first load.
std::optional<std::string> currentLocaleName();

}  // namespace qf
