// Merging a group of duplicate cards into its first card, as one step that can be taken
// back: the first card keeps its name, gains every telephone line of the others whose
// number it does not already have (the same number as NumberKeys compares them) and the
// others' notes, joined by " / " where they differ from its own; the other cards go.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "card/simple_vcard_parser.h"
#include "document/my_home_page_state.h"

namespace qf {

// The merged text of the first card, without touching any card: first gains the lines and
// notes of others, in order.
Svcard mergedCard(const Svcard& first, const std::vector<const Svcard*>& others,
                  const std::string& region);

// One merge on a document. apply() and revert() alternate, apply() first; each leaves the
// cards, their texts, ticks and places and the selection as the other found them. The
// removed cards are kept by the merge while it is applied, so a card keeps its address.
class CardMerge {
  public:
    // group: card positions in ascending order, two or more, all inside the document.
    CardMerge(std::vector<std::size_t> group, std::string region);

    // True when the group names two or more cards of a document of cardCount cards, in
    // ascending order without repeats.
    static bool fits(const std::vector<std::size_t>& group, std::size_t cardCount);

    // False (nothing changed) when the group does not fit the document's cards.
    bool apply(MyHomePageState& document);
    void revert(MyHomePageState& document);

    const std::vector<std::size_t>& group() const { return group_; }

  private:
    std::vector<std::size_t> group_;
    std::string region_;
    std::optional<Svcard> before_;  // the first card as it was
    std::optional<Svcard> after_;   // the first card merged
    int selectedBefore_ = -1;
    std::vector<std::unique_ptr<Svcard>> removed_;  // group_[1..] in order, while applied
};

}  // namespace qf
