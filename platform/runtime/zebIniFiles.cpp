/*
 * Keeps INI text as an ordered list of sections and lines, so that comments, other lines and their
 * order survive a load and a save. The typed reads and writes convert to and from text and go
 * through ReadString and WriteString. TMemIniFile changes only its copy in memory until UpdateFile
 * saves it. TIniFile wraps one: before each read or edit it reloads if the file on disk looks
 * different, and it saves after each edit. ReplaceIniValue stays outside this model and swaps one
 * value directly in the file's bytes.
 */
#include "platform/runtime/zebIniFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/runtime/zebException.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

const std::string kEscapeMark = "\\~";
const std::string kBom = "\xEF\xBB\xBF";

// Written form of a value: as is when the reader, who trims it, sees it unchanged;
// escaped when it has a line break, when the trimmed value starts with the mark, or when
// it starts with a character the reader would trim away.
std::string EscapeValue(const std::string& v) {
    const bool plain = v.find_first_of("\r\n") == std::string::npos && TrimLeft(v) == v &&
                       !Trim(v).starts_with(kEscapeMark);
    if (plain) return v;
    // A backslash is doubled so that a literal backslash followed by n is not read back as a line
    // break. A value like C:\new needs no escaping and is written as it is, because without the
    // mark the reader leaves backslashes alone.
    std::string out = kEscapeMark;
    for (char c : v) {
        if (c == '\\') out += "\\\\";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string UnescapeValue(const std::string& v) {
    if (!v.starts_with(kEscapeMark)) return v;
    std::string out;
    for (size_t i = kEscapeMark.size(); i < v.size(); ++i) {
        // At the last character next is zero, so a lone backslash there is copied, as is one
        // before any other letter.
        const char next = i + 1 < v.size() ? v[i + 1] : '\0';
        if (v[i] == '\\' && (next == '\\' || next == 'r' || next == 'n')) {
            out += next == 'r' ? '\r' : next == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += v[i];
        }
    }
    return out;
}

bool IsComment(const std::string& trimmed) {
    return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#');
}

// Names that would not read back as themselves are refused.
void CheckSectionName(const std::string& section) {
    if (section.find_first_of("\r\n") != std::string::npos)
        throw EListError("Invalid INI section name \"" + section + "\"");
}

void CheckKeyName(const std::string& key) {
    const std::string k = Trim(key);
    // Each refused form would be read as something else: a name with "=" would be cut at it, one
    // starting with "[" could pass for a section header, and one starting with ";" or "#" would be
    // a comment.
    if (k.empty() || k.find_first_of("=\r\n") != std::string::npos || k[0] == '[' || IsComment(k))
        throw EListError("Invalid INI key name \"" + key + "\"");
}

// Identity of the file's current content on disk ("" when missing).
std::string FileStamp(const std::string& path) {
    struct stat st;
    // The inode number can tell a replacing file from the old one, and size and modification time
    // in nanoseconds show edits in place. An empty path also gives "", so an object without a file
    // sees no change.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return "";
    return IntToStr(static_cast<int64_t>(st.st_ino)) + ":" + IntToStr(st.st_size) + ":" +
           IntToStr(st.st_mtim.tv_sec) + "." + IntToStr(st.st_mtim.tv_nsec);
}

}  // namespace

// ---- TCustomIniFile: typed forms ----

int TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                int def) const {
    int v = 0;
    return TryStrToInt(Trim(ReadString(section, ident, "")), v) ? v : def;
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident,
                                  int value) {
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident,
                              bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& ident,
                                 double def) const {
    const std::string s = Trim(ReadString(section, ident, ""));
    double v = 0;
    // "," too: files written under a Brazilian locale hold "1,5".
    return TryStrToFloat(s, v, '.') || TryStrToFloat(s, v, ',') ? v : def;
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& ident,
                                double value) {
    WriteString(section, ident, FloatToStr(value));
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& section, const std::string& ident,
                                       TDateTime def) const {
    TDateTime v;
    return TryStrToDateTime(Trim(ReadString(section, ident, "")), v) ? v : def;
}

