/*
 * Turns the toolkit's failure to open a display into one translated line on stderr with exit
 * status 1, instead of an abort. DisplayMayBeThere checks the environment before any application
 * is made. PlatformArguments adds "-platform wayland" to argv when only a Wayland display is
 * named. Guard, kept alive around the GUI application's construction, installs GuardHandler and
 * shares the file-level globals with it. The handler holds back the toolkit's warnings and
 * platform notes; on the fatal platform-plugin message, it builds a reason with
 * PlatformFailureReason, reports it and exits. One set of globals serves one Guard.
 */
#include "CVLDisplayCheck.h"

#include "CVLOutsideText.h"

#include <QByteArray>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// QT_TRANSLATE_NOOP only marks these texts for the catalogue; they stay in the source language
// here until Translate looks them up at use.
const char* const kNoDisplayLine =
    QT_TRANSLATE_NOOP("CVLDisplayCheck", "vlurlredirector: cannot open a display: %1; the link was not opened");
const char* const kNoDisplaySet = QT_TRANSLATE_NOOP("CVLDisplayCheck", "neither DISPLAY nor WAYLAND_DISPLAY is set");
const char* const kNoPlatform = QT_TRANSLATE_NOOP("CVLDisplayCheck", "no Qt platform plugin could be initialized");
const char* const kNoWaylandPlugin =
    QT_TRANSLATE_NOOP("CVLDisplayCheck",
                      "only a Wayland display is set and Qt's Wayland platform plugin is missing (package qtwayland5)");
const char* const kWayland = "wayland";

bool IsSet(const char* name)
{
    // An empty value counts as unset, so "DISPLAY=" is treated like no DISPLAY.
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The translation without an application object: the toolkit may be failing to make one.
QString Translate(const char* text)
{
    // Loads a catalogue such as vlurlredirector_de from the :/translations resource for the system
    // locale. It falls back to the source text when no catalogue loads or the entry is empty.
    QTranslator translator;
    if (translator.load(QLocale::system(), QStringLiteral("vlurlredirector"), QStringLiteral("_"),
                        QStringLiteral(":/translations"))) {
        const QString translated = translator.translate("CVLDisplayCheck", text);
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(text);
}

// The handler installed before the Guard; it receives the notes passed on and is put back by the
// destructor.
QtMessageHandler g_PreviousHandler = nullptr;
// The toolkit's notes while the platform is being opened, in order.
struct HeldNote
{
    QtMsgType type;
    QString category;
    QString text;
};
// Non-null only while a Guard lives, so GuardHandler holds notes only then.
QList<HeldNote>* g_pHeldNotes = nullptr;
QString* g_pRequestedPlatform = nullptr;

bool IsPlatformNote(const QMessageLogContext& context)
{
    // Compares the first six characters, so every category under "qt.qpa", such as "qt.qpa.xcb",
    // counts.
    return context.category != nullptr && qstrncmp(context.category, "qt.qpa", 6) == 0;
}

void GuardHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The toolkit's fatal message is recognised by its text containing "platform plugin".
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        // The platform's own notes and its critical ones (the Wayland plugin reports a missing
        // compositor as "Failed to create wl_display (...)" without a category).
        QStringList notes;
        if (g_pHeldNotes != nullptr)
            for (const HeldNote& note : *g_pHeldNotes)
                if (note.category.startsWith(QLatin1String("qt.qpa")) || note.type == QtCriticalMsg)
                    notes.append(note.text);
        CVLDisplayCheck::Report(CVLDisplayCheck::PlatformFailureReason(
            g_pRequestedPlatform != nullptr ? *g_pRequestedPlatform : QString(), message, notes));
        ::_exit(1);
    }
    // During the guard, platform notes and every warning or critical message are held rather than
    // printed. Fatal messages and other debug or info messages pass straight on.
    if (g_pHeldNotes != nullptr && type != QtFatalMsg &&
        (IsPlatformNote(context) || type == QtWarningMsg || type == QtCriticalMsg)) {
        g_pHeldNotes->append({type, QString::fromLatin1(context.category ? context.category : ""), message});
        return;
    }
    // When no previous handler was recorded, this mimics plain printing: the text goes to stderr,
    // and a fatal message still aborts.
    if (g_PreviousHandler != nullptr)
        g_PreviousHandler(type, context, message);
    else {
        const QByteArray bytes = message.toLocal8Bit();
        std::fprintf(stderr, "%s\n", bytes.constData());
        if (type == QtFatalMsg)
            std::abort();
    }
}
}  // namespace

