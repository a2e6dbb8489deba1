// The in-memory record of one contact card: its text, its lines and its version,
// with the normalisation applied on reading and the operations that read and edit
// its name, telephone numbers and note. All text is UTF-8.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf {

// One telephone line of a card, as typedTelephone() reads it.
struct TelephoneEntry {
    int lineIndex = 0;               // position of the line in Svcard::lines()
    std::string number;              // the number, or "TEL" + rest of line when none was found
    std::vector<std::string> types;  // words of telephoneTypes found in the line, table order
    // False when the line holds no number: number is then only the line's written form.
    bool hasNumber = true;

    bool operator==(const TelephoneEntry&) const = default;
};

// Written form of an entry, e.g. "[4, 555-0100, [CELL]]"; the views use it as row identity.
std::string toString(const TelephoneEntry& entry);
// Written form of a list of entries, e.g. "[[4, 555-0100, [CELL]]]"; "[]" when empty.
std::string toString(const std::vector<TelephoneEntry>& entries);

// The fixed table of telephone type words, in order.
extern const std::vector<std::string_view> telephoneTypes;

// Splits a text into lines at CR LF, lone CR or lone LF. The terminators are not part of
// the lines; what follows the last terminator is a line only when it is not empty.
std::vector<std::string> splitLines(std::string_view text);

class Svcard {
  public:
    // Builds the record from one card text (what follows a "BEGIN:VCARD" marker) and
    // normalises its N, FN and ADR lines in place. Never throws; accepts any text.
    explicit Svcard(std::string text);
    // The same record built from a view of the text, which is copied only when nothing in
    // it is rewritten: a document builds its cards from views into the loaded file.
    struct FromPiece {};
    static constexpr FromPiece fromPiece{};
    Svcard(FromPiece, std::string_view text);

    const std::string& rawText() const { return rawText_; }
    // Made from rawText() when first asked for: a document of many cards builds no line
    // strings for the cards nobody reads.
    const std::vector<std::string>& lines() const {
        makeLines();
        return lines_;
    }
    const std::string& version() const { return version_; }
    // True when a VERSION line says 3.0 or 4.0: the card's text values then carry escapes.
    bool textEscapes() const { return textEscapes_; }
    // Calls visit with every element that lines() holds or would hold, in order, and keeps
    // nothing it made for that: a search may read every card of a long document without
    // every card building its line strings.
    void forEachLine(const std::function<void(std::string_view)>& visit) const;

    bool checked = false;  // the contact list's tick; the record never reads it

    // Lookup helpers over lines(); prefix match is ASCII case-insensitive.
    std::optional<std::string> getWordOfPrefix(std::string_view prefix) const;
    std::optional<std::size_t> getLineIndexOfPrefix(std::string_view prefix) const;
    std::vector<std::pair<int, std::string>> getWordsOfPrefix(std::string_view prefix) const;

    // The value of a line: the text after its first ":"; none when there is no ":" or
    // nothing follows it.
    static std::optional<std::string> _strip(const std::optional<std::string>& text);
    // Quoted-printable decoding read as strict UTF-8; the argument unchanged when the
    // result would not be valid UTF-8.
    static std::string decodeQuotedPrintable(std::string_view text);

    // Read properties.
    // The name the list and the editor show: the given-name piece of the first line that
    // begins with "N"; for a card without an N line, its FN value. Decoded, and for versions
    // 3.0 and 4.0 unescaped (a line break shown as a space).
    std::string name1() const;
    // The raw value of the first line beginning with "NOTE"; none when there is none.
    std::optional<std::string> note() const;
    // The note as the editor shows it: decoded, and unescaped for versions 3.0 and 4.0; the
    // empty text when there is none.
    std::string noteText() const;
    // The FN value, decoded, unescaped and trimmed of blanks; the empty text when none.
    std::string formattedName() const;
    // May add a "TEL;CELL:" line to a card without telephone lines; re-splits lines().
    std::vector<TelephoneEntry> typedTelephone();

    // Editing operations.
    // Writes name as the given-name piece of the N line and rewrites FN from it; changes
    // nothing when the N value has fewer than four pieces or when the N or FN line would
    // then hold a line break. Versions 3.0 and 4.0 get the name escaped (the name as name1()
    // reads it goes back as the card held it). A card without an N line gets one, N:;name;;;,
    // before END:VCARD (or before a NOTE or NICKNAME line that would hide it), and its FN
    // line is rewritten (or added); the name as name1() reads it changes nothing there.
    void modifyName(const std::string& name);
    // Replaces the value of lines()[index] and rebuilds rawText() from lines(). False (and
    // nothing changed) when index lies outside lines().
    bool modifyPhone(int index, const std::string& number);
    // Writes the note, first adding an empty NOTE line before "END:VCARD" when there is none.
    void modifyInfo(const std::string& text);
    // Inserts line before element index of a fresh split of rawText() (splitLines), or at
    // the end when index is past the last, and rebuilds rawText() from the lines.
    void insertLine(std::size_t index, const std::string& line);
    // Writes the note as the editor shows it (noteText()): escaped for versions 3.0 and 4.0,
    // where the note as loaded goes back with its escapes as the card held them; line breaks
    // that are not escaped are written in quoted-printable form.
    void modifyNote(const std::string& text);

    // The raw lines of rawText() that one element of lines() was made from.
    struct LineSpan {
        std::size_t first = 0;
        std::size_t last = 0;
    };

  private:
    // What lines_ is still to be made from, when anything asks for it.
    enum class PendingLines : unsigned char {
        none,              // lines_ is up to date
        split,             // a plain split of rawText_
        cleanedAndJoined,  // rawText_ cleaned and joined as on construction
    };
    void build(std::string_view text, std::string* owned);
    void makeLines() const;
    void addName(const std::string& name);
    void setLinesFromRawText();
    void setRawTextFromLines();
    LineSpan spanOfLine(std::size_t index) const;

    std::string rawText_;
    mutable std::vector<std::string> lines_;
    std::string version_;
    // For each element of lines_, the raw lines of rawText_ it stands for; empty when
    // element i is raw line i (lines_ is a plain split of rawText_ or was joined from
    // elements without line breaks).
    mutable std::vector<LineSpan> spans_;
    // True while lines_ equals a fresh split of rawText_.
    mutable bool linesAreSplitOfRawText_ = false;
    mutable PendingLines pendingLines_ = PendingLines::none;
    // True when a VERSION line says 3.0 or 4.0: values then carry text escapes.
    bool textEscapes_ = false;
};

}  // namespace qf
