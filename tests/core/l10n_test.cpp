/*
 * Checks the localisation layer against a catalogue written out in this file. kCatalogue holds
 * each key with its English, simplified Chinese and traditional Chinese text, and kAccessors maps
 * the keys that take no values to their member accessors. Table tests compare each generated
 * message table with one catalogue column, and accessor tests load a locale and read every
 * accessor back against the same column. Further tests fill texts that carry named fields such as
 * {file} or {reason}, and check that a value holding such a name is left as it is. The rest cover
 * locale-name forms, the registry of loaded tables, the English fallback for locales with no
 * table, and the delegate's supported locales.
 */
#include "l10n/l10n.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "l10n/intl/messages_all.h"
#include "l10n/intl/messages_en.h"
#include "l10n/intl/messages_zh_CN.h"
#include "l10n/intl/messages_zh_TW.h"
#include "l10n/l10n_testing.h"

namespace qf {
namespace {

// One catalogue row. The three text columns are chosen by pointer to member (&Texts::en and so
// on), so one loop can check any language by taking the column as a parameter.
struct Texts {
    // The message key. It must match the key in each generated table and, where present, the key
    // in kAccessors.
    const char* key;
    // English text, the expected value both for the English table and for every locale that falls
    // back to English.
    const char* en;
    // Simplified Chinese text, expected from the zh_CN table.
    const char* zhCN;
    // Traditional Chinese text, expected from the zh_TW table.
    const char* zhTW;
};

// Every key of the catalogue with its three texts, in table order.
const std::vector<Texts> kCatalogue = {
    {"add", "Add", "新增", "新增"},
    {"address", "Address", "地址", "住家"},
    {"cancel", "Cancel", "取消", "取消"},
    {"carddav_bad_answer", "The server's answer could not be read.", "无法读取服务器的回应。",
     "無法讀取伺服器的回應。"},
    {"carddav_choose", "Choose an address book", "选择通讯录", "選擇通訊錄"},
    {"carddav_conflict_hint",
     "Someone changed this contact on the server while you edited it. Nothing is lost: choose the "
     "version to keep, or merge both.",
     "你编辑此联系人时，有人在服务器上更改了它。不会丢失任何内容：请选择要保留的版本，或合并两者。",
     "你編輯這位聯絡人時，有人在伺服器上變更了它。不會遺失任何內容：請選擇要保留的版本，或合併兩者"
     "。"},
    {"carddav_conflict_title", "Changed on the server", "服务器上已更改", "伺服器上已變更"},
    {"carddav_deleted", "Deleted on the server", "已在服务器上删除", "已在伺服器上刪除"},
    {"carddav_keep_mine", "Keep mine", "保留我的", "保留我的"},
    {"carddav_kept_on_server", "changed on the server, so it was not deleted",
     "服务器上已更改，因此未删除", "伺服器上已變更，因此未刪除"},
    {"carddav_loading", "Loading “{book}”…", "正在加载“{book}”…", "正在載入「{book}」…"},
    {"carddav_merge", "Merge both", "合并两者", "合併兩者"},
    {"carddav_not_address_book", "There is no address book at this address.", "此地址没有通讯录。",
     "此位址沒有通訊錄。"},
    {"carddav_not_saved", "Not saved to the address book: {cards}", "未保存到通讯录：{cards}",
     "未儲存到通訊錄：{cards}"},
    {"carddav_open", "Open address book…", "打开通讯录…", "開啟通訊錄…"},
    {"carddav_open_hint", "The address of a CardDAV server, or of an address book on it.",
     "CardDAV 服务器的地址，或其上某个通讯录的地址。",
     "CardDAV 伺服器的位址，或其中某個通訊錄的位址。"},
    {"carddav_password", "Password", "密码", "密碼"},
    {"carddav_plain_http",
     "This address is not encrypted (http://): your password would travel readable over the "
     "network. Connect anyway?",
     "此地址未加密 (http://)：你的密码会以明文在网络上传输。仍要连接吗？",
     "此位址未加密 (http://)：你的密碼會以明文在網路上傳輸。仍要連線嗎？"},
    {"carddav_progress", "{done} of {total} contacts", "已加载 {done} 个联系人，共 {total} 个",
     "已載入 {done} 筆聯絡人，共 {total} 筆"},
    {"carddav_redirected", "The server sent the request on to another server: {address}",
     "服务器把请求转到了另一台服务器：{address}", "伺服器把要求轉到了另一台伺服器：{address}"},
    {"carddav_refreshed", "From the server: {added} added, {changed} changed, {removed} deleted",
     "来自服务器：新增 {added} 个，更改 {changed} 个，删除 {removed} 个",
     "來自伺服器：新增 {added} 筆，變更 {changed} 筆，刪除 {removed} 筆"},
    {"carddav_refused", "refused by the server ({reason})", "服务器拒绝了（{reason}）",
     "伺服器拒絕了（{reason}）"},
    {"carddav_refused_mark",
     "Not saved to the address book: the server refused this contact ({reason}). It stays here; "
     "change it and save again.",
     "未保存到通讯录：服务器拒绝了这个联系人（{reason}）。它仍留在这里；修改后再保存一次。",
     "未儲存到通訊錄：伺服器拒絕了這筆聯絡人（{reason}）。它仍留在這裡；修改後再儲存一次。"},
    {"carddav_remember", "Remember the password", "记住密码", "記住密碼"},
    {"carddav_saved", "Saved to the address book.", "已保存到通讯录。", "已儲存到通訊錄。"},
    {"carddav_saving", "Saving to “{book}”…", "正在保存到“{book}”…", "正在儲存到「{book}」…"},
    {"carddav_server", "Server address", "服务器地址", "伺服器位址"},
    {"carddav_sign_in", "Sign In", "登录", "登入"},
    {"carddav_sign_in_title", "Sign in to “{book}”", "登录到“{book}”", "登入到「{book}」"},
    {"carddav_take_theirs", "Take the server's", "采用服务器的", "採用伺服器的"},
    {"carddav_theirs", "On the server", "服务器上的版本", "伺服器上的版本"},
    {"carddav_timeout", "The server did not answer in time.", "服务器没有及时回应。",
     "伺服器沒有及時回應。"},
    {"carddav_unreachable", "The server cannot be reached.", "无法连接到服务器。",
     "無法連線到伺服器。"},
    {"carddav_untrusted",
     "The server's certificate is not trusted. Its SHA-256 fingerprint is {fingerprint}. Trust it "
     "for this server?",
     "服务器的证书不受信任。它的 SHA-256 指纹是 {fingerprint}。要为此服务器信任它吗？",
     "伺服器的憑證不受信任。它的 SHA-256 指紋是 {fingerprint}。要為此伺服器信任它嗎？"},
    {"carddav_upload", "Upload to address book…", "上传到通讯录…", "上傳到通訊錄…"},
    {"carddav_uploaded",
     "Uploaded to “{book}”: {added} new, {changed} changed, {unchanged} unchanged, {failed} not "
     "sent",
     "已上传到“{book}”：新增 {added} 个，更改 {changed} 个，未变 {unchanged} 个，未发送 {failed} "
     "个",
     "已上傳到「{book}」：新增 {added} 筆，變更 {changed} 筆，未變 {unchanged} 筆，未傳送 {failed} "
     "筆"},
    {"carddav_user", "User name", "用户名", "使用者名稱"},
    {"carddav_wrong_password", "The server refused the user name or password.",
     "服务器拒绝了用户名或密码。", "伺服器拒絕了使用者名稱或密碼。"},
    {"carddav_yours", "Your version", "你的版本", "你的版本"},
    {"cli_arguments", "Arguments:", "参数：", "引數："},
    {"cli_description", "Edits contact cards kept in vCard (.vcf) files.",
     "编辑保存在 vCard (.vcf) 文件中的联系人。", "編輯保存在 vCard (.vcf) 文件中的聯絡人。"},
    {"cli_file", "A vCard file or a spreadsheet (.xlsx, .csv) to open.",
     "要打开的 vCard 文件或电子表格 (.xlsx, .csv)。",
     "要打開的 vCard 文件或電子表格 (.xlsx, .csv)。"},
    {"cli_help_option", "Displays this help.", "显示此帮助。", "顯示這份說明。"},
    {"cli_options", "Options:", "选项：", "選項："},
    {"cli_usage", "Usage: {program} [options] [FILE]", "用法：{program} [选项] [FILE]",
     "用法：{program} [選項] [FILE]"},
    {"cli_version_option", "Displays version information.", "显示版本信息。", "顯示版本資訊。"},
    {"close", "Close", "关闭", "關閉"},
    {"company", "Company", "公司", "公司"},
    {"delete", "Delete", "删除", "刪除"},
    {"delete_contact_question", "Delete 1 contact: {names}?", "删除 1 位联系人：{names}？",
     "刪除 1 位聯絡人：{names}？"},
    {"delete_contacts_hint", "These contacts will be permanently deleted", "即将删除选中的联系人",
     "即將刪除選中的聯絡人"},
    {"delete_contacts_question", "Delete {n} contacts: {names}?", "删除 {n} 位联系人：{names}？",
     "刪除 {n} 位聯絡人：{names}？"},
    {"delete_contacts_title", "Delete contacts", "删除联系人", "刪除聯絡人"},
    {"delete_hidden_ticks", "Ticked but hidden by the search: {n}", "搜索隐藏的已勾选联系人：{n}",
     "搜尋隱藏的已勾選聯絡人：{n}"},
    {"discard", "Discard", "丢弃", "捨棄"},
    {"disk_changed", "“{file}” was changed on disk by another program.",
     "“{file}”已被其他程序在磁盘上更改。", "「{file}」已被其他程式在磁碟上變更。"},
    {"disk_keep_mine", "Keep mine", "保留我的", "保留我的"},
    {"disk_overwrite", "Save over it", "覆盖保存", "覆寫儲存"},
    {"disk_overwrite_hint",
     "“{file}” changed on disk since it was opened or saved here. Save over it? What the other "
     "program wrote there would be lost.",
     "“{file}”在此打开或保存之后已在磁盘上被更改。要覆盖它吗？其他程序写入的内容将会丢失。",
     "「{file}」在這裡開啟或儲存之後已在磁碟上被變更。要覆寫它嗎？其他程式寫入的內容將會遺失。"},
    {"disk_overwrite_title", "File changed on disk", "文件已在磁盘上更改", "檔案已在磁碟上變更"},
    {"disk_reload", "Reload", "重新加载", "重新載入"},
    {"dragHint", "Drop a vcf file here", "拖动VCF或Excel文件到这里", "拖動VCF或Excel文件到這裡"},
    {"duplicates_count", "{n} contacts", "{n} 个联系人", "{n} 個聯絡人"},
    {"duplicates_merge", "Merge", "合并", "合併"},
    {"duplicates_none", "No duplicate contacts found", "没有找到重复的联系人",
     "沒有找到重複的聯絡人"},
    {"duplicates_title", "Find duplicates", "查找重复", "尋找重複"},
    {"email", "E-mail", "电子邮件", "電子郵件"},
    {"empty", "Empty", "空的", "空的"},
    {"encoding_arabic", "Arabic", "阿拉伯文", "阿拉伯文"},
    {"encoding_baltic", "Baltic", "波罗的海语系", "波羅的海語系"},
    {"encoding_central_european", "Central European", "中欧语系", "中歐語系"},
    {"encoding_chinese_simplified", "Chinese, Simplified", "简体中文", "簡體中文"},
    {"encoding_chinese_traditional", "Chinese, Traditional", "繁体中文", "繁體中文"},
    {"encoding_cyrillic", "Cyrillic", "西里尔文", "斯拉夫語系"},
    {"encoding_greek", "Greek", "希腊文", "希臘文"},
    {"encoding_hebrew", "Hebrew", "希伯来文", "希伯來文"},
    {"encoding_japanese", "Japanese", "日文", "日文"},
    {"encoding_korean", "Korean", "韩文", "韓文"},
    {"encoding_label", "{language} ({encoding})", "{language}（{encoding}）",
     "{language}（{encoding}）"},
    {"encoding_no_names", "(no names)", "(没有姓名)", "(沒有姓名)"},
    {"encoding_question_hint",
     "The text encoding of “{file}” could not be recognised. Choose the one in which the names "
     "read correctly:",
     "无法识别“{file}”的文字编码。请选择姓名显示正确的编码:",
     "無法辨識「{file}」的文字編碼。請選擇姓名顯示正確的編碼:"},
    {"encoding_question_title", "Text encoding", "文字编码", "文字編碼"},
    {"encoding_thai", "Thai", "泰文", "泰文"},
    {"encoding_turkish", "Turkish", "土耳其文", "土耳其文"},
    {"encoding_unicode", "Unicode", "Unicode", "Unicode"},
    {"encoding_vietnamese", "Vietnamese", "越南文", "越南文"},
    {"encoding_western", "Western European", "西欧语系", "西歐語系"},
    {"error_disk_full", "the disk is full", "磁盘已满", "磁碟已滿"},
    {"error_encoding_unknown", "its text encoding could not be recognised", "无法识别其文字编码",
     "無法辨識其文字編碼"},
    {"error_folder_missing", "the folder does not exist", "文件夹不存在", "資料夾不存在"},
    {"error_io", "a read or write error occurred", "读写时发生错误", "讀寫時發生錯誤"},
    {"error_is_folder", "it is a folder", "这是一个文件夹", "這是一個資料夾"},
    {"error_no_contacts", "it holds no contacts", "文件中没有任何联系人", "檔案中沒有任何聯絡人"},
    {"error_no_permission", "permission denied", "没有权限", "沒有權限"},
    {"error_not_found", "the file does not exist", "文件不存在", "檔案不存在"},
    {"error_not_vcard", "it is not a vCard file, or it is damaged",
     "这不是 vCard 文件,或文件已损坏", "這不是 vCard 檔案,或檔案已損壞"},
    {"error_read_only", "the disk is read-only", "磁盘是只读的", "磁碟是唯讀的"},
    {"error_too_large", "the file is too large", "文件太大", "檔案太大"},
    {"export", "Export", "导出", "匯出"},
    {"export_csv", "CSV file", "CSV 文件", "CSV 檔案"},
    {"export_failed", "Export failed:", "导出失败:", "匯出失敗:"},
    {"export_success", "Export Success!", "导出成功!", "匯出成功!"},
    {"export_title", "Export contacts as:", "导出联系人为:", "匯出聯絡人為:"},
    {"export_title_fax", "Fax", "传真", "傳真"},
    {"export_title_home", "Home", "家庭", "住家"},
    {"export_title_mobile", "Mobile", "手机", "手機"},
    {"export_title_name", "Name", "名字", "名字"},
    {"export_title_note", "Note", "备注", "備註"},
    {"export_title_pager", "Pager", "寻呼机", "呼叫器"},
    {"export_title_work", "Work", "单位", "公司"},
    {"export_vcf", "vCard file", "vCard 文件", "vCard 檔案"},
    {"export_xlsx", "Excel workbook", "Excel 工作簿", "Excel 活頁簿"},
    {"field_add_address", "Add address", "添加地址", "新增地址"},
    {"field_add_email", "Add e-mail", "添加电子邮件", "新增電子郵件"},
    {"field_add_group", "Add group", "添加群组", "新增群組"},
    {"field_add_telephone", "Add telephone", "添加电话", "新增電話"},
    {"field_add_web_site", "Add web site", "添加网站", "新增網站"},
    {"field_address", "Address", "地址", "地址"},
    {"field_birthday", "Birthday", "生日", "生日"},
    {"field_birthday_hint", "YYYY-MM-DD, or --MM-DD without a year",
     "YYYY-MM-DD，或不含年份的 --MM-DD", "YYYY-MM-DD，或不含年份的 --MM-DD"},
    {"field_country", "Country", "国家/地区", "國家/地區"},
    {"field_email", "E-mail", "电子邮件", "電子郵件"},
    {"field_family_name", "Family name", "姓", "姓氏"},
    {"field_given_name", "Given name", "名", "名字"},
    {"field_groups", "Groups", "群组", "群組"},
    {"field_job_title", "Job title", "职位", "職稱"},
    {"field_less", "Less", "收起", "收合"},
    {"field_locality", "City", "城市", "城市"},
    {"field_middle_name", "Middle name", "中间名", "中間名"},
    {"field_more", "More", "更多", "更多"},
    {"field_name", "Name", "姓名", "姓名"},
    {"field_nickname", "Nickname", "昵称", "暱稱"},
    {"field_note", "Note", "备注", "備註"},
    {"field_organisation", "Organisation", "机构", "機構"},
    {"field_photo", "Photo", "照片", "相片"},
    {"field_photo_choose", "Choose photo…", "选择照片…", "選擇相片…"},
    {"field_photo_files", "Images", "图片", "圖片"},
    {"field_photo_link", "Linked photo, not loaded:", "链接的照片（未载入）：",
     "連結的相片（未載入）："},
    {"field_photo_remove", "Remove photo", "移除照片", "移除相片"},
    {"field_photo_unreadable", "This image could not be read.", "无法读取这张图片。",
     "無法讀取這張圖片。"},
    {"field_postcode", "Postal code", "邮政编码", "郵遞區號"},
    {"field_prefix", "Prefix", "称谓", "稱謂"},
    {"field_region", "State or province", "省/州", "州/省"},
    {"field_remove", "Remove", "移除", "移除"},
    {"field_street", "Street", "街道", "街道"},
    {"field_suffix", "Suffix", "后缀", "後綴"},
    {"field_telephone", "Telephone", "电话", "電話"},
    {"field_web_site", "Web site", "网站", "網站"},
    {"first_name", "First name", "名字", "名字"},
    {"import_add", "Add to these contacts", "添加到这些联系人", "新增到這些聯絡人"},
    {"import_damaged", "the file is damaged", "文件已损坏", "檔案已損毀"},
    {"import_done", "“{file}”: contacts imported: {cards}", "“{file}”：已导入 {cards} 个联系人",
     "「{file}」：已匯入 {cards} 筆聯絡人"},
    {"import_done_not_imported", "{done}. Not imported: {columns}", "{done}。未导入的列：{columns}",
     "{done}。未匯入的欄位：{columns}"},
    {"import_done_skipped", "“{file}”: contacts imported: {cards}, empty rows skipped: {skipped}",
     "“{file}”：已导入 {cards} 个联系人，跳过 {skipped} 个空行",
     "「{file}」：已匯入 {cards} 筆聯絡人，略過 {skipped} 個空白列"},
    {"import_encrypted",
     "it is protected with a password: open it in your spreadsheet program, remove the password "
     "and save it again",
     "它受密码保护：请在电子表格程序中打开，移除密码后重新保存",
     "它受密碼保護：請在試算表程式中開啟，移除密碼後重新儲存"},
    {"import_failed", "Could not import “{file}”: {reason}.", "无法导入“{file}”：{reason}。",
     "無法匯入「{file}」：{reason}。"},
    {"import_no_rows", "the sheet has no row with values under its title row",
     "工作表的标题行下方没有含数据的行", "工作表的標題列下方沒有含資料的列"},
    {"import_no_sheet", "the workbook has no sheet", "工作簿中没有工作表", "活頁簿中沒有工作表"},
    {"import_no_titles",
     "no column title names a name, a telephone or a note (such as 名字, 手機, 備註, Name, Mobile, "
     "Note)",
     "没有列标题表示姓名、电话或备注（例如 名字、手机、备注）",
     "沒有欄位標題表示姓名、電話或備註（例如 名字、手機、備註）"},
    {"import_no_titles_found",
     "no column title names a field of a contact (titles found: {titles}; not known: {unknown})",
     "没有任何列标题对应联系人的字段（找到的标题：{titles}；无法识别：{unknown}）",
     "沒有任何欄位標題對應到聯絡人的欄位（找到的標題：{titles}；無法辨識：{unknown}）"},
    {"import_not_workbook", "it is neither an .xlsx workbook nor a CSV file",
     "这不是 .xlsx 工作簿，也不是 CSV 文件", "這不是 .xlsx 活頁簿，也不是 CSV 檔案"},
    {"import_old_xls",
     "it is an old .xls workbook: open it in your spreadsheet program and save it as .xlsx",
     "这是旧版 .xls 工作簿：请在电子表格程序中打开并另存为 .xlsx",
     "這是舊版 .xls 活頁簿：請在試算表程式中開啟並另存為 .xlsx"},
    {"import_question_hint", "Add the contacts of “{file}” to the ones open now, or replace those?",
     "要把“{file}”的联系人添加到当前打开的联系人中，还是替换它们？",
     "要把「{file}」的聯絡人新增到目前開啟的聯絡人中，還是取代它們？"},
    {"import_question_title", "Import contacts", "导入联系人", "匯入聯絡人"},
    {"import_replace", "Replace them", "替换它们", "取代它們"},
    {"import_too_large", "it is too large to import", "文件太大，无法导入", "檔案太大，無法匯入"},
    {"language", "English", "简体中文", "繁體中文"},
    {"last_name", "Name", "名字", "名字"},
    {"list_all_groups", "All groups", "所有群组", "所有群組"},
    {"list_separator", ", ", "、", "、"},
    {"list_sort_file", "File order", "文件顺序", "檔案順序"},
    {"list_sort_name", "By name", "按姓名", "依姓名"},
    {"menu", "Menu", "菜单", "選單"},
    {"menu_add", "Add contact", "添加联系人", "新增聯絡人"},
    {"menu_delete_ticked", "Delete ticked contacts…", "删除勾选的联系人…", "刪除勾選的聯絡人…"},
    {"menu_duplicates", "Find duplicates…", "查找重复项…", "尋找重複項目…"},
    {"menu_export", "Export…", "导出…", "匯出…"},
    {"menu_language", "Switch language", "切换语言", "切換語言"},
    {"menu_new", "New", "新建", "新增檔案"},
    {"menu_open", "Open…", "打开…", "開啟…"},
    {"menu_quit", "Quit", "退出", "結束"},
    {"menu_redo", "Redo", "重做", "重做"},
    {"menu_save", "Save…", "保存…", "儲存…"},
    {"menu_search", "Search", "搜索", "搜尋"},
    {"menu_undo", "Undo", "撤销", "復原"},
    {"merge_keep_name", "Keep this name", "保留这个名字", "保留這個名字"},
    {"merge_result", "The merged contact", "合并后的联系人", "合併後的聯絡人"},
    {"merge_same_person", "Same person", "同一人", "同一人"},
    {"merge_title", "Merge contacts", "合并联系人", "合併聯絡人"},
    {"merge_too_few", "Tick at least two contacts to merge.", "请勾选至少两位联系人再合并。",
     "請勾選至少兩位聯絡人再合併。"},
    {"middle_name", "Middle name", "中间名", "中間名"},
    {"more", "More", "更多", "更多"},
    {"name_prefix", "Name prefix", "姓名前缀", "姓名前稱謂"},
    {"name_suffix", "Name suffix", "姓名后缀", "姓名後稱謂"},
    {"new_file", "New", "新建", "新建"},
    {"note", "Note", "备注", "備註"},
    {"open", "Open", "打开", "打開"},
    {"open_failed", "Could not open “{file}”: {reason}.", "无法打开“{file}”:{reason}。",
     "無法打開「{file}」:{reason}。"},
    {"open_filter_all", "All files (*)", "所有文件 (*)", "所有文件 (*)"},
    {"open_filter_contacts", "Contacts (*.vcf *.xlsx *.csv)", "联系人 (*.vcf *.xlsx *.csv)",
     "聯絡人 (*.vcf *.xlsx *.csv)"},
    {"open_one_file", "One file is opened at a time. Not opened: {files}",
     "一次只打开一个文件。未打开：{files}", "一次只開啟一個檔案。未開啟：{files}"},
    {"out_file_hint", "Please select an output file:", "请选择保存文件:", "請選擇保存文件:"},
    {"phone", "Phone", "手机", "手機"},
    {"phone_home", "Home", "住宅", "住家"},
    {"phone_work", "Work", "单位", "公司"},
    {"progress_cancel", "Cancel", "取消", "取消"},
    {"progress_duplicates", "Looking for duplicates…", "正在查找重复的联系人…",
     "正在尋找重複的聯絡人…"},
    {"progress_opening", "Opening “{file}”…", "正在打开“{file}”…", "正在開啟「{file}」…"},
    {"save", "Save", "保存", "保存"},
    {"save_Success", "Save Success!", "保存成功!", "保存文件成功!"},
    {"save_exported",
     "Written to “{file}”. A table keeps fewer fields than vCard: the document stays unsaved.",
     "已写入“{file}”。表格保存的字段比 vCard 少：文档仍标记为未保存。",
     "已寫入「{file}」。表格保存的欄位比 vCard 少：文件仍標示為未儲存。"},
    {"save_failed", "Could not save “{file}”: {reason}.", "无法保存“{file}”:{reason}。",
     "無法保存「{file}」:{reason}。"},
    {"save_not_all_kept",
     "Saved “{file}”, but the new file could not keep everything of the old one:",
     "已保存“{file}”，但新文件未能保留旧文件的全部属性：",
     "已儲存「{file}」，但新檔案未能保留舊檔案的全部屬性："},
    {"search", "Search", "搜索", "搜尋"},
    {"search_clear", "Clear search", "清除搜索", "清除搜尋"},
    {"search_count", "{shown} of {total}", "符合 {shown} 条，共 {total} 条",
     "符合 {shown} 筆，共 {total} 筆"},
    {"send_address", "Address of this computer:", "这台电脑的地址：", "這台電腦的位址："},
    {"send_count", "Contacts to send: {n}", "要发送的联系人：{n} 个", "要傳送的聯絡人：{n} 筆"},
    {"send_downloaded", "Downloaded by {address}", "已由 {address} 下载", "已由 {address} 下載"},
    {"send_expired", "The link has expired. Close this window and send again.",
     "链接已失效。请关闭此窗口后重新发送。", "連結已失效。請關閉此視窗後重新傳送。"},
    {"send_failed", "Could not start sending: {reason}", "无法开始发送：{reason}",
     "無法開始傳送：{reason}"},
    {"send_hint",
     "Scan the code with the phone's camera. The phone must be on the same network as this "
     "computer.",
     "请用手机的相机扫描此二维码。手机必须与这台电脑连接同一个网络。",
     "請用手機的相機掃描這個 QR 碼。手機必須與這台電腦連上同一個網路。"},
    {"send_no_network",
     "This computer is on no local network. Connect it to the same Wi-Fi network as the phone, "
     "then send again.",
     "这台电脑没有连接局域网。请将它连接到与手机相同的 Wi-Fi 网络，然后重新发送。",
     "這台電腦沒有連上區域網路。請將它連上與手機相同的 Wi-Fi 網路，再重新傳送。"},
    {"send_to_phone", "Send to phone", "发送到手机", "傳送到手機"},
    {"send_until", "The link works while this window is open, until {time}.",
     "此链接在此窗口打开期间有效，至 {time} 为止。",
     "這個連結在此視窗開啟期間有效，至 {time} 為止。"},
    {"title", "Quillfold", "Quillfold", "Quillfold"},
    {"type_fax", "Fax", "传真", "傳真"},
    {"type_home", "Home", "住宅", "住家"},
    {"type_mobile", "Mobile", "手机", "手機"},
    {"type_other", "Other", "其他", "其他"},
    {"type_pager", "Pager", "寻呼机", "呼叫器"},
    {"type_work", "Work", "单位", "公司"},
    {"tooltip_key", "{action} ({key})", "{action}（{key}）", "{action}（{key}）"},
    {"unsaved_changes_hint", "“{file}” has changes that are not saved. Save them before going on?",
     "“{file}”有尚未保存的更改。要先保存吗？", "「{file}」有尚未保存的變更。要先保存嗎？"},
    {"unsaved_changes_title", "Unsaved changes", "未保存的更改", "未保存的變更"},
    {"untitled", "Untitled", "未命名", "未命名"},
};

using Accessor = std::string (S::*)() const;
// Maps keys to accessors that take no arguments and return a string. Keys whose texts carry
// fields, such as carddav_loading with {book}, have accessors with parameters that do not fit
// Accessor, so they are left out here and tested with values further down. Because this is a
// std::map, iteration runs in key order. "delete" and "export" map to delete_ and export_ because
// the bare words are C++ keywords.
const std::map<std::string, Accessor> kAccessors = {
    {"add", &S::add},
    {"address", &S::address},
    {"cancel", &S::cancel},
    {"carddav_bad_answer", &S::carddav_bad_answer},
    {"carddav_choose", &S::carddav_choose},
    {"carddav_conflict_hint", &S::carddav_conflict_hint},
    {"carddav_conflict_title", &S::carddav_conflict_title},
    {"carddav_deleted", &S::carddav_deleted},
    {"carddav_keep_mine", &S::carddav_keep_mine},
    {"carddav_kept_on_server", &S::carddav_kept_on_server},
    {"carddav_merge", &S::carddav_merge},
    {"carddav_not_address_book", &S::carddav_not_address_book},
    {"carddav_open", &S::carddav_open},
    {"carddav_open_hint", &S::carddav_open_hint},
    {"carddav_password", &S::carddav_password},
    {"carddav_plain_http", &S::carddav_plain_http},
    {"carddav_remember", &S::carddav_remember},
    {"carddav_saved", &S::carddav_saved},
    {"carddav_server", &S::carddav_server},
    {"carddav_sign_in", &S::carddav_sign_in},
    {"carddav_take_theirs", &S::carddav_take_theirs},
    {"carddav_theirs", &S::carddav_theirs},
    {"carddav_timeout", &S::carddav_timeout},
    {"carddav_unreachable", &S::carddav_unreachable},
    {"carddav_upload", &S::carddav_upload},
    {"carddav_user", &S::carddav_user},
    {"carddav_wrong_password", &S::carddav_wrong_password},
    {"carddav_yours", &S::carddav_yours},
    {"cli_arguments", &S::cli_arguments},
    {"cli_description", &S::cli_description},
    {"cli_file", &S::cli_file},
    {"cli_help_option", &S::cli_help_option},
    {"cli_options", &S::cli_options},
    {"cli_version_option", &S::cli_version_option},
    {"close", &S::close},
    {"company", &S::company},
    {"delete", &S::delete_},
    {"delete_contacts_hint", &S::delete_contacts_hint},
    {"delete_contacts_title", &S::delete_contacts_title},
    {"discard", &S::discard},
    {"disk_keep_mine", &S::disk_keep_mine},
    {"disk_overwrite", &S::disk_overwrite},
    {"disk_overwrite_title", &S::disk_overwrite_title},
    {"disk_reload", &S::disk_reload},
    {"dragHint", &S::dragHint},
    {"duplicates_count", &S::duplicates_count},
    {"duplicates_merge", &S::duplicates_merge},
    {"duplicates_none", &S::duplicates_none},
    {"duplicates_title", &S::duplicates_title},
    {"email", &S::email},
    {"empty", &S::empty},
    {"encoding_arabic", &S::encoding_arabic},
    {"encoding_baltic", &S::encoding_baltic},
    {"encoding_central_european", &S::encoding_central_european},
    {"encoding_chinese_simplified", &S::encoding_chinese_simplified},
    {"encoding_chinese_traditional", &S::encoding_chinese_traditional},
    {"encoding_cyrillic", &S::encoding_cyrillic},
    {"encoding_greek", &S::encoding_greek},
    {"encoding_hebrew", &S::encoding_hebrew},
    {"encoding_japanese", &S::encoding_japanese},
    {"encoding_korean", &S::encoding_korean},
    {"encoding_no_names", &S::encoding_no_names},
    {"encoding_question_title", &S::encoding_question_title},
    {"encoding_thai", &S::encoding_thai},
    {"encoding_turkish", &S::encoding_turkish},
    {"encoding_unicode", &S::encoding_unicode},
    {"encoding_vietnamese", &S::encoding_vietnamese},
    {"encoding_western", &S::encoding_western},
    {"error_disk_full", &S::error_disk_full},
    {"error_encoding_unknown", &S::error_encoding_unknown},
    {"error_folder_missing", &S::error_folder_missing},
    {"error_io", &S::error_io},
    {"error_is_folder", &S::error_is_folder},
    {"error_no_contacts", &S::error_no_contacts},
    {"error_no_permission", &S::error_no_permission},
    {"error_not_found", &S::error_not_found},
    {"error_not_vcard", &S::error_not_vcard},
    {"error_read_only", &S::error_read_only},
    {"error_too_large", &S::error_too_large},
    {"export", &S::export_},
    {"export_csv", &S::export_csv},
    {"export_failed", &S::export_failed},
    {"export_success", &S::export_success},
    {"export_title", &S::export_title},
    {"export_title_fax", &S::export_title_fax},
    {"export_title_home", &S::export_title_home},
    {"export_title_mobile", &S::export_title_mobile},
    {"export_title_name", &S::export_title_name},
    {"export_title_note", &S::export_title_note},
    {"export_title_pager", &S::export_title_pager},
    {"export_title_work", &S::export_title_work},
    {"export_vcf", &S::export_vcf},
    {"export_xlsx", &S::export_xlsx},
    {"field_add_address", &S::field_add_address},
    {"field_add_email", &S::field_add_email},
    {"field_add_group", &S::field_add_group},
    {"field_add_telephone", &S::field_add_telephone},
    {"field_add_web_site", &S::field_add_web_site},
    {"field_address", &S::field_address},
    {"field_birthday", &S::field_birthday},
    {"field_birthday_hint", &S::field_birthday_hint},
    {"field_country", &S::field_country},
    {"field_email", &S::field_email},
    {"field_family_name", &S::field_family_name},
    {"field_given_name", &S::field_given_name},
    {"field_groups", &S::field_groups},
    {"field_job_title", &S::field_job_title},
    {"field_less", &S::field_less},
    {"field_locality", &S::field_locality},
    {"field_middle_name", &S::field_middle_name},
    {"field_more", &S::field_more},
    {"field_name", &S::field_name},
    {"field_nickname", &S::field_nickname},
    {"field_note", &S::field_note},
    {"field_organisation", &S::field_organisation},
    {"field_photo", &S::field_photo},
    {"field_photo_choose", &S::field_photo_choose},
    {"field_photo_files", &S::field_photo_files},
    {"field_photo_link", &S::field_photo_link},
    {"field_photo_remove", &S::field_photo_remove},
    {"field_photo_unreadable", &S::field_photo_unreadable},
    {"field_postcode", &S::field_postcode},
    {"field_prefix", &S::field_prefix},
    {"field_region", &S::field_region},
    {"field_remove", &S::field_remove},
    {"field_street", &S::field_street},
    {"field_suffix", &S::field_suffix},
    {"field_telephone", &S::field_telephone},
    {"field_web_site", &S::field_web_site},
    {"first_name", &S::first_name},
    {"import_add", &S::import_add},
    {"import_damaged", &S::import_damaged},
    {"import_encrypted", &S::import_encrypted},
    {"import_no_rows", &S::import_no_rows},
    {"import_no_sheet", &S::import_no_sheet},
    {"import_no_titles", &S::import_no_titles},
    {"import_not_workbook", &S::import_not_workbook},
    {"import_old_xls", &S::import_old_xls},
    {"import_question_title", &S::import_question_title},
    {"import_replace", &S::import_replace},
    {"import_too_large", &S::import_too_large},
    {"language", &S::language},
    {"list_all_groups", &S::list_all_groups},
    {"list_separator", &S::list_separator},
    {"list_sort_file", &S::list_sort_file},
    {"list_sort_name", &S::list_sort_name},
    {"menu", &S::menu},
    {"menu_add", &S::menu_add},
    {"menu_delete_ticked", &S::menu_delete_ticked},
    {"menu_duplicates", &S::menu_duplicates},
    {"menu_export", &S::menu_export},
    {"menu_language", &S::menu_language},
    {"menu_new", &S::menu_new},
    {"menu_open", &S::menu_open},
    {"menu_quit", &S::menu_quit},
    {"menu_redo", &S::menu_redo},
    {"menu_save", &S::menu_save},
    {"menu_search", &S::menu_search},
    {"menu_undo", &S::menu_undo},
    {"merge_keep_name", &S::merge_keep_name},
    {"merge_result", &S::merge_result},
    {"merge_same_person", &S::merge_same_person},
    {"merge_title", &S::merge_title},
    {"merge_too_few", &S::merge_too_few},
    {"new_file", &S::new_file},
    {"note", &S::note},
    {"open", &S::open},
    {"open_filter_all", &S::open_filter_all},
    {"open_filter_contacts", &S::open_filter_contacts},
    {"out_file_hint", &S::out_file_hint},
    {"phone", &S::phone},
    {"phone_home", &S::phone_home},
    {"phone_work", &S::phone_work},
    {"progress_cancel", &S::progress_cancel},
    {"progress_duplicates", &S::progress_duplicates},
    {"save", &S::save},
    {"save_Success", &S::save_Success},
    {"search", &S::search},
    {"search_clear", &S::search_clear},
    {"send_address", &S::send_address},
    {"send_expired", &S::send_expired},
    {"send_hint", &S::send_hint},
    {"send_no_network", &S::send_no_network},
    {"send_to_phone", &S::send_to_phone},
    {"title", &S::title},
    {"type_fax", &S::type_fax},
    {"type_home", &S::type_home},
    {"type_mobile", &S::type_mobile},
    {"type_other", &S::type_other},
    {"type_pager", &S::type_pager},
    {"type_work", &S::type_work},
    {"unsaved_changes_hint", &S::unsaved_changes_hint},
    {"unsaved_changes_title", &S::unsaved_changes_title},
    {"untitled", &S::untitled},
};

// Locales used by the tests. The second member is left empty and the third is the country code;
// kEn has no country, so its expected current name is just "en".
const Locale kEn{"en", std::nullopt, std::nullopt};
const Locale kZhCN{"zh", std::nullopt, "CN"};
const Locale kZhTW{"zh", std::nullopt, "TW"};

// The registry and the current locale name are process-wide: every test starts from the
// state at program start and leaves it so.
class L10nTest : public ::testing::Test {
  protected:
    // The registry and current locale are reset before the test, so a load in an earlier test
    // cannot decide which tables are already registered here.
    void SetUp() override { testing::resetLocalisation(); }
    // The registry and current locale are reset again afterwards. TearDown still runs after a
    // failed EXPECT, so a failing test does not leak its loaded locale into the next one.
    void TearDown() override { testing::resetLocalisation(); }

