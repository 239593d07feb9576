/*
 * Loads, queries and edits private-profile files in memory. LoadProfileText turns the file into a
 * ProfileText of lines. ProfileGet and ProfileSet find the key with FindKey, which gives the key's
 * line, its section's header and where a new key would go. SaveProfileText joins the lines back
 * with the file's own line end and hands them to ReplaceFileWhole. The two Win32 calls at the end
 * each load the file afresh, so every call reads the file once and any write replaces it whole.
 */
#include "platform/Win32Profile.h"

#include "platform/Win32Files.h"
#include "platform/Win32Shell.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Counts every LoadProfileText call, including calls on a missing or refused file; tests read it
// through ProfileReadCount.
unsigned s_profileReads = 0;

// Splits the file's bytes into lines without their line ends; the line end
// to write them back with is CR LF when the first line used it.
void SplitLines(const std::vector<std::uint8_t>& bytes, plat::ProfileText* text)
{
    std::string line;
    bool sawLineEnd = false;
    for (const std::uint8_t c : bytes) {
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        // Only the first terminated line decides the line end for writing back, but a CR is
        // dropped from every line that has one. For example "a\nb\r\n" keeps the eol "\n" and
        // gives the lines "a" and "b".
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            if (!sawLineEnd)
                text->eol = "\r\n";
        }
        sawLineEnd = true;
        text->lines.push_back(line);
        line.clear();
    }
    // Text after the last '\n' is kept as a line. ProfileBytes later ends it with eol, so a file
    // without a final line end gains one.
    if (!line.empty())
        text->lines.push_back(line);
}

// Where a key stands in the file: its line, its section's header line and
// the line after the section's last non-blank line (-1 when absent).
struct KeyPlace {
    int keyLine = -1;
    int sectionLine = -1;
    int insertAt = -1;
};

