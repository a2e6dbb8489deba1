// floor_vcf INPUT OUTPUT [--fsync]: the least any vCard open-then-save can do. Reads the file,
// splits it at every "BEGIN:VCARD" and every line break with memchr into string views, and
// writes the lines back joined with line feeds. No meaning is given to any line. With
// --fsync the output is flushed to the disk before the program ends, as a safe save must.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool readAll(const char* path, std::string& data) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    data.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool sync = argc == 4 && std::string_view(argv[3]) == "--fsync";
    if (argc != 3 && !sync) {
        std::fprintf(stderr, "usage: floor_vcf INPUT OUTPUT [--fsync]\n");
        return 2;
    }
    std::string data;
    if (!readAll(argv[1], data)) {
        std::perror(argv[1]);
        return 1;
    }
    constexpr std::string_view marker = "BEGIN:VCARD";
    std::vector<std::string_view> lines;
    std::vector<std::size_t> cardStarts;  // index into lines of each card's first line
    lines.reserve(data.size() / 24);
    const char* at = data.data();
    const char* const end = at + data.size();
    while (at < end) {
        const char* lf = static_cast<const char*>(std::memchr(at, '\n', end - at));
        const char* next = lf ? lf + 1 : end;
        const char* stop = lf ? lf : end;
        if (stop > at && stop[-1] == '\r') --stop;
        const std::string_view line(at, stop - at);
        if (line.starts_with(marker)) cardStarts.push_back(lines.size());
        lines.push_back(line);
        at = next;
    }
    std::string out;
    out.reserve(data.size());
    for (std::string_view line : lines) {
        if (line.empty()) continue;
        if (!out.empty()) out += '\n';
        out += line;
    }
    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
        std::fflush(file) != 0 || (sync && ::fsync(fileno(file)) != 0) || std::fclose(file) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    std::fprintf(stderr, "%zu cards, %zu lines\n", cardStarts.size(), lines.size());
    return 0;
}
