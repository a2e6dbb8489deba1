// The in-memory record of one contact card: its text, its lines and its version, the
// operations that read and edit its name, telephone numbers and note, and its properties
// (card_properties.h) read and edited one by one. All text is UTF-8. Reading a card changes
// its text only to join a name or address written in CJK letters (see Svcard(text)).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "card/card_properties.h"
#include "card/card_text.h"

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
    // Builds the record from one card text (what follows a "BEGIN:VCARD" marker). Never
    // throws; accepts any text. The text is kept as it is, except for a name or an address
    // written in CJK letters (Han, Kana, Hangul) and no letter of another script: where N and
    // FN both are, N's pieces are joined into its given-name piece family first (N:陳;大文;;;
    // becomes N:;陳大文;;;) and an FN of the same letters becomes the joined name; an ADR
    // gets region, locality, street, extended address and post office box joined into its
    // street piece. Phones show such names and addresses in the order their readers expect.
    explicit Svcard(std::string text);
    // The same record built from a view of the text, which is copied unless it is rewritten.
    struct FromPiece {};
    static constexpr FromPiece fromPiece{};
    Svcard(FromPiece, std::string_view text);
    // The same, the text a view into source, which the card keeps alive: a document builds
    // its cards from views into the loaded file, and a card copies its text only when it is
    // rewritten or edited.
    Svcard(FromPiece, std::string_view text, std::shared_ptr<const void> source);

    // The card's text, without copying it.
    std::string_view textView() const { return rawText_.view(); }
    // A copy of the card's text.
    std::string rawText() const { return std::string(rawText_.view()); }
    // The text as held: a copy shares the loaded file's bytes while the card is unedited, so
    // another thread may read it while the card changes.
    const CardText& text() const { return rawText_; }
    // Made from rawText() when first asked for: a document of many cards builds no line
    // strings for the cards nobody reads.
    const std::vector<std::string>& lines() const {
        makeLines();
        return cache().lines;
    }
    // The VERSION line's value ("3.0" for a card without one).
    const std::string& version() const;
    // True when a VERSION line says 3.0 or 4.0: the card's text values then carry escapes.
    bool textEscapes() const { return textEscapes_; }
    // Calls visit with every element that lines() holds or would hold, in order, and keeps
    // nothing it made for that: a search may read every card of a long document without
    // every card building its line strings.
    void forEachLine(const std::function<void(std::string_view)>& visit) const;
    // The same visit, and name1(): the text is split into its lines once for both. visit
    // must not ask a card for its name.
    std::string forEachLineAndName1(const std::function<void(std::string_view)>& visit) const;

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

    // How the card's values are written: by its version.
    ValueForm valueForm() const;

    // Read properties.
    // The name the card is shown by (list, editor, search, export, duplicates): FN's value
    // when it is not empty; else N's pieces in the order of their script (CJK: family and
    // given name without space; others: prefix, given, additional, family, suffix with
    // spaces); else the empty text (the views show "Empty"). Decoded, unescaped, on one line
    // and trimmed.
    std::string name1() const;
    // The raw value of the first line beginning with "NOTE"; none when there is none.
    std::optional<std::string> note() const;
    // The note as the editor shows it: the first NOTE property's value decoded, and
    // unescaped for versions 3.0 and 4.0; the empty text when there is none.
    std::string noteText() const;
    // The FN value, decoded, unescaped, on one line and trimmed; the empty text when none.
    std::string formattedName() const;
    // The telephone lines, in order (none for a card without one); re-splits lines().
    std::vector<TelephoneEntry> typedTelephone();

    // Editing operations.
    // The name typed into the one name field: FN as typed; N split as the name's script has
    // it (CJK letters only: the whole name in the given-name piece and no family name;
    // otherwise the last word the family name, the words before it the given names, one word
    // a given name), its other pieces kept. A card without N or FN gains the line beside the
    // other (both before END:VCARD when it has neither). The empty name leaves N:;;;; and
    // FN: (the card is shown "Empty"). The name as name1() reads it changes nothing.
    void modifyName(const std::string& name);
    // Writes number as the value of the property whose first line is lines()[index], in the
    // card's form; the empty number removes the property's lines. Every other line keeps its
    // bytes. False (and nothing changed) when index lies outside lines().
    bool modifyPhone(int index, const std::string& number);
    // Writes the note, first adding an empty NOTE line before "END:VCARD" when there is none.
    void modifyInfo(const std::string& text);
    // Inserts line before element index of a fresh split of rawText() (splitLines), or at
    // the end when index is past the last, and rebuilds rawText() from the lines.
    void insertLine(std::size_t index, const std::string& line);
    // Writes the note as the editor shows it (noteText()) into the first NOTE property, in
    // the card's form (escaped for versions 3.0 and 4.0, quoted-printable for 2.1 where it
    // is not plain ASCII on one line), adding one before END:VCARD when there is none. The
    // empty text removes the NOTE line; the note as loaded changes nothing.
    void modifyNote(const std::string& text);

    // The property level (card_properties.h). Indexes count the properties of properties()
    // read at the time; every edit leaves the bytes of all other properties as they are.
    std::vector<CardProperty> properties() const;
    std::optional<std::size_t> firstPropertyIndex(std::string_view name) const;
    // Replaces property index by value, written in the card's form; an empty value removes
    // it. False when index lies outside properties().
    bool setProperty(std::size_t index, const PropertyValue& value);
    // Adds value after the last property of its name (and the lines of that one's group), or
    // before END:VCARD, adding an END line to a card cut off before one. False (nothing
    // added) for an empty value.
    bool addProperty(const PropertyValue& value);
    bool removeProperty(std::size_t index);

    // The raw lines of rawText() that one element of lines() was made from.
    struct LineSpan {
        std::size_t first = 0;
        std::size_t last = 0;
    };

  private:
    // What lines() is still to be made from, when anything asks for it.
    enum class PendingLines : unsigned char {
        none,              // the lines are up to date
        split,             // a plain split of rawText_
        cleanedAndJoined,  // rawText_ cleaned and joined as on construction
    };
    void build(std::string_view text, std::string* owned,
               std::shared_ptr<const void> source = nullptr);
    void makeLines() const;
    // rawText_ was edited in place: the lines are made from it again when next asked for.
    void textChanged();
    // Where the first END:VCARD line starts in rawText_.
    std::optional<std::size_t> endLineStart() const;
    void setLinesFromRawText();
    void setRawTextFromLines();
    LineSpan spanOfLine(std::size_t index) const;

    // A value held on the heap only once it is made, and copied with the record: a document
    // of many cards keeps a small record for each card nobody reads or edits.
    template <class T>
    class Boxed {
      public:
        Boxed() = default;
        Boxed(const Boxed& other) : value_(other.value_ ? new T(*other.value_) : nullptr) {}
        Boxed& operator=(const Boxed& other) {
            if (this != &other) value_.reset(other.value_ ? new T(*other.value_) : nullptr);
            return *this;
        }
        Boxed(Boxed&&) noexcept = default;
        Boxed& operator=(Boxed&&) noexcept = default;
        ~Boxed() = default;

        T* get() const { return value_.get(); }
        T* make() {
            if (!value_) value_.reset(new T());
            return value_.get();
        }
        void reset() { value_.reset(); }

      private:
        std::unique_ptr<T> value_;
    };

    // The lines made from rawText_ (lines()) and how they map onto its raw lines.
    struct LineCache {
        std::vector<std::string> lines;
        // For each element of lines, the raw lines of rawText_ it stands for; empty when
        // element i is raw line i (lines is a plain split of rawText_ or was joined from
        // elements without line breaks).
        std::vector<LineSpan> spans;
        // True while lines equals a fresh split of rawText_.
        bool splitOfRawText = false;
    };
    LineCache& cache() const { return *lineCache_.make(); }

    // The version as written, held as a mark for the usual ones.
    enum class KnownVersion : unsigned char { v21, v30, v40, other };
    void setVersion(std::string version);

    CardText rawText_;
    mutable Boxed<LineCache> lineCache_;
    Boxed<std::string> otherVersion_;  // the version when knownVersion_ is other
    mutable PendingLines pendingLines_ = PendingLines::none;
    KnownVersion knownVersion_ = KnownVersion::v30;
    // True when a VERSION line says 3.0 or 4.0: values then carry text escapes.
    bool textEscapes_ = false;

  public:
    // (Declared last, beside the other small members, to keep the record small.)
    bool checked = false;  // the contact list's tick; the record never reads it
    // False for the text in front of a file's first "BEGIN:VCARD" (all of a file without one):
    // saving writes it back without a marker while it comes first.
    bool marked = true;
};

}  // namespace qf
