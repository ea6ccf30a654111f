/*
 * Fills a list box with the entries of one folder that match a semicolon-separated mask and pass
 * the attribute filter in the file type. Each setter stores its value and calls Update, which
 * rebuilds the whole list. Update searches each pattern of the mask in turn, drops unwanted
 * entries and puts folders in brackets. A name found by more than one pattern is kept once,
 * compared without ASCII case. The list ends sorted without case, and FilePath joins the folder
 * with a listed name.
 */
#include "vcl/FileCtrl.h"

#include "Utf16Text.h"

#include <algorithm>
#include <set>
#include <vector>

namespace vcl {

namespace {

// Folds only ASCII A to Z; other bytes, including UTF-8 sequences, pass through unchanged, so
// non-ASCII letters compare by their bytes.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Does an entry with these attributes belong to the list?
bool Wanted(DWORD attributes, TFileType type)
{
    // Folders are judged by the folder flag alone, so the hidden and system checks below apply
    // only to files.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return (type & ftDirectory) != 0;
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) && !(type & ftHidden))
        return false;
    if ((attributes & FILE_ATTRIBUTE_SYSTEM) && !(type & ftSystem))
        return false;
    // A file that passes the hidden and system checks still needs at least one file kind in the
    // type, so a type of only ftDirectory lists folders and no files.
    return (type & (ftNormal | ftReadOnly | ftArchive | ftHidden | ftSystem)) != 0;
}

}  // namespace

TFileListBox::TFileListBox(TComponent* owner) : TListBox(owner) {}

void TFileListBox::SetDirectory(std::string_view directory)
{
    directory_ = std::string(directory);
    while (directory_.size() > 3 && (directory_.back() == '\\' || directory_.back() == '/'))
        directory_.pop_back();
    Update();
}

void TFileListBox::SetMask(std::string_view mask)
{
    // An empty mask means every name.
    mask_ = mask.empty() ? std::string("*.*") : std::string(mask);
    Update();
}

void TFileListBox::SetFileType(TFileType fileType)
{
    fileType_ = fileType;
    Update();
}

std::string TFileListBox::FilePath(int index) const
{
    std::string folder = directory_;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder + Items()[index];
}

void TFileListBox::Update()
{
    std::vector<std::string> names;
    std::set<std::string> seen;  // lower-case names, for masks that overlap
    if (!directory_.empty()) {
        std::string folder = directory_;
        if (folder.back() != '\\' && folder.back() != '/')
            folder += '\\';
        size_t start = 0;
        // Splits the mask at semicolons. The <= lets the pattern after the last semicolon run, and
        // moving start past the end stops the loop. For "*.txt;;*.log" the patterns are *.txt, an
        // empty one that is skipped, and *.log.
        while (start <= mask_.size()) {
            size_t end = mask_.find(';', start);
            std::string pattern = mask_.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? mask_.size() + 1 : end + 1;
            if (pattern.empty())
                continue;
            WIN32_FIND_DATAW data;
            HANDLE find = FindFirstFileW(utf16::Widen(folder + pattern).c_str(), &data);
            // A pattern that matches nothing, or whose search fails, is skipped without error.
            if (find == INVALID_HANDLE_VALUE)
                continue;
            do {
                std::wstring name = data.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                if (!Wanted(data.dwFileAttributes, fileType_))
                    continue;
                std::string utf8 = rtl::WideToUtf8(name);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    utf8 = "[" + utf8 + "]";
                // The first spelling found wins, and a later match differing only in ASCII case is
                // dropped.
                if (seen.insert(Lower(utf8)).second)
                    names.push_back(utf8);
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
    }
    // stable_sort keeps names that are equal without case in the order they were found.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    Items().Assign(names);
}

}  // namespace vcl
