// The text of one card: a view into the file it was read from (a text in memory or the file
// mapped), shared by every card of that
// file, until the card is edited and takes a copy of its own. A document of many cards thus
// holds its text once, not once in the file and once more in the cards.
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
        owned_ = std::move(text);
        source_.reset();
        view_ = {};
        return *this;
    }

    std::string_view view() const { return source_ ? view_ : std::string_view(owned_); }
    operator std::string_view() const { return view(); }
    // True while the text is a view into the file it was read from.
    bool shared() const { return source_ != nullptr; }

    const char* data() const { return view().data(); }
    std::size_t size() const { return view().size(); }
    bool empty() const { return view().empty(); }
    char operator[](std::size_t at) const { return view()[at]; }
    char back() const { return view().back(); }
    std::size_t find(std::string_view what, std::size_t from = 0) const {
        return view().find(what, from);
    }

    // Edits: the text becomes the card's own first.
    void erase(std::size_t at, std::size_t count) { own().erase(at, count); }
    void replace(std::size_t at, std::size_t count, std::string_view text) {
        own().replace(at, count, text);
    }
    void insert(std::size_t at, std::string_view text) { own().insert(at, text); }
    CardText& operator+=(std::string_view text) {
        own() += text;
        return *this;
    }

  private:
    std::string& own() {
        if (source_) {
            owned_.assign(view_);
            source_.reset();
            view_ = {};
        }
        return owned_;
    }

    std::string owned_;
    std::shared_ptr<const void> source_;
    std::string_view view_;
};

}  // namespace qf
