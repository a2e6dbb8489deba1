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
        {"cli_description", "编辑保存在 vCard (.vcf) 文件中的联系人。"},
        {"cli_file", "要打开的 vCard 文件或电子表格 (.xlsx, .csv)。"},
        {"company", "公司"},
        {"delete", "删除"},
        {"delete_contacts_hint", "即将删除选中的联系人"},
        {"delete_contacts_title", "删除联系人"},
        {"discard", "丢弃"},
        {"dragHint", "拖动VCF或Excel文件到这里"},
        {"empty", "空的"},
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
        {"open_filter_all", "所有文件 (*)"},
        {"open_filter_contacts", "联系人 (*.vcf *.xlsx *.csv)"},
        {"out_file_hint", "请选择保存文件:"},
        {"phone", "手机"},
        {"phone_home", "住宅"},
        {"phone_work", "单位"},
        {"save", "保存"},
        {"save_Success", "保存成功!"},
        {"title", "Quillfold"},
        {"unsaved_changes_hint", "“{file}”有尚未保存的更改。要先保存吗？"},
        {"unsaved_changes_title", "未保存的更改"},
        {"untitled", "未命名"},
    };
}

}  // namespace qf::intl::messages_zh_CN
