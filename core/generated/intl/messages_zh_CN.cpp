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
        {"close", "关闭"},
        {"company", "公司"},
        {"delete", "删除"},
        {"delete_contacts_hint", "即将删除选中的联系人"},
        {"delete_contacts_title", "删除联系人"},
        {"dragHint", "拖动VCF或Excel文件到这里"},
        {"duplicates_count", "{n} 个联系人"},
        {"duplicates_merge", "合并"},
        {"duplicates_none", "没有找到重复的联系人"},
        {"duplicates_title", "查找重复"},
        {"empty", "空的"},
        {"export", "导出"},
        {"export_csv", "CSV 文件"},
        {"export_failed", "导出失败:"},
        {"export_success", "导出成功!"},
        {"export_title", "导出联系人为:"},
        {"export_vcf", "vCard 文件"},
        {"export_xlsx", "Excel 工作簿"},
        {"first_name", "名字"},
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
