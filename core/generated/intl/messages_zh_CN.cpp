/*
 * Holds the Simplified Chinese message table: one constant MessageLookup object whose messages()
 * builds the key-to-text map at first use and returns that same map afterwards. _findExact in
 * messages_all.cpp returns this object's address for the exact name "zh_CN", initializeMessages
 * registers it, and lookups search it by key. A key absent here yields no answer, and S then shows
 * its built-in English text, as for the export_ and send_ keys. Fields in braces such as {file}
 * and {cards} are filled by S after the lookup, so their names must match the ones S passes.
 */
#include "messages_zh_CN.h"

namespace qf::intl::messages_zh_CN {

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
        {"address", "地址"},
        {"cancel", "取消"},
        {"cli_description", "编辑保存在 vCard (.vcf) 文件中的联系人。"},
        {"cli_file", "要打开的 vCard 文件或电子表格 (.xlsx, .csv)。"},
        {"close", "关闭"},
        {"company", "公司"},
        {"delete", "删除"},
        {"delete_contacts_hint", "即将删除选中的联系人"},
        {"delete_contacts_title", "删除联系人"},
        {"discard", "丢弃"},
        {"dragHint", "拖动VCF或Excel文件到这里"},
        {"empty", "空的"},
        {"encoding_no_names", "(没有姓名)"},
        {"encoding_question_hint", "无法识别“{file}”的文字编码。请选择姓名显示正确的编码:"},
        {"encoding_question_title", "文字编码"},
        {"error_disk_full", "磁盘已满"},
        {"error_encoding_unknown", "无法识别其文字编码"},
        {"error_folder_missing", "文件夹不存在"},
        {"error_io", "读写时发生错误"},
        {"error_is_folder", "这是一个文件夹"},
        {"error_no_permission", "没有权限"},
        {"error_not_found", "文件不存在"},
        {"error_not_vcard", "这不是 vCard 文件,或文件已损坏"},
        {"first_name", "名字"},
        {"import_damaged", "文件已损坏"},
        {"import_done", "“{file}”：已导入 {cards} 个联系人"},
        {"import_done_skipped", "“{file}”：已导入 {cards} 个联系人，跳过 {skipped} 个空行"},
        {"import_encrypted", "它受密码保护：请在电子表格程序中打开，移除密码后重新保存"},
        {"import_failed", "无法导入“{file}”：{reason}。"},
        {"import_no_rows", "工作表的标题行下方没有含数据的行"},
        {"import_no_sheet", "工作簿中没有工作表"},
        {"import_no_titles", "没有列标题表示姓名、电话或备注（例如 名字、手机、备注）"},
        {"import_not_workbook", "这不是 .xlsx 工作簿，也不是 CSV 文件"},
        {"import_old_xls", "这是旧版 .xls 工作簿：请在电子表格程序中打开并另存为 .xlsx"},
        {"import_too_large", "文件太大，无法导入"},
        {"language", "简体中文"},
        {"last_name", "名字"},
        {"middle_name", "中间名"},
        {"more", "更多"},
        {"name_prefix", "姓名前缀"},
        {"name_suffix", "姓名后缀"},
        {"new_file", "新建"},
        {"note", "备注"},
        {"open", "打开"},
        {"open_failed", "无法打开“{file}”:{reason}。"},
        {"open_filter_all", "所有文件 (*)"},
        {"open_filter_contacts", "联系人 (*.vcf *.xlsx *.csv)"},
        {"out_file_hint", "请选择保存文件:"},
        {"phone", "手机"},
        {"phone_home", "住宅"},
        {"phone_work", "单位"},
        {"save", "保存"},
        {"save_Success", "保存成功!"},
        {"save_failed", "无法保存“{file}”:{reason}。"},
        {"search", "搜索"},
        {"search_clear", "清除搜索"},
        {"search_count", "符合 {shown} 条，共 {total} 条"},
        {"title", "Quillfold"},
        {"unsaved_changes_hint", "“{file}”有尚未保存的更改。要先保存吗？"},
        {"unsaved_changes_title", "未保存的更改"},
        {"untitled", "未命名"},
    };
}

}  // namespace qf::intl::messages_zh_CN
