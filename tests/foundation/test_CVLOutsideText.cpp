/*
 * Tests that CVLOutsideText::MakeHarmless turns control, format and direction characters into
 * visible escapes for two targets: a one-line form (shownInLine) and a window form (shownInWindow)
 * that keeps line breaks and caps its size. Table cases pin exact outputs, a sweep over the whole
 * BMP checks the result against the independent HoldsControl scan, and the size cases check the
 * line and character limits, the ellipsis and that a cut never splits a surrogate pair. With a
 * third argument of false, the window form returns a 500-line message unchanged.
 */
#include "CVLOutsideText.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Uses the two-argument call, so window results here are the cut ones.
QString Harmless(const QString& text, CVLOutsideText::shownIn where)
{
    return CVLOutsideText::MakeHarmless(text, where);
}

// True when the text holds a character a terminal, a log viewer or a label would act on.
bool HoldsControl(const QString& text, bool lineBreaksAllowed)
{
    // Tab always passes, and line feed passes only when lineBreaksAllowed, because the window form
    // keeps line breaks while the line form escapes them.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\t' || (lineBreaksAllowed && u == '\n'))
            continue;
        // Covers C0, DEL and C1 controls, the bidi embeddings and overrides 202A to 202E, the
        // isolates 2066 to 2069, the line and paragraph separators, and every format character,
        // such as zero-width characters and the soft hyphen.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) ||
            u == 0x2028 || u == 0x2029 || c.category() == QChar::Other_Format)
            return true;
    }
    return false;
}
}  // namespace

