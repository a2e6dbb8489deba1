// One imported card, filled field by field from the titled values of a row: the column
// titles decide which field a value goes to, and the card text is written from the fields
// at the end, so a value is never searched for patterns or rewritten by a later column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

class ImportCard {
  public:
    enum class Field : std::uint8_t { none, name, mobile, work, home, note };

    // The field a column title fills. The five keywords come first, in this order, each
    // counting when the title contains it: 名字 name, 手機 mobile, 公司 work, 住家 home,
    // 備註 note. A title without any of them is matched against synonyms, group by group
    // (name, work, home, note, mobile, any telephone as mobile): a Chinese synonym counts
    // when the title contains it, an English one when the trimmed title equals it without
    // regard to case.
    static Field fieldOfTitle(std::string_view title);

    // Starts a new card.
    void clear();
    // Adds a value (in its text form, zero bytes left out) to the field: the first name that
    // is not empty is the name; every telephone value that is not empty gets a line of its
    // own, in column order; a later note goes in front of the earlier one.
    void add(Field field, std::string_view value);
    // The size of the card text that appendTo writes.
    std::size_t textSize() const;
    // Writes the card text: the import template with the fields filled in.
    void appendTo(std::string& out) const;

  private:
    std::string name_;
    std::vector<std::string> mobile_, work_, home_;
    std::size_t mobileCount_ = 0, workCount_ = 0, homeCount_ = 0;
    std::string note_;
};

}  // namespace qf