void TCustomIniFile::WriteDateTime(const std::string& section, const std::string& ident,
                                   TDateTime value) {
    WriteString(section, ident, FormatDateTime("dd/mm/yyyy hh:nn:ss", value));
}

bool TCustomIniFile::SectionExists(const std::string& section) const {
    // A section counts only if it holds at least one entry; a header with nothing but comments
    // under it is reported as missing.
    TStringList keys;
    ReadSection(section, keys);
    return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    TStringList keys;
    ReadSection(section, keys);
    return keys.IndexOf(Trim(ident)) >= 0;
}

// ---- TMemIniFile ----

struct TMemIniFile::TData {
    struct TLine {
        bool entry = false;
        std::string key;    // entry: trimmed name
        std::string value;  // entry: the value as read (unescaped)
        std::string raw;    // otherwise: comment, blank or other line, kept as it was
    };
    struct TSection {
        std::string name;
        std::vector<TLine> lines;
    };
    std::vector<std::string> preamble;  // lines before the first section
    std::vector<TSection> sections;

    // The pointer goes into the sections vector, so adding or erasing a section can make it
    // invalid and it must then be looked up again.
    TSection* Find(const std::string& name) {
        const std::string n = Trim(name);
        for (TSection& s : sections)
            if (SameText(s.name, n)) return &s;
        return nullptr;
    }
    const TSection* Find(const std::string& name) const {
        return const_cast<TData*>(this)->Find(name);
    }
    // Index of the first entry of that name in the section, -1 when none.
    static int FindKey(const TSection& s, const std::string& key) {
        // If a key is repeated, the first one is read and written; later ones stay in the list and
        // are saved again.
        const std::string k = Trim(key);
        for (size_t i = 0; i < s.lines.size(); ++i)
            if (s.lines[i].entry && SameText(s.lines[i].key, k)) return static_cast<int>(i);
        return -1;
    }

    void Parse(const std::string& text) {
        preamble.clear();
        sections.clear();
        TStringList lines;
        lines.SetText(text);
        TSection* current = nullptr;
        for (const std::string& line : lines.Items()) {
            const std::string t = Trim(line);
            if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
                const std::string name = Trim(t.substr(1, t.size() - 2));
                current = Find(name);  // a repeated section continues the first one
                if (!current) current = &sections.emplace_back(TSection{name, {}});
                continue;
            }
            // Lines above the first header are kept for saving but are not parsed, so a key=value
            // there can't be read by name.
            if (!current) {
                preamble.push_back(t);
                continue;
            }
            TLine l;
            const size_t eq = t.find('=');
            // Only the first "=" splits, so a value may contain more: path=a=b has the key path
            // and the value a=b.
            if (eq != std::string::npos && !IsComment(t)) {
                l.entry = true;
                l.key = Trim(t.substr(0, eq));
                l.value = UnescapeValue(Trim(t.substr(eq + 1)));
            } else {
                l.raw = t;
            }
            current->lines.push_back(std::move(l));
        }
        // Blank lines that close a section are written again by Render.
        auto dropTrailingBlanks = [](auto& v, auto isBlank) {
            while (!v.empty() && isBlank(v.back())) v.pop_back();
        };
        // Keeping these blanks as well would make the file longer on each load and save. Blank
        // lines between entries stay.
        dropTrailingBlanks(preamble, [](const std::string& s) { return s.empty(); });
        for (TSection& s : sections)
            dropTrailingBlanks(s.lines, [](const TLine& l) { return !l.entry && l.raw.empty(); });
    }

    std::string Render() const {
        std::string out;
        // A mark that a line of the text begins with is the line's content: a blank in
        // front keeps the file from starting with it (the reader takes it off there only).
        if (!preamble.empty() && preamble.front().starts_with(kBom)) out += " ";
        for (const std::string& l : preamble) out += l + "\r\n";
        if (!preamble.empty()) out += "\r\n";
        for (const TSection& s : sections) {
            out += "[" + s.name + "]\r\n";
            for (const TLine& l : s.lines)
                out += (l.entry ? l.key + "=" + EscapeValue(l.value) : l.raw) + "\r\n";
            out += "\r\n";
        }
        return out;
    }
};

