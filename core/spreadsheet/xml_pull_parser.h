// A small streaming XML reader for the large parts of a workbook (sheets, shared strings):
// it walks UTF-8 text event by event and keeps nothing but the open elements, where a
// document tree of a 100,000-row sheet would take several times the sheet's size. The text
// is one buffer in memory, or comes from an XmlSource piece by piece: the reader then holds
// only the piece it is in (and the whole of a token that a piece's end cuts).
//
// It checks well-formedness as far as reading needs: tags nest and match, attributes are
// quoted, references are known, the text ends inside no markup. Document type declarations
// are refused, so no entity is ever defined or expanded. Malformed input throws XmlError.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf::xlsx {

struct XmlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Hands the text of a document out in pieces, in order.
class XmlSource {
  public:
    virtual ~XmlSource() = default;
    // Copies up to size bytes of what follows into `into` and returns how many; 0 only at
    // the end. Its failures pass through the parser to whoever reads.
    virtual std::size_t read(char* into, std::size_t size) = 0;
};

class XmlPullParser {
  public:
    enum class Event { startElement, endElement, text, end };

    // xml must outlive the parser; a UTF-8 byte-order mark at its start is skipped.
    explicit XmlPullParser(std::string_view xml);
    // The text read from source as the events need it; source must outlive the parser. The
    // events are those of the whole text in one buffer: a text event is never cut.
    explicit XmlPullParser(XmlSource& source);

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
    std::size_t offset() const { return base_ + pos_; }

  private:
    struct NeedMore {};  // a token runs past the piece in hand
    [[noreturn]] void fail(const std::string& message) const;
    // True when p is past the text in hand, and that text is all there is; throws NeedMore
    // when more may follow, so that the token is read again with more of the text.
    bool atEnd(std::size_t p) const {
        if (p < xml_.size()) return false;
        if (!exhausted_) throw NeedMore{};
        return true;
    }
    // Keeps the text from pos_ on and reads more behind it; false at the source's end.
    bool readMore();
    Event readNext();
    void readStartTag();
    void readEndTag();
    void skipPast(std::string_view terminator, const char* what);
    void appendDecoded(std::string& out, std::string_view raw, bool normaliseLineEnds) const;

    std::string_view xml_;  // the text in hand
    std::size_t pos_ = 0;
    XmlSource* source_ = nullptr;
    bool exhausted_ = true;           // xml_ reaches the end of the text
    std::size_t base_ = 0;            // offset of xml_ in the whole text
    std::unique_ptr<char[]> window_;  // holds xml_ when it comes from a source
    std::size_t windowSize_ = 0;
    std::exception_ptr sourceFailure_;  // thrown by the source after the bytes in hand
    // The qualified names of the open elements, one after the other in one string, so that
    // they outlive the text in hand and an element costs no string of its own.
    class OpenNames {
      public:
        bool empty() const { return starts_.empty(); }
        std::size_t size() const { return starts_.size(); }
        std::string_view back() const { return std::string_view(names_).substr(starts_.back()); }
        void push(std::string_view name) {
            starts_.push_back(names_.size());
            names_ += name;
        }
        void pop() {
            names_.resize(starts_.back());
            starts_.pop_back();
        }

      private:
        std::string names_;
        std::vector<std::size_t> starts_;
    };
    OpenNames open_;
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
