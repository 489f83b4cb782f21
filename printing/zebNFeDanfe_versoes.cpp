// What the version classes change in the filling: the emission type and the entry check.
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "printing/zebNFeDanfe.h"

namespace zeb {

int TzebNFeDanfeDados202::GetTpEmis() { return 1; }

void TzebNFeDanfeDados202::ValidarXmlEntrada() { ValidaAssinatura(); }

void TzebNFeDanfeDados202::ValidaAssinatura() {
    if (Pos("Signature", fXml) == 0)
        throw zebNFeDanfe::EzebNFeReportException("A Nota não possui Assinatura", DiretorioLogErro());
}

// The first tpEmis of the whole input decides for every note of it.
int TzebNFeDanfeDados30::GetTpEmis() { return StrToInt(GetValueTag("tpEmis", fXml)); }

void TzebNFeDanfeDados30::ValidarXmlEntrada() {
    // Types 6 and 7 print from the note with its protocol as 1 and 3 do, so they are
    // checked alike: without it they would print blank and report success.
    const int tpEmis = GetTpEmis();
    if (tpEmis != 1 && tpEmis != 3 && tpEmis != 6 && tpEmis != 7) return;
    const int n = GetNumNotas();
    for (int i = 0; i < n; ++i) {
        const std::string nota = TzebNFeXmlUtils::getNotaXPath(i, fXml, true);
        auto falha = [&](const char* motivo) {
            return zebNFeDanfe::EzebNFeReportException(motivo, DiretorioLogErro());
        };
        if (Pos("protNFe", nota) == 0)
            throw falha("O Xml não é válido para impressão em modo Normal / SCAN");
        const std::string cStat = GetValueTag("cStat", nota);
        if (cStat != "100" && cStat != "301" && cStat != "302")
            throw falha("Danfe não autorizada para Impressão.");
        if (GetValueTag("nProt", nota).empty()) throw falha("Número de Protocolo não encontrado.");
    }
}

}  // namespace zeb