TMemIniFile::TMemIniFile(const std::string& fileName)
    : TCustomIniFile(FixPathDelimiters(fileName)), fData(std::make_unique<TData>()) {
    if (FileExists(FileName())) fData->Parse(LoadTextFile(FileName()));
}

// Defined here, where TData is a complete type, because the unique_ptr has to delete it.
TMemIniFile::~TMemIniFile() = default;

std::string TMemIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& def) const {
    const TData::TSection* s = fData->Find(section);
    if (!s) return def;
    const int i = TData::FindKey(*s, ident);
    // def stands for a missing section or key only; a key with an empty value gives "".
    return i < 0 ? def : s->lines[static_cast<size_t>(i)].value;
}

void TMemIniFile::WriteString(const std::string& section, const std::string& ident,
                              const std::string& value) {
    // Both checks come before any change, so a refused name leaves no empty section behind.
    CheckSectionName(section);
    CheckKeyName(ident);
    TData::TSection* s = fData->Find(section);
    if (!s) s = &fData->sections.emplace_back(TData::TSection{Trim(EnsureUtf8(section)), {}});
    // An existing key keeps its place and its spelling and only the value changes; a new one goes
    // to the end of the section.
    if (const int i = TData::FindKey(*s, ident); i >= 0) {
        s->lines[static_cast<size_t>(i)].value = EnsureUtf8(value);
        return;
    }
    TData::TLine l;
    l.entry = true;
    l.key = Trim(EnsureUtf8(ident));
    l.value = EnsureUtf8(value);
    s->lines.push_back(std::move(l));
}

void TMemIniFile::ReadSection(const std::string& section, TStringList& keys) const {
    TStringList out;
    if (const TData::TSection* s = fData->Find(section))
        for (const TData::TLine& l : s->lines)
            if (l.entry) out.Add(l.key);
    keys.Assign(out);
}

void TMemIniFile::ReadSections(TStringList& sections) const {
    TStringList out;
    for (const TData::TSection& s : fData->sections) out.Add(s.name);
    sections.Assign(out);
}

void TMemIniFile::ReadSectionValues(const std::string& section, TStringList& values) const {
    TStringList out;
    if (const TData::TSection* s = fData->Find(section))
        for (const TData::TLine& l : s->lines)
            if (l.entry) out.Add(l.key + "=" + l.value);
    values.Assign(out);
}

void TMemIniFile::EraseSection(const std::string& section) {
    auto& all = fData->sections;
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (SameText(it->name, Trim(section))) {
            // Parse merges repeated headers, so the search can end at the first match; it also has
            // to, since erase makes the iterator invalid.
            all.erase(it);
            return;
        }
    }
}

void TMemIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    TData::TSection* s = fData->Find(section);
    if (!s) return;
    // Takes out the first match only; if the key is repeated, the next one is then the one that is
    // read.
    if (const int i = TData::FindKey(*s, ident); i >= 0) s->lines.erase(s->lines.begin() + i);
}

void TMemIniFile::UpdateFile() {
    if (FileName().empty()) return;  // an in-memory object without a file
    SaveStringToFile(FileName(), GetText());
}

std::string TMemIniFile::GetText() const { return fData->Render(); }

void TMemIniFile::SetText(const std::string& text) { fData->Parse(EnsureUtf8(StripUtf8Bom(text))); }

void TMemIniFile::Rename(const std::string& fileName, bool reload) {
    SetFileName(FixPathDelimiters(fileName));
    // Without a reload the content stays, so the next UpdateFile writes it under the new name.
    // With one, a missing file empties the object.
    if (!reload) return;
    fData->Parse(FileExists(FileName()) ? LoadTextFile(FileName()) : std::string());
}

