#pragma once
// The desktop's file manager, opened on a folder.

#include <string>

// Shows `folder` (an absolute path, bytes as the file system has them) in the
// desktop's file manager, the first of these that is there:
// 1. the file manager service of the session bus (org.freedesktop.FileManager1,
//    ShowFolders), running or started by the bus. The call does not wait for
//    the answer; when it fails, the next way is taken then.
// 2. the application for folders (inode/directory) — unless that is Sokuro,
//    which offers itself for folders in file managers' "Open with": then the
//    next application for folders that is not;
// 3. xdg-open, which has fallbacks of its own.
// Programs are started without a shell and not waited for. The folder goes as
// the path itself, or as a file URL whose percent-encoding names its bytes
// when the path is not UTF-8 (and always on the bus). False when none of them
// could be started at once.
bool OpenFolderInFileManager(const std::string& folder);
