// Merging a group of duplicate cards into one, as one step that can be taken back, and the
// preview of what the merged card will hold. The first card merged keeps its place and its
// lines; it gains every telephone number it does not already have (the same number as
// NumberKeys compares them), every e-mail address (case folded), postal address, web site and
// group it lacks, the others' notes joined by " / " where they differ from its own, and the
// nickname, organisation, job title, birthday and photo it has none of; it takes the name of
// the card the user picked. The other merged cards go.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "card/card_details.h"
#include "card/simple_vcard_parser.h"
#include "document/my_home_page_state.h"

namespace qf {

// What the user chose for a group: whose name the merged card keeps, and which cards are
// not the same person and stay out of the merge.
struct MergeChoice {
    std::size_t nameFrom = 0;          // a position in the group (not in the document)
    std::vector<std::size_t> leftOut;  // positions in the group
};

// The merged card of cards (at least one; the first is the one kept), named as
// cards[nameFrom] is. Changes no card. systemRegion: the system locale's region (see
// regionForNumbers).
Svcard mergedCard(const std::vector<const Svcard*>& cards, std::size_t nameFrom,
                  const std::string& systemRegion);

struct MergePreview {
    std::vector<std::size_t> merged;  // document positions merged; the first keeps its place
    Svcard card;                      // the card they become
    CardDetails details;              // what it holds: name, every number, e-mail, note, ...
};

// What merging group (document positions, ascending) with choice gives; none when fewer than
// two cards are left in it or the group does not fit the document.
std::optional<MergePreview> previewMerge(MyHomePageState& document,
                                         const std::vector<std::size_t>& group,
                                         const MergeChoice& choice,
                                         const std::string& systemRegion);

// One merge on a document. apply() and revert() alternate, apply() first; each leaves the
// cards, their texts, ticks and places and the selection as the other found them. The
// removed cards are kept by the merge while it is applied, so a card keeps its address.
class CardMerge {
  public:
    // group: card positions in ascending order, all inside the document; the cards that
    // choice leaves out stay as they are.
    CardMerge(std::vector<std::size_t> group, std::string systemRegion, MergeChoice choice = {});

    // True when the group names two or more cards of a document of cardCount cards, in
    // ascending order without repeats.
    static bool fits(const std::vector<std::size_t>& group, std::size_t cardCount);

    // False (nothing changed) when the cards merged do not fit the document's cards.
    bool apply(MyHomePageState& document);
    void revert(MyHomePageState& document);

    // The positions of the cards merged (the group less the cards left out).
    const std::vector<std::size_t>& group() const { return group_; }

  private:
    std::vector<std::size_t> group_;
    std::string region_;
    std::size_t nameFrom_ = 0;      // a position in group_
    std::optional<Svcard> before_;  // the first card as it was
    std::optional<Svcard> after_;   // the first card merged
    int selectedBefore_ = -1;
    std::vector<std::unique_ptr<Svcard>> removed_;  // group_[1..] in order, while applied
};

}  // namespace qf
