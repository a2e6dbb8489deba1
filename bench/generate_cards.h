// Generated vCard files for the benchmarks: a phone's export of many contacts, varied the
// way real exports are (2.1 with quoted-printable Chinese names, 3.0 with plain names and
// addresses, CR LF line ends, notes, several telephone lines).
#pragma once

#include <cstddef>
#include <string>

namespace qf::bench {

// One card, "BEGIN:VCARD" line included; the same index always gives the same text.
inline std::string generateCard(std::size_t index) {
    const std::string n = std::to_string(index);
    const std::string phone = "+886 9" + std::to_string(10000000 + index % 90000000);
    std::string card;
    switch (index % 3) {
        case 0:  // vCard 2.1, quoted-printable UTF-8 name "王小明" and a note
            card =
                "BEGIN:VCARD\r\n"
                "VERSION:2.1\r\n"
                "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E5=B0=8F=E6=98=8E" +
                n +
                ";;;\r\n"
                "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B=E5=B0=8F=E6=98=8E" +
                n + "\r\nTEL;CELL:" + phone + "\r\nTEL;HOME:02-2345-" + n +
                "\r\n"
                "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=82=99=E8=A8=BB " +
                n + "\r\nEND:VCARD\r\n";
            break;
        case 1:  // vCard 3.0, plain name, address, e-mail
            card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe" + n + ";John;Q.;Dr.;Jr.\r\nFN:John Doe" +
                   n + "\r\nORG:Example Corp.\r\nTEL;TYPE=CELL:" + phone +
                   "\r\nTEL;TYPE=WORK,VOICE:+1 555 0100\r\nEMAIL;TYPE=INTERNET:john" + n +
                   "@example.com\r\nADR;TYPE=HOME:;;Main St " + n +
                   ";Springfield;IL;62701;USA\r\nEND:VCARD\r\n";
            break;
        default:  // vCard 2.1 as the program itself writes it: LF only, blank card shape
            card = "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;Card " +
                   n + ";;;\nFN: Card " + n + "   \nTEL;CELL:" + phone +
                   "\nTEL;WORK:\nTEL;HOME:\nEND:VCARD\n";
            break;
    }
    return card;
}

// A whole file of count cards.
inline std::string generateCards(std::size_t count) {
    std::string text;
    text.reserve(count * 260);
    for (std::size_t i = 0; i < count; ++i) text += generateCard(i);
    return text;
}

}  // namespace qf::bench
