// One imported card, filled field by field from the titled values of a row: the column
// titles decide which field a value goes to, and the card text is written from the fields
// at the end, so a value is never searched for patterns or rewritten by a later column.
//
// Besides the titles of Quillfold's own table (名字, 手機, 公司, 住家, 備註 and their synonyms),
// the columns of the CSV files address books export are known: Google Contacts' ("Given Name",
// "First Name", "Phone 1 - Type" with "Phone 1 - Value", "E-mail 1 - Value", "Address 1 -
// City", "Labels", ...) and Outlook's ("First Name", "Business Fax", "Pager", "E-mail Address",
// "Home Street", "Categories", ...), and the titles of the other fields of a card (電子郵件,
// 地址, 機構, 職稱, 生日, 網站, 群組 and their English and Simplified Chinese forms).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

class ImportCard {
  public:
    enum class Field : std::uint8_t {
        none,
        name,
        mobile,
        work,
        home,
        note,
        // The parts of a structured name.
        given,
        family,
        middle,
        prefix,
        suffix,
        nickname,
        phone,      // a telephone of the column's type, or of its type column's
        phoneType,  // the type of the telephones of the same number ("Phone 1 - Type")
        email,
        emailType,
        address,  // a whole address in one text
        street,
        locality,
        region,
        postcode,
        country,
        pobox,
        extended,
        addressType,
        organization,
        department,
        jobTitle,
        birthday,
        url,
        groups,
        photo,
        ignored,  // holds nothing a card lacks: another column carries it ("E-mail Type")
    };

    // Where a column's values go: the field, the number that pairs a value with its type
    // column ("Phone 2 - Value" with "Phone 2 - Type"), and the vCard type words of a
    // telephone, e-mail or address column that names its kind ("Business Fax": "WORK;FAX").
    struct Column {
        Field field = Field::none;
        std::uint16_t index = 0;
        std::string_view type;
    };

    // The column of a title. The five keywords come first, in this order, each counting when
    // the title contains it: 名字 name, 手機 mobile, 公司 work, 住家 home, 備註 note. A title
    // without any of them is matched against synonyms, group by group (name, work, home,
    // note, mobile, any telephone as mobile): a Chinese synonym counts when the title
    // contains it, an English one when the trimmed title equals it without regard to case.
    // Then the titles of the other fields and of the address books' layouts, equal to the
    // trimmed title without regard to case.
    static Column columnOfTitle(std::string_view title);
    static Field fieldOfTitle(std::string_view title) { return columnOfTitle(title).field; }
    // True for a field that puts a value on the card (not a type column, not an ignored one).
    static bool fills(Field field) {
        return field != Field::none && field != Field::ignored && field != Field::phoneType &&
               field != Field::emailType && field != Field::addressType;
    }

    // Starts a new card.
    void clear();
    // Adds a value (in its text form, zero bytes left out) to the column's field: the first
    // name that is not empty is the name; every telephone value that is not empty gets a line
    // of its own, in column order; a later note goes in front of the earlier one.
    void add(const Column& column, std::string_view value);
    void add(Field field, std::string_view value) { add(Column{field, 0, {}}, value); }
    // The size of the card text that appendTo writes.
    std::size_t textSize() const;
    // Writes the card text: the import template with the fields filled in. A card of
    // Quillfold's own table gives the template's lines alone; the other fields add lines.
    void appendTo(std::string& out) const;

  private:
    struct Typed {
        std::uint16_t index = 0;
        std::string type;  // the column's type words, or empty
        std::string value;
    };
    struct TypeOf {
        Field field;
        std::uint16_t index;
        std::string words;
    };
    struct AddressPart {
        std::uint16_t index = 0;
        std::string type;
        Field field;
        std::string value;
    };
    std::string text() const;
    std::string typeOf(Field typeField, const Typed& value) const;

    std::string name_;
    std::vector<std::string> mobile_, work_, home_;
    std::size_t mobileCount_ = 0, workCount_ = 0, homeCount_ = 0;
    std::string note_;
    // Every other field: empty on the cards of Quillfold's own table.
    bool more_ = false;
    std::string given_, family_, middle_, prefix_, suffix_, nickname_;
    std::vector<Typed> phones_, emails_;
    std::vector<TypeOf> types_;
    std::vector<AddressPart> addressParts_;
    std::string organization_, department_, jobTitle_, birthday_, photo_;
    std::vector<std::string> urls_, groups_;
};

}  // namespace qf