// ---- TIniFile ----

TIniFile::TIniFile(const std::string& fileName)
    : TCustomIniFile(FixPathDelimiters(fileName)), fMem(std::make_unique<TMemIniFile>(FileName())) {
    fStamp = FileStamp(FileName());
    fLoaded = true;
}

TIniFile::~TIniFile() = default;

void TIniFile::Refresh() const {
    // The stamp is taken before the load: if the file changes while it is read, the older stamp no
    // longer matches and the next call loads again. fLoaded forces a load after a failed save even
    // if the stamp is equal.
    const std::string stamp = FileStamp(FileName());
    if (stamp == fStamp && fLoaded) return;
    fMem->Rename(FileName(), true);
    fStamp = stamp;
    fLoaded = true;
}

void TIniFile::Commit() {
    try {
        fMem->UpdateFile();
    } catch (...) {
        // A failed save leaves an edit in memory that the file may not have; clearing fLoaded
        // makes Refresh throw it away.
        fLoaded = false;  // the next use reads what the file really holds
        throw;
    }
    // Records the object's own save, so the next Refresh doesn't reload the file because of it.
    fStamp = FileStamp(FileName());
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& def) const {
    Refresh();
    return fMem->ReadString(section, ident, def);
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) {
    // Commit writes the whole file again, so changes made by others must be loaded first or the
    // save would undo them. A refused name raises before Commit, and then nothing is written.
    Refresh();
    fMem->WriteString(section, ident, value);
    Commit();
}

void TIniFile::ReadSection(const std::string& section, TStringList& keys) const {
    Refresh();
    fMem->ReadSection(section, keys);
}

void TIniFile::ReadSections(TStringList& sections) const {
    Refresh();
    fMem->ReadSections(sections);
}

void TIniFile::ReadSectionValues(const std::string& section, TStringList& values) const {
    Refresh();
    fMem->ReadSectionValues(section, values);
}

void TIniFile::EraseSection(const std::string& section) {
    Refresh();
    fMem->EraseSection(section);
    Commit();
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    Refresh();
    fMem->DeleteKey(section, ident);
    // Runs even when no key was removed, so the file is saved either way.
    Commit();
}

void TIniFile::UpdateFile() { Commit(); }

// ---- one value in place ----

bool ReplaceIniValue(const std::string& fileName, const std::string& section,
                     const std::string& ident, const std::string& value) {
    CheckKeyName(ident);
    const std::string path = FixPathDelimiters(fileName);
    const std::string bytes = LoadFileToString(path);
    // Starts outside any section, so a matching key above the first header is skipped, as in
    // Parse. Each header sets it anew, so a repeated section is searched too.
    bool inSection = false;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end;
        std::string line = bytes.substr(start, end - start);
        // The line break is left out of line, so the splice below keeps the ending the file had,
        // be it LF or CRLF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string t = Trim(line);
        const size_t eq = t.find('=');
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            inSection = SameText(Trim(t.substr(1, t.size() - 2)), Trim(section));
        } else if (inSection && eq != std::string::npos && !IsComment(t) &&
                   SameText(Trim(t.substr(0, eq)), Trim(ident))) {
            if (::access(path.c_str(), W_OK) != 0)
                throw EInOutError("Cannot write file \"" + path + "\": " + std::strerror(errno));
            // eq counts from the trimmed text, so the position is looked up again in the untrimmed
            // line. For "  Port = 80" eq is 5 but the "=" is at 7; the splice replaces everything
            // after it, and the value 90 gives "  Port =90".
            const size_t valueAt = start + line.find('=') + 1;
            SaveStringToFile(path, bytes.substr(0, valueAt) + EscapeValue(value) +
                                       bytes.substr(start + line.size()),
                             07777);  // the file's own mode
            return true;
        }
        start = end + 1;
    }
    // Nothing matched: the file is untouched and the key is not added.
    return false;
}

}  // namespace zeb
