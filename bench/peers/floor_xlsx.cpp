// floor_xlsx WORKBOOK: the least any workbook import can do. Takes the shared strings and the
// first sheet out of the zip with `unzip -p` and makes one pass of pugixml over each.
#include <pugixml.hpp>

#include <cstdio>
#include <string>

namespace {

std::string unzipEntry(const std::string& workbook, const char* entry) {
    const std::string command = "unzip -p '" + workbook + "' " + entry;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string data;
    if (!pipe) return data;
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) data.append(buffer, n);
    ::pclose(pipe);
    return data;
}

// One pass over every element, counting the text it holds.
std::size_t walk(const char* name, std::string& xml) {
    pugi::xml_document document;
    if (!document.load_buffer_inplace(xml.data(), xml.size())) {
        std::fprintf(stderr, "cannot parse %s\n", name);
        return 0;
    }
    struct Walker : pugi::xml_tree_walker {
        std::size_t text = 0;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_pcdata)
                text += std::char_traits<char>::length(node.value());
            return true;
        }
    } walker;
    document.traverse(walker);
    return walker.text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor_xlsx WORKBOOK\n");
        return 2;
    }
    std::string strings = unzipEntry(argv[1], "xl/sharedStrings.xml");
    std::string sheet = unzipEntry(argv[1], "xl/worksheets/sheet1.xml");
    if (strings.empty() || sheet.empty()) return 1;
    const std::size_t a = walk("shared strings", strings);
    const std::size_t b = walk("sheet", sheet);
    std::fprintf(stderr, "%zu bytes of text\n", a + b);
    return 0;
}