std::string Trim(const std::string& s)
{
    // Only spaces and tabs count as blanks here; a CR before '\n' was removed by SplitLines.
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The name of a "[Section]" line, or false for any other line.
bool SectionOfLine(const std::string& line, std::string* name)
{
    const std::string t = Trim(line);
    if (t.empty() || t[0] != '[')
        return false;
    // A header with no ']' takes the rest of the line as its name, so "[Audio" names "Audio".
    const std::size_t close = t.find(']');
    *name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// The key of a "Key=Value" line and the position of its '='.
bool KeyOfLine(const std::string& line, std::string* key, std::size_t* equals)
{
    const std::string t = Trim(line);
    // Comments and headers are never keys, and a line without '=' is not a key either. The '='
    // position is taken in the untrimmed line.
    if (t.empty() || t[0] == ';' || t[0] == '[')
        return false;
    *equals = line.find('=');
    if (*equals == std::string::npos)
        return false;
    *key = Trim(line.substr(0, *equals));
    return true;
}

KeyPlace FindKey(const plat::ProfileText& text, const char* section, const char* key)
{
    KeyPlace place;
    bool inSection = false;
    for (int i = 0; i < static_cast<int>(text.lines.size()); ++i) {
        const std::string& line = text.lines[i];
        std::string name;
        if (SectionOfLine(line, &name)) {
            if (inSection)
                break;
            // Only the first header with the section's name opens it. The next header of any name
            // ends the search, so a repeated section further down is never searched.
            inSection = place.sectionLine < 0 && strcasecmp(name.c_str(), section) == 0;
            if (inSection)
                place.sectionLine = place.insertAt = i;
            continue;
        }
        if (!inSection)
            continue;
        // insertAt follows the last non-blank line of the section and is bumped past it at the
        // end. For example, a header at 2, keys at 3 and 4, a blank at 5 and a header at 6 give 5:
        // a new key goes before the blank line that separates the sections.
        if (!Trim(line).empty())
            place.insertAt = i;
        std::size_t equals = 0;
        // When a key appears twice in its section, the first one wins for both reading and
        // writing.
        if (place.keyLine < 0 && KeyOfLine(line, &name, &equals) && strcasecmp(name.c_str(), key) == 0)
            place.keyLine = i;
    }
    if (place.insertAt >= 0)
        ++place.insertAt;
    return place;
}

std::string ValueOfLine(const std::string& line)
{
    // The '=' is always present, because keyLine was found through KeyOfLine. Quotes come off only
    // in matching pairs: "'x'" gives x, "'x\"" stays as it is.
    std::string value = Trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return value;
}

DWORD CopyOut(const std::string& value, char* buffer, DWORD size)
{
    // Truncates to size - 1 characters. For example, "abcdef" with size 4 copies "abc" plus a
    // terminator and returns 3. Callers guarantee a size of at least 1.
    const DWORD n = value.size() < size ? static_cast<DWORD>(value.size()) : size - 1;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return n;
}

} // namespace

namespace plat {

ProfileLoad LoadProfileText(const char* fileName, std::size_t maxBytes, ProfileText* text)
{
    *text = ProfileText();
    ++s_profileReads;
    // The probe open tells a missing file from a refused one. When OpenFile fails but stat still
    // finds something (a folder, a pipe, an unreadable file), the result is Refused, not Missing.
    std::FILE* probe = fileName ? OpenFile(fileName, "rb") : nullptr;
    if (!probe) {
        struct stat info {};
        const bool exists = fileName && stat(NativePath(fileName).c_str(), &info) == 0;
        return exists ? ProfileLoad::Refused : ProfileLoad::Missing;
    }
    std::fclose(probe);
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(fileName, &bytes, maxBytes))
        return ProfileLoad::Refused;
    SplitLines(bytes, text);
    return ProfileLoad::Loaded;
}

DWORD ProfileGet(const ProfileText& text, const char* section, const char* key, const char* defaultValue,
                 char* buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    const std::string fallback = defaultValue ? defaultValue : "";
    if (!section || !key)
        return CopyOut(fallback, buffer, size);
    const KeyPlace place = FindKey(text, section, key);
    if (place.keyLine < 0)
        return CopyOut(fallback, buffer, size);
    return CopyOut(ValueOfLine(text.lines[place.keyLine]), buffer, size);
}

void ProfileSet(ProfileText* text, const char* section, const char* key, const char* value)
{
    const KeyPlace place = FindKey(*text, section, key);
    if (place.keyLine >= 0) {
        std::string& line = text->lines[place.keyLine];
        // Keeps the key as spelled in the file, without its surrounding blanks, and writes the new
        // value right after '='. Anything after the old value on that line goes with it.
        line = Trim(line.substr(0, line.find('='))) + "=" + value;
    } else if (place.sectionLine >= 0) {
        text->lines.insert(text->lines.begin() + place.insertAt, std::string(key) + "=" + value);
    } else {
        // Adds a blank line before a new section unless the file is empty or already ends with a
        // blank line.
        if (!text->lines.empty() && !Trim(text->lines.back()).empty())
            text->lines.emplace_back();
        text->lines.push_back("[" + std::string(section) + "]");
        text->lines.push_back(std::string(key) + "=" + value);
    }
}

bool ProfileHasKey(const ProfileText& text, const char* section, const char* key)
{
    return section && key && FindKey(text, section, key).keyLine >= 0;
}

std::string ProfileBytes(const ProfileText& text)
{
    std::string bytes;
    for (const std::string& line : text.lines)
        bytes += line + text.eol;
    return bytes;
}

unsigned ProfileReadCount()
{
    return s_profileReads;
}

bool SaveProfileText(const char* fileName, const ProfileText& text)
{
    const std::string bytes = ProfileBytes(text);
    return ReplaceFileWhole(fileName, bytes.data(), bytes.size());
}

} // namespace plat

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* fileName)
{
    plat::ProfileText text;
    // The load result is ignored: a missing or refused file leaves the text empty, so the lookup
    // gives the default.
    plat::LoadProfileText(fileName, plat::MAX_TEXT_FILE_BYTES, &text);
    return plat::ProfileGet(text, section, key, defaultValue, buffer, size);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName)
{
    if (!section || !key || !value || !fileName)
        return FALSE;
    plat::ProfileText text;
    // A refused file, for example one larger than the limit, is not written at all. Otherwise it
    // would be replaced with just this one key. A missing file goes ahead with empty text and is
    // created.
    if (plat::LoadProfileText(fileName, plat::MAX_TEXT_FILE_BYTES, &text) == plat::ProfileLoad::Refused)
        return FALSE;
    plat::ProfileSet(&text, section, key, value);
    return plat::SaveProfileText(fileName, text) ? TRUE : FALSE;
}
