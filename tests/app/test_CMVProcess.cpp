/*
 * Exercises CMVProcess, the launcher of client programs: how it splits and quotes a command line,
 * how it starts a child from a command line or from an argument list, and how it reports failures
 * through GetProcessOutput. The children are shell scripts written into a fresh temporary folder,
 * and they echo what they received so a test can compare it line by line. Tests that start real
 * children wait within bounds given in seconds and end what they started, either by ForceQuit or
 * by reaping with waitpid.
 */
#include "CMVProcess.h"
#include "TestStrings.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// Returns the pieces SplitCommandLine makes of `commandLine` as plain strings, so a case can
// compare them with EXPECT_EQ; the list is read from index 1 through GetCount inclusive.
std::vector<std::string> Split(const char* commandLine)
{
    CVLStringList list;
    CMVProcess::SplitCommandLine(CVLString(commandLine), list);
    std::vector<std::string> out;
    for (unsigned i = 1; i <= list.GetCount(); ++i)
        out.emplace_back(list.GetStringAt(i)->GetBufferPtr());
    return out;
}

// A fresh folder under /tmp, made by mkdtemp, which the destructor removes together with
// everything in it.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array rather
        // than a pointer to a literal.
        char pattern[] = "/tmp/vlproc_XXXXXX";
        m_Path = ::mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + m_Path + "'").c_str()); }
    const std::string& Path() const { return m_Path; }
    std::string WriteScript(const std::string& relative, const std::string& body) const
    {
        const std::string path = m_Path + "/" + relative;
        // Makes the script's parent folders first, so that a relative path such as "with
        // space/tool" can be written.
        std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str());
        // Each script starts with a shell line and is made executable (0755), so execve can start
        // it directly.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }

private:
    std::string m_Path;
};
}  // namespace

// Double quotes keep blanks inside one piece and are themselves dropped, even in mid-word ("a\"b
// c\"d" gives "ab cd"). Runs of blanks and a trailing blank separate pieces without making empty
// ones, and an empty line gives no pieces.
TEST(CMVProcessSplit, QuotesGroupAndVanishSpacesSeparate)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> expected;
    };
    // clang-format off
    const Case cases[] = {
        {"\"/opt/My Client/client\" -link vlstudio://s:1//P%20Q/dfct", {"/opt/My Client/client", "-link", "vlstudio://s:1//P%20Q/dfct"}},
        {"a   b", {"a", "b"}},
        {"a b ", {"a", "b"}},
        {"a\"b c\"d", {"ab cd"}},
        {"", {}},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.line), c.expected) << c.line;
}

// EnsureQuoted leaves an empty text and a text quoted at both ends unchanged, and wraps anything
// else in quotes; a text with only a leading quote is wrapped as well, giving "\"\"open\"".
TEST(CMVProcessQuote, EnsureQuoted)
{
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"\"quoted\"", "\"quoted\""},
        {"/opt/client", "\"/opt/client\""},
        {"\"open", "\"\"open\""},
    };
    // clang-format on
    for (const auto& c : cases) {
        CVLString text(c.first);
        CMVProcess::EnsureQuoted(text);
        EXPECT_STREQ(text.GetBufferPtr(), c.second) << c.first;
    }
}

TEST(CMVProcessStart, MissingExecutableIsReportedWithItsPath)
{
    // The quoted first piece is taken whole as the path, so the failure message names
    // /nonexistent/dir/client in full.
    CMVProcess process(CVLString("\"/nonexistent/dir/client\" -link x"), false, false, false);
    EXPECT_FALSE(process.Exec());
    EXPECT_STREQ(process.GetProcessOutput().GetBufferPtr(),
                 "Could not start process: Could not find executable: /nonexistent/dir/client");
}

