#pragma once

// Shared by the application tests: a temporary home folder with the redirector's settings
// file, and answering the modal windows the code under test opens.

#include "CMVQtModalHook.h"
#include "CVLApplicationSpecifics.h"
#include "CVLString.h"
#include "MessageBoxRecorder.h"
#include "MVLaunchServices.h"
#include "TestStrings.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// A fresh home folder per test, the system client file pointed at a file that does not exist.
class RedirectorHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Home.isValid());
        const char* old = std::getenv("HOME");
        m_OldHome = old ? old : "";
        ::setenv("HOME", m_Home.path().toLocal8Bit().constData(), 1);
        m_OldSystemFile = g_spApplicationSpecifics->GetClientConfigFile();
        g_spApplicationSpecifics->SetClientConfigFile(CVLString((Home() + "/no-vlclient.conf").c_str()));
        CMVQtModalHook::ClearActions();
        CMVQtModalHook::ResetUnexpectedCount();
    }

    void TearDown() override
    {
        EXPECT_EQ(CMVQtModalHook::GetPendingActionCount(), 0) << "a window the test expected never opened";
        EXPECT_EQ(CMVQtModalHook::GetUnexpectedCount(), 0) << "a window opened that the test did not expect";
        CMVQtModalHook::ClearActions();
        g_spApplicationSpecifics->SetClientConfigFile(m_OldSystemFile);
        ::setenv("HOME", m_OldHome.c_str(), 1);
    }

    std::string Home() const { return m_Home.path().toStdString(); }
    std::string SettingsFile() const { return Home() + "/.molvar/vlurlredirector.conf"; }

    void WriteSettings(const std::string& text)
    {
        ::mkdir((Home() + "/.molvar").c_str(), 0700);
        std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << text;
    }

    std::string ReadSettings() const
    {
        std::ifstream in(SettingsFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    QTemporaryDir m_Home;
    std::string m_OldHome;
    CVLString m_OldSystemFile;
};

// A stand-in `xdg-open` in `bin` (made when missing) that appends each address it is asked to
// open to `record`; false when it could not be written.
inline bool WriteRecordingOpener(const QString& bin, const QString& record)
{
    if (!QDir().mkpath(bin))
        return false;
    QFile opener(bin + QStringLiteral("/xdg-open"));
    if (!opener.open(QIODevice::WriteOnly))
        return false;
    opener.write("#!/bin/sh\necho \"$@\" >>'" + record.toUtf8() + "'\n");
    opener.close();
    return opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Everything this process writes to standard error while it lives goes to a file instead;
// Text() reads it back. For the lines the application writes beside its boxes.
class StdErrCapture
{
public:
    StdErrCapture()
    {
        std::fflush(stderr);
        m_File = std::tmpfile();
        m_Saved = ::dup(STDERR_FILENO);
        if (m_File != nullptr && m_Saved >= 0)
            ::dup2(::fileno(m_File), STDERR_FILENO);
    }
    ~StdErrCapture()
    {
        Restore();
        if (m_File != nullptr)
            std::fclose(m_File);
    }
    StdErrCapture(const StdErrCapture&) = delete;
    StdErrCapture& operator=(const StdErrCapture&) = delete;

    // What was written so far (standard error goes back to where it was).
    std::string Text()
    {
        Restore();
        std::string text;
        if (m_File == nullptr)
            return text;
        std::rewind(m_File);
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, m_File)) > 0)
            text.append(chunk, got);
        return text;
    }

private:
    void Restore()
    {
        std::fflush(stderr);
        if (m_Saved >= 0) {
            ::dup2(m_Saved, STDERR_FILENO);
            ::close(m_Saved);
            m_Saved = -1;
        }
    }

    std::FILE* m_File = nullptr;
    int m_Saved = -1;
};

// The system-log lines written while it lives, instead of the system log.
class SystemLogCapture
{
public:
    SystemLogCapture()
    {
        Lines().clear();
        MVSetSystemLogSink([](int, const char* line) { Lines().emplace_back(line); });
    }
    ~SystemLogCapture() { MVSetSystemLogSink(nullptr); }
    SystemLogCapture(const SystemLogCapture&) = delete;
    SystemLogCapture& operator=(const SystemLogCapture&) = delete;

    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> s_Lines;
        return s_Lines;
    }
};
