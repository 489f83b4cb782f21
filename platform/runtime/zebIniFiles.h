#pragma once
// INI files: section and key names are case-insensitive (and trimmed); values are trimmed
// and read as UTF-8, the whole file as Windows-1252 when it is not valid UTF-8; files are
// written UTF-8 without BOM, CR LF, atomically (temporary file in the same folder, then
// renamed), so a failed write leaves the previous file whole. Comment lines (";" or "#")
// are kept in place.
// A value is never written with a raw line break: a value holding CR or LF (or whose
// trimmed form starts with the mark "\~", or that starts with a blank or a control
// character) is written as "\~" followed by the value with "\" as "\\", CR as "\r" and LF
// as "\n"; reading undoes it, so the value comes back whole and no new key appears. Every
// other value is written as is. A byte-order mark is taken off only at the start of the
// file; a saved file never starts with one. A section or key name that could not be
// read back as itself (line break; for keys also "=", a leading "[", ";" or "#", or empty)
// raises EListError.
#include <memory>
#include <string>

#include "platform/runtime/zebClasses.h"
#include "platform/runtime/zebDateUtils.h"

namespace zeb {

class TCustomIniFile {
public:
    explicit TCustomIniFile(std::string fileName) : fFileName(std::move(fileName)) {}
    virtual ~TCustomIniFile() = default;

    const std::string& FileName() const { return fFileName; }

    virtual std::string ReadString(const std::string& section, const std::string& ident,
                                   const std::string& def) const = 0;
    virtual void WriteString(const std::string& section, const std::string& ident,
                             const std::string& value) = 0;
    virtual void ReadSection(const std::string& section, TStringList& keys) const = 0;
    virtual void ReadSections(TStringList& sections) const = 0;
    virtual void ReadSectionValues(const std::string& section, TStringList& values) const = 0;
    virtual void EraseSection(const std::string& section) = 0;
    virtual void DeleteKey(const std::string& section, const std::string& ident) = 0;
    virtual void UpdateFile() = 0;

    // Typed forms over ReadString/WriteString. Integers in decimal (a "0x" prefix is
    // read as hex); Booleans written "1"/"0" and read as any integer (0 is false);
    // floats with "."; dates as "dd/mm/yyyy hh:nn:ss". An unreadable value gives def.
    int ReadInteger(const std::string& section, const std::string& ident, int def) const;
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    double ReadFloat(const std::string& section, const std::string& ident, double def) const;
    void WriteFloat(const std::string& section, const std::string& ident, double value);
    TDateTime ReadDateTime(const std::string& section, const std::string& ident,
                           TDateTime def) const;
    void WriteDateTime(const std::string& section, const std::string& ident, TDateTime value);
    // As the runtime's: a section counts as existing when it holds at least one key.
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;

protected:
    void SetFileName(std::string fileName) { fFileName = std::move(fileName); }

private:
    std::string fFileName;
};

// Holds the whole file in memory; UpdateFile writes it.
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const std::string& fileName);
    ~TMemIniFile() override;

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def) const override;
    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value) override;
    void ReadSection(const std::string& section, TStringList& keys) const override;
    void ReadSections(TStringList& sections) const override;
    void ReadSectionValues(const std::string& section, TStringList& values) const override;
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& ident) override;
    // Raises EInOutError; the previous file stays whole. Does nothing without a file name.
    void UpdateFile() override;

    // The file's content as text (as UpdateFile would write it) and its reverse.
    std::string GetText() const;
    void SetText(const std::string& text);
    void Rename(const std::string& fileName, bool reload);

private:
    struct TData;
    std::unique_ptr<TData> fData;
};

// Every write reaches the file at once; reads see changes that others made to the file.
// With an empty file name it lives in memory only. A failed write raises EInOutError and
// the object then reads the file as it stands again.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const std::string& fileName);
    ~TIniFile() override;

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def) const override;
    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value) override;
    void ReadSection(const std::string& section, TStringList& keys) const override;
    void ReadSections(TStringList& sections) const override;
    void ReadSectionValues(const std::string& section, TStringList& values) const override;
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& ident) override;
    void UpdateFile() override;

private:
    void Refresh() const;  // reloads when the file changed on disk
    void Commit();
    std::unique_ptr<TMemIniFile> fMem;  // reloaded before reads, written after each change
    mutable std::string fStamp;         // identity of the file content fMem holds
    mutable bool fLoaded = false;
};

// Sets the value of a key that the file already holds by rewriting that one line, as the
// Windows profile functions do: every other byte (encoding, line ends, comments, other
// keys) stays as it was, and the file keeps its mode. The value is written as TIniFile
// writes it and should be ASCII (it is not re-encoded for a Windows-1252 file). False,
// and nothing written, when the key is not in the file; a file that its user may not
// write, or that cannot be replaced, raises EInOutError and stays as it was.
bool ReplaceIniValue(const std::string& fileName, const std::string& section,
                     const std::string& ident, const std::string& value);

}  // namespace zeb
