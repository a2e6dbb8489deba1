/*
 * Reads XML as a stream of start, end and text events, taking its bytes from one buffer or from an
 * XmlSource a piece at a time. next() drives readNext, which looks at the markup at pos_ and hands
 * start and end tags, skipped markup and references to the helpers below. Whenever a token runs
 * past the bytes in hand, atEnd throws NeedMore; next() rewinds to the token's start, readMore
 * keeps the unread tail and appends more, and the token is parsed again. Names, attributes and
 * plain text are views into the bytes in hand, so they hold only until the next call to next().
 */
#include "spreadsheet/xml_pull_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>

#include "text_encoding/utf8.h"

namespace qf::xlsx {
namespace {

// Workbook parts nest a handful of levels; anything far deeper is no spreadsheet.
constexpr std::size_t kMaxDepth = 256;

// How much is read from a source at a time; a token longer than the text in hand doubles it.
constexpr std::size_t kPiece = std::size_t{256} << 10;
// Enough text to tell every kind of markup apart ("<![CDATA[").
constexpr std::size_t kLongestOpening = 9;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The characters that end a name, looked up by byte.
constexpr auto kEndsName = [] {
    // Built at compile time; every byte not listed here maps to false.
    std::array<bool, 256> table{};
    for (const unsigned char c : std::string_view(" \t\r\n/>=<")) table[c] = true;
    return table;
}();

bool endsName(char c) { return kEndsName[static_cast<unsigned char>(c)]; }

std::string_view withoutPrefix(std::string_view name) {
    // rfind takes the last colon, so "x:sheetData" gives "sheetData".
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

XmlPullParser::XmlPullParser(std::string_view xml) : xml_(xml) {
    // The three bytes are the UTF-8 byte-order mark; a BOM never affects base_-based offsets
    // because only pos_ moves.
    if (xml_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

XmlPullParser::XmlPullParser(XmlSource& source) : source_(&source), exhausted_(false) {
    // A source may hand out fewer than three bytes per read, so reading continues until three are
    // in hand or the source ends, letting the byte-order mark be seen whole.
    while (xml_.size() < 3 && readMore()) {
    }
    if (xml_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

void XmlPullParser::fail(const std::string& message) const {
    // base_ + pos_ is the offset in the whole text, not in the current window.
    throw XmlError(message + " at offset " + std::to_string(base_ + pos_));
}

bool XmlPullParser::readMore() {
    if (exhausted_) return false;
    // A failure kept from the previous call is raised only now, after the bytes read before it
    // have been parsed.
    if (sourceFailure_) std::rethrow_exception(std::exchange(sourceFailure_, nullptr));
    const std::size_t kept = xml_.size() - pos_;
    // Room for a piece beyond what is kept, and at least twice what is kept.
    const std::size_t wanted = kept + std::max(kPiece, kept);
    if (wanted > windowSize_) {
        std::unique_ptr<char[]> larger(new char[wanted]);
        if (kept) std::memcpy(larger.get(), xml_.data() + pos_, kept);
        window_ = std::move(larger);
        windowSize_ = wanted;
    } else if (kept && pos_) {
        std::memmove(window_.get(), xml_.data() + pos_, kept);
    }
    // base_ advances by the bytes dropped, so offsets stay measured from the start of the whole
    // text.
    base_ += pos_;
    pos_ = 0;
    // At least as much again as is kept (as far as the source gives it), so that a token cut
    // by a piece's end is read again only as often as its length doubles.
    std::size_t size = kept;
    std::size_t got = 0;
    try {
        do {
            got = source_->read(window_.get() + size, windowSize_ - size);
            size += got;
        } while (got != 0 && size - kept < kept);
    } catch (...) {
        // A failure after some bytes comes once the bytes before it have been read.
        if (size == kept) throw;
        sourceFailure_ = std::current_exception();
        // A nonzero got keeps exhausted_ false, so the next readMore call raises the stored
        // failure.
        got = 1;
    }
    exhausted_ = got == 0;
    xml_ = std::string_view(window_.get(), size);
    return size > kept;
}

XmlPullParser::Event XmlPullParser::next() {
    // The element of the previous end event is popped only now, so depth() still counts it during
    // that end event.
    if (popPending_) {
        open_.pop();
        popPending_ = false;
    }
    if (pendingEnd_) {
        pendingEnd_ = false;
        popPending_ = true;
        return Event::endElement;
    }
    for (;;) {
        const std::size_t start = pos_;
        try {
            return readNext();
        } catch (const NeedMore&) {
            // The token at start runs past the text in hand: read it again with more.
            pos_ = start;
            // Once the source is exhausted, exhausted_ is set and atEnd returns true rather than
            // throwing, so this loop cannot repeat indefinitely.
            readMore();
        }
    }
}

XmlPullParser::Event XmlPullParser::readNext() {
    for (;;) {
        if (atEnd(pos_)) {
            if (!open_.empty()) fail("Unexpected end inside <" + std::string(open_.back()) + ">");
            if (!rootSeen_) fail("No root element");
            return Event::end;
        }
        if (xml_[pos_] != '<') {
            std::size_t lt = xml_.find('<', pos_);
            if (lt == std::string_view::npos) {
                // If no '<' is in hand, more text is requested, so a text event is never cut at a
                // piece boundary; at the true end the text runs to the last byte.
                atEnd(xml_.size());
                lt = xml_.size();
            }
            const std::string_view raw = xml_.substr(pos_, lt - pos_);
            if (open_.empty()) {
                // Between and around the root, only whitespace is allowed, and it produces no
                // event.
                if (!std::all_of(raw.begin(), raw.end(), isSpace)) fail("Text outside the root");
                pos_ = lt;
                continue;
            }
            // References are checked as the text comes, whether it is used or not.
            isPlain_ =
                std::none_of(raw.begin(), raw.end(), [](char c) { return c == '&' || c == '\r'; });
            if (isPlain_) {
                plain_ = raw;
            } else {
                text_.clear();
                appendDecoded(text_, raw, true);
            }
            pos_ = lt;
            return Event::text;
        }
        // With fewer than nine bytes in hand, more is requested so that "<!--" and "<![CDATA[" are
        // not mistaken for other markup.
        if (xml_.size() - pos_ < kLongestOpening) atEnd(xml_.size());
        const std::string_view rest = xml_.substr(pos_);
        const char second = rest.size() > 1 ? rest[1] : '\0';
        if (second != '?' && second != '!' && second != '/') {
            readStartTag();
            return Event::startElement;
        }
        if (second == '?') {
            skipPast("?>", "processing instruction");
        } else if (rest.starts_with("<!--")) {
            skipPast("-->", "comment");
        } else if (rest.starts_with("<![CDATA[")) {
            if (open_.empty()) fail("CDATA outside the root");
            // Nine is the length of "<![CDATA[". The content is not scanned for references.
            const std::size_t end = xml_.find("]]>", pos_ + 9);
            if (end == std::string_view::npos && atEnd(xml_.size())) {
                fail("Unterminated CDATA section");
            }
            const std::string_view raw = xml_.substr(pos_ + 9, end - pos_ - 9);
            isPlain_ = false;
            text_.clear();
            // A "\r\n" pair and a lone "\r" both become "\n": "a\r\nb\rc" gives "a\nb\nc".
            for (std::size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\r') {
                    text_ += '\n';
                    if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
                } else {
                    text_ += raw[i];
                }
            }
            pos_ = end + 3;
            return Event::text;
        } else if (rest.starts_with("<!")) {
            fail("Document type declarations are not accepted");
        } else {
            readEndTag();
            // The element stays in open_ until the next call, as in the empty-element case.
            popPending_ = true;
            return Event::endElement;
        }
    }
}

void XmlPullParser::skipPast(std::string_view terminator, const char* what) {
    // The search starts after the two opening characters "<?" or "<!".
    const std::size_t end = xml_.find(terminator, pos_ + 2);
    if (end == std::string_view::npos && atEnd(xml_.size())) {
        fail(std::string("Unterminated ") + what);
    }
    pos_ = end + terminator.size();
}

void XmlPullParser::readStartTag() {
    ++pos_;  // '<'
    const std::size_t nameStart = pos_;
    while (!atEnd(pos_) && !endsName(xml_[pos_])) ++pos_;
    const std::string_view name = xml_.substr(nameStart, pos_ - nameStart);
    if (name.empty()) fail("Malformed start tag");
    if (open_.empty() && rootSeen_) fail("A second root element");
    attributes_.clear();
    bool empty = false;
    for (;;) {
        while (!atEnd(pos_) && isSpace(xml_[pos_])) ++pos_;
        if (atEnd(pos_)) fail("Unexpected end inside a tag");
        if (xml_[pos_] == '>') {
            ++pos_;
            break;
        }
        if (xml_[pos_] == '/') {
            if (atEnd(pos_ + 1) || xml_[pos_ + 1] != '>') fail("Malformed empty tag");
            pos_ += 2;
            empty = true;
            break;
        }
        const std::size_t attrStart = pos_;
        while (!atEnd(pos_) && !endsName(xml_[pos_])) ++pos_;
        const std::string_view attrName = xml_.substr(attrStart, pos_ - attrStart);
        while (!atEnd(pos_) && isSpace(xml_[pos_])) ++pos_;
        if (attrName.empty() || atEnd(pos_) || xml_[pos_] != '=') {
            fail("Malformed attribute");
        }
        ++pos_;
        while (!atEnd(pos_) && isSpace(xml_[pos_])) ++pos_;
        if (atEnd(pos_) || (xml_[pos_] != '"' && xml_[pos_] != '\'')) {
            fail("Unquoted attribute value");
        }
        const char quote = xml_[pos_];
        // Values are short: a plain loop finds the closing quote and any '<' at once.
        std::size_t close = pos_ + 1;
        bool lessThan = false;
        while (!atEnd(close) && xml_[close] != quote) lessThan |= xml_[close++] == '<';
        // close reaches the end only when atEnd returned true, meaning the source is exhausted.
        if (close == xml_.size()) fail("Unterminated attribute value");
        const std::string_view raw = xml_.substr(pos_ + 1, close - pos_ - 1);
        if (lessThan) fail("'<' in an attribute value");
        // Values are stored raw and decoded only on request; with duplicate names, lookups find
        // the first.
        attributes_.emplace_back(withoutPrefix(attrName), raw);
        pos_ = close + 1;
    }
    open_.push(name);
    rootSeen_ = true;
    // The depth check comes after the push, so 256 open elements are accepted and a 257th fails.
    if (open_.size() > kMaxDepth) fail("Elements nested too deeply");
    localName_ = withoutPrefix(name);
    // An empty element's end event is produced by the next call to next() without reading any
    // bytes.
    pendingEnd_ = empty;
}

void XmlPullParser::readEndTag() {
    pos_ += 2;  // "</"
    const std::size_t nameStart = pos_;
    while (!atEnd(pos_) && !endsName(xml_[pos_])) ++pos_;
    const std::string_view name = xml_.substr(nameStart, pos_ - nameStart);
    while (!atEnd(pos_) && isSpace(xml_[pos_])) ++pos_;
    if (atEnd(pos_) || xml_[pos_] != '>') fail("Malformed end tag");
    ++pos_;
    // The full qualified name must match, so </x:row> does not close <row>.
    if (open_.empty() || open_.back() != name) {
        fail("End tag </" + std::string(name) + "> matches no open element");
    }
    localName_ = withoutPrefix(name);
}

std::string XmlPullParser::attribute(std::string_view localName) const {
    for (const auto& [name, raw] : attributes_) {
        if (name != localName) continue;
        std::string value;
        // An absent attribute and an empty one both give an empty string; hasAttribute tells them
        // apart.
        appendDecoded(value, raw, false);
        return value;
    }
    return {};
}

bool XmlPullParser::attributeInto(std::string_view localName, std::string& out) const {
    out.clear();
    for (const auto& [name, raw] : attributes_) {
        if (name != localName) continue;
        // Without '&', the raw value is copied directly; attribute values get no line-end
        // normalisation.
        if (raw.find('&') == std::string_view::npos) {
            out.assign(raw);
        } else {
            appendDecoded(out, raw, false);
        }
        return true;
    }
    return false;
}

const std::string& XmlPullParser::text() const {
    if (isPlain_) {
        // text_ is mutable, so plain text is copied into it lazily and only when this function is
        // called.
        text_.assign(plain_);
    }
    return text_;
}

void XmlPullParser::appendText(std::string& out) const {
    if (isPlain_) {
        out.append(plain_);
    } else {
        out.append(text_);
    }
}

bool XmlPullParser::hasAttribute(std::string_view localName) const {
    return std::any_of(attributes_.begin(), attributes_.end(),
                       [localName](const auto& attr) { return attr.first == localName; });
}

void XmlPullParser::appendDecoded(std::string& out, std::string_view raw,
                                  bool normaliseLineEnds) const {
    std::size_t start = 0;
    for (;;) {
        const std::size_t special = raw.find_first_of(normaliseLineEnds ? "&\r" : "&", start);
        if (special == std::string_view::npos) {
            out.append(raw, start);
            return;
        }
        out.append(raw, start, special - start);
        if (raw[special] == '\r') {
            out += '\n';
            start = special + 1;
            if (start < raw.size() && raw[start] == '\n') ++start;
            continue;
        }
        const std::size_t semicolon = raw.find(';', special);
        // Twelve bytes from '&' bound the search, so a stray '&' fails early instead of swallowing
        // a long stretch of text.
        if (semicolon == std::string_view::npos || semicolon - special > 12) {
            fail("Unterminated reference");
        }
        const std::string_view name = raw.substr(special + 1, semicolon - special - 1);
        if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "amp") {
            out += '&';
        } else if (name == "quot") {
            out += '"';
        } else if (name == "apos") {
            out += '\'';
        } else if (name.size() > 1 && name[0] == '#') {
            // "&#x41;" gives hex digits "41", code 65, and appends 'A'; "&#;" has a name too short
            // to reach here and fails as unknown.
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            const auto [end, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
                code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                fail("Invalid character reference &" + std::string(name) + ";");
            }
            appendUtf8(out, code);
        } else {
            fail("Unknown reference &" + std::string(name) + ";");
        }
        start = semicolon + 1;
    }
}

}  // namespace qf::xlsx
