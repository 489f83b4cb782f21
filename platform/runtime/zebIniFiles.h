#pragma once
// INI files: section and key names are case-insensitive; values are read as UTF-8 with a
// Windows-1252 fallback; files are written UTF-8 with CR LF, atomically (temporary file in
// the same folder, then renamed). A value with a line break is written with its CR and LF
// escaped ("\r" -> "\\r", "\n" -> "\\n", "\\" -> "\\\\" only when the value has a line
// break, marked by a leading "\\~") so it never opens a new key, and is read back whole.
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
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;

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
    void UpdateFile() override;  // raises EInOutError; the previous file stays whole

    // The file's content as text (as UpdateFile would write it) and its reverse.
    std::string GetText() const;
    void SetText(const std::string& text);
    void Rename(const std::string& fileName, bool reload);

private:
    struct TData;
    std::unique_ptr<TData> fData;
};

// Every write reaches the file at once.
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
    std::unique_ptr<TMemIniFile> fMem;  // reloaded before reads, written after each change
};

}  // namespace zeb