bool CVLDisplayCheck::DisplayMayBeThere(QString& reason)
{
#if defined(Q_OS_MACOS)
    (void)reason;
    return true;
#else
    // A platform named through QT_QPA_PLATFORM is left to the toolkit, whatever that platform
    // needs.
    if (IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"))
        return true;
    reason = Translate(kNoDisplaySet);
    return false;
#endif
}

QString CVLDisplayCheck::PlatformToAskFor()
{
#if defined(Q_OS_MACOS)
    return QString();
#else
    // Example: WAYLAND_DISPLAY=wayland-0, with DISPLAY and QT_QPA_PLATFORM unset, gives "wayland".
    // Setting DISPLAY as well gives empty, the toolkit's own choice.
    if (!IsSet("QT_QPA_PLATFORM") && IsSet("WAYLAND_DISPLAY") && !IsSet("DISPLAY"))
        return QString::fromLatin1(kWayland);
    return QString();
#endif
}

CVLDisplayCheck::PlatformArguments::PlatformArguments(int argc, char** argv)
{
    // Copies the pointers up to argc or the first null, whichever comes first.
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
        m_Pointers.push_back(argv[i]);
    const QString platform = PlatformToAskFor();
    if (!platform.isEmpty()) {
        m_Bytes = {QByteArrayLiteral("-platform"), platform.toLocal8Bit()};
        // Right behind the program's name: the toolkit reads its options before any link.
        const auto at = m_Pointers.begin() + (m_Pointers.empty() ? 0 : 1);
        m_Pointers.insert(at, {m_Bytes[0].data(), m_Bytes[1].data()});
    }
    // The count excludes the trailing null. Count returns a reference because QApplication takes
    // argc as int& and may remove the options it consumes.
    m_Count = static_cast<int>(m_Pointers.size());
    m_Pointers.push_back(nullptr);
}

QString CVLDisplayCheck::PlatformFailureReason(const QString& requestedPlatform, const QString& fatalMessage,
                                               const QStringList& platformNotes)
{
    if (requestedPlatform == QLatin1String(kWayland)) {
        // "... Available platform plugins are: eglfs, linuxfb, minimal, offscreen, xcb."
        const QString marker = QStringLiteral("Available platform plugins are:");
        const int at = fatalMessage.indexOf(marker);
        if (at >= 0) {
            // Example: " eglfs, minimal, xcb." splits and trims to eglfs, minimal and xcb, with
            // the final '.' chopped. Since "wayland" is absent, the missing-plugin reason is
            // returned. Without the marker, the notes decide.
            QStringList available = fatalMessage.mid(at + marker.size()).split(QLatin1Char(','));
            for (QString& name : available) {
                name = name.trimmed();
                if (name.endsWith(QLatin1Char('.')))
                    name.chop(1);
            }
            if (!available.contains(QLatin1String(kWayland)))
                return Translate(kNoWaylandPlugin);
        }
    }
    // The first note about the platform ("could not connect to display :1").
    for (const QString& note : platformNotes)
        if (!note.trimmed().isEmpty())
            return note.trimmed();
    return Translate(kNoPlatform);
}

// The reason is made harmless for one line before it is put into the translated sentence.
QString CVLDisplayCheck::NoDisplayLine(const QString& reason)
{
    return Translate(kNoDisplayLine).arg(CVLOutsideText::MakeHarmless(reason, CVLOutsideText::shownInLine));
}

void CVLDisplayCheck::Report(const QString& reason)
{
    const QByteArray line = NoDisplayLine(reason).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

CVLDisplayCheck::Guard::Guard(const QString& requestedPlatform)
{
    // Both globals are allocated here so that GuardHandler can tell, by a null test, whether a
    // Guard is alive.
    g_pRequestedPlatform = new QString(requestedPlatform);
    g_pHeldNotes = new QList<HeldNote>;
    g_PreviousHandler = qInstallMessageHandler(GuardHandler);
}

CVLDisplayCheck::Guard::~Guard()
{
    // The previous handler is restored, and g_pHeldNotes cleared, before the replay, so replayed
    // notes are not held again.
    qInstallMessageHandler(g_PreviousHandler);
    QList<HeldNote>* notes = g_pHeldNotes;
    g_pHeldNotes = nullptr;
    // The start succeeded: its notes go where they always went.
    for (const HeldNote& note : *notes) {
        const QByteArray category = note.category.toLatin1();
        // Each note is replayed with its own category, or "default" when it had none, so the
        // previous handler can still filter by category.
        const QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? "default" : category.constData());
        if (g_PreviousHandler != nullptr)
            g_PreviousHandler(note.type, context, note.text);
        else {
            const QByteArray bytes = note.text.toLocal8Bit();
            std::fprintf(stderr, "%s\n", bytes.constData());
        }
    }
    delete notes;
    delete g_pRequestedPlatform;
    g_pRequestedPlatform = nullptr;
    g_PreviousHandler = nullptr;
}