TEST(CVLOutsideText, ControlsBecomeVisibleEscapes)
{
    struct Case
    {
        const char* name;
        QString in;
        const char* line;
        const char* window;
    };
    // clang-format off
    const Case cases[] = {
        {"plain text stays",       QStringLiteral("Locked by the nightly upgrade. Tab\there ü ✓"),
                                   "Locked by the nightly upgrade. Tab\there ü ✓", "Locked by the nightly upgrade. Tab\there ü ✓"},
        {"clear screen",           QStringLiteral("a\x1b[2Jb"),       "a\\x1B[2Jb",         "a\\x1B[2Jb"},
        {"window title (OSC, BEL)",QStringLiteral("\x1b]0;pwned\x07"), "\\x1B]0;pwned\\x07", "\\x1B]0;pwned\\x07"},
        {"NUL and DEL",            QString::fromUtf8("a\0b\x7f", 4),  "a\\x00b\\x7F",        "a\\x00b\\x7F"},
        {"C1 controls",            QString(QChar(0x9b)) + QChar(0x85), "\\u009B\\u0085",     "\\u009B\\u0085"},
        {"bidi overrides",         QString(QChar(0x202E)) + QStringLiteral("gpj.exe") + QChar(0x2066) + QChar(0x2069),
                                   "\\u202Egpj.exe\\u2066\\u2069", "\\u202Egpj.exe\\u2066\\u2069"},
        {"line separators",        QString(QChar(0x2028)) + QChar(0x2029), "\\u2028\\u2029", "\\u2028\\u2029"},
        {"line breaks",            QStringLiteral("one\ntwo\r\nthree\rfour"),
                                   "one\\ntwo\\r\\nthree\\rfour",     "one\ntwo\nthree\nfour"},
        {"characters beyond the BMP", QString::fromUtf8("\xF0\x9F\x98\x80 ok"), "\xF0\x9F\x98\x80 ok", "\xF0\x9F\x98\x80 ok"},
        {"escape written as text stays", QStringLiteral("\\x1B"),      "\\x1B",              "\\x1B"},
        {"direction marks",        QString(QChar(0x200E)) + QChar(0x200F) + QChar(0x061C) + QStringLiteral("x"),
                                   "\\u200E\\u200F\\u061Cx",     "\\u200E\\u200F\\u061Cx"},
        {"zero-width characters",  QStringLiteral("a") + QChar(0x200B) + QChar(0x200C) + QChar(0x200D) + QChar(0x2060) + QChar(0xFEFF),
                                   "a\\u200B\\u200C\\u200D\\u2060\\uFEFF", "a\\u200B\\u200C\\u200D\\u2060\\uFEFF"},
        {"soft hyphen",            QStringLiteral("pay") + QChar(0x00AD) + QStringLiteral("pal"), "pay\\u00ADpal", "pay\\u00ADpal"},
        {"tag characters",         QString::fromUtf8("x\xF3\xA0\x80\x81\xF3\xA0\x81\xBF"), "x\\uE0001\\uE007F", "x\\uE0001\\uE007F"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Line breaks differ between the forms: the line form writes \n and \r as text, while the
        // window form turns both \r\n and a lone \r into one \n.
        EXPECT_EQ(Harmless(c.in, CVLOutsideText::shownInLine), QString::fromUtf8(c.line)) << c.name;
        EXPECT_EQ(Harmless(c.in, CVLOutsideText::shownInWindow), QString::fromUtf8(c.window)) << c.name;
    }
}

TEST(CVLOutsideText, EveryControlCharacterIsCaught)
{
    QString all;
    // Surrogate halves are skipped, leaving 65536 - 2048 = 63488 code points.
    for (uint u = 0; u < 0x10000; ++u)
        if (!QChar(u).isSurrogate())
            all += QChar(u);
    const QString line = Harmless(all, CVLOutsideText::shownInLine);
    EXPECT_FALSE(HoldsControl(line, false));
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    // Passing false skips the cut, so the whole escaped sweep is checked and not just its first
    // thousand characters.
    EXPECT_FALSE(HoldsControl(CVLOutsideText::MakeHarmless(all, CVLOutsideText::shownInWindow, false), true));
}

TEST(CVLOutsideText, WindowsShowAtMostTwentyLinesAndAThousandCharacters)
{
    const QChar ellipsis(0x2026);
    QStringList manyLines;
    for (int i = 1; i <= 500; ++i)
        manyLines << QStringLiteral("line %1").arg(i);
    struct Case
    {
        const char* name;
        QString in;
        int lines;     // in the window
        bool cut;      // ends in "…"
        // The limit of 1000 plus one for the appended ellipsis.
        int maxChars;  // including the "…"
    };
    // clang-format off
    const Case cases[] = {
        {"500 lines",               manyLines.join(QLatin1Char('\n')),             20, true,  1001},
        {"exactly 20 lines",        manyLines.mid(0, 20).join(QLatin1Char('\n')),  20, false, 1000},
        {"21 lines",                manyLines.mid(0, 21).join(QLatin1Char('\n')),  20, true,  1001},
        {"100 KB on one line",      QString(100 * 1024, QLatin1Char('x')),          1, true,  1001},
        {"exactly 1000 characters", QString(1000, QLatin1Char('y')),                1, false, 1000},
        {"escapes count",           QString(400, QChar(0x1b)),                      1, true,  1001},
        {"990 tabs count as lines", QStringLiteral("key") + QString(990, QLatin1Char('\t')), 1, true, 1001},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The length limit applies after escaping. For example, 400 ESC characters become 400 × 4
        // = 1600 characters of \x1B, which is over 1000, so the text is cut.
        const QString window = Harmless(c.in, CVLOutsideText::shownInWindow);
        // Lines are counted as line feeds plus one, so a text with no line feed counts as one
        // line.
        EXPECT_EQ(window.count(QLatin1Char('\n')) + 1, c.lines) << c.name;
        EXPECT_EQ(window.endsWith(ellipsis), c.cut) << c.name;
        EXPECT_LE(window.size(), c.maxChars) << c.name;
        // Standard error and the system log get the whole text, on one line.
        const QString line = Harmless(c.in, CVLOutsideText::shownInLine);
        EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << c.name;
        EXPECT_FALSE(line.endsWith(ellipsis)) << c.name;
        // Escaping only lengthens text, and the line form never cuts, so its output is never
        // shorter than the input.
        EXPECT_GE(line.size(), c.in.size()) << c.name;
    }
    // A tab stretches a box as a line break does: together at most 19 of them.
    const QString tabs = Harmless(QStringLiteral("key") + QString(990, QLatin1Char('\t')) + QStringLiteral("\n\n"),
                                  CVLOutsideText::shownInWindow);
    // The 19 tabs use up the line budget, so the trailing line breaks are never reached and the
    // text ends in the ellipsis.
    EXPECT_EQ(tabs.count(QLatin1Char('\t')), CVLOutsideText::kMaxWindowLines - 1);
    EXPECT_TRUE(tabs.endsWith(ellipsis));
    const QString mixed =
        Harmless(QString(10, QLatin1Char('\n')) + QString(100, QLatin1Char('\t')), CVLOutsideText::shownInWindow);
    // The 10 line breaks come first, leaving room for only 9 of the 100 tabs.
    EXPECT_EQ(mixed.count(QLatin1Char('\t')) + mixed.count(QLatin1Char('\n')), CVLOutsideText::kMaxWindowLines - 1);
    // A whole message whose outside parts were already cut keeps its length.
    const QString message = manyLines.join(QLatin1Char('\n'));
    EXPECT_EQ(CVLOutsideText::MakeHarmless(message, CVLOutsideText::shownInWindow, false), message);
}

TEST(CVLOutsideText, ACutNeverSplitsACharacter)
{
    // 999 characters, then one outside the BMP: the pair would end at 1001.
    const QString text = QString(999, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString window = Harmless(text, CVLOutsideText::shownInWindow);
    // The 999 characters plus the pair would make 1001, so the whole pair is dropped: 999
    // characters plus the ellipsis gives 1000.
    EXPECT_EQ(window, QString(999, QLatin1Char('a')) + QChar(0x2026));
}
