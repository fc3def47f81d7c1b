/*
 * Runs one external program per object. A command line is split (or an argument list taken as
 * given), its executable resolved and checked, and everything the child needs is built before
 * fork, so the forked side makes only async-signal-safe calls. A close-on-exec pipe tells the
 * parent whether execve succeeded; if it did not, the child tries the fallback programs and then
 * exits. When capturing, two socket pairs carry the child's stdin and its stdout/stderr, and the
 * parent's ends are non-blocking, so reads poll instead of blocking. CheckChild reaps the child
 * and records its exit status, and the status queries, waits and the destructor all go through it.
 */
#include "CMVProcess.h"

#include "MVLaunchServices.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
// Descriptor fields use 0 as "none", so only positive descriptors are closed, and the field is
// reset to 0 so a second call does nothing.
void CloseDescriptor(int& fd)
{
    if (fd > 0)
        ::close(fd);
    fd = 0;
}

// Only the parent's ends are made non-blocking, which lets ReadStdOut and CollectOutput return at
// once when the child has written nothing yet.
bool SetNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags != -1 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != -1;
}

void SleepMilliseconds(int ms)
{
    ::usleep(useconds_t(ms) * 1000);
}

// Tried in order when the requested executable could not be run, so the forked copy of this
// process never returns into the parent's code.
const char* const kFallbackPrograms[] = {"pwd", "/bin/pwd", "/usr/bin/pwd", "/usr/local/bin/pwd",
                                         "ls",  "/bin/ls",  "/usr/bin/ls",  "/usr/local/bin/ls"};

// The fallback programs as absolute paths. execve takes a bare name relative to the current
// folder, where anyone who can write there (a download folder, a shared folder) could plant a
// "pwd"; bare names are therefore looked up in the system's own search path (confstr), not in
// the current folder nor in an inherited PATH.
std::vector<std::string> FallbackProgramPaths()
{
    std::string systemPath;
    // With a null buffer, confstr returns the size needed including the terminating NUL, e.g. 14
    // for "/bin:/usr/bin"; the string is filled at that size and then cut to 13 to drop the NUL.
    const size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size > 1) {
        systemPath.resize(size);
        ::confstr(_CS_PATH, &systemPath[0], size);
        systemPath.resize(size - 1);
    }
    // Used when confstr gives nothing, so the bare fallback names still get absolute paths.
    if (systemPath.empty())
        systemPath = "/bin:/usr/bin";
    std::vector<std::string> paths;
    for (const char* program : kFallbackPrograms) {
        if (std::strchr(program, '/') != nullptr) {
            paths.emplace_back(program);
            continue;
        }
        // Splits at ':' and joins each entry with the name, e.g. "pwd" with "/bin:/usr/bin" gives
        // "/bin/pwd" and "/usr/bin/pwd"; after the last entry start becomes size + 1, which ends
        // the loop.
        size_t start = 0;
        while (start <= systemPath.size()) {
            size_t end = systemPath.find(':', start);
            if (end == std::string::npos)
                end = systemPath.size();
            // Empty entries and entries that do not start with '/' are skipped, so no fallback
            // path is relative.
            if (end > start && systemPath[start] == '/')
                paths.push_back(systemPath.substr(start, end - start) + "/" + program);
            start = end + 1;
        }
    }
    return paths;
}
}  // namespace

CMVProcess::CMVProcess() = default;

CMVProcess::CMVProcess(const CVLString& commandLine, bool captureInputOutput, bool sendStdOutToFile, bool ignoreStdErr)
    : m_CommandLine(commandLine),
      m_bCaptureInputOutput(captureInputOutput),
      m_bSendStdOutToFile(sendStdOutToFile),
      m_bIgnoreStdErr(ignoreStdErr)
{
}

CMVProcess::~CMVProcess()
{
    // Output still waiting in the socket is drained before the descriptors are closed.
    if (m_bCaptureInputOutput)
        CollectOutput();
    m_EnvironmentList.EmptyListAndDeleteContents();
    m_Arguments.EmptyListAndDeleteContents();
    CloseHandles();
    // Reaps the child only if it has already exited; a running child is not signalled and keeps
    // running.
    if (m_ChildID != 0)
        CheckChild(false);
}

