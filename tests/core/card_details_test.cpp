// Every field of a card, read in versions 2.1, 3.0 and 4.0, and written back through the
// values card_details makes, in each version's form.
#include "card/card_details.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf {
namespace {

// The same contact as three programs write it.
const std::string kV21 =
    "\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Zo=C3=AB;;Dr.;\r\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Dr. Zo=C3=AB M=C3=BCller\r\n"
    "NICKNAME:Zo\r\n"
    "TEL;CELL;PREF:0912-345-678\r\nTEL;WORK;FAX:02 2345 6789\r\n"
    "EMAIL;INTERNET;HOME:zoe@home.example\r\nEMAIL;INTERNET;WORK:zoe@work.example\r\n"
    "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=C3=9Fe 1=\r\n"
    ";Berlin;;10115;Germany\r\n"
    "ORG:Acme;Sales\r\nTITLE:Manager\r\nBDAY:19850412\r\nURL:https://zoe.example\r\n"
    "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/\r\n  4A==\r\n\r\n"
    "NOTE;ENCODING=QUOTED-PRINTABLE:line one=0D=0Aline two\r\nEND:VCARD\r\n";
// The 3.0 text writes values as plain UTF-8 with backslash escapes (the NOTE's \n, the URL's \:),
// puts the home email in an item1 group beside an X-ABLabel line, and has two CATEGORIES lines
// whose repeated Friends must read once, as the expected {"Friends", "Book Club"} shows.
const std::string kV30 =
    "\nVERSION:3.0\nN:Müller;Zoë;;Dr.;\nFN:Dr. Zoë Müller\nNICKNAME:Zo\n"
    "TEL;TYPE=CELL,PREF:0912-345-678\nTEL;TYPE=WORK,FAX:02 2345 6789\n"
    "item1.EMAIL;type=INTERNET;type=HOME:zoe@home.example\nitem1.X-ABLabel:home\n"
    "EMAIL;TYPE=INTERNET,WORK:zoe@work.example\n"
    "ADR;TYPE=HOME:;;Hauptstraße 1;Berlin;;10115;Germany\n"
    "ORG:Acme;Sales\nTITLE:Manager\nBDAY:1985-04-12\nURL:https\\://zoe.example\n"
    "CATEGORIES:Friends,Book Club\nCATEGORIES:Friends\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/\n 4A==\nNOTE:line one\\nline two\nEND:VCARD\n";
// The 4.0 text gives the mobile number as a tel: URI with a quoted, lower-case type list, the
// birthday without a year and the photo as a data: URI; read back, the number loses its scheme and
// the types come out upper-case, so the same expectations hold as for 2.1 and 3.0.
const std::string kV40 =
    "\nVERSION:4.0\nN:Müller;Zoë;;Dr.;\nFN:Dr. Zoë Müller\nNICKNAME:Zo\n"
    "TEL;VALUE=uri;TYPE=\"cell,pref\":tel:0912-345-678\nTEL;TYPE=work,fax:02 2345 6789\n"
    "EMAIL;TYPE=home:zoe@home.example\nEMAIL;TYPE=work:zoe@work.example\n"
    "ADR;TYPE=home:;;Hauptstraße 1;Berlin;;10115;Germany\n"
    "ORG:Acme;Sales\nTITLE:Manager\nBDAY:--0412\nURL:https://zoe.example\n"
    "CATEGORIES:Friends,Book Club\nPHOTO:data:image/jpeg;base64,/9j/4A==\n"
    "NOTE:line one\\nline two\nEND:VCARD\n";

// Flattens each telephone to its number and first type, so "TEL;CELL;PREF:0912-345-678" gives
// "0912-345-678 CELL"; types.front() needs at least one type, so only cards whose every telephone
// has one may be passed.
std::vector<std::string> numbers(const CardDetails& details) {
    std::vector<std::string> out;
    for (const TelephoneField& telephone : details.telephones)
        out.push_back(telephone.number + " " + telephone.types.front());
    return out;
}

TEST(CardDetails, ReadsEveryFieldInEachVersion) {
    struct Case {
        const char* version;
        const std::string* text;
        std::string note;
        std::string birthday;
        std::vector<std::string> categories;
    } cases[] = {
        {"2.1", &kV21, "line one\r\nline two", "1985-04-12", {}},
        {"3.0", &kV30, "line one\nline two", "1985-04-12", {"Friends", "Book Club"}},
        {"4.0", &kV40, "line one\nline two", "--04-12", {"Friends", "Book Club"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const CardDetails details = readCardDetails(Svcard(*c.text));
        EXPECT_EQ(details.name, "Dr. Zoë Müller");
        // N keeps all five parts in order, the trailing empty one included, from
        // "Müller;Zoë;;Dr.;".
        EXPECT_EQ(details.nameParts, (std::vector<std::string>{"Müller", "Zoë", "", "Dr.", ""}));
        EXPECT_EQ(details.nickname, "Zo");
        EXPECT_EQ(numbers(details),
                  (std::vector<std::string>{"0912-345-678 CELL", "02 2345 6789 WORK"}));
        ASSERT_EQ(details.emails.size(), 2u);
        EXPECT_EQ(details.emails[0].address, "zoe@home.example");
        // Only the presence of HOME is checked, because the 2.1 and 3.0 lines also carry INTERNET
        // while the 4.0 line has home alone.
        EXPECT_TRUE(std::find(details.emails[0].types.begin(), details.emails[0].types.end(),
                              "HOME") != details.emails[0].types.end());
        EXPECT_EQ(details.emails[1].address, "zoe@work.example");
        ASSERT_EQ(details.addresses.size(), 1u);
        const AddressField& address = details.addresses[0];
        // In 2.1 the street is split by a quoted-printable soft line break (= at a line end) and
        // must come back joined, its encoded bytes decoded as UTF-8.
        EXPECT_EQ(address.street, "Hauptstraße 1");
        EXPECT_EQ(address.locality, "Berlin");
        EXPECT_EQ(address.postcode, "10115");
        EXPECT_EQ(address.country, "Germany");
        // Types compare upper-case: the 4.0 "home" reads as HOME.
        EXPECT_EQ(address.types, std::vector<std::string>{"HOME"});
        EXPECT_EQ(details.organisation, (std::vector<std::string>{"Acme", "Sales"}));
        EXPECT_EQ(details.title, "Manager");
        EXPECT_EQ(details.birthday, c.birthday);
        ASSERT_EQ(details.urls.size(), 1u);
        // The 3.0 value https\://zoe.example is unescaped; 2.1 and 4.0 carry the URL as written.
        EXPECT_EQ(details.urls[0].url, "https://zoe.example");
        EXPECT_EQ(details.categories, c.categories);
        ASSERT_TRUE(details.photo);
        EXPECT_EQ(details.photo->mime, "image/jpeg");
        // The same four bytes and MIME type come from a base64 value folded with a two-space
        // indent (2.1), with one space (3.0), and from a data: URI (4.0).
        EXPECT_EQ(details.photo->bytes, "\xFF\xD8\xFF\xE0");
        EXPECT_EQ(details.note, c.note);
        // Each field names its property.
        const std::vector<CardProperty> properties = Svcard(*c.text).properties();
        // A field's property member indexes the list properties() returns for the same text, so it
        // must agree with the order in which readCardDetails counted the lines.
        EXPECT_EQ(properties[details.emails[1].property].name, "EMAIL");
        EXPECT_EQ(properties[details.addresses[0].property].name, "ADR");
        EXPECT_EQ(properties[details.photo->property].name, "PHOTO");
    }
}

// readableBirthday turns full dates, basic or extended, with or without a time, into YYYY-MM-DD,
// writes a yearless date as --MM-DD, treats year 1604 as no year (16040101 gives --01-01), and
// hands back unchanged anything that is not such a date, as April 12, the one-digit month of
// 1985-4-12 and the empty string show.
TEST(CardDetails, ReadsBirthdaysAndPhotoLinks) {
    struct Case {
        std::string written;
        std::string read;
    } birthdays[] = {
        {"1985-04-12", "1985-04-12"},
        {"19850412", "1985-04-12"},
        {"1985-04-12T00:00:00Z", "1985-04-12"},
        {"19960415T201243+04:00", "1996-04-15"},
        {"--0412", "--04-12"},
        {"--04-12", "--04-12"},
        {"16040101", "--01-01"},
        {"1604-03-09", "--03-09"},
        {"April 12", "April 12"},
        {"1985-4-12", "1985-4-12"},
        {"", ""},
    };
    for (const Case& c : birthdays) EXPECT_EQ(readableBirthday(c.written), c.read) << c.written;
    // With true as second argument the year is dropped even when it is not 1604.
    EXPECT_EQ(readableBirthday("2000-04-12", true), "--04-12");
    // A 3.0 BDAY with X-APPLE-OMIT-YEAR=1604 and year 1604 reads without its year.
    const CardDetails apple =
        readCardDetails(Svcard("\nVERSION:3.0\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-04-12\n"));
    EXPECT_EQ(apple.birthday, "--04-12");

    // A photo is a link when VALUE says uri or URL, when a 4.0 value is itself a URL, or when a
    // 2.1 value carries no encoding; each must give the URI and no bytes.
    struct Link {
        std::string text;
        std::string uri;
    } links[] = {
        {"\nVERSION:3.0\nPHOTO;VALUE=uri:http://example.com/a.jpg\n", "http://example.com/a.jpg"},
        {"\nVERSION:4.0\nPHOTO:https://example.com/a.png\n", "https://example.com/a.png"},
        {"\nVERSION:2.1\nPHOTO;JPEG:http://example.com/b.jpg\n", "http://example.com/b.jpg"},
        {"\nVERSION:3.0\nPHOTO;VALUE=URL;TYPE=PNG:https://x.example/?a=1\n",
         "https://x.example/?a=1"},
    };
    for (const Link& c : links) {
        const CardDetails details = readCardDetails(Svcard(c.text));
        ASSERT_TRUE(details.photo) << c.text;
        EXPECT_EQ(details.photo->uri, c.uri);
        EXPECT_TRUE(details.photo->bytes.empty());
    }
    // A photo that is neither a picture nor a link is none.
    EXPECT_FALSE(readCardDetails(Svcard("\nVERSION:2.1\nPHOTO;ENCODING=BASE64:%%\n")).photo);
}

// Values that hold nothing but blanks or separators (an empty TEL, an EMAIL of one space, an ADR
// of six semicolons, a lone comma in CATEGORIES, a lone semicolon in ORG) make no entries, while
// cardListLine in card_listing_test lists blank TEL lines with empty numbers.
TEST(CardDetails, EmptyValuesAreNoFields) {
    const CardDetails details = readCardDetails(
        Svcard("\nVERSION:3.0\nTEL:\nEMAIL: \nADR:;;;;;;\nURL:\nCATEGORIES:,\nORG:;\nEND:VCARD\n"));
    EXPECT_TRUE(details.telephones.empty());
    EXPECT_TRUE(details.emails.empty());
    EXPECT_TRUE(details.addresses.empty());
    EXPECT_TRUE(details.urls.empty());
    EXPECT_TRUE(details.categories.empty());
    EXPECT_TRUE(details.organisation.empty());
}

// Each field written into a card of each version reads back as written, and the line says
// it in the version's form.
TEST(CardDetails, WritesEachFieldInEachVersionsForm) {
    // The picture starts with the four JPEG bytes the read test expects, then text; the expected
    // PHOTO lines end where the value starts, so only each version's head is matched.
    const std::string photo = "\xFF\xD8\xFF\xE0 picture";
    struct Case {
        const char* version;
        std::vector<std::string> lines;  // what the card's text then holds
    } cases[] = {
        {"2.1",
         {"NICKNAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=B0=8F=E6=98=8E",
          "TEL;CELL:+886 912 345 678 ext. 9", "EMAIL;WORK:ann@example.com",
          "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;=E4=BF=A1=E7=BE=A9=E8=B7=AF 1;"
          "Taipei;;110;Taiwan",
          "ORG:Acme\\;Co;Sales", "TITLE:Boss", "BDAY:--04-12", "URL:https://a.example/?x=1,2",
          "CATEGORIES:Friends,Book Club", "PHOTO;ENCODING=BASE64;TYPE=JPEG:"}},
        {"3.0",
         {"NICKNAME:小明", "TEL;TYPE=CELL:+886 912 345 678 ext. 9",
          "EMAIL;TYPE=WORK:ann@example.com", "ADR;TYPE=HOME:;;信義路 1;Taipei;;110;Taiwan",
          "ORG:Acme\\;Co;Sales", "TITLE:Boss", "BDAY:--04-12", "URL:https://a.example/?x=1,2",
          "CATEGORIES:Friends,Book Club", "PHOTO;ENCODING=b;TYPE=JPEG:"}},
        {"4.0",
         {"NICKNAME:小明", "TEL;TYPE=cell:+886 912 345 678 ext. 9",
          "EMAIL;TYPE=work:ann@example.com", "ADR;TYPE=home:;;信義路 1;Taipei;;110;Taiwan",
          "ORG:Acme\\;Co;Sales", "TITLE:Boss", "BDAY:--0412", "URL:https://a.example/?x=1,2",
          "CATEGORIES:Friends,Book Club", "PHOTO:data:image/jpeg;base64,"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The card starts with ORG:Old;Sales, so setOrganisation must replace only the
        // organisation and keep the unit Sales; the ; in "Acme;Co" is written as \; so it stays
        // inside the first part.
        Svcard card("\nVERSION:" + std::string(c.version) + "\nFN:Ann\nORG:Old;Sales\nEND:VCARD\n");
        // The card's form decides how birthdayValue writes the date: --04-12 in 2.1 and 3.0,
        // --0412 in 4.0, as the expected lines show.
        const ValueForm form = card.valueForm();
        // setSingleProperty stands for the one line of its name, while addProperty adds a line
        // beside any already there.
        EXPECT_TRUE(setSingleProperty(card, textValue("NICKNAME", "小明")));
        EXPECT_TRUE(card.addProperty(telephoneValue("+886 912 345 678 ext. 9", {"CELL"})));
        EXPECT_TRUE(card.addProperty(emailValue("ann@example.com", {"WORK"})));
        // The address is given in ADR order, the street third, locality fourth, postcode sixth and
        // country seventh, then its types and a trailing 0.
        EXPECT_TRUE(card.addProperty(
            addressValue({"", "", "信義路 1", "Taipei", "", "110", "Taiwan", {"HOME"}, 0})));
        EXPECT_TRUE(setOrganisation(card, "Acme;Co"));
        EXPECT_TRUE(setSingleProperty(card, textValue("TITLE", "Boss")));
        EXPECT_TRUE(setSingleProperty(card, birthdayValue("--04-12", form)));
        // A URL is a raw value, so its comma stays unescaped in every version.
        EXPECT_TRUE(card.addProperty(urlValue("https://a.example/?x=1,2")));
        EXPECT_TRUE(setCategories(card, {"Friends", "Book Club"}));
        EXPECT_TRUE(setSingleProperty(card, photoValue(photo, "image/jpeg")));
        // Each expected line must start a line of the card's text; 2.1 writes non-ASCII values
        // with CHARSET=UTF-8 and quoted-printable and its types as bare words, 3.0 as TYPE= in
        // upper case, 4.0 in lower case.
        for (const std::string& line : c.lines)
            EXPECT_NE(card.rawText().find("\n" + line), std::string::npos) << line << "\n"
                                                                           << card.rawText();

        // Whatever form the lines took, reading them back gives the values as they were given.
        const CardDetails details = readCardDetails(card);
        EXPECT_EQ(details.nickname, "小明");
        ASSERT_EQ(details.telephones.size(), 1u);
        EXPECT_EQ(details.telephones[0].number, "+886 912 345 678 ext. 9");
        ASSERT_EQ(details.emails.size(), 1u);
        EXPECT_EQ(details.emails[0].address, "ann@example.com");
        ASSERT_EQ(details.addresses.size(), 1u);
        EXPECT_EQ(details.addresses[0].street, "信義路 1");
        // The escaped semicolon reads back inside the first part, and the kept unit follows it.
        EXPECT_EQ(details.organisation, (std::vector<std::string>{"Acme;Co", "Sales"}));
        EXPECT_EQ(details.title, "Boss");
        EXPECT_EQ(details.birthday, "--04-12");
        ASSERT_EQ(details.urls.size(), 1u);
        EXPECT_EQ(details.urls[0].url, "https://a.example/?x=1,2");
        EXPECT_EQ(details.categories, (std::vector<std::string>{"Friends", "Book Club"}));
        ASSERT_TRUE(details.photo);
        EXPECT_EQ(details.photo->bytes, photo);

        // Emptied, each single field goes with its line.
        EXPECT_TRUE(setSingleProperty(card, textValue("TITLE", "")));
        EXPECT_TRUE(setCategories(card, {}));
        EXPECT_TRUE(setSingleProperty(card, photoValue("", "image/jpeg")));
        const CardDetails emptied = readCardDetails(card);
        EXPECT_EQ(emptied.title, "");
        EXPECT_TRUE(emptied.categories.empty());
        EXPECT_FALSE(emptied.photo);
        // The whole text is searched, so no other line may contain TITLE or PHOTO for these checks
        // to show the lines went.
        EXPECT_EQ(card.rawText().find("TITLE"), std::string::npos);
        EXPECT_EQ(card.rawText().find("PHOTO"), std::string::npos);
    }
}

// setOrganisation replaces only the first part of ORG, keeping the units Sales and East, and
// setCategories writes all categories into the first CATEGORIES line and removes the later one,
// even with a TEL line between them.
TEST(CardDetails, TheOrganisationsUnitsStayAndGroupsBecomeOneLine) {
    Svcard card(
        "\nVERSION:3.0\nORG:Old Co;Sales;East\nCATEGORIES:A\nTEL:1\nCATEGORIES:B,C\nEND:VCARD\n");
    EXPECT_TRUE(setOrganisation(card, "New Co"));
    EXPECT_TRUE(setCategories(card, {"A", "D"}));
    EXPECT_EQ(card.rawText(),
              "\nVERSION:3.0\nORG:New Co;Sales;East\nCATEGORIES:A,D\nTEL:1\nEND:VCARD\n");
    // An organisation without units is one piece; emptied, it goes.
    Svcard plain("\nVERSION:3.0\nORG:Old;\nEND:VCARD\n");
    // The trailing empty unit of "Old;" is not kept: the new line is ORG:New.
    EXPECT_TRUE(setOrganisation(plain, "New"));
    EXPECT_EQ(plain.rawText(), "\nVERSION:3.0\nORG:New\nEND:VCARD\n");
    EXPECT_TRUE(setOrganisation(plain, ""));
    EXPECT_EQ(plain.rawText(), "\nVERSION:3.0\nEND:VCARD\n");
    // A birthday that is no date is written as given.
    EXPECT_EQ(birthdayValue("about 1980", ValueForm::of("4.0", true)).parts[0], "about 1980");
    // A date in the 4.0 form is written in basic form, 19850412, while 2.1 keeps the extended
    // form.
    EXPECT_EQ(birthdayValue("1985-04-12", ValueForm::of("4.0", true)).parts[0], "19850412");
    EXPECT_EQ(birthdayValue("1985-04-12", ValueForm::of("2.1", false)).parts[0], "1985-04-12");
}

}  // namespace
}  // namespace qf
