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
const char* const kNoDisplayLine =
    QT_TRANSLATE_NOOP("CVLDisplayCheck", "vlurlredirector: cannot open a display: %1; the link was not opened");
const char* const kNoDisplaySet = QT_TRANSLATE_NOOP("CVLDisplayCheck", "neither DISPLAY nor WAYLAND_DISPLAY is set");
const char* const kNoPlatform = QT_TRANSLATE_NOOP("CVLDisplayCheck", "no Qt platform plugin could be initialized");

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The translation without an application object: the toolkit may be failing to make one.
QString Translate(const char* text)
{
    QTranslator translator;
    if (translator.load(QLocale::system(), QStringLiteral("vlurlredirector"), QStringLiteral("_"),
                        QStringLiteral(":/translations"))) {
        const QString translated = translator.translate("CVLDisplayCheck", text);
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(text);
}

QtMessageHandler g_PreviousHandler = nullptr;
// The toolkit's notes while the platform is being opened, in order.
struct HeldNote
{
    QtMsgType type;
    QString category;
    QString text;
};
QList<HeldNote>* g_pHeldNotes = nullptr;

bool IsPlatformNote(const QMessageLogContext& context)
{
    return context.category != nullptr && qstrncmp(context.category, "qt.qpa", 6) == 0;
}

void GuardHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        // The reason is the first note about the platform ("could not connect to display :1").
        QString reason = Translate(kNoPlatform);
        if (g_pHeldNotes != nullptr) {
            for (const HeldNote& note : *g_pHeldNotes)
                if (note.category.startsWith(QLatin1String("qt.qpa"))) {
                    reason = note.text.trimmed();
                    break;
                }
        }
        CVLDisplayCheck::Report(reason);
        ::_exit(1);
    }
    if (g_pHeldNotes != nullptr && type != QtFatalMsg && (IsPlatformNote(context) || type == QtWarningMsg)) {
        g_pHeldNotes->append({type, QString::fromLatin1(context.category ? context.category : ""), message});
        return;
    }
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
    if (IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"))
        return true;
    reason = Translate(kNoDisplaySet);
    return false;
#endif
}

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

CVLDisplayCheck::Guard::Guard()
{
    g_pHeldNotes = new QList<HeldNote>;
    g_PreviousHandler = qInstallMessageHandler(GuardHandler);
}

CVLDisplayCheck::Guard::~Guard()
{
    qInstallMessageHandler(g_PreviousHandler);
    QList<HeldNote>* notes = g_pHeldNotes;
    g_pHeldNotes = nullptr;
    // The start succeeded: its notes go where they always went.
    for (const HeldNote& note : *notes) {
        const QByteArray category = note.category.toLatin1();
        const QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? "default" : category.constData());
        if (g_PreviousHandler != nullptr)
            g_PreviousHandler(note.type, context, note.text);
        else {
            const QByteArray bytes = note.text.toLocal8Bit();
            std::fprintf(stderr, "%s\n", bytes.constData());
        }
    }
    delete notes;
    g_PreviousHandler = nullptr;
}
