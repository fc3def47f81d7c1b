// Opening a web address: what the desktop opener is handed, and what the user and the system
// log are told when it fails. A stand-in opener first on PATH records its argument.

#include "AppTestSupport.h"
#include "CVLURLRedirectorApp.h"
#include "MVLaunchServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <syslog.h>
#include <vector>

namespace {
// One captured system log message, kept with its syslog priority so the failure test can check for
// LOG_ERR as well as the text.
struct LogLine
{
    int priority;
    std::string text;
};
// Shared by all tests; SetUp clears it, so each test sees only the lines logged during its own
// run.
std::vector<LogLine> g_Logged;

// Installed as the log sink in SetUp; building the std::string copies the line, so the text
// outlives the caller's buffer.
void CaptureLog(int priority, const char* line)
{
    g_Logged.push_back({priority, line});
}

class OpenBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        // PATH is replaced by the temporary directory alone, so the xdg-open script written there
        // is the only opener that can be found; an unset PATH is restored as empty.
        const char* path = std::getenv("PATH");
        m_OldPath = path ? path : "";
        ::setenv("PATH", m_Dir.path().toStdString().c_str(), 1);
        g_Logged.clear();
        MVSetSystemLogSink(&CaptureLog);
        // Clearing the modal hook keeps answers queued by an earlier test from answering this
        // test's box.
        CMVQtModalHook::ClearActions();
        CMVQtModalHook::ResetUnexpectedCount();
    }

    void TearDown() override
    {
        MVSetSystemLogSink(nullptr);
        ::setenv("PATH", m_OldPath.c_str(), 1);
        // Every queued box answer must have been used, and no unscripted box may have opened.
        EXPECT_EQ(CMVQtModalHook::GetPendingActionCount(), 0) << "an expected box never opened";
        EXPECT_EQ(CMVQtModalHook::GetUnexpectedCount(), 0) << "a box opened that the test did not expect";
        CMVQtModalHook::ClearActions();
    }

    // The stand-in desktop opener: writes its one argument to "arg" and exits with status.
    void Opener(int status)
    {
        // Truncate lets a later call replace the script with a different exit status.
        const QString path = m_Dir.filePath(QStringLiteral("xdg-open"));
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // With status 3 the script prints "$1" into arg and ends with "exit 3"; printf '%s' adds
        // no newline, so Handed can compare the text exactly.
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + m_Dir.path().toUtf8() + "/arg'\nexit " +
                     QByteArray::number(status) + "\n");
        script.close();
        // Owner execute permission is needed for the script to be launched through PATH.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Deleting any old arg file means a call that never runs the opener reads as "<opener not
        // run>".
        QFile::remove(m_Dir.filePath(QStringLiteral("arg")));
    }

    std::string Handed() const
    {
        QFile file(m_Dir.filePath(QStringLiteral("arg")));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<opener not run>");
    }

    static bool Open(const char* address)
    {
        // Assumes the running application instance is a CVLURLRedirectorApp.
        auto* app = qobject_cast<CVLURLRedirectorApp*>(QCoreApplication::instance());
        return app->OpenBrowserToAddress(CVLString(address));
    }

    QTemporaryDir m_Dir;
    std::string m_OldPath;
};
}  // namespace

TEST_F(OpenBrowserTest, SchemeIsAddedOnlyWhenNeitherWebSchemeIsThere)
{
    struct Row
    {
        const char* address;
        const char* handed;
    };
    const Row rows[] = {
        {"buildsrv/web/5/issues/12/", "http://buildsrv/web/5/issues/12/"},
        {"http://b/web", "http://b/web"},
        {"https://b/web", "https://b/web"},
        {"HTTP://B/web", "HTTP://B/web"},
        {"HTTPS://B/web", "HTTPS://B/web"},
        {"Https://b/web", "Https://b/web"},
        {"ftp://b/file", "http://ftp://b/file"},
        {"https:/b", "http://https:/b"},
    };
    Opener(0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.address);
        // Removing arg on each row keeps one row from passing on the previous row's output.
        QFile::remove(m_Dir.filePath(QStringLiteral("arg")));
        EXPECT_TRUE(Open(r.address));
        EXPECT_EQ(Handed(), r.handed);
    }
    EXPECT_TRUE(g_Logged.empty());
}

TEST_F(OpenBrowserTest, FailureShowsTheBoxAndLogsTheTarget)
{
    // Exit status 3 makes the launch fail; the address already starts with HTTPS, so it is handed
    // over unchanged.
    Opener(3);
    SeenBox box;
    AnswerBox(box, QMessageBox::Ok);
    EXPECT_FALSE(Open("HTTPS://b/web/5/issues/12/"));
    EXPECT_EQ(Handed(), "HTTPS://b/web/5/issues/12/");

    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box.text, QStringLiteral("The browser could not be launched to handle the requested Web page."));
    EXPECT_EQ(box.title, QStringLiteral("Corvane ALM URL Redirector"));

    ASSERT_EQ(g_Logged.size(), 1u);
    EXPECT_EQ(g_Logged[0].priority, LOG_ERR);
    const std::string& line = g_Logged[0].text;
    // Only the head and tail are fixed; the status text inside the parentheses is not pinned, and
    // the last check only requires that it is not empty.
    const std::string head = "Molvar browser error encountered: err = 3 (";
    const std::string tail = ") while trying to invoke \"HTTPS://b/web/5/issues/12/\"";
    EXPECT_EQ(line.compare(0, head.size(), head), 0) << line;
    // Checks the length first so the subtraction in the next line cannot wrap.
    ASSERT_GE(line.size(), head.size() + tail.size()) << line;
    EXPECT_EQ(line.compare(line.size() - tail.size(), tail.size(), tail), 0) << line;
    EXPECT_GT(line.size(), head.size() + tail.size()) << "the status text is missing: " << line;
}

TEST_F(OpenBrowserTest, AddressWithoutSchemeIsLoggedAsHanded)
{
    Opener(1);
    SeenBox box;
    AnswerBox(box, QMessageBox::Ok);
    EXPECT_FALSE(Open("b/web"));
    EXPECT_TRUE(box.shown);
    ASSERT_EQ(g_Logged.size(), 1u);
    const std::string tail = ") while trying to invoke \"http://b/web\"";
    const std::string& line = g_Logged[0].text;
    ASSERT_GE(line.size(), tail.size());
    EXPECT_EQ(line.compare(line.size() - tail.size(), tail.size(), tail), 0) << line;
}
