// The audit of a document through the validator adapter assigned as ComponenteAuditor.
#include <sys/stat.h>

#include "core/zebNFe.h"
#include "core/zebNFeOrmitexAdapter.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Non-overlapping, case-sensitive occurrences; 0 when either text is empty.
int Ocorrencias(const std::string& aTexto, const std::string& aPadrao) {
    // The test for an empty pattern is essential: find would match it at once and the step of zero
    // characters would keep the loop below running forever.
    if (aTexto.empty() || aPadrao.empty()) return 0;
    int n = 0;
    // Stepping by the whole pattern keeps matches from overlapping: "aa" in "aaaa" is found at 0
    // and 2, which counts 2.
    for (size_t p = aTexto.find(aPadrao); p != std::string::npos; p = aTexto.find(aPadrao, p + aPadrao.size())) ++n;
    return n;
}

// The size of the result window: the adapter's, else the configuration file's.
int Tamanho(int aAtual, const TCustomIniFile& aIni, const char* aChave) {
    // Zero stands for "not set". A size of 0 with 700 in the file gives 700, and with no such key
    // 500; a size of 640 on the adapter ignores the file.
    return aAtual != 0 ? aAtual : StrToInt(aIni.ReadString("AUDITOR", aChave, "500"));
}

}  // namespace

std::string TzebNFe::AuditarXml(const std::string& aXml, const std::string& aDelimitador,
                                const std::string& aServidor, bool aExibirRegra, bool aExibirHtml,
                                const std::string& /*aParams*/) {
    return Operacao("AuditarXml", [&] {
        using namespace zebNFeOrmitexAdapter;
        // These are local copies because RemoveVersaoManualDoPath edits its argument in place; the
        // component's own folders stay unchanged.
        std::string esquemas = DiretorioEsquemas();
        std::string templates = DiretorioTemplates();
        RemoveVersaoManualDoPath(esquemas);
        RemoveVersaoManualDoPath(templates);
        templates = IncludeTrailingPathDelimiter(templates);
        // The validator's folder of the templates, in whatever letter case it exists.
        const std::string achada = FindPathNoCase(templates + "Auditor");
        // If no folder matches in any letter case, the literal "Auditor" path is used, so the
        // paths built from it below are still well formed.
        const std::string pastaAuditor = IncludeTrailingPathDelimiter(achada.empty() ? templates + "Auditor" : achada);
        const TMemIniFile ini(FindPathNoCase(pastaAuditor + "AuditorConfig.ini"));
        // Must stay ahead of the next line, which dereferences the adapter pointer.
        ChecarComponenteAuditor();
        TzebOrmitex& auditor = *FComponenteAuditor;
        auditor.SetHeigthHtml(Tamanho(auditor.HeigthHtml(), ini, "HeightHtml"));
        auditor.SetWidthHtml(Tamanho(auditor.WidthHtml(), ini, "WidthHtml"));
        // From here to the rule display flag the values are set at every call, replacing what the
        // host put on the adapter; the folders after them are filled only where empty.
        auditor.SetEstagio(esProducao);
        auditor.SetCodigoProduto(1);
        auditor.SetServidor(aServidor);
        auditor.SetTipoResposta(trJSON);
        auditor.SetLinguagemResposta(tlJavaScript);
        auditor.SetExibirRegrasValidacao(aExibirRegra);
        if (auditor.DiretorioEsquemas().empty()) auditor.SetDiretorioEsquemas(esquemas);
        if (auditor.DiretorioTemplates().empty()) auditor.SetDiretorioTemplates(templates);
        if (auditor.DiretorioRegras().empty()) auditor.SetDiretorioRegras(pastaAuditor + "Regras/");
        if (auditor.DiretorioLogErro().empty()) auditor.SetDiretorioLogErro(FDiretorioLogErro);
        // Read back from the adapter, since a rules folder set by the host takes precedence over
        // the default just above.
        const std::string regras = auditor.DiretorioRegras();
        // mkdir makes one level only, so the parent folder must already exist; otherwise the call
        // fails and the exception is raised before anything is validated.
        if (!DirectoryExists(regras) && ::mkdir(ExcludeTrailingPathDelimiter(regras).c_str(), 0755) != 0)
            throw EzebNFeException("Diretório para regras não encontrado. %s", {regras}, DiretorioLogErro());
        const std::string resultado = auditor.ValidarXml(aXml, aDelimitador);
        // The total is a count of the word in the answer's text, case-sensitive, not of parsed
        // JSON items, so it depends on the wording the validator returns. It is stored before
        // ShowHtml runs.
        auditor.SetTotalRejeicao(std::to_string(Ocorrencias(resultado, "Rejeição")));
        if (aExibirHtml) auditor.ShowHtml(resultado);
        return resultado;
    });
}

}  // namespace zeb
