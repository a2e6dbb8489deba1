// How well a text reads as words of a language, for ranking the encodings a file of unknown
// encoding could be in: the same bytes read in the wrong encoding give characters no one
// writes together (rare Chinese characters, Thai vowels without their consonant, Cyrillic
// letters of random case, runs of accented letters without any plain one), while the right
// encoding gives the common characters of names, addresses and notes.
#pragma once

#include <cstddef>
#include <string_view>

namespace qf {

// The score of a text (UTF-8) per byte beyond ASCII of the bytes it was read from: about 2 for
// text that reads well (common Chinese characters, kana, common Hangul syllables, Latin letters
// with accents inside words, Cyrillic, Greek and Thai words as they are spelled), 0 or below
// for text that does not. ASCII counts for nothing either way.
double readingScore(std::string_view utf8, std::size_t eightBitBytes);

// True for the Chinese characters most used in names, addresses and notes (Simplified,
// Traditional and the Japanese forms), and for the most used Hangul syllables.
bool isCommonHan(char32_t c);
bool isCommonHangul(char32_t c);

}  // namespace qf
