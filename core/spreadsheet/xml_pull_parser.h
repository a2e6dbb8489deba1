// A small streaming XML reader for the large parts of a workbook (sheets, shared strings):
// it walks a UTF-8 buffer event by event and keeps nothing but the open elements, where a
// document tree of a 100,000-row sheet would take several times the sheet's size.
//
// It checks well-formedness as far as reading needs: tags nest and match, attributes are
// quoted, references are known, the text ends inside no markup. Document type declarations
// are refused, so no entity is ever defined or expanded. Malformed input throws XmlError.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf::xlsx {

struct XmlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class XmlPullParser {
  public:
    enum class Event { startElement, endElement, text, end };

    // xml must outlive the parser; a UTF-8 byte-order mark at its start is skipped.
    explicit XmlPullParser(std::string_view xml);

    // The next event. An empty element ("<c/>") gives a start and an end event.
    Event next();

    // Of the current start or end element: its name without a namespace prefix.
    std::string_view localName() const { return localName_; }
    // Of the current start element: the value of the attribute with this local name, with its
    // references decoded; empty when there is none.
    std::string attribute(std::string_view localName) const;
    bool hasAttribute(std::string_view localName) const;
    // The same value, put into out (which keeps its storage); false, with out empty, when
    // there is no such attribute.
    bool attributeInto(std::string_view localName, std::string& out) const;
    // Of the current text event: the character data with references decoded and line ends
    // normalised to "\n" (a CDATA section comes as a text event of its own).
    const std::string& text() const;
    // Appends the same text to out, without copying it in between when it holds no
    // reference and no carriage return.
    void appendText(std::string& out) const;
    // The number of elements open around the current event; a start or end event counts its
    // own element.
    std::size_t depth() const { return open_.size(); }
    std::size_t offset() const { return pos_; }

  private:
    [[noreturn]] void fail(const std::string& message) const;
    void readStartTag();
    void readEndTag();
    void skipPast(std::string_view terminator, const char* what);
    void appendDecoded(std::string& out, std::string_view raw, bool normaliseLineEnds) const;

    std::string_view xml_;
    std::size_t pos_ = 0;
    std::vector<std::string_view> open_;  // qualified names of the open elements
    bool rootSeen_ = false;
    bool pendingEnd_ = false;  // an empty element's end event is due
    bool popPending_ = false;  // the element of the last end event is still in open_
    std::string_view localName_;
    std::vector<std::pair<std::string_view, std::string_view>> attributes_;  // local name, raw
    // The text of a text event: plain_ when it is the raw text as it stands (no reference
    // and no carriage return in it), else decoded in text_.
    std::string_view plain_;
    bool isPlain_ = false;
    mutable std::string text_;
};

}  // namespace qf::xlsx
