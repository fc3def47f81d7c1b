// The desktop opener as the launcher runs it: a stand-in opener first on PATH records its
// arguments and session and exits with the status a row asks for.

#include "AppTestSupport.h"
#include "MVLaunchServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

namespace {
class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        const char* path = std::getenv("PATH");
        m_OldPath = path ? path : "";
        m_Bin = m_Dir.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(m_Bin));
        // Only the stand-ins: the desktop's real opener must never be reached from a test.
        ::setenv("PATH", m_Bin.toStdString().c_str(), 1);
    }

    void TearDown() override { ::setenv("PATH", m_OldPath.c_str(), 1); }

    // A shell script at path: one argument per line into "args", its session ID into "session",
    // then the exit status given (a negative one: killed by that signal).
    void WriteScript(const QString& path, int status, bool executable = true)
    {
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        const QByteArray dir = m_Dir.path().toUtf8();
        script.write("#!/bin/sh\nPATH=/usr/bin:/bin\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir +
                     "/args'\n"
                     "awk '{print $6}' /proc/$$/stat > '" +
                     dir + "/session'\n" +
                     (status < 0 ? "kill " + QByteArray::number(status) + " $$\n"
                                 : "exit " + QByteArray::number(status) + "\n"));
        script.close();
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (executable)
            permissions |= QFileDevice::ExeOwner;
        script.setPermissions(permissions);
    }

    QByteArray Recorded(const char* name) const
    {
        QFile file(m_Dir.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_Dir;
    QString m_Bin;
    std::string m_OldPath;
};

// What the desktop opener is started with and what its outcome becomes.
TEST_F(LauncherTest, OpenerOutcomes)
{
    struct Case
    {
        const char* name;
        bool present;
        bool executable;
        int status;
        bool ok;
        const char* message;  // part of the text for a failure
    };
    const Case cases[] = {
        {"opener exits 0", true, true, 0, true, ""},
        {"opener reports failure", true, true, 4, false, "The desktop opener reported failure (status 4)."},
        // Exit statuses that equal start errors (ENOENT, EACCES) are still the opener's verdict.
        {"opener exits 2", true, true, 2, false, "The desktop opener reported failure (status 2)."},
        {"opener exits 13", true, true, 13, false, "The desktop opener reported failure (status 13)."},
        {"opener cannot find its own helper", true, true, 127, false, "could not be started"},
        {"opener killed by a signal", true, true, -9, false, "The desktop opener was ended by a signal."},
        {"no opener on PATH", false, false, 0, false, "could not be started"},
        {"opener not executable", true, false, 0, false, "ermission denied"},
    };
    // Shell syntax and spaces reach the opener as one argument, never as commands.
    const char* link = "https://alm.example.com/cgi/42/issues/12/?q=a b;touch x&$(id)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_Bin + QStringLiteral("/xdg-open"));
        QFile::remove(m_Dir.filePath(QStringLiteral("args")));
        if (c.present)
            WriteScript(m_Bin + QStringLiteral("/xdg-open"), c.status, c.executable);

        CVLString message;
        EXPECT_EQ(MVLaunchAssociatedApplication(CVLString(link), &message), c.ok);
        if (c.ok) {
            EXPECT_EQ(message.GetLength(), 0u);
            EXPECT_EQ(Recorded("args"), QByteArray(link) + "\n");
        } else {
            EXPECT_NE(StdStr(message).find(c.message), std::string::npos) << StdStr(message);
        }
    }
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("x"))));
}

// The opener and the browser it starts outlive the redirector: they run in a session of their own.
TEST_F(LauncherTest, OpenerRunsInItsOwnSession)
{
    WriteScript(m_Bin + QStringLiteral("/xdg-open"), 0);
    CVLString message;
    ASSERT_TRUE(MVLaunchAssociatedApplication(CVLString("https://alm.example.com/"), &message)) << StdStr(message);
    const QByteArray session = Recorded("session").trimmed();
    ASSERT_FALSE(session.isEmpty());
    EXPECT_NE(session.toLong(), static_cast<long>(::getsid(0)));
}

