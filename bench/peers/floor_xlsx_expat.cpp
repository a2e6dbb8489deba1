// floor_xlsx_expat WORKBOOK: the least any workbook import can do, in one process. Opens the
// zip with libzip, inflates the shared strings and the first sheet piece by piece and hands
// each piece to expat, whose handlers only count the elements and the bytes of text. Nothing
// is kept and nothing is written.
#include <expat.h>
#include <zip.h>

#include <cstdio>

namespace {

struct Counts {
    unsigned long elements = 0;
    unsigned long text = 0;
};

void XMLCALL start(void* data, const XML_Char*, const XML_Char**) {
    ++static_cast<Counts*>(data)->elements;
}
void XMLCALL end(void*, const XML_Char*) {}
void XMLCALL text(void* data, const XML_Char*, int length) {
    static_cast<Counts*>(data)->text += static_cast<unsigned long>(length);
}

bool parseEntry(zip_t* archive, const char* name, Counts& counts) {
    zip_file_t* entry = zip_fopen(archive, name, 0);
    if (!entry) {
        std::fprintf(stderr, "no %s\n", name);
        return false;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(parser, start, end);
    XML_SetCharacterDataHandler(parser, text);
    bool ok = true;
    for (;;) {
        void* buffer = XML_GetBuffer(parser, 1 << 16);
        const zip_int64_t n = buffer ? zip_fread(entry, buffer, 1 << 16) : -1;
        if (n < 0) {
            ok = false;
            break;
        }
        if (XML_ParseBuffer(parser, static_cast<int>(n), n == 0) == XML_STATUS_ERROR) {
            std::fprintf(stderr, "cannot parse %s: %s\n", name,
                         XML_ErrorString(XML_GetErrorCode(parser)));
            ok = false;
            break;
        }
        if (n == 0) break;
    }
    XML_ParserFree(parser);
    zip_fclose(entry);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor_xlsx_expat WORKBOOK\n");
        return 2;
    }
    int error = 0;
    zip_t* archive = zip_open(argv[1], ZIP_RDONLY, &error);
    if (!archive) {
        std::fprintf(stderr, "cannot open %s (libzip error %d)\n", argv[1], error);
        return 1;
    }
    Counts counts;
    const bool ok = parseEntry(archive, "xl/sharedStrings.xml", counts) &&
                    parseEntry(archive, "xl/worksheets/sheet1.xml", counts);
    zip_close(archive);
    std::fprintf(stderr, "%lu elements, %lu bytes of text\n", counts.elements, counts.text);
    return ok ? 0 : 1;
}
