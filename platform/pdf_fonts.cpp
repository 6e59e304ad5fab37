/*
 * Chooses a font whose text can be read back from a PDF. readable_font adds the plain face as a
 * fallback and asks face_garbles_text about the result. On a clash it keeps the plain face alone.
 */
#include "platform/pdf_fonts.h"

#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QStringList>

namespace platform {

QString plain_cjk_face() { return QStringLiteral("WenQuanYi Micro Hei Mono"); }

bool face_garbles_text(const QFont& font, const QString& text) {
    if (text.isEmpty()) return false;
    // Glyphs each face shares with a radical, found once per face.
    static QHash<QString, QSet<quint32>> shared_glyphs_of_face;
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return false;
    // The size is left out because glyph indexes do not depend on it, so one entry serves all
    // sizes.
    const QString key = raw.familyName() + QLatin1Char('/') + raw.styleName();
    auto found = shared_glyphs_of_face.find(key);
    if (found == shared_glyphs_of_face.end()) {
        QSet<quint32> glyphs;
        for (char32_t radical = 0x2E80; radical <= 0x2FDF; ++radical)
            for (quint32 glyph : raw.glyphIndexesForString(QString::fromUcs4(&radical, 1)))
                if (glyph != 0) glyphs.insert(glyph);
        found = shared_glyphs_of_face.insert(key, glyphs);
    }
    if (found->isEmpty()) return false;
    // Glyph 0 stands for a missing character, so it is no sign of sharing.
    for (quint32 glyph : raw.glyphIndexesForString(text))
        if (glyph != 0 && found->contains(glyph)) return true;
    return false;
}

QFont readable_font(const QFont& font, const QString& text) {
    QFont readable = font;
    QStringList faces = font.families();
    if (faces.isEmpty()) faces << font.family();
    // Removed first so that the plain face is listed once, at the end, even if the caller named
    // it.
    faces.removeAll(plain_cjk_face());
    faces << plain_cjk_face();
    readable.setFamilies(faces);
    if (face_garbles_text(readable, text)) readable.setFamilies({plain_cjk_face()});
    return readable;
}

}  // namespace platform
