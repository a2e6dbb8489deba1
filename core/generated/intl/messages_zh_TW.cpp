#include "messages_zh_TW.h"

namespace qf::intl::messages_zh_TW {

constinit const MessageLookup messages;

const Messages& MessageLookup::messages() const {
    static const Messages table = _notInlinedMessages();
    return table;
}

Messages MessageLookup::_notInlinedMessages() {
    return {
        {"add", "新增"},
        {"address", "住家"},
        {"cancel", "取消"},
        {"close", "關閉"},
        {"company", "公司"},
        {"delete", "刪除"},
        {"delete_contacts_hint", "即將刪除選中的聯絡人"},
        {"delete_contacts_title", "刪除聯絡人"},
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
        {"out_file_hint", "請選擇保存文件:"},
        {"phone", "手機"},
        {"save", "保存"},
        {"save_Success", "保存文件成功!"},
        {"save_failed", "無法保存「{file}」:{reason}。"},
        {"search", "搜尋"},
        {"search_clear", "清除搜尋"},
        {"search_count", "符合 {shown} 筆，共 {total} 筆"},
        {"title", "Quillfold"},
    };
}

}  // namespace qf::intl::messages_zh_TW
