// peer_evolution INPUT OUTPUT: Evolution's vCard code on the same file. Cuts the file at every
// "BEGIN:VCARD", parses each card with e_vcard_new_from_string and writes it back with
// e_vcard_to_string (vCard 3.0).
#include <libebook-contacts/libebook-contacts.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: peer_evolution INPUT OUTPUT\n");
        return 2;
    }
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(argv[1], &contents, &length, nullptr)) return 1;
    const std::string_view text(contents, length);
    constexpr std::string_view marker = "BEGIN:VCARD";
    std::string out;
    out.reserve(length);
    std::string card;
    std::size_t cards = 0;
    std::size_t at = text.find(marker);
    while (at != std::string_view::npos) {
        const std::size_t next = text.find(marker, at + marker.size());
        card.assign(text.substr(at, next == std::string_view::npos ? next : next - at));
        EVCard* vcard = e_vcard_new_from_string(card.c_str());
        gchar* written = e_vcard_to_string(vcard, EVC_FORMAT_VCARD_30);
        out += written;
        out += "\r\n";
        g_free(written);
        g_object_unref(vcard);
        ++cards;
        at = next;
    }
    g_free(contents);
    if (!g_file_set_contents(argv[2], out.data(), static_cast<gssize>(out.size()), nullptr))
        return 1;
    std::fprintf(stderr, "%zu cards\n", cards);
    return 0;
}
