#pragma once
// Where a report's bytes go: an export target checked and written whole, or a file of its
// own under a unique name (preview).
#include <functional>
#include <string>

namespace zeb::velkor {

using TByteWriter = std::function<void(const char*, size_t)>;
using TReportProducer = std::function<void(const TByteWriter&)>;

// The target of an export, expanded; raises "Arquivo de destino não informado." and "Pasta
// de destino não encontrada: %s".
std::string ExportTarget(const std::string& saveAs);
// Writes what produce gives to a temporary file in target's folder and renames it over
// target (a link there is replaced, not followed); a new file gets mode. Raises "Não foi
// possível gravar o relatório em %s: %s"; on any failure the temporary file is removed and
// the previous target stays whole.
void WriteReportFile(const std::string& target, unsigned mode, const TReportProducer& produce);
// Writes what produce gives to a new file "<name>-XXXXXX<ext>" in folder, mode 0600, and
// returns its path; nothing stays behind on failure.
std::string WriteUniqueReportFile(const std::string& folder, const std::string& name, const std::string& ext,
                                  const TReportProducer& produce);

}  // namespace zeb::velkor