bool CMVProcess::SetCommandLine(const CVLString& commandLine)
{
    m_CommandLine = commandLine;
    return m_CommandLine.GetLength() != 0;
}

bool CMVProcess::SetArguments(const CVLStringList& arguments)
{
    m_Arguments.EmptyListAndDeleteContents();
    // The string lists are indexed from 1.
    for (unsigned i = 1; i <= arguments.GetCount(); ++i)
        m_Arguments.AddStringToList(*arguments.GetStringAt(i));
    return m_Arguments.GetCount() != 0;
}

bool CMVProcess::SetStdOutFileName(const CVLString& name)
{
    m_StdOutFileName = name;
    return m_StdOutFileName.GetLength() != 0;
}

bool CMVProcess::AddEnvironmentVar(const CVLString& name, const CVLString& value)
{
    if (name.GetLength() == 0 || value.GetLength() == 0)
        return false;
    CVLString entry(name);
    entry.Append("=");
    entry.Append(value);
    return m_EnvironmentList.AddStringToList(entry);
}

bool CMVProcess::AddEnvironmentVars(const QStringList& entries)
{
    for (const QString& entry : entries) {
        // Stops at the first entry the list rejects; entries already added stay.
        if (!m_EnvironmentList.AddStringToList(entry))
            return false;
    }
    return true;
}

bool CMVProcess::AddCurrentProcessEnvToEnvList()
{
    // With no inherited environment, the lookup of PATH and DYLD_LIBRARY_PATH is still tried, but
    // the result is false.
    if (environ == nullptr || environ[0] == nullptr) {
        AddCurrentProcessPathToEnvList();
        return false;
    }
    for (char** entry = environ; *entry != nullptr; ++entry)
        m_EnvironmentList.AddStringToList(CVLString(CVLString::UTF8, *entry, unsigned(-1)));
    return true;
}

bool CMVProcess::AddCurrentProcessPathToEnvList()
{
    bool added = false;
    for (const char* name : {"PATH", "DYLD_LIBRARY_PATH"}) {
        const char* value = ::getenv(name);
        if (value == nullptr)
            continue;
        CVLString entry(CVLString::UTF8, name, unsigned(-1));
        entry.Append("=");
        entry.Append(CVLString(CVLString::UTF8, value, unsigned(-1)));
        // The call comes before "|| added" so that every variable is appended even after an
        // earlier one succeeded.
        added = m_EnvironmentList.AddStringToList(entry) || added;
    }
    return added;
}

// Blanks split arguments and double quotes only group, e.g. a "b c" "" gives a, b c and an empty
// argument, and x"y z" gives xy z; a quote marks an argument as started even when nothing follows
// it.
void CMVProcess::SplitCommandLine(const CVLString& commandLine, CVLStringList& arguments)
{
    const char* text = commandLine.GetBufferPtr();
    const unsigned length = commandLine.GetLength();
    std::string current;
    bool inQuotes = false;
    bool inArgument = length > 0;
    for (unsigned i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '"') {
            inQuotes = !inQuotes;
            inArgument = true;
            continue;  // quotes only group; they never reach the argument
        }
        if (c == ' ' && !inQuotes) {
            if (inArgument)
                arguments.AddStringToList(CVLString(CVLString::UTF8, current.c_str(), unsigned(current.size())));
            current.clear();
            inArgument = false;
            continue;
        }
        current += c;
        inArgument = true;
    }
    if (inArgument)
        arguments.AddStringToList(CVLString(CVLString::UTF8, current.c_str(), unsigned(current.size())));
}

bool CMVProcess::CreateHandles()
{
    int input[2] = {0, 0};
    int output[2] = {0, 0};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, input) != 0)
        return false;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, output) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return false;
    }
    // Element 0 of each pair goes to one side and element 1 to the other: the child reads stdin
    // from input[0], the parent writes to input[1], and the child's output arrives on output[0].
    m_ChildStdIn = input[0];
    m_ParentStdIn = input[1];
    m_ParentStdOut = output[0];
    m_ChildStdOut = output[1];
    SetNonBlocking(m_ParentStdIn);
    SetNonBlocking(m_ParentStdOut);
    if (m_bSendStdOutToFile) {
        // The file is opened without O_TRUNC; if it cannot be opened, every socket already created
        // is closed again and Exec fails.
        m_StdOutFile = ::open(m_StdOutFileName.GetBufferPtr(), O_WRONLY | O_CREAT, 0666);
        if (m_StdOutFile < 0) {
            m_StdOutFile = 0;
            CloseHandles();
            return false;
        }
    }
    return true;
}

