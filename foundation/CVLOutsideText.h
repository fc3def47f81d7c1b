#pragma once

#include <QString>

// Text that comes from outside the program (links, server texts, settings values, paths,
// environment values) is shown to people only after it has passed through MakeHarmless: a
// terminal or a log viewer must not obey escape sequences hidden in it, a bidirectional
// control must not reorder what the reader sees, and no outside text may fill a window.
//
// Every C0 control character but tab, DEL, every C1 control character, every format character
// (Unicode category Cf: the bidirectional controls and marks U+202A-U+202E, U+2066-U+2069,
// U+200E, U+200F, U+061C, the zero-width characters U+200B-U+200D, U+2060, U+FEFF, the soft
// hyphen U+00AD, the tag characters, ...) and the line and paragraph separators U+2028 and
// U+2029 become visible escapes: "\n", "\r", "\xHH" below U+0080, "\uHHHH" above.
class CVLOutsideText
{
public:
    enum shownIn
    {
        shownInLine,   // standard error, the system log: one line, every control escaped
        shownInWindow  // message boxes and windows: line breaks kept, the rest escaped
    };

    // In a window, at most this much of one outside text is shown; "…" marks the cut. A tab
    // counts against the lines as a line break does.
    static constexpr int kMaxWindowLines = 20;
    static constexpr int kMaxWindowChars = 1000;

    // The text made harmless for where it is shown. In a window, CR and CR LF become line
    // breaks, and the text is cut after kMaxWindowLines lines or kMaxWindowChars characters
    // unless limitLength is false (for a whole message whose outside parts were already cut).
    // Texts without control characters come back unchanged.
    static QString MakeHarmless(const QString& text, shownIn where, bool limitLength = true);
};
