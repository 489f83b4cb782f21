#pragma once
// DANFE PDFs made through the print component and the built-in engine, for the PDF tools to
// read back.
#include <string>
#include <vector>

#include "DanfeDadosTestSupport.h"

namespace zeb::test {

// A shipped DANFE model of manual version 6.0 ("retrato.rtm", "paisagem.rtm" ...).
std::string ModeloDanfe(const std::string& aArquivo);
// The note numbered aNumero with aItens items (codes "P1", "P2" ...) and the extra steps.
TPassos ComItens(const std::string& aNumero, int aItens, const TPassos& aExtra = {});
// The document exported to aPdf as PDF (manual 6.0, the two phrases set) with the parameters,
// which name the models; returns aPdf.
std::string ExportaDanfe(const std::string& aPdf, const std::string& aXml, const std::string& aParams);
// Codes of the items of a text, in order.
std::vector<std::string> Codigos(const std::string& aTexto);
// The key in groups of four, as the DANFE prints it.
std::string Grupos(const std::string& aChave);

}  // namespace zeb::test