void CMVProcess::CloseHandles()
{
    CloseDescriptor(m_ChildStdIn);
    CloseDescriptor(m_ParentStdIn);
    CloseDescriptor(m_ParentStdOut);
    CloseDescriptor(m_ChildStdOut);
    CloseDescriptor(m_StdOutFile);
}

bool CMVProcess::Exec()
{
    // Clears the previous run's output or error text, so GetProcessOutput reflects only this
    // start.
    m_ProcessOutput.Empty(0);
    // Socket pairs exist only when capturing; otherwise the child inherits this process's stdin,
    // stdout and stderr.
    if (m_bCaptureInputOutput && !CreateHandles())
        return false;
    return StartProcess();
}

// Everything the child needs after fork, prepared before it: the forked copy of this process
// may only make async-signal-safe calls, so it must not allocate or touch shared state.
struct CMVProcess::ChildLaunch
{
    std::vector<char*> argv;                 // points into the caller's argument list
    std::vector<char*> envp;                 // points into the environment list; empty list: no variables
    std::vector<std::string> fallbackPaths;  // run when the executable itself cannot be
    const char* path = nullptr;
    const char* directory = nullptr;  // null: stay in the parent's folder
    bool redirect = false;
    int stdIn = 0;
    int stdOut = 0;
    int stdErr = -1;                       // -1: keep the parent's
    int descriptors[5] = {0, 0, 0, 0, 0};  // this object's descriptors, closed before a fallback
};

bool CMVProcess::StartProcess()
{
    if (m_ChildID != 0) {
        m_ProcessOutput = "Could not start process: Process already running.";
        return false;
    }
    CVLStringList arguments;
    if (!PrepareArguments(arguments))
        return false;
    const ChildLaunch launch = PrepareLaunch(arguments);

    // If pipe fails, both ends stay -1 and the process is still started, but a failed exec can no
    // longer be detected.
    int errorPipe[2] = {-1, -1};
    if (::pipe(errorPipe) != 0)
        errorPipe[0] = errorPipe[1] = -1;
    ::signal(SIGCHLD, SIG_DFL);

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        if (errorPipe[0] >= 0) {
            ::close(errorPipe[0]);
            ::close(errorPipe[1]);
        }
        m_ProcessOutput.SafeFormat("Could not start process: Unable to fork(): %d", error);
        return false;
    }
    // RunChild never returns, so only the parent reaches AdoptChild.
    if (child == 0)
        RunChild(launch, errorPipe);
    return AdoptChild(child, errorPipe);
}

bool CMVProcess::PrepareArguments(CVLStringList& arguments)
{
    if (m_Arguments.GetCount() != 0) {
        for (unsigned i = 1; i <= m_Arguments.GetCount(); ++i)
            arguments.AddStringToList(*m_Arguments.GetStringAt(i));
    } else
        SplitCommandLine(m_CommandLine, arguments);
    if (arguments.GetCount() == 0) {
        m_ProcessOutput = "Could not start process: Could not find executable: ";
        return false;
    }
    // The first argument is the executable; it is passed through MVResolveBundleExecutable, and
    // the result replaces the first argument before it is checked.
    CVLString executable(*arguments.GetStringAt(1));
    MVResolveBundleExecutable(executable);
    *arguments.GetNonConstStringAt(1) = executable;
    if (::access(executable.GetBufferPtr(), X_OK) != 0) {
        CVLString text("Could not start process: Could not find executable: ");
        text.Append(executable);
        // The message is cut to 1024 characters.
        m_ProcessOutput = text.Left(1024);
        return false;
    }
    return true;
}

