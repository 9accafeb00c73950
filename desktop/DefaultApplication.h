#pragma once
// The desktop's file-type database: a file's type, and the application the
// desktop opens files of that type with.

#include <QString>
#include <functional>
#include <optional>

#include "desktop/DesktopEntry.h"

// The MIME type of `path` judged by its name alone, through QMimeDatabase
// (names such as README or Makefile count as well as extensions). The file is
// never opened, so a FIFO or a slow device cannot block. Empty when the name
// tells nothing: "application/octet-stream", the database's answer then,
// means "no type" and is never returned.
QString MimeTypeForFile(const QString& path);

// The application the desktop opens files of `mimeType` with, following the
// XDG rules for mimeapps.list. The lists are read in this order, each folder
// first with "<desktop>-mimeapps.list" for every name of XDG_CURRENT_DESKTOP
// (lower-cased, in the order given), then "mimeapps.list":
//   $XDG_CONFIG_HOME, each of $XDG_CONFIG_DIRS, then ApplicationFolders().
// 1. [Default Applications]: the first list that names the type and has an
//    id that resolves to a usable entry gives it.
// 2. Otherwise the associations, folder by folder: the ids of each list's
//    [Added Associations], then the ids of the folder's mimeinfo.cache
//    (applications folders only); an id named in [Removed Associations] of a
//    list already read is skipped. The first usable one is the answer.
// Usable: FindDesktopEntry finds it, it is not Hidden, its Type is
// Application, its Exec line can be expanded (ExpandExecLine) — unless
// `check` is kAny, for a caller that tells "no application" from "an
// application without a command" itself — and its TryExec program, if any,
// exists. NoDisplay does not matter here.
// When the type itself has no application, its parent types are asked in
// the database's order (text/csv and text/x-csrc fall back to text/plain, as
// a desktop user expects), unless `parents` is kNotAsked: the browser is the
// application for text/html itself, never the text editor of its parent
// text/plain. nullopt when nothing is found, and for an empty type or
// "application/octet-stream", which stand for "no type".
// An entry for which `passOver` holds is treated as unusable, so the search
// goes on to the next one.
enum class ExecCheck { kExpandable, kAny };
enum class ParentTypes { kAsked, kNotAsked };
using EntryFilter = std::function<bool(const DesktopEntry&)>;
std::optional<DesktopEntry> DefaultApplicationFor(const QString& mimeType,
                                                  ExecCheck check = ExecCheck::kExpandable,
                                                  ParentTypes parents = ParentTypes::kAsked,
                                                  const EntryFilter& passOver = {});
