#include "messages_zh_CN.h"

namespace qf::intl::messages_zh_CN {

constinit const MessageLookup messages;

const Messages& MessageLookup::messages() const {
    static const Messages table = _notInlinedMessages();
    return table;
}

Messages MessageLookup::_notInlinedMessages() {
    return {
        {"add", "新增"},
        {"address", "地址"},
        {"cancel", "取消"},
        {"company", "公司"},
        {"delete", "删除"},
        {"delete_contacts_hint", "即将删除选中的联系人"},
        {"delete_contacts_title", "删除联系人"},
        {"dragHint", "拖动VCF或Excel文件到这里"},
        {"empty", "空的"},
        {"first_name", "名字"},
        {"import_damaged", "文件已损坏"},
        {"import_done", "“{file}”：已导入 {cards} 个联系人"},
        {"import_done_skipped", "“{file}”：已导入 {cards} 个联系人，跳过 {skipped} 个空行"},
        {"import_encoding", "无法识别文件的文本编码"},
        {"import_encrypted", "它受密码保护：请在电子表格程序中打开，移除密码后重新保存"},
        {"import_failed", "无法导入“{file}”：{reason}。"},
        {"import_no_rows", "工作表的标题行下方没有含数据的行"},
        {"import_no_sheet", "工作簿中没有工作表"},
        {"import_no_titles", "没有列标题表示姓名、电话或备注（例如 名字、手机、备注）"},
        {"import_not_workbook", "这不是 .xlsx 工作簿，也不是 CSV 文件"},
        {"import_old_xls", "这是旧版 .xls 工作簿：请在电子表格程序中打开并另存为 .xlsx"},
        {"import_too_large", "文件太大，无法导入"},
        {"import_unreadable", "无法读取文件"},
        {"language", "简体中文"},
        {"last_name", "名字"},
        {"middle_name", "中间名"},
        {"more", "更多"},
        {"name_prefix", "姓名前缀"},
        {"name_suffix", "姓名后缀"},
        {"new_file", "新建"},
        {"note", "备注"},
        {"open", "打开"},
        {"out_file_hint", "请选择保存文件:"},
        {"phone", "手机"},
        {"save", "保存"},
        {"save_Success", "保存成功!"},
        {"title", "Quillfold"},
    };
}

}  // namespace qf::intl::messages_zh_CN