TEST(CMVProcessStart, CapturedChildGetsArgumentsAndEnvironment)
{
    TempDir dir;
    // The script echoes its own path ($0), its two arguments and VLTEST, then waits for a line on
    // standard input, which checks both directions of the captured pipes.
    const std::string script = dir.WriteScript("with space/tool", "echo \"$0|$1|$2|$VLTEST\"; read x; echo \"got $x\"");
    CMVProcess process(CVLString(("\"" + script + "\" -link a%20b").c_str()), true, false, false);
    EXPECT_TRUE(process.AddEnvironmentVar(CVLString("VLTEST"), CVLString("on")));
    // An empty value is refused, so EMPTY never reaches the child.
    EXPECT_FALSE(process.AddEnvironmentVar(CVLString("EMPTY"), CVLString("")));
    ASSERT_TRUE(process.Exec()) << process.GetProcessOutput().GetBufferPtr();
    CVLString line;
    ASSERT_TRUE(process.ReadLine(line, 5));
    // "%20" reaches the child unchanged, which shows the launcher does not decode the link.
    EXPECT_EQ(StdStr(line), script + "|-link|a%20b|on");
    ASSERT_TRUE(process.WriteLine(CVLString("ping")));
    ASSERT_TRUE(process.ReadLine(line, 5));
    EXPECT_STREQ(line.GetBufferPtr(), "got ping");
    EXPECT_TRUE(process.WaitForProcessToComplete(5));
    EXPECT_EQ(process.GetProcessReturnValue(), 0);

    // Once the child has been waited for, a further wait reports false.
    EXPECT_FALSE(process.WaitForProcessToComplete(-1));
}

TEST(CMVProcessStart, BundleRunsTheExecutableItNames)
{
    TempDir dir;
    const std::string bundle = dir.Path() + "/Corvane ALM Client.app";
    // The script sits at Contents/MacOS/vlclient, the name that CFBundleExecutable gives in
    // Info.plist; the child's $0 shows it was that file that ran.
    const std::string executable = dir.WriteScript("Corvane ALM Client.app/Contents/MacOS/vlclient", "echo \"$0 $1\"");
    std::ofstream(bundle + "/Contents/Info.plist")
        << "<?xml version=\"1.0\"?>\n<plist><dict>\n<key>CFBundleExecutable</key>\n<string>vlclient</string>\n"
           "</dict></plist>\n";
    CMVProcess process(CVLString(("\"" + bundle + "\" -link").c_str()), true, false, false);
    ASSERT_TRUE(process.Exec()) << process.GetProcessOutput().GetBufferPtr();
    CVLString line;
    ASSERT_TRUE(process.ReadLine(line, 5));
    EXPECT_EQ(StdStr(line), executable + " -link");
}

// When the client cannot be run, the stand-in program the child becomes is never one planted
// in the current folder.
TEST(CMVProcessStart, FallbackAfterFailedExecIgnoresTheCurrentFolder)
{
    TempDir dir;
    const std::string marker = dir.Path() + "/planted-program-ran";
    // Scripts named pwd and ls would each create the marker file if they were run from this
    // folder.
    for (const char* name : {"pwd", "ls"})
        dir.WriteScript(name, "touch '" + marker + "'");
    // Executable by its mode, but no program execve can start.
    const std::string client = dir.Path() + "/client";
    std::ofstream(client) << "not a program\n";
    ::chmod(client.c_str(), 0755);

    // The current folder becomes the planted one and is restored afterwards, so a fallback that
    // searched it would find the scripts.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    CMVProcess process(CVLString(("\"" + client + "\" -link x").c_str()), false, false, false);
    EXPECT_FALSE(process.Exec());
    EXPECT_STREQ(process.GetProcessOutput().GetBufferPtr(), "Could not start process: Unable to exec().");
    // The child turned into its fallback; wait until it has ended. The launcher reaps a child
    // that ended quickly enough itself, which leaves this process without children.
    int status = 0;
    pid_t ended = 0;
    // Polls up to 500 times at 10 ms, about five seconds, until waitpid reports an ended child.
    for (int i = 0; i < 500 && ended == 0; ++i) {
        ended = ::waitpid(-1, &status, WNOHANG);
        if (ended == 0)
            ::usleep(10000);
    }
    // ECHILD means there are no children left to wait for, which is the case when the launcher has
    // already reaped the child.
    const bool reapedByLauncher = ended < 0 && errno == ECHILD;
    EXPECT_EQ(::chdir(previous), 0);
    EXPECT_TRUE(ended > 0 || reapedByLauncher) << "the fallback child did not end";
    EXPECT_FALSE(std::ifstream(marker).good()) << "a program from the current folder ran";
}

TEST(CMVProcessStart, SecondExecWhileRunningIsRefused)
{
    // The five-second sleep keeps the child running while the second Exec is tried; ForceQuit then
    // ends it so the test does not wait.
    CMVProcess process(CVLString("/bin/sleep 5"), false, false, false);
    ASSERT_TRUE(process.Exec());
    EXPECT_FALSE(process.Exec());
    EXPECT_STREQ(process.GetProcessOutput().GetBufferPtr(), "Could not start process: Process already running.");
    EXPECT_TRUE(process.ForceQuit());
    EXPECT_FALSE(process.IsProcessRunning());
}

