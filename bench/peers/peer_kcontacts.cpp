// peer_kcontacts INPUT OUTPUT: KDE's address book code on the same file. Parses it with
// VCardConverter::parseVCards and writes it back with createVCards (vCard 3.0, the default).
#include <KContacts/VCardConverter>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: peer_kcontacts INPUT OUTPUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) return 1;
    const QByteArray bytes = in.readAll();
    in.close();
    KContacts::VCardConverter converter;
    const KContacts::Addressee::List list = converter.parseVCards(bytes);
    const QByteArray written = converter.createVCards(list);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(written) != written.size()) return 1;
    std::fprintf(stderr, "%lld cards\n", static_cast<long long>(list.size()));
    return 0;
}
