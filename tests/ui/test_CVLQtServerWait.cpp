// The window shown while a server is slow to answer: what it looks like in each shipped
// language, and that a server name from a link is shown as the text it is.

#include "CVLQtServerWait.h"
#include "../PlainTextLabels.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The finished translations of one shipped catalogue, read from its source (.ts) so that the
// test sees what translators wrote without depending on the program's compiled catalogues.
class TsTranslator : public QTranslator
{
public:
    bool Load(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QXmlStreamReader xml(&file);
        QString context, source;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("name"))
                context = xml.readElementText();
            else if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation") &&
                     xml.attributes().value(QLatin1String("type")).isEmpty())
                m_Texts.insert(context + QLatin1Char('\x04') + source, xml.readElementText());
        }
        return !xml.hasError() && !m_Texts.isEmpty();
    }

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        return m_Texts.value(QString::fromUtf8(context) + QLatin1Char('\x04') + QString::fromUtf8(sourceText));
    }

    bool isEmpty() const override { return m_Texts.isEmpty(); }

private:
    QHash<QString, QString> m_Texts;
};

const QString kCatalogueDir = QDir::cleanPath(QStringLiteral(VL_TEST_DATA_DIR "/../../../resources/translations"));

// Shows the window at once (no half-second grace) and hands it to check.
template <class Check>
void WithShownWindow(const QString& server, Check check)
{
    CVLQtServerWait wait(server, 0);
    ASSERT_TRUE(wait.ContinueWaiting());
    QDialog* window = wait.GetWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    check(window);
    wait.Finish();
    EXPECT_EQ(wait.GetWindow(), nullptr);
    EXPECT_FALSE(wait.WasCancelled());
}

}  // namespace

TEST(ServerWaitWindow, FitsItsTitleAndTextAndShowsABusyBarInEveryLanguage)
{
    struct Row
    {
        const char* language;  // "" for the built-in English texts
        const char* server;
        const char* text;
    };
    // clang-format off
    const Row rows[] = {
        {"",   "127.0.0.1",                    "Contacting 127.0.0.1…"},
        {"",   "alm-build-server.corvane.example", "Contacting alm-build-server.corvane.example…"},
        {"de", "127.0.0.1",                    "Verbindung zu 127.0.0.1 wird hergestellt…"},
        {"de", "alm-build-server.corvane.example", "Verbindung zu alm-build-server.corvane.example wird hergestellt…"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.language) + " " + r.server);
        std::unique_ptr<TsTranslator> translator;
        if (*r.language) {
            translator = std::make_unique<TsTranslator>();
            const QString catalogue = kCatalogueDir + "/vlurlredirector_" + r.language + ".ts";
            ASSERT_TRUE(translator->Load(catalogue)) << catalogue.toStdString();
            QCoreApplication::installTranslator(translator.get());
        }
        WithShownWindow(QString::fromUtf8(r.server), [&](QDialog* window) {
            auto* label = window->findChild<QLabel*>();
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), QString::fromUtf8(r.text));
            EXPECT_EQ(window->accessibleName(), QString::fromUtf8(r.text));

            // The text is never cut, and a title bar has room for the title beside the window
            // manager's own buttons (close, maximise, minimise: about 32 px each).
            EXPECT_GE(window->width(), 320);
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            EXPECT_GE(window->width(), window->fontMetrics().horizontalAdvance(window->windowTitle()) + 3 * 32);
            // Title bars the program draws itself (Wayland) centre the title on the whole bar, in
            // a bold face of at least 14 px, with those buttons on one side: room for them on both.
            QFont titleFont = window->font();
            titleFont.setBold(true);
            titleFont.setPixelSize(std::max(14, QFontInfo(window->font()).pixelSize()));
            EXPECT_GE(window->width(), QFontMetrics(titleFont).horizontalAdvance(window->windowTitle()) + 2 * 3 * 32);
            EXPECT_GE(window->height(), window->minimumSizeHint().height());

            // Nothing can tell how long the server takes: a busy bar, not a percentage.
            const QList<QProgressBar*> bars = window->findChildren<QProgressBar*>();
            ASSERT_EQ(bars.size(), 1);
            EXPECT_EQ(bars[0]->minimum(), 0);
            EXPECT_EQ(bars[0]->maximum(), 0);
            EXPECT_TRUE(bars[0]->isVisible());
            EXPECT_GE(bars[0]->width(), label->width() / 2);

            // What a screen reader is told: the window is an alert that speaks the text; the bar
            // is named and busy, never a percentage.
            QAccessibleInterface* windowInfo = QAccessible::queryAccessibleInterface(window);
            ASSERT_NE(windowInfo, nullptr);
            EXPECT_EQ(windowInfo->role(), QAccessible::AlertMessage);
            EXPECT_EQ(windowInfo->text(QAccessible::Name), QString::fromUtf8(r.text));
            QAccessibleInterface* barInfo = QAccessible::queryAccessibleInterface(bars[0]);
            ASSERT_NE(barInfo, nullptr);
            EXPECT_EQ(barInfo->role(), QAccessible::ProgressBar);
            EXPECT_EQ(barInfo->text(QAccessible::Name), QString::fromUtf8(r.text));
            EXPECT_TRUE(barInfo->state().busy);

            auto* buttons = window->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            EXPECT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
        });
        if (translator)
            QCoreApplication::removeTranslator(translator.get());
    }
}

TEST(ServerWaitWindow, ServerNameIsShownAsWrittenNeverAsMarkup)
{
    // Rich-text guessing would draw these as bold text, a link or a picture; the user must see
    // exactly the characters the link carried.
    // clang-format off
    const char* const names[] = {
        "<b>srv</b>",
        "<a href=\"file:///etc/passwd\">srv</a>",
        "<img src=\"/tmp/x.png\">",
        "srv&amp;x&lt;",
    };
    // clang-format on
    for (const char* name : names) {
        SCOPED_TRACE(name);
        WithShownWindow(QString::fromUtf8(name), [&](QDialog* window) {
            ExpectPlainLabels(window, QString::fromUtf8(name));
            auto* label = window->findChild<QLabel*>();
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), QStringLiteral("Contacting %1…").arg(QString::fromUtf8(name)));
        });
    }
}
