// Logs and the recipient files of voided ranges and cancellations, and the check of a
// recipient file of a note.
#include "core/zebNFe.h"
#include "core/zebNFe_internal.h"
#include "core/zebNFeXmlDestinatario.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// File masks of the log filters, in the filters' order (lfCustom uses the caller's text).
const char* const kMascarasLog[] = {
    "*.xml",        "*-nfe.xml",     "*-env-lot.xml", "*-rec.xml",     "*-ped-rec.xml", "*-pro-rec.xml",
    "*-den.xml",    "*-ped-can.xml", "*-can.xml",     "*-ped-inu.xml", "*-inu.xml",     "*-ped-sit.xml",
    "*-sit.xml",    "*-ped-sta.xml", "*-sta.xml",
};

}  // namespace

// Each argument and the folder are checked before aList is touched, so a call that throws leaves
// the caller's list as it was.
void TzebNFe::ListarLogs(TStringList* aList, TLogFilter aFilter, const std::string& aCustomFilter) {
    Operacao("ListarLogs", [&] {
        if (!aList) throw EzebNFeCheckParams("Parâmetro aList não foi instanciado (nil).", DiretorioLogErro());
        const std::string pasta = DiretorioLog();
        // A blank folder name is refused before any attempt to create it; a missing folder is
        // created on the spot, so a first listing gives an empty result rather than an error.
        if (Trim(pasta).empty() || (!DirectoryExists(pasta) && !ForceDirectories(pasta)))
            throw EzebNFeLogException("Diretório de log não pode ser criado ou está vazio: %s", {pasta},
                                      DiretorioLogErro());
        // The filter is a mask of names inside the log folder, never a path.
        if (aCustomFilter.find_first_of("/\\") != std::string::npos || aCustomFilter.find("..") != std::string::npos)
            throw EzebNFeCheckParams("Filtro de log inválido: %s", {aCustomFilter}, DiretorioLogErro());
        // aFilter is itself the index into kMascarasLog, so the enumerators below lfCustom and the
        // table rows must keep the same order and number. A value outside that range falls back to
        // "*.xml".
        std::string mascara = aFilter == lfCustom ? aCustomFilter
                              : aFilter >= lfXml && aFilter < lfCustom ? kMascarasLog[aFilter]
                                                                       : "*.xml";
        // With a fixed filter the caller's text narrows the mask instead of replacing it: text
        // "123" with the mask "*-nfe.xml" gives "*123*-nfe.xml".
        if (!Trim(aCustomFilter).empty() && aFilter != lfCustom) mascara = "*" + aCustomFilter + mascara;
        aList->Clear();
        // ListDirectory yields bare names, so the folder is put before each one; the entries can
        // then be handed to LerLog as they are.
        for (const std::string& nome : ListDirectory(pasta, mascara))
            aList->Add(IncludeTrailingPathDelimiter(pasta) + nome);
    });
}

std::string TzebNFe::LerLog(const std::string& aPathArquivoLog) {
    return Operacao("LerLog", [&] {
        UpdateNFeData();
        // The expanded path serves the existence test, the error text and the load alike, so a
        // message names the file that was really looked for.
        const std::string arquivo = ExpandPath(aPathArquivoLog);
        if (!FileExists(arquivo))
            throw EzebNFeCheckParams("Arquivo de log %s não encontrado.", {arquivo}, DiretorioLogErro());
        return GetGovUtils().LoadFromFile(arquivo);
    });
}

// Builds the text only, from the request and the answer given, and returns it without writing a
// file.
std::string TzebNFe::GerarXmlDestinatarioInutilizacao(const std::string& aRetornoInutilizacao,
                                                      const std::string& aEnvioInutilizacao) {
    return Operacao("GerarXmlDestinatarioInutilizacao", [&] {
        // The answer of the older manual versions is the whole SOAP reply: only its
        // retInutNFe belongs in the document.
        std::string retorno = aRetornoInutilizacao, elemento;
        try {
            // Matching on local-name() finds the element whatever namespace or prefix it carries.
            // When nothing is found, retorno keeps the whole answer it started with.
            if (GetGovUtils().XPathSelectSingleNode(aRetornoInutilizacao, "//*[local-name()=\"retInutNFe\"]",
                                                    elemento, "", false))
                retorno = elemento;
        } catch (const std::exception&) {
            // an answer that is not XML is placed as it came
        }
        // The order of the arguments is bound to the template's placeholders: the request first,
        // then the answer.
        return Format(LoadTemplate("inutxml_dest.xml"), {aEnvioInutilizacao, retorno});
    });
}

