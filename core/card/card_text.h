// The text of one card: a view into the file it was read from (a text in memory or the file
// mapped), shared by every card of that file, until the card is edited and takes a copy of its
// own. A document of many cards thus holds its text once, not once in the file and once more
// in the cards.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace qf {

class CardText {
  public:
    CardText() = default;
    // A view into source, which the text keeps alive.
    CardText(std::shared_ptr<const void> source, std::string_view view)
        : source_(std::move(source)), view_(view) {}

    CardText& operator=(std::string text) {
        auto owned = std::make_shared<std::string>(std::move(text));
        view_ = *owned;
        source_ = std::move(owned);
        owned_ = true;
        return *this;
    }

    std::string_view view() const { return view_; }
    operator std::string_view() const { return view_; }
    // True while the text is a view into the file it was read from.
    bool shared() const { return source_ != nullptr && !owned_; }

    const char* data() const { return view_.data(); }
    std::size_t size() const { return view_.size(); }
    bool empty() const { return view_.empty(); }
    char operator[](std::size_t at) const { return view_[at]; }
    char back() const { return view_.back(); }
    std::size_t find(std::string_view what, std::size_t from = 0) const {
        return view_.find(what, from);
    }

    // Edits: the text becomes the card's own first, and a copy of the card (another thread's,
    // an undo step's) keeps the text as it was.
    void erase(std::size_t at, std::size_t count) { edited(own().erase(at, count)); }
    void replace(std::size_t at, std::size_t count, std::string_view text) {
        edited(own().replace(at, count, text));
    }
    void insert(std::size_t at, std::string_view text) { edited(own().insert(at, text)); }
    CardText& operator+=(std::string_view text) {
        edited(own() += text);
        return *this;
    }

  private:
    // The text as a string of this card's alone: its own one while no copy shares it, else a
    // new one. Copies share an edited text as they share a file's, so copying a card never
    // copies its text.
    std::string& own() {
        if (!owned_ || source_.use_count() != 1) *this = std::string(view_);
        return *const_cast<std::string*>(static_cast<const std::string*>(source_.get()));
    }
    void edited(const std::string& text) { view_ = text; }

    std::shared_ptr<const void> source_;
    std::string_view view_;
    // source_ is a string made for this text (edited or rewritten), not a file's text.
    bool owned_ = false;
};

}  // namespace qf
