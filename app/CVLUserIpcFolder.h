#pragma once

#include <QString>

// The folder that holds the key files of the user's shared-memory segment and its lock.
// Qt derives the System V keys of both from files in its temporary folder; in a folder that
// other users can write to, any of them could create those files (and the objects behind
// them) first. This folder is one only the user can write to, and every process of the user
// finds the same one whatever its environment:
//   Linux: /run/user/<uid> when it is a real directory (not a link) owned by the user with
//          mode 0700; otherwise <home>/.molvar/ipc, with the home folder taken from the user
//          database (not from $HOME), created with mode 0700 and checked to be the user's.
//   macOS: Qt's temporary folder, which the system makes per user; checked the same way.
class CVLUserIpcFolder
{
public:
    // The folder, created where needed. False, with the path and what is wrong with it in
    // `reason`, when no private folder can be had; nothing is created outside the home folder.
    static bool Locate(QString& folder, QString& reason);

    // Whether `path` is a directory (no symbolic link when `noLink`) owned by this user with no
    // permission bits for group or others; otherwise false with the reason.
    static bool IsPrivateDirectory(const QString& path, bool noLink, QString& reason);
};