std::string TzebNFe::GerarXMLInutilizacaoDestinatario(const std::string& aIdInut,
                                                      const std::string& aEnvioInutilizacao,
                                                      const std::string& aRetornoInutilizacao,
                                                      const std::string& aSalvarComo) {
    return Operacao("GerarXMLInutilizacaoDestinatario", [&] {
        // The work is done by a free function that knows nothing of the component, so the folders,
        // UF and manual version are passed from the current settings at each call.
        return zeb::GerarXmlInutilizacaoDestinatario(aIdInut, aEnvioInutilizacao, aRetornoInutilizacao, DiretorioLog(),
                                                DiretorioTemplates(), UF(), DiretorioXmlDestinatario(),
                                                aSalvarComo, VersaoManual(), DiretorioLogErro());
    });
}

std::string TzebNFe::GerarXMLCancelamentoDestinatario(const std::string& aIDNFe,
                                                      const std::string& aContentLogPedCanc,
                                                      const std::string& aContentLogRetCanc,
                                                      const std::string& aSalvarComo) {
    return Operacao("GerarXMLCancelamentoDestinatario", [&] {
        // The zeb:: prefix is required: inside this method the plain name would find the member
        // itself, which hides the free function of the same name.
        return zeb::GerarXMLCancelamentoDestinatario(aIDNFe, aContentLogPedCanc, aContentLogRetCanc, DiretorioLog(),
                                                     DiretorioTemplates(), UF(), DiretorioXmlDestinatario(),
                                                     aSalvarComo, VersaoManual(), DiretorioLogErro());
    });
}

// Problems found by the checks are collected rather than raised at the first one, so a single call
// can report a missing signature, a schema error and a digest mismatch together. The result is
// true only when the list stays empty.
bool TzebNFe::ValidarArquivoXmlDestinatario(const std::string& aXml, TStringList* aErrorList) {
    return Operacao("ValidarArquivoXmlDestinatario", [&] {
        TStringList erros;
        if (!ValidaAssinatura(aXml)) erros.Add("A nota não possui assinatura");
        try {
            // A schema failure becomes an entry in the list, and the digest and signature checks
            // below still run.
            GetGovUtils().ValidateSchema(aXml, GetURIEsquema(), GetXSDFileName("XMLDESTINATARIO"));
        } catch (const Exception& e) {
            erros.Add(e.Message());
        } catch (const std::exception& e) {
            erros.Add(e.what());
        }
        const std::string nota = TzebNFeXmlUtils::GetNota(0, aXml, true);
        // The note is compared with its own tail from "<infProt" on: in a note of 5000 bytes with
        // the tag at 4200, the last 800 bytes. Without the tag find gives npos, which min turns
        // into the note's size, so the tail is empty instead of substr throwing.
        if (!CompareDigValLogsNFe(nota, nota.substr(std::min(nota.size(), nota.find("<infProt")))))
            erros.Add("O DigestValue da nota assinada, difere do digVal do protocolo processado");
        // Equal digests say nothing of the note itself: its signature is checked too.
        if (ValidaAssinatura(aXml)) {
            try {
                // Reached only for a signed note; an unsigned one already has its entry from the
                // first check and would otherwise be reported twice.
                GetGov().VerifyXmlSignatures(aXml);
            } catch (const std::exception& e) {
                erros.Add("A assinatura da nota não confere: " + nfeops::MensagemDe(e));
            }
        }
        // The caller's list is optional. When given, its old content is replaced even if the note
        // passed, so it never mixes results of two calls.
        if (aErrorList) aErrorList->SetText(erros.Text());
        return erros.Count() == 0;
    });
}

}  // namespace zeb
