#pragma once
// The desktop's file manager, opened on a folder.

#include <functional>
#include <string>

// Shows `folder` (an absolute path, bytes as the file system has them) in the
// desktop's file manager, the first of these that is there:
// 1. the file manager service of the session bus (org.freedesktop.FileManager1,
//    ShowFolders), running or started by the bus. The call does not wait for
//    the answer; when it fails, the next way is taken then.
// 2. the application for folders (inode/directory) that is not Sokuro: the
//    desktop's default one, or, when that is Sokuro (a user may choose it for
//    folders by hand), the next application registered for folders.
// 3. xdg-open, but only when `xdg-mime query default inode/directory` names
//    an application that is not Sokuro: xdg-open opens a folder with that
//    application (through the desktop's own tool where it has one), so with
//    no answer or Sokuro's it would start Sokuro again, or nothing.
// Sokuro itself is never started: pressing "フォルダーへ行く" must not open
// one more Sokuro each time. Programs are started without a shell and not
// waited for. The folder goes to a program, xdg-open included, as the path's
// own bytes in one argument, whatever their encoding; to the bus as a file
// URL, the form ShowFolders takes.
// When none of these can show the folder, `noFileManager` is called once:
// before the function returns, which then returns false, or later from the
// event loop when the bus's file manager answered with an error. True when a
// way was taken.
bool OpenFolderInFileManager(const std::string& folder,
                             const std::function<void()>& noFileManager = {});
