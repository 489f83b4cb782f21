#pragma once
// Report model files: a small INI text of this system's own that names a built-in layout
// and gives its page and fixed texts. A model never runs code.
//
//   [ModeloRelatorio]
//   Versao=1
//   Layout=DANFE-Retrato
//   Papel=A4                  (A3, A4, A5, Carta, Oficio) or LarguraMm= and AlturaMm=
//   Orientacao=Retrato        (or Paisagem)
//   Fonte=Liberation Serif
//   MargemMm=7
//   [Textos]
//   Titulo=...                fixed texts a layout reads by key
//
// Keys that are missing take the layout's defaults.
#include <map>
#include <optional>
#include <string>

#include "platform/velkor/VelkorReportError.h"

namespace zeb::velkor {

// Largest model file read; a larger one is not a model.
inline constexpr size_t kMaxReportModelSize = 64 * 1024;

struct TCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct TReportModel {
    std::string FileName;
    std::string Layout;
    std::optional<double> WidthMm, HeightMm;  // both or neither
    std::optional<bool> Landscape;
    std::optional<std::string> Font;
    std::optional<double> MarginMm;
    std::map<std::string, std::string, TCaseLess> Texts;
};

// Reads the model file (path already expanded). Raises EReportError: "Modelo de relatório
// não informado." for an empty name, "Modelo de relatório não encontrado: %s" for a file
// that is not there, "O arquivo %s não é um modelo de relatório deste sistema." for a file
// that is not in this format (binary, empty, too large, no section or no Layout=, another
// Versao), "Valor inválido no modelo de relatório %s: %s" for a key whose value cannot be
// used.
TReportModel ReadReportModel(const std::string& path);

}  // namespace zeb::velkor
