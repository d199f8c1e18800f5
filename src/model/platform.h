#pragma once

// What Windows does differently from Linux, in one place: file names as UTF-8 text, files
// created only when new, file times, copies that replace, flushing a file to the disk, the
// environment, the executable's folder. The callers are the same on both systems.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace airfoldex {

// File names are UTF-8 text inside the program on every system. Windows keeps them in UTF-16, and
// std::filesystem would read a narrow string there in the ANSI code page: a path made from text,
// or text made from a path, goes through these two. Bytes that are no UTF-8 become U+FFFD on
// Windows rather than an exception.
std::filesystem::path Utf8Path(std::string_view utf8);
std::string PathUtf8(const std::filesystem::path& path);

// Whether two paths name the same file or folder (through another spelling, a link, a letter case
// the file system ignores). False when either does not exist. std::filesystem::equivalent cannot
// tell on Windows with GCC 12: it compares inode numbers that Windows does not give.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether the system refuses `c` in a file name (Windows: < > : " | ? *; a ':' would even name a
// stream inside another file). Path separators are not asked about: they are never part of a name.
bool ForbiddenInFileName(char c);

// Creates a file for writing in binary that must not exist yet: an existing file is never opened,
// let alone emptied, nor a link followed. nullptr with errno set (EEXIST when the name is taken)
// when it cannot. While it is open, the clean-up of another run leaves it alone.
std::FILE* CreateNewFile(const std::filesystem::path& path);

// Opens a file for reading in binary. nullptr with errno set.
std::FILE* OpenForReading(const std::filesystem::path& path);

// Makes `to` (new and empty) share the blocks of `from` where the file system can (a reflink on
// Btrfs, XFS): a copy that costs no space. False where it cannot; then the caller copies.
bool CloneFileContents(std::FILE* to, std::FILE* from);

// Removes a temporary file of ours unless a run holds it open (it is that run's work in progress):
// true when removed.
bool RemoveUnlessInUse(const std::filesystem::path& path);

// Opens a file for appending in binary, creating it when missing. nullptr with errno set.
std::FILE* OpenForAppending(const std::filesystem::path& path);

// Flushes a finished file before it is renamed into place. Linux flushes a job's destination
// folder's file system while the job runs and at its end (WrittenFilesFlush); Windows has no such
// call for a folder, so there each file goes through to the disk itself. False with errno set when
// the flush fails.
bool FlushBeforeRename(std::FILE* file);

// The modification time of a file; nothing when it cannot be read.
std::optional<std::chrono::system_clock::time_point> FileModifiedTime(const std::filesystem::path& path);

// Sets the modification and access times of a file to `when`. False with errno set when it cannot.
bool SetFileTimes(const std::filesystem::path& path, std::chrono::system_clock::time_point when);

// Copies a file, replacing a file of that name.
void CopyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::error_code& ec);

// The value of an environment variable as UTF-8 text; empty when it is not set.
std::string EnvironmentText(const char* name);

// The folder of the running executable; nothing when the system does not say.
std::optional<std::filesystem::path> ExecutableFolder();

}  // namespace airfoldex
