// The open contact document: the text loaded last, the pieces it was cut into at every
// "BEGIN:VCARD", the cards, the selection and the path of the vCard file opened last.
// The window's card document (app/document/) owns one and tells the views of its changes;
// quillfold-convert opens one on its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/simple_vcard_parser.h"
#include "spreadsheet/import_result.h"
#include "status.h"

namespace qf {

class MyHomePageState {
  public:
    // A blank vCard 2.1 card without its "BEGIN:VCARD" line (145 code units).
    static constexpr std::string_view newCardTemplate =
        "\nVERSION:2.1\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\n"
        "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\n"
        "TEL;CELL:\n"
        "TEL;WORK:\n"
        "TEL;HOME:\n"
        "END:VCARD\n"
        "\n";

    MyHomePageState();
    // Waits for the cards still being built (see readyCards).
    ~MyHomePageState();
    MyHomePageState(const MyHomePageState&) = delete;
    MyHomePageState& operator=(const MyHomePageState&) = delete;

    // The whole text loaded last (fileText); the document is loaded exactly while it is not
    // empty. The cards view into it.
    void setFileText(std::string text);
    // The same with a text that owner keeps (a mapped file).
    void setFileText(std::shared_ptr<const void> owner, std::string_view text);
    bool isLoaded() const { return !fileText_.empty(); }

    const std::string cardTemplate{newCardTemplate};

    // The cards in display order. The document owns them; a card keeps its address while
    // others are inserted or removed, so views may hold references to it.
    //
    // A large file shows sooner when buildLater is set (the window sets it): openVcfFile
    // builds the first cards (more than any window shows at once) and leaves the rest to
    // other threads, which fill their places in cards while the window draws the list. Until
    // finishCards has returned, only the first readyCards() may be read; every operation below that
    // reads or changes other cards calls finishCards first, and so must code that walks cards
    // directly. Cards still being built are never ticked.
    std::vector<std::unique_ptr<Svcard>> cards;
    bool buildLater = false;
    std::size_t readyCards() const { return pending_ ? ready_ : cards.size(); }
    // Waits until every card is built, writes what their building wrote to the debug console
    // and rethrows what it threw. Returns at once when nothing is being built.
    void finishCards() const;
    // True once no card is being built any more: finishCards then returns at once.
    bool cardsBuilt() const;
    int selectedIndex = -1;
    std::string filePath;
    bool dragging = false;

    void openVcfFile();
    void createNewFile();
    void addCard();
    void uncheckAll();
    void deleteChecked();
    void selectCard(int index);

    // Opens a vCard text as a file at path: fileText, openVcfFile, then filePath. An empty
    // text leaves the cards alone, and the document is no longer loaded.
    void openText(std::string text, std::string path);
    // The same with a text that owner keeps (a mapped file).
    void openText(std::shared_ptr<const void> owner, std::string_view text, std::string path);
    // Steps that can be taken back and done again. A card taken out keeps its address, its text
    // and its tick, so putting it back restores it byte for byte at the place it had.
    struct PlacedCard {
        std::size_t place = 0;
        std::unique_ptr<Svcard> card;
    };
    // The places of the ticked cards, in ascending order; the first atMost of them when the
    // caller knows how many cards are ticked, so that the walk ends at the last one.
    std::vector<std::size_t> checkedPlaces(std::size_t atMost = SIZE_MAX) const;
    // Takes the cards at the given places (ascending, each naming a card) out of the list and
    // returns them in the same order; places that name no card are skipped.
    std::vector<PlacedCard> takeCards(const std::vector<std::size_t>& places);
    // Puts cards taken by takeCards back at their places (the inverse of takeCards).
    void putCards(std::vector<PlacedCard> taken);
    // Gives the card at place the text (and everything read from it) of snapshot, a copy of
    // that card taken earlier; its tick stays as it is. False when place names no card.
    bool restoreCard(std::size_t place, const Svcard& snapshot);

    // Imports the rows of a spreadsheet as cards: of the workbook's "Sheet1", or of its first
    // sheet when none has that name, or of a CSV file when fileName ends in ".csv" (and the
    // bytes are no zip-based workbook). nullopt: no file was chosen, nothing changes. A
    // failure (also written to the debug console) leaves the document exactly as it was;
    // success says how many cards were made and how many empty rows were left out.
    ImportResult openExcel(std::optional<std::string_view> bytes, std::string_view fileName = {});
    // Imported cards' text becomes the document's (filePath stays).
    void openCardText(std::string cardText);

  private:
    struct Pending;

    // The text opened last, and what keeps it: a text in memory or a mapped file.
    std::shared_ptr<const void> fileOwner_;
    std::string_view fileText_;
    // The cards being built on other threads, and how many before them are ready.
    // Waiting for them changes nothing a reader sees, so a const document may wait.
    mutable std::unique_ptr<Pending> pending_;
    std::size_t ready_ = 0;
};

}  // namespace qf
