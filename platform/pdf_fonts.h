// Faces for text that must read back from a PDF as it was printed.
//
// Many CJK faces draw a radical (U+2E80..U+2FDF, for example KANGXI RADICAL
// RICE) and its ordinary character (米) with one glyph. A PDF's text layer
// maps each glyph back to the lowest code point that uses it, so text in such
// a face reads back as "⽶饭" and a search for "米饭" finds nothing.
#pragma once

#include <QFont>
#include <QString>

namespace platform {

// A fixed-pitch CJK face whose Chinese characters are two half widths wide
// and whose character map gives every glyph one character only.
QString plain_cjk_face();

// True when the font draws a character of the text with a glyph it shares
// with a radical.
bool face_garbles_text(const QFont& font, const QString& text);

// The font a text is drawn and measured in: the given font with the plain
// face as its first fallback for characters the font lacks, or the plain face
// alone (same size and style) when the font would garble the text.
QFont readable_font(const QFont& font, const QString& text);

}  // namespace platform