// No strings are copied: argv and envp hold pointers into the argument list and m_EnvironmentList,
// and the fallback paths are built here, so the child does not allocate.
CMVProcess::ChildLaunch CMVProcess::PrepareLaunch(const CVLStringList& arguments) const
{
    ChildLaunch launch;
    for (unsigned i = 1; i <= arguments.GetCount(); ++i)
        launch.argv.push_back(const_cast<char*>(arguments.GetStringAt(i)->GetBufferPtr()));
    launch.argv.push_back(nullptr);
    for (unsigned i = 1; i <= m_EnvironmentList.GetCount(); ++i)
        launch.envp.push_back(const_cast<char*>(m_EnvironmentList.GetStringAt(i)->GetBufferPtr()));
    // An empty environment list still gets its terminating null, so the child then starts with no
    // variables at all.
    launch.envp.push_back(nullptr);
    launch.fallbackPaths = FallbackProgramPaths();
    launch.path = arguments.GetStringAt(1)->GetBufferPtr();
    if (m_bChangeDirectory && m_ApplicationDirectory.GetLength() != 0)
        launch.directory = m_ApplicationDirectory.GetBufferPtr();
    launch.redirect = m_bCaptureInputOutput;
    launch.stdIn = m_ChildStdIn;
    // Stdout goes to the file only when it was opened; otherwise it goes to the child's end of the
    // output socket.
    launch.stdOut = m_bSendStdOutToFile && m_StdOutFile > 0 ? m_StdOutFile : m_ChildStdOut;
    // When stderr is kept, it shares the stdout socket, so both streams arrive interleaved in
    // ReadStdOut.
    launch.stdErr = m_bIgnoreStdErr ? -1 : m_ChildStdOut;
    const int descriptors[5] = {m_ChildStdIn, m_ParentStdIn, m_ParentStdOut, m_ChildStdOut, m_StdOutFile};
    std::copy(descriptors, descriptors + 5, launch.descriptors);
    return launch;
}

void CMVProcess::RunChild(const ChildLaunch& launch, const int errorPipe[2])
{
    // Only async-signal-safe calls from here on; nothing allocates.
    ::setpgid(0, 0);
    // The read end belongs to the parent; close-on-exec on the write end makes a successful execve
    // close it, so the parent's read returns 0.
    if (errorPipe[0] >= 0) {
        ::close(errorPipe[0]);
        ::fcntl(errorPipe[1], F_SETFD, FD_CLOEXEC);
    }
    if (launch.redirect) {
        ::dup2(launch.stdIn, STDIN_FILENO);
        ::dup2(launch.stdOut, STDOUT_FILENO);
        if (launch.stdErr >= 0)
            ::dup2(launch.stdErr, STDERR_FILENO);
    }
    // A failed chdir is ignored and the child runs in the parent's folder.
    if (launch.directory && ::chdir(launch.directory) != 0) {
        // Stay where we are; the executable path is absolute or relative to the parent's folder.
    }
    ::execve(launch.path, launch.argv.data(), launch.envp.data());

    // The close-on-exec pipe stayed open: tell the parent that the executable did not run.
    if (errorPipe[1] >= 0) {
        // Written before the fallbacks run, so the parent knows that the requested executable did
        // not start, even if a fallback exec succeeds.
        const char zero = 0;
        ssize_t ignored = ::write(errorPipe[1], &zero, 1);
        (void)ignored;
        ::close(errorPipe[1]);
    }
    // The fallback must not keep the parent's socket ends or the output file open.
    for (int fd : launch.descriptors)
        if (fd > 0)
            ::close(fd);
    // Each fallback runs with only its own path as argv; the first execve that succeeds ends the
    // loop, and if none does the child exits with status 255.
    for (const std::string& fallback : launch.fallbackPaths) {
        char* fallbackArgv[] = {const_cast<char*>(fallback.c_str()), nullptr};
        ::execve(fallback.c_str(), fallbackArgv, launch.envp.data());
    }
    ::_exit(-1);
}

