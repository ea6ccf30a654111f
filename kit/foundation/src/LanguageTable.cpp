// Table entries, the table text of a language and its parser.
#include <algorithm>
#include <charconv>
#include <utility>

#include "LocaleServices.h"
#include "kit/LanguageTable.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

namespace kit {
namespace {

// The first Count characters of Text. Bytes that continue a UTF-8 sequence
// stay with their character, so a cut never splits one.
std::string_view FirstCharacters(std::string_view Text, std::size_t Count)
{
    // Only lead bytes are counted. Example with Count 2 and the bytes a, C3, A9, b: the lead bytes
    // are at 0, 1 and 3, and characters++ reaches 2 at i = 3, so "a" plus the two-byte character
    // is returned.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(Text[i]) & 0xC0) == 0x80;
        if (!continuation && characters++ == Count)
            return Text.substr(0, i);
    }
    // The text has Count characters or fewer, so it is kept whole.
    return Text;
}

// A GLID field: decimal digits with an optional sign, nothing else (no
// blanks), within 32 bits.
bool ReadGLID(std::string_view Field, std::int32_t& GLID)
{
    // from_chars takes no "+", so a leading one is stripped by hand. "+-5" is refused here because
    // from_chars would read "-5".
    const bool plus = !Field.empty() && Field.front() == '+';
    if (plus)
        Field.remove_prefix(1);
    if (Field.empty() || (plus && Field.front() == '-'))
        return false;
    const char* end = Field.data() + Field.size();
    const auto [ptr, ec] = std::from_chars(Field.data(), end, GLID);
    // An overflow fails through ec, and any trailing byte (such as "5 ") leaves ptr short of end.
    return ec == std::errc() && ptr == end;
}

// The text before the first ";", or the whole line.
std::string_view FirstField(std::string_view Line) { return Line.substr(0, Line.find(';')); }

// The text between the first and the second ";" (to the end without a
// second one); empty without any ";".
std::string_view SecondField(std::string_view Line)
{
    const std::size_t first = Line.find(';');
    if (first == std::string_view::npos)
        return {};
    // Example: "5;Hello;x" gives "Hello", and "5;Hello" also gives "Hello".
    const std::string_view rest = Line.substr(first + 1);
    return rest.substr(0, rest.find(';'));
}

[[noreturn]] void RaiseNoText(int Index, const std::string& Line)
{
    throw rtl::Exception("The %d'th string (%s) does not have the proper format of GLID;Text", {Index, Line});
}

[[noreturn]] void RaiseBadGLID(int Index, const std::string& Line)
{
    throw rtl::Exception("The %d'th string (%s) does not have the proper format of GLID;Text or .GLID;", {Index, Line});
}

}  // namespace

TLanguageString::TLanguageString(TLanguage* Language, std::int32_t GLID, std::int32_t Line, std::string_view Text)
    : TLanguageElement(Language, GLID, Line), Text(FirstCharacters(Text, MaxTextLength))
{}

// ---------------------------------------------------------------------------
// TLangFormatStrings

void TLangFormatStrings::Changed() { language_.ParseStrings(); }

// AutoParse is off during the change, so each line it adds does not reparse the table. The guard
// turns AutoParse on again even when the change throws. In that case the exception skips Changed,
// and no parse runs.
template <typename Change>
void TLangFormatStrings::Bulk(Change&& change)
{
    {
        struct TAutoParseOff {
            TLanguage& language;
            explicit TAutoParseOff(TLanguage& l) : language(l) { language.AutoParse = false; }
            ~TAutoParseOff() { language.AutoParse = true; }
        } quiet(language_);
        std::forward<Change>(change)();
    }  // AutoParse is on again, also when the change failed
    Changed();
}

int TLangFormatStrings::Add(std::string Line)
{
    const int index = lines_.Add(std::move(Line));
    // Every single edit reparses the whole table. AddStrings therefore parses once per added line,
    // while Assign parses only once.
    Changed();
    return index;
}

void TLangFormatStrings::AddStrings(const rtl::TStringList& Lines)
{
    for (const std::string& line : Lines)
        Add(line);
}

void TLangFormatStrings::Insert(int Index, std::string Line)
{
    lines_.Insert(Index, std::move(Line));
    Changed();
}

void TLangFormatStrings::Delete(int Index)
{
    lines_.Delete(Index);
    Changed();
}

void TLangFormatStrings::SetStrings(int Index, std::string Line)
{
    lines_.SetStrings(Index, std::move(Line));
    Changed();
}

void TLangFormatStrings::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    std::string line = lines_.Strings(CurIndex);
    lines_.Strings(NewIndex);  // both indexes are checked before anything moves
    lines_.Delete(CurIndex);
    // NewIndex counts positions after the line has been removed.
    lines_.Insert(NewIndex, std::move(line));
    Changed();
}

void TLangFormatStrings::Exchange(int Index1, int Index2)
{
    lines_.Exchange(Index1, Index2);
    Changed();
}

void TLangFormatStrings::Sort()
{
    lines_.Sort();
    Changed();
}

void TLangFormatStrings::Clear()
{
    lines_.Clear();
    Changed();
}

