/*
 * Reads a report model file into a TReportModel, or raises an error that names the file.
 * ReadReportModel first turns away what is too large, blank or binary, then parses the INI text,
 * requires a layout name and version 1, and leaves the page keys to ReadPage. Page keys that are
 * absent stay as empty optionals, so that defaults can be applied later. The two helpers that
 * raise errors do not return, so the code after a call to them can rely on the value being good.
 */
#include "platform/velkor/VelkorReportModel.h"

#include <array>

#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb::velkor {

namespace {

const char kSection[] = "ModeloRelatorio";
const char kTexts[] = "Textos";

struct TPaper {
    const char* Name;
    double WidthMm, HeightMm;  // portrait
};
const std::array<TPaper, 5> kPapers{{
    {"A3", 297, 420},
    {"A4", 210, 297},
    {"A5", 148, 210},
    {"Carta", 215.9, 279.4},
    {"Oficio", 215.9, 355.6},
}};

[[noreturn]] void NotAModel(const std::string& path) {
    throw EReportError(Format("O arquivo %s não é um modelo de relatório deste sistema.", {path}));
}

[[noreturn]] void BadValue(const std::string& path, const std::string& key, const std::string& value) {
    throw EReportError(Format("Valor inválido no modelo de relatório %s: %s", {path, key + "=" + value}));
}

// Text files only: control characters other than tab, line ends and form feed mean binary.
bool LooksBinary(const std::string& bytes) {
    // Taken as unsigned, so the bytes of accented letters, 0x80 and up, do not count as control
    // characters.
    for (unsigned char c : bytes)
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') return true;
    return false;
}

std::optional<double> Millimetres(const TMemIniFile& ini, const std::string& path, const char* key,
                                  double min, double max) {
    const std::string text = ini.ReadString(kSection, key, "");
    if (text.empty()) return std::nullopt;
    double value = 0;
    // A decimal comma is accepted, so "215,9" reads as 215.9; both limits are themselves allowed.
    if (!TryStrToFloat(ReplaceAll(text, ",", "."), value) || value < min || value > max)
        BadValue(path, key, text);
    return value;
}

void ReadPage(const TMemIniFile& ini, TReportModel& model) {
    const std::string& path = model.FileName;
    model.WidthMm = Millimetres(ini, path, "LarguraMm", 20, 2000);
    model.HeightMm = Millimetres(ini, path, "AlturaMm", 20, 2000);
    // One size without the other is an error that names the absent key: LarguraMm alone reports
    // "AlturaMm=".
    if (model.WidthMm.has_value() != model.HeightMm.has_value())
        BadValue(path, model.WidthMm ? "AlturaMm" : "LarguraMm", "");
    const std::string paper = ini.ReadString(kSection, "Papel", "");
    // Explicit sizes win over Papel, whose name is then not even looked up.
    if (!model.WidthMm && !paper.empty()) {
        const TPaper* found = nullptr;
        for (const TPaper& p : kPapers)
            if (SameText(p.Name, paper)) found = &p;
        if (!found) BadValue(path, "Papel", paper);
        model.WidthMm = found->WidthMm;
        model.HeightMm = found->HeightMm;
    }
    // Without this key Landscape stays empty, which is different from an explicit Retrato: only
    // the latter overrides a layout that defaults to landscape.
    const std::string orientation = ini.ReadString(kSection, "Orientacao", "");
    if (SameText(orientation, "Retrato"))
        model.Landscape = false;
    else if (SameText(orientation, "Paisagem"))
        model.Landscape = true;
    else if (!orientation.empty())
        BadValue(path, "Orientacao", orientation);
    const std::string font = ini.ReadString(kSection, "Fonte", "");
    if (!font.empty()) model.Font = font;
    model.MarginMm = Millimetres(ini, path, "MargemMm", 0, 100);
}

}  // namespace

// As the order of a map, this makes keys that differ only in letter case one entry.
bool TCaseLess::operator()(const std::string& a, const std::string& b) const {
    return CompareText(a, b) < 0;
}

TReportModel ReadReportModel(const std::string& path) {
    if (Trim(path).empty()) throw EReportError("Modelo de relatório não informado.");
    if (!FileExists(path)) throw EReportError(Format("Modelo de relatório não encontrado: %s", {path}));
    // The size on disk is tested before loading, to keep a huge file out of memory; the loaded
    // bytes are measured again below, as the file may have grown in between.
    if (FileSize(path) > static_cast<int64_t>(kMaxReportModelSize)) NotAModel(path);
    const std::string bytes = LoadFileToString(path);
    if (bytes.size() > kMaxReportModelSize || Trim(bytes).empty() || LooksBinary(bytes)) NotAModel(path);

    TMemIniFile ini("");
    ini.SetText(bytes);  // UTF-8, else Windows-1252; CR LF or LF
    TReportModel model;
    model.FileName = path;
    model.Layout = ini.ReadString(kSection, "Layout", "");
    // A file without Versao counts as version 1.
    const std::string version = ini.ReadString(kSection, "Versao", "1");
    if (model.Layout.empty() || version != "1") NotAModel(path);
    ReadPage(ini, model);
    TStringList texts;
    ini.ReadSectionValues(kTexts, texts);
    // emplace does not overwrite, so the first of several lines with the same key wins.
    for (int i = 0; i < texts.Count(); ++i) model.Texts.emplace(texts.Names(i), texts.ValueFromIndex(i));
    return model;
}

}  // namespace zeb::velkor