// An application given by path is run directly with the documents, empty ones left out.
TEST_F(LauncherTest, ApplicationByPathGetsItsDocuments)
{
    const QString application = m_Dir.filePath(QStringLiteral("my app"));
    WriteScript(application, 0);
    CVLString message;
    ASSERT_TRUE(MVLaunchApplicationWithDocuments(CVLString(application.toUtf8().constData()),
                                                 CVLString("vlstudio://s:1//P/dfct"), CVLString(""),
                                                 CVLString("https://x/"), &message))
        << StdStr(message);
    EXPECT_EQ(Recorded("args"), QByteArray("vlstudio://s:1//P/dfct\nhttps://x/\n"));
}

// The system-log line names what could not be done: opening a target ("Molvar browser error"),
// or running an application with documents ("Molvar error"), the document named before the
// application when it is the document that cannot be resolved.
TEST_F(LauncherTest, SystemLogLinesNameWhatFailed)
{
    WriteScript(m_Bin + QStringLiteral("/xdg-open"), 4);
    const QString app = m_Dir.filePath(QStringLiteral("app"));
    WriteScript(app, 0);
    const std::string missingApp = m_Dir.filePath(QStringLiteral("no-such-app")).toStdString();
    const std::string missingDocument = m_Dir.filePath(QStringLiteral("no-such-document")).toStdString();
    struct Case
    {
        const char* name;
        std::function<bool(CVLString*)> launch;
        std::string head;
        std::string tail;
    };
    const Case cases[] = {
        {"target the opener cannot open",
         [](CVLString* m) { return MVLaunchAssociatedApplication(CVLString("https://x.example/"), m); },
         "Molvar browser error encountered: err = 4 (", ") while trying to invoke \"https://x.example/\""},
        {"application that cannot be resolved",
         [&](CVLString* m) {
             return MVLaunchApplicationWithDocuments(CVLString(missingApp.c_str()), CVLString("https://x/"), m);
         },
         "Molvar error encountered: err = 2 (", ") while trying to invoke \"" + missingApp + "\""},
        {"document that cannot be resolved",
         [&](CVLString* m) {
             return MVLaunchApplicationWithDocuments(CVLString(app.toUtf8().constData()),
                                                     CVLString(missingDocument.c_str()), m);
         },
         "Molvar error encountered: err = 2 (",
         ") while trying to invoke \"" + missingDocument + "\" using \"" + app.toStdString() + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemLogCapture log;
        CVLString message;
        EXPECT_FALSE(c.launch(&message));
        EXPECT_FALSE(message.IsEmpty());
        ASSERT_EQ(SystemLogCapture::Lines().size(), 1u);
        const std::string& line = SystemLogCapture::Lines()[0];
        EXPECT_EQ(line.rfind(c.head, 0), 0u) << line;
        ASSERT_GE(line.size(), c.tail.size()) << line;
        EXPECT_EQ(line.substr(line.size() - c.tail.size()), c.tail) << line;
    }
}

// A target from a link or a server reaches the system log with its control characters visible.
TEST_F(LauncherTest, HostileTargetReachesTheSystemLogHarmless)
{
    WriteScript(m_Bin + QStringLiteral("/xdg-open"), 1);
    const std::string target = "https://x.example/\x1b[2J\x1b]0;title\x07\xe2\x80\xae\n\rnext";
    SystemLogCapture log;
    EXPECT_FALSE(MVLaunchAssociatedApplication(CVLString(target.c_str()), nullptr));
    ASSERT_EQ(SystemLogCapture::Lines().size(), 1u);
    const std::string& line = SystemLogCapture::Lines()[0];
    const std::string tail = "\"https://x.example/\\x1B[2J\\x1B]0;title\\x07\\u202E\\n\\rnext\"";
    ASSERT_GE(line.size(), tail.size()) << line;
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
}
}  // namespace