void TLangFormatStrings::Assign(const rtl::TStringList& Lines)
{
    // A self-assignment only reparses. Clearing first would also empty the source.
    if (&Lines == &lines_)
        return Changed();
    Bulk([&] {
        lines_.Clear();
        lines_.AddStrings(Lines);
    });
}

void TLangFormatStrings::SetText(std::string_view Text)
{
    Bulk([&] { lines_.SetText(Text); });
}

void TLangFormatStrings::LoadFromFile(std::string_view FileName)
{
    Bulk([&] { lines_.LoadFromFile(FileName, LanguageCodePage(language_.LanguageIdent())); });
}

void TLangFormatStrings::LoadFromStream(rtl::TStream& Stream)
{
    Bulk([&] { lines_.LoadFromStream(Stream, LanguageCodePage(language_.LanguageIdent())); });
}

// ---------------------------------------------------------------------------
// TLanguage

TLanguage::TLanguage(TTranslator* Translator, TTrvlLanguage LanguageIdent)
    : translator_(Translator), ident_(LanguageIdent), font_(nullptr, nullptr), strings_(*this)
{}

TLanguage::~TLanguage() = default;

void TLanguage::ClearEntries() noexcept
{
    stringEntries_.clear();
    memoEntries_.clear();
}

void TLanguage::ParseStrings()
{
    // While a Bulk change is running, the parse is skipped; Bulk calls it once at the end.
    if (!AutoParse)
        return;
    ClearEntries();
    try {
        bool inMemo = false;
        std::int32_t glid = 0;
        int memoStart = 0;
        rtl::TStringList memoLines;
        // Grammar: lines are trimmed; blank lines are skipped; "#GLID" opens a memo; "#" alone
        // closes it; "*" lines are skipped, even inside a memo; everything else is "GLID;Text".
        // Example: "1;Yes", "#7", "a", "*x", "b", "#" gives string 1 "Yes" and memo 7 with the
        // lines a and b. A memo left open at the end is dropped.
        for (int index = 0; index < strings_.Count(); ++index) {
            const std::string line = rtl::Trim(strings_[index]);
            if (line.empty())
                continue;
            // This check comes before the "*" and memo checks, so a bare "#" always ends a memo.
            if (line == "#") {
                if (!inMemo)
                    throw rtl::Exception("Found the end of memo marker # at line %d. Was not in a memo however",
                                         {index});
                // memoStart is the index of the "#GLID" line that opened the memo. Error messages
                // use the same zero-based indexes.
                memoEntries_.push_back(std::make_unique<TLanguageMemo>(this, glid, memoStart, memoLines));
                inMemo = false;
                continue;
            }
            if (line.front() == '*')
                continue;
            if (inMemo) {
                memoLines.Add(line);
                continue;
            }
            // Only the part of the opening line before ";" is read, so "#7;x" opens memo 7.
            if (line.front() == '#') {
                const std::string_view field = FirstField(line).substr(1);
                if (field.empty())
                    RaiseNoText(index, line);
                if (!ReadGLID(field, glid))
                    RaiseBadGLID(index, line);
                memoStart = index;
                memoLines.Clear();
                inMemo = true;
                continue;
            }
            const std::string_view field = FirstField(line);
            std::int32_t stringGLID = 0;
            if (field.empty())
                RaiseNoText(index, line);
            if (!ReadGLID(field, stringGLID))
                RaiseBadGLID(index, line);
            const std::string_view text = SecondField(line);
            // A blank text raises. The stored text is not trimmed inside the line ("5; Hi" keeps "
            // Hi"), and anything after a second ";" is dropped.
            if (rtl::Trim(text).empty())
                RaiseNoText(index, line);
            stringEntries_.push_back(std::make_unique<TLanguageString>(this, stringGLID, index, text));
        }
    } catch (...) {
        // On any failure no partial table remains: callers see either every entry or none.
        ClearEntries();
        throw;
    }
}

const TLanguageString* TLanguage::StringByGLID(std::int32_t GLID) const noexcept
{
    // A linear search; with duplicate GLIDs the first entry in line order wins.
    for (const auto& entry : stringEntries_)
        if (entry->GLID == GLID)
            return entry.get();
    return nullptr;
}

const TLanguageMemo* TLanguage::MemoByGLID(std::int32_t GLID) const noexcept
{
    for (const auto& entry : memoEntries_)
        if (entry->GLID == GLID)
            return entry.get();
    return nullptr;
}

const TLanguageString* TLanguage::StringByText(std::string_view Text) const
{
    // The text search ignores letter case through the locale services, while memos are matched
    // byte for byte on their joined text.
    for (const auto& entry : stringEntries_)
        if (locale::SameTextIgnoringCase(entry->Text, Text))
            return entry.get();
    return nullptr;
}

const TLanguageMemo* TLanguage::MemoByText(const rtl::TStringList& Lines) const
{
    const std::string text = Lines.Text();
    for (const auto& entry : memoEntries_)
        if (entry->Lines.Text() == text)
            return entry.get();
    return nullptr;
}

}  // namespace kit