TEST(CMVProcessSystem, ExitStatusAndTimeLimit)
{
    // system returns the child's exit status (3), or -1 when the program cannot start or its limit
    // in seconds (1) passes; the elapsed-time check shows the 30-second sleep was not waited out.
    EXPECT_EQ(CMVProcess::system(CVLString("/bin/sh -c \"exit 3\""), 0), 3);
    EXPECT_EQ(CMVProcess::system(CVLString("/nonexistent"), 0), -1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CMVProcess::system(CVLString("/bin/sleep 30"), 1), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

namespace {
// Starts `path` with the given arguments through SetArguments and returns what it saw: its
// argument count, then each argument between brackets.
std::string ArgumentsSeen(const std::vector<std::string>& argv, std::string* failure = nullptr)
{
    CVLStringList arguments;
    for (const std::string& a : argv)
        arguments.AddStringToList(CVLString(CVLString::UTF8, a.c_str(), unsigned(a.size())));
    CMVProcess process;
    process.SetCaptureInputOutput(true);
    // When the list is refused or the start fails, the launcher's message is handed back through
    // `failure` and the result is empty, which matches no expected output.
    if (!process.SetArguments(arguments) || !process.Exec()) {
        if (failure)
            *failure = StdStr(process.GetProcessOutput());
        return std::string();
    }
    std::string seen;
    CVLString line;
    // Reads until ReadLine fails within its 5 seconds, as it does once the child has ended.
    while (process.ReadLine(line, 5))
        seen += StdStr(line) + "\n";
    process.WaitForProcessToComplete(5);
    return seen;
}
}  // namespace

// Whatever a client path holds (quotes, blanks, shell syntax, a leading dash), the client gets
// exactly its path, "-link" and the link: three entries.
TEST(CMVProcessStart, ArgumentListArrivesEntryByEntry)
{
    // The script prints $#, then $0 and each argument in brackets, so any extra split or any
    // merged argument changes the text; for "plain" the output is "2", "[path]", "[-link]",
    // "[link]".
    const char* body = "printf '%s\\n' \"$#\"; printf '[%s]\\n' \"$0\" \"$@\"";
    // clang-format off
    const char* names[] = {
        "plain",
        "with space/client",
        "quote\"inside",
        "\"quoted at both ends\"",
        "two \"quoted\" parts \"here",
        "semi;colon $(id) `id` & back\\slash",
        "-dash first",
    };
    // clang-format on
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = dir.WriteScript(name, body);
        const std::string link = "vlstudio://s:1//P%20\"Q\"/dfct?recordID=1";
        std::string failure;
        EXPECT_EQ(ArgumentsSeen({path, "-link", link}, &failure), "2\n[" + path + "]\n[-link]\n[" + link + "]\n")
            << failure;
    }
}

TEST(CMVProcessStart, EmptyArgumentListIsRefused)
{
    CMVProcess process;
    // An empty list is refused, and Exec then has nothing to start.
    EXPECT_FALSE(process.SetArguments(CVLStringList()));
    EXPECT_FALSE(process.Exec());
}

// A bundle whose named executable is missing has no executable: the bundle folder itself is
// what the start tries, and fails, to run.
TEST(CMVProcessStart, BundleWithoutItsExecutableCannotBeExecuted)
{
    TempDir dir;
    const std::string bundle = dir.Path() + "/Corvane ALM Client.app";
    // Only Contents/MacOS is made, so the vlclient file that Info.plist names is absent.
    std::system(("mkdir -p '" + bundle + "/Contents/MacOS'").c_str());
    std::ofstream(bundle + "/Contents/Info.plist")
        << "<plist><dict><key>CFBundleExecutable</key><string>vlclient</string></dict></plist>\n";
    CVLStringList arguments;
    arguments.AddStringToList(CVLString(bundle.c_str()));
    arguments.AddStringToList("-link");
    CMVProcess process;
    ASSERT_TRUE(process.SetArguments(arguments));
    EXPECT_FALSE(process.Exec());
    // The message is the same as for a file that execve cannot start.
    EXPECT_STREQ(process.GetProcessOutput().GetBufferPtr(), "Could not start process: Unable to exec().");
    // The child became its fallback program; let it end.
    for (int i = 0; i < 200 && ::waitpid(-1, nullptr, WNOHANG) == 0; ++i)
        ::usleep(10000);
}