    // Every accessor of s returns the text of the given column.
    static void expectAccessorTexts(const S& s, const char* Texts::*column) {
        // Walks the catalogue rather than kAccessors, so each message is reported under its
        // catalogue key. Keys with no zero-argument accessor are skipped.
        for (const Texts& t : kCatalogue) {
            // A key missing from kAccessors, such as "carddav_progress", gives end() and is passed
            // over by the continue on the next line. Its texts are still checked whole by the
            // table test.
            auto accessor = kAccessors.find(t.key);
            if (accessor == kAccessors.end()) continue;
            // Calls the member-function pointer on s and compares the result with the chosen
            // column of the row. For example, with column &Texts::zhTW and key "open", the
            // expected text is "打開". The key is streamed into the failure message so a mismatch
            // names its row.
            EXPECT_EQ((s.*(accessor->second))(), t.*column) << "key " << t.key;
        }
    }
};

// Checks that each generated table holds exactly the catalogue's keys and texts, with no extra,
// missing or differing entry. A key added to one table but not to kCatalogue makes this test fail.
TEST_F(L10nTest, EachTableHoldsExactlyTheCatalogueTexts) {
    // Pairs a generated table with its expected locale name and the catalogue column it must
    // match.
    struct Table {
        // Held by reference to the static table object, so the comparison reads the generated
        // table itself and not a copy.
        const intl::MessageLookupByLibrary& lookup;
        // Expected locale name, used both in the trace and in the localeName() check.
        const char* name;
        // Pointer to the catalogue column this table must equal.
        const char* Texts::*column;
    };
    // The three tables are checked in turn with the same steps. Only the table, name and column
    // differ.
    for (const Table& table : {Table{intl::messages_en::messages, "en", &Texts::en},
                               Table{intl::messages_zh_CN::messages, "zh_CN", &Texts::zhCN},
                               Table{intl::messages_zh_TW::messages, "zh_TW", &Texts::zhTW}}) {
        // SCOPED_TRACE tags each failure with the table name, because the loop body is shared by
        // all three tables.
        SCOPED_TRACE(table.name);
        // Each table must report the canonical name (underscore, upper-case country) under which
        // the registry and currentLocaleName refer to it.
        EXPECT_EQ(table.lookup.localeName(), table.name);
        // The expected table is rebuilt from the catalogue for the current column.
        intl::Messages expected;
        // Every catalogue row goes in under its key, with the text from the column for this table.
        for (const Texts& t : kCatalogue) expected.emplace(t.key, t.*table.column);
        // Compares the whole table in one step, so missing keys, extra keys and wrong texts all
        // show up in the same assertion.
        EXPECT_EQ(table.lookup.messages(), expected);
    }
}

// The import's texts take their values in one pass: a file name holding "{cards}" or
// "{reason}" stays as it is.
TEST_F(L10nTest, ImportTextsFillTheirValuesOnce) {
    // After this load, the returned object reads English texts.
    const S en = S::load(kEn);
    // The file name holds the literal "{cards}", yet the count 3 fills only the template's own
    // field. The name stays "a{cards}.csv" instead of being rewritten into "a3.csv".
    EXPECT_EQ(en.import_done("a{cards}.csv", 3), "“a{cards}.csv”: contacts imported: 3");
    // Two fields, {cards}=1 and {skipped}=2, are filled in one call. The expected string is
    // written as two adjacent literals, which the compiler joins into one.
    EXPECT_EQ(en.import_done_skipped("b.csv", 1, 2),
              "“"
              "b.csv”: contacts imported: 1, empty rows skipped: 2");
    // The reason comes from another accessor and fills {reason}. The file name "{reason}.xls" is
    // not filled a second time with that reason.
    EXPECT_EQ(en.import_failed("{reason}.xls", en.import_no_sheet()),
              "Could not import “{reason}.xls”: the workbook has no sheet.");
    // Loading zh_TW makes the traditional Chinese table current for this object.
    const S zhTW = S::load(kZhTW);
    // Checks that the traditional Chinese template uses corner quotes and a full-width colon, and
    // that the reason from import_damaged goes in unchanged.
    EXPECT_EQ(zhTW.import_failed("舊.xls", zhTW.import_damaged()),
              "無法匯入「舊.xls」：檔案已損毀。");
    // Loading zh_CN switches the current language again before the simplified Chinese check.
    const S zhCN = S::load(kZhCN);
    // Simplified Chinese template with two numeric fields, 4 and 5, filled in their own positions.
    EXPECT_EQ(zhCN.import_done_skipped("c.csv", 4, 5), "“c.csv”：已导入 4 个联系人，跳过 5 个空行");
}

// Checks that each entry in kAccessors names a key that exists in the English table. A typo in a
// kAccessors key would otherwise pass silently, because expectAccessorTexts skips keys it cannot
// find.
TEST_F(L10nTest, EveryAccessorHasAKey) {
    // Iterates kAccessors, the opposite direction from expectAccessorTexts, which iterates the
    // catalogue.
    for (const auto& [key, accessor] : kAccessors) {
        // Only the English table is asked here. The Chinese tables are tied to the same key set by
        // EachTableHoldsExactlyTheCatalogueTexts.
        EXPECT_TRUE(intl::messages_en::messages.lookupMessage(key).has_value()) << key;
    }
}

// The texts that name a file (and a reason) fill their fields in every language.
TEST_F(L10nTest, TextsWithFieldsFillThem) {
    // One locale and the three texts expected from it.
    struct Case {
        // The locale passed to S::load.
        Locale locale;
        // Expected open_failed text.
        const char* opened;
        // Expected save_failed text.
        const char* saved;
        // Expected start of encoding_question_hint. It is matched only as a prefix.
        const char* question;
    };
    // The file name "a;b.vcf" holds a semicolon so that it differs from a plain token, and the
    // same name and reason are used in every language.
    const Case cases[] = {
        {kEn, "Could not open \u201Ca;b.vcf\u201D: the disk is full.",
         "Could not save \u201Ca;b.vcf\u201D: the disk is full.",
         "The text encoding of \u201Ca;b.vcf\u201D could not be recognised."},
        {kZhCN, "无法打开\u201Ca;b.vcf\u201D:磁盘已满。", "无法保存\u201Ca;b.vcf\u201D:磁盘已满。",
         "无法识别\u201Ca;b.vcf\u201D的文字编码。"},
        {kZhTW, "無法打開「a;b.vcf」:磁碟已滿。", "無法保存「a;b.vcf」:磁碟已滿。",
         "無法辨識「a;b.vcf」的文字編碼。"},
    };
    // Each case loads its locale and then checks all three texts.
    for (const Case& c : cases) {
        // The load makes this case's locale current before any accessor is read.
        const S s = S::load(c.locale);
        // {file} and {reason} are both filled. The reason text itself comes from the loaded table
        // through error_disk_full.
        EXPECT_EQ(s.open_failed("a;b.vcf", s.error_disk_full()), c.opened);
        // Same fields as open_failed, but in the save template.
        EXPECT_EQ(s.save_failed("a;b.vcf", s.error_disk_full()), c.saved);
        // starts_with is used because the hint continues after the expected sentence with the line
        // asking to choose an encoding.
        EXPECT_TRUE(s.encoding_question_hint("a;b.vcf").starts_with(c.question));
    }
    // A value holding a field's name is not filled again.
    EXPECT_EQ(S::load(kEn).open_failed("{reason}", "x"), "Could not open \u201C{reason}\u201D: x.");
}

// Checks that after each load, every zero-argument accessor reads its text from the loaded table,
// and that the current locale name matches that table.
TEST_F(L10nTest, EveryAccessorReadsTheLoadedLanguage) {
    // Locale, the name expected from currentLocaleName, and the catalogue column to compare
    // against.
    struct Case {
        // The locale passed to S::load.
        Locale locale;
        // Expected current name, also used as the trace label.
        const char* name;
        // Pointer to the catalogue column for this locale.
        const char* Texts::*column;
    };
    // The three locales are loaded in sequence within one test, so each later load replaces the
    // earlier one as current.
    for (const Case& c : {Case{kEn, "en", &Texts::en}, Case{kZhCN, "zh_CN", &Texts::zhCN},
                          Case{kZhTW, "zh_TW", &Texts::zhTW}}) {
        // The trace names the locale, since expectAccessorTexts reports only the key.
        SCOPED_TRACE(c.name);
        // The returned object is then read through every accessor.
        S s = S::load(c.locale);
        // kEn gives "en" and the Chinese locales give their underscore forms.
        EXPECT_EQ(currentLocaleName(), c.name);
        // Every accessor is compared with this locale's column.
        expectAccessorTexts(s, c.column);
    }
}

// search_count takes its numbers as already-formatted strings. "1,000" is passed through as it is,
// and the template only places the two values.
TEST_F(L10nTest, SearchCountFillsInBothNumbersInEveryLanguage) {
    // No load has happened yet (SetUp reset the state), so a default-constructed object reads
    // English.
    EXPECT_EQ(S().search_count("3", "1,000"), "3 of 1,000");
    // The returned object is discarded. The check below relies on the load changing the
    // process-wide current language.
    S::load(kZhTW);
    // A fresh default-constructed object now reads traditional Chinese, since the language is
    // taken from the current locale.
    EXPECT_EQ(S().search_count("3", "1,000"), "符合 3 筆，共 1,000 筆");
    // A second load switches the process-wide language to simplified Chinese.
    S::load(kZhCN);
    // Zero is filled like any other value. No special empty-result text exists for it.
    EXPECT_EQ(S().search_count("0", "7"), "符合 0 条，共 7 条");
}

// The texts of sending to a phone fill their values in every language.
TEST_F(L10nTest, SendTextsFillTheirValuesInEveryLanguage) {
    // One locale and the four texts expected from the send-to-phone accessors.
    struct Case {
        // The locale passed to S::load.
        Locale locale;
        // Expected send_count text for 12.
        const char* count;
        // Expected send_downloaded text.
        const char* downloaded;
        // Expected send_failed text, in which "{time}" stays literal.
        const char* failed;
        // Expected send_until text.
        const char* until;
    };
    const Case cases[] = {
        {kEn, "Contacts to send: 12", "Downloaded by 192.168.1.23",
         "Could not start sending: {time}",
         "The link works while this window is open, until 14:05."},
        {kZhCN, "要发送的联系人：12 个", "已由 192.168.1.23 下载", "无法开始发送：{time}",
         "此链接在此窗口打开期间有效，至 14:05 为止。"},
        {kZhTW, "要傳送的聯絡人：12 筆", "已由 192.168.1.23 下載", "無法開始傳送：{time}",
         "這個連結在此視窗開啟期間有效，至 14:05 為止。"},
    };
    // Each case loads its locale before reading the four texts.
    for (const Case& c : cases) {
        // The load makes this case's locale current.
        const S s = S::load(c.locale);
        // An integer count is formatted as plain digits, with "个" or "筆" appended in Chinese.
        EXPECT_EQ(s.send_count(12), c.count);
        // The address is a string value placed where {address} appears.
        EXPECT_EQ(s.send_downloaded("192.168.1.23"), c.downloaded);
        // A reason holding a field's name is not filled again.
        EXPECT_EQ(s.send_failed("{time}"), c.failed);
        // The time is passed preformatted and appears unchanged.
        EXPECT_EQ(s.send_until("14:05"), c.until);
    }
}

// The texts about the open file changing on disk, a save that could not keep everything and
// a control's tooltip fill their values once, in every language.
TEST_F(L10nTest, FileAndTooltipTextsFillTheirValuesInEveryLanguage) {
    // One locale and the four texts expected from the file and tooltip accessors.
    struct Case {
        // The locale passed to S::load.
        Locale locale;
        // Expected disk_changed text, in which "{key}" stays literal.
        const char* changed;
        // Expected disk_overwrite_hint text.
        const char* overwrite;
        // Expected save_not_all_kept text.
        const char* notAllKept;
        // Expected tooltip_key text.
        const char* tooltip;
    };
    // The file name "{key}.vcf" in the first column shows that a name which happens to match the
    // tooltip's field name is not filled.
    const Case cases[] = {
        {kEn, "“{key}.vcf” was changed on disk by another program.",
         "“a.vcf” changed on disk since it was opened or saved here. Save over it? What the other "
         "program wrote there would be lost.",
         "Saved “a.vcf”, but the new file could not keep everything of the old one:",
         "Send to phone (Ctrl+Shift+M)"},
        {kZhCN, "“{key}.vcf”已被其他程序在磁盘上更改。",
         "“a.vcf”在此打开或保存之后已在磁盘上被更改。要覆盖它吗？其他程序写入的内容将会丢失。",
         "已保存“a.vcf”，但新文件未能保留旧文件的全部属性：", "发送到手机（Ctrl+Shift+M）"},
        {kZhTW, "「{key}.vcf」已被其他程式在磁碟上變更。",
         "「a.vcf」在這裡開啟或儲存之後已在磁碟上被變更。要覆寫它嗎？其他程式寫入的內容將會遺失。",
         "已儲存「a.vcf」，但新檔案未能保留舊檔案的全部屬性：", "傳送到手機（Ctrl+Shift+M）"},
    };
    // Each case loads its locale before reading the four texts.
    for (const Case& c : cases) {
        // The load makes this case's locale current.
        const S s = S::load(c.locale);
        // The file name is placed once. "{key}" in it stays literal even though tooltip_key uses a
        // field of that name.
        EXPECT_EQ(s.disk_changed("{key}.vcf"), c.changed);
        // Single-field template. The whole long hint must match, including its second sentence.
        EXPECT_EQ(s.disk_overwrite_hint("a.vcf"), c.overwrite);
        // The trailing colon is part of the text, since the caller lists what was lost after it.
        EXPECT_EQ(s.save_not_all_kept("a.vcf"), c.notAllKept);
        // The action text is itself localised by send_to_phone. Only the key chord stays the same
        // in every language.
        EXPECT_EQ(s.tooltip_key(s.send_to_phone(), "Ctrl+Shift+M"), c.tooltip);
    }
}

// Checks the address-book texts that take one or two values in each language.
TEST_F(L10nTest, AddressBookTextsFillTheirValuesInEveryLanguage) {
    // One locale and the five texts expected from the address-book accessors.
    struct Case {
        // Expected carddav_loading text.
        Locale locale;
        // Expected carddav_loading text for "Shop".
        const char* loading;
        // Expected carddav_progress text for 250 of 1000.
        const char* progress;
        // Expected carddav_redirected text.
        const char* redirected;
        // Expected carddav_untrusted text.
        const char* untrusted;
        // Expected carddav_sign_in_title text.
        const char* signIn;
    };
    const Case cases[] = {
        {kEn, "Loading “Shop”…", "250 of 1000 contacts",
         "The server sent the request on to another server: https://b/",
         "The server's certificate is not trusted. Its SHA-256 fingerprint is AB:CD. Trust it for "
         "this server?",
         "Sign in to “Shop”"},
        {kZhCN, "正在加载“Shop”…", "已加载 250 个联系人，共 1000 个",
         "服务器把请求转到了另一台服务器：https://b/",
         "服务器的证书不受信任。它的 SHA-256 指纹是 AB:CD。要为此服务器信任它吗？", "登录到“Shop”"},
        {kZhTW, "正在載入「Shop」…", "已載入 250 筆聯絡人，共 1000 筆",
         "伺服器把要求轉到了另一台伺服器：https://b/",
         "伺服器的憑證不受信任。它的 SHA-256 指紋是 AB:CD。要為此伺服器信任它嗎？",
         "登入到「Shop」"},
    };
    // Each case loads its locale before reading the five texts.
    for (const Case& c : cases) {
        // The load makes this case's locale current.
        const S s = S::load(c.locale);
        // {book} is placed inside the language's own quotation marks, which differ between the two
        // Chinese tables.
        EXPECT_EQ(s.carddav_loading("Shop"), c.loading);
        // Two integers fill {done} and {total}. In Chinese the order of words differs from
        // English, but each value still lands in its named place.
        EXPECT_EQ(s.carddav_progress(250, 1000), c.progress);
        // The address is inserted verbatim after the colon.
        EXPECT_EQ(s.carddav_redirected("https://b/"), c.redirected);
        // The fingerprint text is inserted unchanged in the middle of the sentence.
        EXPECT_EQ(s.carddav_untrusted("AB:CD"), c.untrusted);
        // Same {book} value as the loading text, in a different template.
        EXPECT_EQ(s.carddav_sign_in_title("Shop"), c.signIn);
    }
}

// The window's address book notices fill every count and name in every language.
TEST_F(L10nTest, AddressBookNoticesFillTheirValuesInEveryLanguage) {
    // One locale and the three notice texts expected from it.
    struct Case {
        // The locale passed to S::load.
        Locale locale;
        // Expected carddav_refreshed text.
        const char* refreshed;
        // Expected carddav_uploaded text.
        const char* uploaded;
        // Expected carddav_not_saved text.
        const char* notSaved;
    };
    // Counts 1 to 7 are all distinct, so a value filled into the wrong field would show up as a
    // mismatch.
    const Case cases[] = {
        {kEn, "From the server: 1 added, 2 changed, 3 deleted",
         "Uploaded to “Shop”: 4 new, 5 changed, 6 unchanged, 7 not sent",
         "Not saved to the address book: Ann: refused by the server (Forbidden)"},
        {kZhCN, "来自服务器：新增 1 个，更改 2 个，删除 3 个",
         "已上传到“Shop”：新增 4 个，更改 5 个，未变 6 个，未发送 7 个",
         "未保存到通讯录：Ann: 服务器拒绝了（Forbidden）"},
        {kZhTW, "來自伺服器：新增 1 筆，變更 2 筆，刪除 3 筆",
         "已上傳到「Shop」：新增 4 筆，變更 5 筆，未變 6 筆，未傳送 7 筆",
         "未儲存到通訊錄：Ann: 伺服器拒絕了（Forbidden）"},
    };
    // Each case loads its locale before reading the three notices.
    for (const Case& c : cases) {
        // The load makes this case's locale current.
        const S s = S::load(c.locale);
        // Three counts, {added}, {changed} and {removed}, each go to their own field.
        EXPECT_EQ(s.carddav_refreshed(1, 2, 3), c.refreshed);
        // Five values: the book name and four counts. The fields are filled by name, not by
        // position in the text.
        EXPECT_EQ(s.carddav_uploaded("Shop", 4, 5, 6, 7), c.uploaded);
        // Nested texts. carddav_refused("Forbidden") gives "refused by the server (Forbidden)" in
        // English, then "Ann: " is prefixed and the whole string fills {cards} of
        // carddav_not_saved.
        EXPECT_EQ(s.carddav_not_saved("Ann: " + s.carddav_refused("Forbidden")), c.notSaved);
    }
}

// Checks the state right after a reset: texts fall back to English, and no locale is current.
TEST_F(L10nTest, BeforeAnyLoadEveryAccessorIsEnglishAndNoLocaleIsCurrent) {
    // Every zero-argument accessor of a default-constructed object must equal the English column,
    // even though no table has been registered.
    expectAccessorTexts(S(), &Texts::en);
    // With no load, the current name is empty rather than "en".
    EXPECT_EQ(currentLocaleName(), std::nullopt);
    // Reading texts before any load must not create the registry.
    EXPECT_FALSE(intl::registryExists());
}

// Checks that loads in sequence switch the texts, and that reloading a locale already loaded
// registers nothing more.
TEST_F(L10nTest, TextsFollowTheLastLoadAndReloadingRegistersNothingNew) {
    // Each load is followed by a read from a fresh default-constructed object, which shows that
    // the language is process-wide.
    S::load(kEn);
    // After the English load, the text is English.
    EXPECT_EQ(S().delete_(), "Delete");
    // Loading zh_CN replaces English as the current language.
    S::load(kZhCN);
    // A fresh object now reads simplified Chinese.
    EXPECT_EQ(S().delete_(), "删除");
    // Loading zh_TW replaces simplified Chinese.
    S::load(kZhTW);
    // A fresh object now reads traditional Chinese.
    EXPECT_EQ(S().delete_(), "刪除");
    // After three distinct loads, one name is registered for each.
    std::vector<std::string> registered = intl::registeredLocaleNames();
    // The three names are compared as an ordered list. The load order here matches the expected
    // order.
    EXPECT_EQ(registered, (std::vector<std::string>{"en", "zh_CN", "zh_TW"}));

    // Loading English again switches back to it without a new registration.
    S::load(kEn);
    // The already-registered English table serves the text again.
    EXPECT_EQ(S().delete_(), "Delete");
    // The language key reads the English table's own name for itself.
    EXPECT_EQ(S().language(), "English");
    // The list is unchanged, so reloading did not add a duplicate entry.
    EXPECT_EQ(intl::registeredLocaleNames(), registered);
}

// Checks that an object made under one language reads the language loaded later.
TEST_F(L10nTest, AnAccessorMadeBeforeALanguageChangeReadsTheNewLanguage) {
    // The object is kept after the zh_TW load.
    S earlier = S::load(kZhTW);
    // Read under zh_TW, the text is traditional Chinese.
    EXPECT_EQ(earlier.open(), "打開");
    // A later load switches the process-wide language.
    S::load(kZhCN);
    // The same object now gives the simplified form, so it does not keep the language it was made
    // with.
    EXPECT_EQ(earlier.open(), "打开");
}

// Checks that a locale with no table of its own reads English, even though it becomes the current
// locale.
TEST_F(L10nTest, UnknownLocaleReadsEnglishUnderItsOwnName) {
    // Also after a Chinese table is registered: "zh_HK" must not fall back to it.
    S::load(kZhTW);
    // zh_HK has no table of its own. The language-only name "zh" has none either, so no Chinese
    // table is used.
    S s = S::load({"zh", std::nullopt, "HK"});
    // The current name stays "zh_HK", not "en", even though the texts are English.
    EXPECT_EQ(currentLocaleName(), "zh_HK");
    // Every accessor must return the English column.
    expectAccessorTexts(s, &Texts::en);
    // Only the earlier zh_TW is registered. Neither zh_HK nor English was added by the failed
    // lookup.
    EXPECT_EQ(intl::registeredLocaleNames(), std::vector<std::string>{"zh_TW"});
}

// Checks that an unknown locale, as the first thing loaded, registers nothing.
TEST_F(L10nTest, UnknownLocaleAsFirstLoadRegistersNothing) {
    // initializeMessages returns false for a name with no table, and creating the registry is part
    // of what it leaves undone.
    EXPECT_FALSE(intl::initializeMessages("zh_HK"));
    // The registry still does not exist after the failed initialisation.
    EXPECT_FALSE(intl::registryExists());
    // "fr" matches no table, either exactly or by language.
    S s = S::load({"fr", std::nullopt, std::nullopt});
    // The current name is set to "fr" all the same.
    EXPECT_EQ(currentLocaleName(), "fr");
    // Every text is the English fallback.
    expectAccessorTexts(s, &Texts::en);
}

// Checks that a regional English locale is served by the English table, found through the language
// part of its name.
TEST_F(L10nTest, RegionalEnglishFindsTheEnglishTableThroughTheLanguage) {
    // Loading zh_CN first puts a table in the registry before the regional English load.
    S::load(kZhCN);
    // There is no en_US table. The language part "en" finds the English one.
    S s = S::load({"en", std::nullopt, "US"});
    // The current name keeps the region, "en_US", even though the table used is "en".
    EXPECT_EQ(currentLocaleName(), "en_US");
    // The English table is registered under "en", not under "en_US".
    EXPECT_EQ(intl::registeredLocaleNames(), (std::vector<std::string>{"en", "zh_CN"}));
    // The text comes from the English table, not from the built-in fallback.
    EXPECT_EQ(intl::lookupMessage("delete", std::string("en_US")), "Delete");
    // The accessor on the loaded object gives the same text.
    EXPECT_EQ(s.delete_(), "Delete");
}

// Checks that an empty country code is treated like no country code.
TEST_F(L10nTest, EmptyCountryCodeLoadsUnderTheLanguageCodeAlone) {
    // With an empty country string, no trailing underscore appears in the name.
    S::load({"en", std::nullopt, ""});
    // The name is the language code alone.
    EXPECT_EQ(currentLocaleName(), "en");
    // Exactly one table, "en", is registered.
    EXPECT_EQ(intl::registeredLocaleNames(), std::vector<std::string>{"en"});

    // "zh" alone has no table, since only zh_CN and zh_TW exist.
    S::load({"zh", std::nullopt, ""});
    // The current name is the language code alone, "zh".
    EXPECT_EQ(currentLocaleName(), "zh");
    // Without a table for "zh", the text falls back to English rather than to either Chinese
    // table.
    EXPECT_EQ(S().delete_(), "Delete");
}

// Checks that a lower-case country code loads the table under its canonical name.
TEST_F(L10nTest, LowerCaseCountryCodeLoadsTheCanonicalTable) {
    // The country "cn" is given in lower case.
    S s = S::load({"zh", std::nullopt, "cn"});
    // The country code is upper-cased, giving the canonical name that matches the table.
    EXPECT_EQ(currentLocaleName(), "zh_CN");
    // The simplified Chinese table is found and used.
    EXPECT_EQ(s.delete_(), "删除");
}

// Checks the two name forms for a set of inputs. For example, "zh-cn" becomes "zh_CN" (hyphen to
// underscore, country upper-cased) and "zh" as its language-only form.
TEST(L10nLocaleNames, CanonicalAndLanguageOnlyForms) {
    // One input name and the two forms expected from it.
    struct Case {
        // The input locale name.
        const char* name;
        // Expected canonicalizedLocale result.
        const char* canonical;
        // Expected shortLocale result.
        const char* languageOnly;
    };
    // Further cases: "EN_us" keeps its upper-case language in the canonical form but gives
    // lower-case "en" as its short form. "zh_Hant_TW" and "sr_Latn" keep their four-letter second
    // part as written, with only the separator normalised.
    for (const Case& c : std::vector<Case>{{"zh-cn", "zh_CN", "zh"},
                                           {"zh_TW", "zh_TW", "zh"},
                                           {"EN_us", "EN_US", "en"},
                                           {"en", "en", "en"},
                                           {"zh_Hant_TW", "zh_Hant_TW", "zh"},
                                           {"sr-Latn", "sr_Latn", "sr"}}) {
        // Expected canonical form for this input, labelled with the input on failure.
        EXPECT_EQ(intl::canonicalizedLocale(c.name), c.canonical) << c.name;
        // Expected language-only form, also labelled with the input.
        EXPECT_EQ(intl::shortLocale(c.name), c.languageOnly) << c.name;
    }
}

// Shows the difference between exact lookup and lookup after normalisation and language fallback.
TEST(L10nRegistry, TablesAreFoundExactlyOrThroughVerification) {
    // Exact lookup finds a table only under its precise canonical name.
    EXPECT_EQ(intl::_findExact("zh_CN"), &intl::messages_zh_CN::messages);
    // A case difference alone makes the exact lookup fail.
    EXPECT_EQ(intl::_findExact("zh_cn"), nullptr);
    // The language code alone names no table.
    EXPECT_EQ(intl::_findExact("zh"), nullptr);
    // This check is also exact, so "zh_cn" is reported as having no messages.
    EXPECT_FALSE(intl::_messagesExistFor("zh_cn"));
    // The wider lookup canonicalises "zh-cn" to "zh_CN" first and then finds the table.
    EXPECT_EQ(intl::_findGeneratedMessagesFor("zh-cn"), &intl::messages_zh_CN::messages);
    // With no en_GB table, the lookup falls back to the language "en".
    EXPECT_EQ(intl::_findGeneratedMessagesFor("en_GB"), &intl::messages_en::messages);
    // Neither "zh_HK" nor "zh" has a table, so the result is null rather than another Chinese
    // table.
    EXPECT_EQ(intl::_findGeneratedMessagesFor("zh_HK"), nullptr);

    // Collects the names under which deferred loaders exist.
    std::vector<std::string> loaders;
    // Only the names are gathered. The loaders themselves are not called here.
    for (const auto& [name, loader] : intl::_deferredLibraries()) loaders.push_back(name);
    // The three names appear in this order, one for each generated table.
    EXPECT_EQ(loaders, (std::vector<std::string>{"en", "zh_CN", "zh_TW"}));
}

// Checks the supported-locale list and which locales the delegate accepts.
TEST(L10nDelegate, SupportedLocalesAndLanguages) {
    // The list is returned by reference and is checked entry by entry.
    const std::vector<Locale>& locales = supportedLocales();
    // ASSERT stops the test if the size differs, so the index reads below stay within the list.
    ASSERT_EQ(locales.size(), 3u);
    // The first entry is English.
    EXPECT_EQ(locales[0].languageCode, "en");
    // English is listed without a country.
    EXPECT_EQ(locales[0].countryCode, std::nullopt);
    // The second entry is Chinese.
    EXPECT_EQ(locales[1].languageCode, "zh");
    // Its country is CN.
    EXPECT_EQ(locales[1].countryCode, "CN");
    // The third entry is Chinese too.
    EXPECT_EQ(locales[2].languageCode, "zh");
    // Its country is TW.
    EXPECT_EQ(locales[2].countryCode, "TW");

    // This delegate is only queried below. Nothing here loads a locale.
    AppLocalizationDelegate delegate;
    // One locale and whether the delegate should accept it.
    struct Case {
        // The locale to test.
        Locale locale;
        // Expected isSupported result.
        bool supported;
    };
    // The cases expect acceptance to follow the language: en_GB, zh_HK and a zh locale with "Hant"
    // and no country are accepted. "fr" is refused even with the country CN, which appears in a
    // supported locale.
    for (const Case& c : std::vector<Case>{{{"en", std::nullopt, "GB"}, true},
                                           {{"zh", std::nullopt, "HK"}, true},
                                           {{"zh", "Hant", std::nullopt}, true},
                                           {{"fr", std::nullopt, std::nullopt}, false},
                                           {{"fr", std::nullopt, "CN"}, false}}) {
        // The failure message shows only the language code. The locales are told apart by their
        // place in the list.
        EXPECT_EQ(delegate.isSupported(c.locale), c.supported) << c.locale.languageCode;
    }
    // A fresh delegate compared with this one must not ask for a reload.
    EXPECT_FALSE(delegate.shouldReload(AppLocalizationDelegate()));
}

// Checks that loading through the delegate makes its locale current, as S::load does.
TEST_F(L10nTest, DelegateLoadMakesTheLocaleCurrent) {
    // The delegate's load returns an object read through below.
    S s = AppLocalizationDelegate().load(kZhTW);
    // The delegate's load sets the process-wide current name.
    EXPECT_EQ(currentLocaleName(), "zh_TW");
    // This key has different texts in the two Chinese tables, so the traditional one confirms that
    // zh_TW was loaded and not zh_CN.
    EXPECT_EQ(s.save_Success(), "保存文件成功!");
}

}  // namespace
}  // namespace qf
