/*
 * Holds the Traditional Chinese message table: one constant MessageLookup object whose messages()
 * builds the key-to-text map at first use and returns that same map afterwards. _findExact in
 * messages_all.cpp returns this object's address for the exact name "zh_TW", initializeMessages
 * registers it, and lookups search it by key. A key absent here yields no answer, and S then shows
 * its built-in English text, as for the export_ and send_ keys. Fields in braces such as {file}
 * and {skipped} are filled by S after the lookup, so their names must match the ones S passes.
 */
#include "messages_zh_TW.h"

namespace qf::intl::messages_zh_TW {

// constinit makes this constant initialization, so the object exists before any dynamic
// initializer in another unit can take its address.
constinit const MessageLookup messages;

const Messages& MessageLookup::messages() const {
    // Initialized on the first call only, and only once even when callers arrive concurrently;
    // every later call gets a reference to the same map.
    static const Messages table = _notInlinedMessages();
    return table;
}

// std::map orders its entries by key, so the order written below has no effect on lookup.
Messages MessageLookup::_notInlinedMessages() {
    return {
        {"add", "新增"},
        {"address", "住家"},
        {"cancel", "取消"},
        {"cli_description", "編輯保存在 vCard (.vcf) 文件中的聯絡人。"},
        {"cli_file", "要打開的 vCard 文件或電子表格 (.xlsx, .csv)。"},
        {"close", "關閉"},
        {"company", "公司"},
        {"delete", "刪除"},
        {"delete_contacts_hint", "即將刪除選中的聯絡人"},
        {"delete_contacts_title", "刪除聯絡人"},
        {"discard", "捨棄"},
        {"dragHint", "拖動VCF或Excel文件到這裡"},
        {"empty", "空的"},
        {"encoding_no_names", "(沒有姓名)"},
        {"encoding_question_hint", "無法辨識「{file}」的文字編碼。請選擇姓名顯示正確的編碼:"},
        {"encoding_question_title", "文字編碼"},
        {"error_disk_full", "磁碟已滿"},
        {"error_encoding_unknown", "無法辨識其文字編碼"},
        {"error_folder_missing", "資料夾不存在"},
        {"error_io", "讀寫時發生錯誤"},
        {"error_is_folder", "這是一個資料夾"},
        {"error_no_permission", "沒有權限"},
        {"error_not_found", "檔案不存在"},
        {"error_not_vcard", "這不是 vCard 檔案,或檔案已損壞"},
        {"first_name", "名字"},
        {"import_damaged", "檔案已損毀"},
        {"import_done", "「{file}」：已匯入 {cards} 筆聯絡人"},
        {"import_done_skipped", "「{file}」：已匯入 {cards} 筆聯絡人，略過 {skipped} 個空白列"},
        {"import_encrypted", "它受密碼保護：請在試算表程式中開啟，移除密碼後重新儲存"},
        {"import_failed", "無法匯入「{file}」：{reason}。"},
        {"import_no_rows", "工作表的標題列下方沒有含資料的列"},
        {"import_no_sheet", "活頁簿中沒有工作表"},
        {"import_no_titles", "沒有欄位標題表示姓名、電話或備註（例如 名字、手機、備註）"},
        {"import_not_workbook", "這不是 .xlsx 活頁簿，也不是 CSV 檔案"},
        {"import_old_xls", "這是舊版 .xls 活頁簿：請在試算表程式中開啟並另存為 .xlsx"},
        {"import_too_large", "檔案太大，無法匯入"},
        {"language", "繁體中文"},
        {"last_name", "名字"},
        {"middle_name", "中間名"},
        {"more", "更多"},
        {"name_prefix", "姓名前稱謂"},
        {"name_suffix", "姓名後稱謂"},
        {"new_file", "新建"},
        {"note", "備註"},
        {"open", "打開"},
        {"open_failed", "無法打開「{file}」:{reason}。"},
        {"open_filter_all", "所有文件 (*)"},
        {"open_filter_contacts", "聯絡人 (*.vcf *.xlsx *.csv)"},
        {"out_file_hint", "請選擇保存文件:"},
        {"phone", "手機"},
        {"phone_home", "住家"},
        {"phone_work", "公司"},
        {"save", "保存"},
        {"save_Success", "保存文件成功!"},
        {"save_failed", "無法保存「{file}」:{reason}。"},
        {"search", "搜尋"},
        {"search_clear", "清除搜尋"},
        {"search_count", "符合 {shown} 筆，共 {total} 筆"},
        {"title", "Quillfold"},
        {"unsaved_changes_hint", "「{file}」有尚未保存的變更。要先保存嗎？"},
        {"unsaved_changes_title", "未保存的變更"},
        {"untitled", "未命名"},
    };
}

}  // namespace qf::intl::messages_zh_TW