bool CMVProcess::AdoptChild(pid_t child, const int errorPipe[2])
{
    // The pipe closes on a successful exec; a byte means the executable did not run.
    bool execFailed = false;
    // The parent has to close its own copy of the write end first; otherwise read would never see
    // end-of-file after a successful exec.
    if (errorPipe[0] >= 0) {
        ::close(errorPipe[1]);
        char byte = 0;
        ssize_t got;
        do
            got = ::read(errorPipe[0], &byte, 1);
        while (got < 0 && (errno == EAGAIN || errno == EINTR));
        // One byte read means the exec failed; 0 (end-of-file) means it succeeded, and a read
        // error is also treated as success.
        execFailed = got == 1;
        ::close(errorPipe[0]);
    }
    if (execFailed) {
        int status = 0;
        ::waitpid(child, &status, WNOHANG);
        m_ProcessOutput = "Could not start process: Unable to exec().";
        m_ChildID = 0;
        return false;
    }
    m_ChildID = child;
    if (m_bCaptureInputOutput) {
        // Once the child holds its ends, the parent closes its copies, so the parent's read sees
        // end-of-file when the child closes its output.
        CloseDescriptor(m_ChildStdIn);
        CloseDescriptor(m_ChildStdOut);
    }
    return m_ChildID != 0;
}

// Reads until end-of-file or until nothing is waiting (a read of -1 with EAGAIN on the
// non-blocking socket), appending the raw bytes.
void CMVProcess::CollectOutput()
{
    if (m_ParentStdOut <= 0)
        return;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(m_ParentStdOut, chunk, sizeof chunk);
        if (got <= 0)
            break;
        m_ProcessOutput.Append(CVLString(CVLString::Raw, chunk, unsigned(got)));
    }
}

