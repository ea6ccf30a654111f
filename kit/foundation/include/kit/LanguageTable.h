// The kit's languages and their tables (part of unit cmp_TTranslator).
//
//   TTrvlLanguage         the seventeen languages; trlUser means the user's default
//   PrimaryLanguageID     the primary part of a Windows language identifier
//   LanguageFromLangID    primary language id -> TTrvlLanguage (English for the rest)
//   LanguageCharset       the font charset of a language
//   LanguageCodePage      the code page of a language's table text
//   LanguageFontRule      the face name and minimum point size of a language
//   TLanguageElement      one parsed entry: GLID and the table line that defined it
//     TLanguageString     a one-line text of at most 255 characters
//     TLanguageMemo       a block of lines
//   TLangFormatStrings    the table text of one language; every change re-parses it
//   TLanguage             one language: font rules, table text and parsed entries
//
// A table is a list of lines, each trimmed of blanks and control characters;
// empty lines are skipped:
//
//   * a comment line, skipped everywhere (also inside a memo)
//   5;Next >          a string entry: GLID, ";", the text up to a second ";"
//   #28               opens a memo with GLID 28 (text after a ";" is ignored)
//   first line        memo lines, kept trimmed
//   #                 closes the memo
//
// A table with a malformed line has no entries at all: the parser raises
// rtl::Exception naming the 0-based line and leaves the language empty. A
// memo still open at the end is dropped; duplicate GLIDs stay, and lookups
// take the first in table order.
//
// Everything here is portable except TLanguage::Font, which exists in the
// Windows build only (the portable build has no fonts).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/StringList.h"

namespace rtl {
class TStream;
}
namespace vcl {
class TFont;
}

namespace kit {

class TLanguage;
class TTranslator;

// The ordinal is fixed: it is stored by the install driver across a reboot
// and is the LanguageIdent of the matching TLanguage.
enum TTrvlLanguage : std::uint8_t {
    trlChineseSimplified = 0,
    trlCzech = 1,
    trlDanish = 2,
    trlEnglish = 3,
    trlFrench = 4,
    trlGerman = 5,
    trlGreek = 6,
    trlHebrew = 7,
    trlItalian = 8,
    trlJapanese = 9,
    trlKorean = 10,
    trlPolish = 11,
    trlPortugese = 12,
    trlRussian = 13,
    trlSpanish = 14,
    trlUser = 15,  // the user's default language, found when it is needed
    trlVietnamese = 16,
};

// The low 10 bits of a Windows language identifier.
constexpr std::uint16_t PrimaryLanguageID(std::uint16_t LangID) { return static_cast<std::uint16_t>(LangID & 0x3FF); }

// The language of a primary language id; trlEnglish for every id the kit has
// no language for.
TTrvlLanguage LanguageFromLangID(std::uint16_t PrimaryLangID) noexcept;

// The font charset of Language (taken modulo 128). trlUser and values above
// 16 raise rtl::Exception "Unrecognized language".
std::uint8_t LanguageCharset(TTrvlLanguage Language);
// The code page of the language's charset, in which its table text is kept
// on disk (Windows-1252 for charset 0). Raises as LanguageCharset does.
rtl::TCodePage LanguageCodePage(TTrvlLanguage Language);

// What the font rules give a language: a face name and a minimum size.
struct TLanguageFontRule {
    // Bytes in the system's code page, as a font's ANSI face name takes them
    // (the East Asian faces are not ASCII).
    std::string_view FaceBytes;
    int MinimumSize;  // points
};
// Raises "Unrecognized language" as LanguageCharset does.
TLanguageFontRule LanguageFontRule(TTrvlLanguage Language);

// ---------------------------------------------------------------------------
// Table entries. They belong to their TLanguage and live until its next parse.
class TLanguageElement {
public:
    TLanguageElement(TLanguage* Language, std::int32_t GLID, std::int32_t Line)
        : GLID(GLID), Language(Language), Line(Line)
    {}
    virtual ~TLanguageElement() = default;
    TLanguageElement(const TLanguageElement&) = delete;
    TLanguageElement& operator=(const TLanguageElement&) = delete;

    std::int32_t GLID;
    TLanguage* Language;  // the owner
    std::int32_t Line;    // 0-based table line that defined the entry (a memo: its opening line)
};

class TLanguageString : public TLanguageElement {
public:
    static constexpr std::size_t MaxTextLength = 255;  // characters

    // A longer Text keeps its first MaxTextLength characters.
    TLanguageString(TLanguage* Language, std::int32_t GLID, std::int32_t Line, std::string_view Text);

    std::string Text;
};

class TLanguageMemo : public TLanguageElement {
public:
    TLanguageMemo(TLanguage* Language, std::int32_t GLID, std::int32_t Line, rtl::TStringList Lines)
        : TLanguageElement(Language, GLID, Line), Lines(std::move(Lines))
    {}

