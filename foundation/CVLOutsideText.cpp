#include "CVLOutsideText.h"

#include <algorithm>

namespace {
const QChar kEllipsis(0x2026);

// Format characters (category Cf) act on the text around them without a glyph of their own:
// marks that reorder it (U+200E, U+200F, U+061C), invisible joiners and breaks (U+200B-U+200D,
// U+2060, U+FEFF), a hyphen shown only at a break (U+00AD), tag characters. Shown raw, they hide
// or disguise what the reader is told, as the bidirectional controls (also Cf) do.
bool NeedsEscape(char32_t c)
{
    return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           QChar::category(static_cast<uint>(c)) == QChar::Other_Format;
}

QString Escape(char32_t c)
{
    if (c == '\n')
        return QStringLiteral("\\n");
    if (c == '\r')
        return QStringLiteral("\\r");
    const bool small = c < 0x80;
    return (small ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
           QString::number(static_cast<unsigned>(c), 16).toUpper().rightJustified(small ? 2 : 4, QLatin1Char('0'));
}

// Appends piece unless the window's limits are reached; false once they are (the cut is
// marked then).
bool AppendLimited(QString& out, const QString& piece, int& lines, bool limit)
{
    if (!limit) {
        out += piece;
        return true;
    }
    // A tab moves the text on as far as a line break may: hundreds of them stretch a box as far
    // as hundreds of lines.
    if (piece == QLatin1String("\n") || piece == QLatin1String("\t")) {
        if (lines + 1 >= CVLOutsideText::kMaxWindowLines) {
            out += kEllipsis;
            return false;
        }
        ++lines;
    }
    if (out.size() + piece.size() > CVLOutsideText::kMaxWindowChars) {
        out += kEllipsis;
        return false;
    }
    out += piece;
    return true;
}
}  // namespace

QString CVLOutsideText::MakeHarmless(const QString& text, shownIn where, bool limitLength)
{
    const bool limit = limitLength && where == shownInWindow;
    QString out;
    out.reserve(limit ? std::min(text.size(), kMaxWindowChars + 1) : text.size());
    int lines = 0;
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar unit = text.at(i);
        char32_t c = unit.unicode();
        QString piece;
        if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, text.at(i + 1));
            // The tag characters (U+E0001, U+E0020-U+E007F) lie beyond the first plane.
            piece = NeedsEscape(c) ? Escape(c) : text.mid(i, 2);
            ++i;
        } else if (where == shownInWindow && (c == '\n' || c == '\r')) {
            // CR LF and a lone CR are one line break, as the reader expects.
            if (c == '\r' && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            piece = QStringLiteral("\n");
        } else if (NeedsEscape(c)) {
            piece = Escape(c);
        } else {
            piece = unit;
        }
        if (!AppendLimited(out, piece, lines, limit))
            break;
    }
    return out;
}
