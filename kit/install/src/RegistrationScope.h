// What a COM server's registration changes in the process for its time, and
// puts back when it ends, by return or by an exception:
//   TCurrentDirectoryScope   the current directory
//   TOleScope                OLE on this thread
#pragma once

#include <string>
#include <string_view>

namespace kit::registration {

// Makes Folder the current directory (a folder that cannot be made current
// leaves it unchanged) and makes the previous one current again at the end.
class TCurrentDirectoryScope {
public:
    explicit TCurrentDirectoryScope(std::string_view Folder);
    ~TCurrentDirectoryScope();
    TCurrentDirectoryScope(const TCurrentDirectoryScope&) = delete;
    TCurrentDirectoryScope& operator=(const TCurrentDirectoryScope&) = delete;

private:
    std::wstring previous_;
};

// OleInitialize now, and OleUninitialize at the end when it succeeded: a
// thread whose COM was set up otherwise keeps it as it was.
class TOleScope {
public:
    TOleScope();
    ~TOleScope();
    TOleScope(const TOleScope&) = delete;
    TOleScope& operator=(const TOleScope&) = delete;

private:
    bool initialized_;
};

// Path made absolute against the current directory, so that it still names
// the same file once another directory is current; Path itself when the
// system cannot make it absolute.
std::wstring AbsolutePath(std::string_view Path);

}  // namespace kit::registration
