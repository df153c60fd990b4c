#pragma once

#include <QString>

namespace larkspan {

// The reversible scrambling of the sample-file record. Codes 1 to 255 are shifted
// by the key's codes with wrap-around inside 1..255. Characters above 255 cannot
// take that shift and still round-trip, so each is rotated by the same key code
// inside its own class: the other characters of the Basic Multilingual Plane
// (256..0xFFFF without surrogates) or the supplementary planes. A surrogate pair
// counts as one character and stays a pair; a lone surrogate is kept as it is.
// So the result is a valid string of as many characters, and every path comes back.
//
// Both yield to the event loop once per character. A text of 32,767 characters
// (counted as code points) or more fails with Failure(6, "Overflow").
QString ScrambleText(const QString& text, const QString& key);
QString UnscrambleText(const QString& text, const QString& key);

}  // namespace larkspan