// Returns true only while the child is still running; wait = true blocks until it ends.
bool CMVProcess::CheckChild(bool wait)
{
    if (m_ChildID == 0)
        return false;
    int status = 0;
    const pid_t result = ::waitpid(m_ChildID, &status, wait ? 0 : WNOHANG);
    // ECHILD means the child was already reaped elsewhere; the ID is cleared, but the exit status
    // stays unknown.
    if (result == m_ChildID || (result < 0 && errno == ECHILD)) {
        if (result == m_ChildID) {
            m_bExitStatusKnown = true;
            // A child killed by a signal gets -1; _exit(-1) gives 255.
            m_ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        m_ChildID = 0;
        return false;
    }
    return true;  // still running
}

bool CMVProcess::IsProcessRunning()
{
    if (m_bCaptureInputOutput)
        CollectOutput();
    return CheckChild(false);
}

bool CMVProcess::WaitForProcessToComplete(int seconds)
{
    if (seconds < 0 || m_ChildID == 0)
        return false;
    const long limitMs = long(seconds) * 1000;
    // Polls every 500 ms and checks the limit after each poll; e.g. with seconds 2, the fifth poll
    // comes at 2000 ms, and if the child still runs then, the result is false. With seconds 0,
    // only the child's end stops the loop.
    for (long waited = 0;; waited += 500) {
        if (!IsProcessRunning())
            return true;
        if (seconds != 0 && waited >= limitMs)
            return false;
        SleepMilliseconds(500);
    }
}

int CMVProcess::GetProcessReturnValue()
{
    // Stays -1 while the child runs, after it was reaped through ECHILD, and after a start that
    // failed.
    if (!m_bExitStatusKnown)
        CheckChild(false);
    return m_ExitStatus;
}

bool CMVProcess::TryQuit()
{
    // The negative ID addresses the process group that the child created with setpgid, so its own
    // children get the signal too.
    return m_ChildID != 0 && ::kill(-m_ChildID, SIGTERM) == 0;
}

bool CMVProcess::ForceQuit()
{
    if (m_ChildID == 0)
        return false;
    const bool sent = ::kill(-m_ChildID, SIGKILL) == 0;
    // Blocks until the killed child is reaped, so m_ChildID is 0 afterwards.
    CheckChild(true);
    return sent;
}

long CMVProcess::ReadStdOut(char* buffer, unsigned long size, int seconds)
{
    if (m_ParentStdOut <= 0 || buffer == nullptr || size == 0)
        return -1;
    // Any negative value means 30 seconds; 0 allows a single read attempt with no wait.
    const long limitMs = long(seconds < 0 ? 30 : seconds) * 1000;
    unsigned long filled = 0;
    long waited = 0;
    while (filled < size) {
        const ssize_t got = ::read(m_ParentStdOut, buffer + filled, size - filled);
        if (got > 0) {
            filled += static_cast<unsigned long>(got);
            continue;
        }
        // A read of 0 (end-of-file) or a real error ends the loop; only EAGAIN, EWOULDBLOCK and
        // EINTR lead to a retry.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            break;  // the output has ended
        // Once some bytes have arrived, the call returns with them instead of waiting to fill the
        // buffer; it waits in 50 ms steps only while nothing has arrived.
        if (filled != 0 || waited >= limitMs)
            break;
        SleepMilliseconds(50);
        waited += 50;
    }
    // End-of-file and a timeout both give -1 when nothing was read.
    return filled != 0 ? long(filled) : -1;
}

bool CMVProcess::ReadLine(CVLString& line, int seconds)
{
    // Bytes left after the previous newline are searched first, so several lines that arrived in
    // one chunk are handed out one per call.
    line = m_LineRemainder;
    m_LineRemainder.Empty(0);
    unsigned at = 0;
    if (line.InStr("\n", 0, &at, false)) {
        CVLString rest = line.Mid(int(at + 1), int(line.GetLength() - at - 1));
        m_LineRemainder = rest;
        line = line.Left(int(at));
        return true;
    }
    char chunk[1024];
    for (;;) {
        const long got = ReadStdOut(chunk, sizeof chunk, seconds);
        // At end-of-file or timeout, a partial line without a newline still counts as a line when
        // it is not empty.
        if (got <= 0)
            return line.GetLength() != 0;
        // Only the first newline of a chunk ends the line, e.g. "ab\ncd" gives "ab" and keeps "cd"
        // for the next call; the newline itself is dropped.
        const void* newline = std::memchr(chunk, '\n', size_t(got));
        if (newline == nullptr) {
            line.Append(CVLString(CVLString::Raw, chunk, unsigned(got)));
            continue;
        }
        const unsigned before = unsigned(static_cast<const char*>(newline) - chunk);
        line.Append(CVLString(CVLString::Raw, chunk, before));
        m_LineRemainder = CVLString(CVLString::Raw, chunk + before + 1, unsigned(got) - before - 1);
        return true;
    }
}

bool CMVProcess::WriteStdIn(const char* bytes, unsigned long count)
{
    if (m_ParentStdIn <= 0 || bytes == nullptr)
        return false;
    unsigned long written = 0;
    while (written < count) {
        const ssize_t put = ::write(m_ParentStdIn, bytes + written, count - written);
        // The socket is non-blocking, so a full buffer (EAGAIN) returns false with part of the
        // bytes already sent; a count of 0 returns true.
        if (put > 0)
            written += static_cast<unsigned long>(put);
        else if (put < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

bool CMVProcess::WriteLine(const CVLString& line)
{
    // The text and the newline are two separate writes; if the second fails, the text has been
    // sent without its newline.
    return WriteStdIn(line.GetBufferPtr(), line.GetLength()) && WriteStdIn("\n", 1);
}

void CMVProcess::EnsureQuoted(CVLString& text)
{
    const unsigned length = text.GetLength();
    if (length == 0)
        return;
    const char* bytes = text.GetBufferPtr();
    // Text that starts and ends with a quote is left alone, including a lone quote character,
    // where both tests hit the same byte; e.g. abc becomes "abc".
    if (bytes[0] == '"' && bytes[length - 1] == '"')
        return;
    CVLString quoted("\"");
    quoted.Append(text);
    quoted.Append("\"");
    text = quoted;
}

int CMVProcess::system(const CVLString& commandLine, int seconds)
{
    // No capturing, so the child writes straight to this process's stdout and stderr.
    CMVProcess process(commandLine, false, false, false);
    process.AddCurrentProcessEnvToEnvList();
    if (!process.Exec())
        return -1;
    if (process.WaitForProcessToComplete(seconds))
        return process.GetProcessReturnValue();
    process.TryQuit();
    // After SIGTERM, the child gets up to 1 second (20 polls of 50 ms) to exit before SIGKILL.
    for (int waited = 0; waited < 1000 && process.IsProcessRunning(); waited += 50)
        SleepMilliseconds(50);
    if (process.m_ChildID != 0)
        process.ForceQuit();
    return -1;
}