    rtl::TStringList Lines;  // its own copy
};

// ---------------------------------------------------------------------------
// The table text of one language. Every change re-parses the table (while the
// language's AutoParse is on), so the entries always match the text; an
// error of the table reaches the caller of the change, and the line stays.
// The bulk operations (Assign, SetText, LoadFromFile, LoadFromStream) parse
// once at the end; AddStrings adds line by line as a form's data does, so
// it stops at the first line that makes the table malformed.
class TLangFormatStrings {
public:
    explicit TLangFormatStrings(TLanguage& Language) : language_(Language) {}
    TLangFormatStrings(const TLangFormatStrings&) = delete;
    TLangFormatStrings& operator=(const TLangFormatStrings&) = delete;

    TLanguage& Language() const noexcept { return language_; }

    // --- reading
    int Count() const noexcept { return lines_.Count(); }
    const std::string& Strings(int Index) const { return lines_.Strings(Index); }
    const std::string& operator[](int Index) const { return lines_.Strings(Index); }
    std::string Text() const { return lines_.Text(); }
    const rtl::TStringList& Lines() const noexcept { return lines_; }
    std::vector<std::string>::const_iterator begin() const noexcept { return lines_.begin(); }
    std::vector<std::string>::const_iterator end() const noexcept { return lines_.end(); }

    // --- single changes: the table is parsed again after each
    int Add(std::string Line);
    void AddStrings(const rtl::TStringList& Lines);
    void Insert(int Index, std::string Line);
    void Delete(int Index);
    void SetStrings(int Index, std::string Line);
    void Move(int CurIndex, int NewIndex);
    void Exchange(int Index1, int Index2);
    void Sort();
    void Clear();

    // --- bulk changes: parsed once at the end
    void Assign(const rtl::TStringList& Lines);
    void SetText(std::string_view Text);
    void LoadFromFile(std::string_view FileName);
    void LoadFromStream(rtl::TStream& Stream);

private:
    void Changed();
    template <typename Change>
    void Bulk(Change&& change);

    TLanguage& language_;
    rtl::TStringList lines_;
};

// ---------------------------------------------------------------------------
// One language of a translator.
class TLanguage {
public:
    TLanguage(TTranslator* Translator, TTrvlLanguage LanguageIdent);
    ~TLanguage();
    TLanguage(const TLanguage&) = delete;
    TLanguage& operator=(const TLanguage&) = delete;

    TTranslator* Translator() const noexcept { return translator_; }
    TTrvlLanguage LanguageIdent() const noexcept { return ident_; }

    // True: controls get Font unchanged instead of the language's font rules.
    bool FontOverride = false;
    // Off: changes of Strings do not re-parse the table.
    bool AutoParse = true;

    // The font given to controls while FontOverride is on (Windows build only).
    vcl::TFont& Font();
    // Copies Value.
    void SetFont(const vcl::TFont& Value);

    TLangFormatStrings& Strings() noexcept { return strings_; }
    const TLangFormatStrings& Strings() const noexcept { return strings_; }
    // Copies the lines (parsed once).
    void SetStrings(const rtl::TStringList& Lines) { strings_.Assign(Lines); }

    // Rebuilds the entries from Strings; nothing while AutoParse is off. A
    // malformed line raises rtl::Exception and leaves no entries.
    void ParseStrings();
    void ClearEntries() noexcept;

    // --- lookups: the first match in table order, or nullptr
    const TLanguageString* StringByGLID(std::int32_t GLID) const noexcept;
    const TLanguageMemo* MemoByGLID(std::int32_t GLID) const noexcept;
    // Compares whole texts without regard to letter case.
    const TLanguageString* StringByText(std::string_view Text) const;
    // Compares the lines exactly, case included.
    const TLanguageMemo* MemoByText(const rtl::TStringList& Lines) const;

    int StringEntryCount() const noexcept { return static_cast<int>(stringEntries_.size()); }
    const TLanguageString& StringEntries(int Index) const { return *stringEntries_.at(static_cast<size_t>(Index)); }
    int MemoEntryCount() const noexcept { return static_cast<int>(memoEntries_.size()); }
    const TLanguageMemo& MemoEntries(int Index) const { return *memoEntries_.at(static_cast<size_t>(Index)); }

private:
    using TFontDeleter = void (*)(vcl::TFont*);

    TTranslator* translator_;
    TTrvlLanguage ident_;
    std::unique_ptr<vcl::TFont, TFontDeleter> font_;  // made on first use
    TLangFormatStrings strings_;
    std::vector<std::unique_ptr<TLanguageString>> stringEntries_;
    std::vector<std::unique_ptr<TLanguageMemo>> memoEntries_;
};

}  // namespace kit
