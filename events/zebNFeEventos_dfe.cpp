// The national queries of the events component: the notes addressed to the issuer, the DF-e
// distribution (the key form saves the document it receives) and the NF-e download (each
// note received saved as its nfeProc and announced to the host).
#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "events/zebEventosXML.h"
#include "events/zebNFeEventos.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// DownloadNFe compares this with the entry count of the parsed list before looking at a single
// key. The message thrown there spells out the 10 in its own text, so the two have to change
// together.
constexpr int kMaxNotasDownload = 10;

// Used where a key becomes part of a file name: 44 digits leave no room for a separator or a dot.
// DownloadNFe makes the same two tests one by one, to give each its own message.
bool ChaveDeAcesso(const std::string& s) { return Length(s) == 44 && IsDigits(s); }

// A leading XML declaration removed, so the document can stand inside another one.
std::string SemDeclaracao(const std::string& aXml) {
    // Blanks before the declaration are tolerated: for "  <?xml version="1.0"?><NFe/>" inicio is 2
    // and the result is "<NFe/>". Text that is blank or starts with something else comes back
    // unchanged, leading blanks included.
    const size_t inicio = aXml.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos || aXml.compare(inicio, 5, "<?xml") != 0) return aXml;
    // A declaration that is never closed leaves the text whole, since there is no known place to
    // cut. Otherwise the cut falls just after the two characters of "?>".
    const size_t fim = aXml.find("?>", inicio);
    return fim == std::string::npos ? aXml : aXml.substr(fim + 2);
}

}  // namespace

// The length alone picks the test: 11 characters are checked as a CPF, and every other length,
// zero included, goes to the CNPJ check. It reports by throwing, so callers run it before they
// build a request.
void TzebNFeEventos::ChecarEmissor() {
    if (Length(CNPJ()) == 11) {
        if (!Utils().ValidateCPF(CNPJ())) throw EzebNFeEventosCNPJInvalidException("CPF é inválido.", DiretorioLogErro());
    } else if (!Utils().ValidateCNPJ(CNPJ())) {
        throw EzebNFeEventosCNPJInvalidException("CNPJ é inválido.", DiretorioLogErro());
    }
}

// The result ends in a path delimiter, so callers append the bare file name to it. Both callers
// run it inside a GuardadoComo block, after the service has answered.
std::string TzebNFeEventos::PastaDownloads() {
    // Without a folder of its own the documents go where the main component's default
    // puts them: "Downloads/" in the base directory.
    const std::string pasta = Utils().ExpandPath(DiretorioDownloads().empty() ? "Downloads/" : DiretorioDownloads());
    // The result of ForceDirectories is not looked at. The second existence test below decides,
    // which also covers a folder that something else created in the meantime.
    if (!pasta.empty() && !DirectoryExists(pasta)) ForceDirectories(pasta);
    if (pasta.empty() || !DirectoryExists(pasta))
        throw EzebNFeEventosException("Não foi possível criar a pasta de downloads: %s", {pasta}, DiretorioLogErro());
    return IncludeTrailingPathDelimiter(pasta);
}

// Matching on local-name() finds the element at any depth and whatever its namespace prefix.
// Callers pass aTexto as true for the text of a zipped element and false when they need the
// element with its markup.
bool TzebNFeEventos::Elemento(const std::string& aXml, const char* aNome, bool aTexto, std::string& aValor) {
    // Cleared first because SalvarNFeBaixada reuses one variable for two searches: a miss must not
    // leave the earlier value behind.
    aValor.clear();
    return Utils().XPathSelectSingleNode(aXml, std::string("//*[local-name()=\"") + aNome + "\"]", aValor,
                                         kNFeNamespaceDecl, aTexto);
}

// ---- addressed notes ---------------------------------------------------------------------

std::string TzebNFeEventos::ConsultarNFeDestinadas(int aIndNFe, int aIndEmi, const std::string& aUltNSU) {
    // A blank NSU means a query from the start. A value that is not blank is kept exactly as
    // passed, so the digit and length checks below see its spaces too.
    const std::string ultNSU = Trim(aUltNSU).empty() ? "0" : aUltNSU;
    ChecarEmissor();
    // The cast folds both bounds into one comparison: -1 becomes the largest unsigned value and
    // fails like 3 does. What passes is 0 to 2 here and 0 to 1 for aIndEmi below.
    if (static_cast<unsigned>(aIndNFe) > 2)
        throw EzebNFeEventosIndNFeInvalidException("Indicador de NF-e (indNFe) da Consulta é inválido.",
                                                   DiretorioLogErro());
    if (static_cast<unsigned>(aIndEmi) > 1)
        throw EzebNFeEventosIndEmiInvalidException("Indicador do Emissor (indEmi) da NF-e é inválido.",
                                                   DiretorioLogErro());
    if (!SomenteNumero(ultNSU))
        throw EzebNFeEventosUltNSUInvalidException("Último NSU (ultNSU) deve conter apenas números.",
                                                   DiretorioLogErro());
    // Fifteen is only an upper limit here, and shorter numbers are sent without padding.
    // ConsultarDistribuicaoDFe instead wants exactly 15 digits.
    if (Length(ultNSU) > 15)
        throw EzebNFeEventosUltNSUInvalidException("Último NSU (ultNSU) deve conter apenas no máximo 15 dígitos.",
                                                   DiretorioLogErro());
    // The argument checks stand before this block, so their specific exception types reach the
    // caller directly. Failures while building or sending the request fall under the general
    // message.
    return GuardadoComo<EzebNFeEventosException>(
        "Um problema foi encontrado durante a Consulta de NF Destinadas: \"%s\"", [&] {
            const std::string pedido = Format(LoadTemplate("consulta_nfdestinadas.xml"),
                                              {GetTipoAmbiente(Ambiente()), Autor(false), aIndNFe, aIndEmi, ultNSU});
            const std::string resposta = ConsultarEvento(pedido, "", "");
            // The status is reported whatever it is and does not change the result: a refusal by
            // the service comes back as an ordinary answer for the caller to read.
            SendTelemetryCommunicationResult("ConsultarNFeDestinadas", TzebEventosXMLUtils::GetValueTag("cStat", resposta),
                                             TzebEventosXMLUtils::GetValueTag("xMotivo", resposta));
            return resposta;
        });
}

// ---- DF-e distribution -------------------------------------------------------------------

std::string TzebNFeEventos::ConsultarDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                                     const std::string& aNSU, TNSUKind aTipoNSU,
                                                     const std::string& aChaveConsultada) {
    const std::string& dir = DiretorioLogErro();
    // The length is taken without surrounding blanks, but the digit test and the request use the
    // code as passed, so a padded code has to be stopped by the digit test.
    if (Length(Trim(aCodigoUF)) != 2)
        throw EzebNFeDFeUFInvalidaException("Código da UF deve ter dois digitos.", dir);
    if (!IsDigits(aCodigoUF)) throw EzebNFeDFeUFInvalidaException("Código da UF deve conter somente números.", dir);
    // Only the exact text "0" escapes the 15-digit rule; "1" must come as "000000000000001". The
    // check also runs for the key form, which does not use the NSU, so such callers still pass
    // "0".
    if (aNSU != "0") {
        if (Length(aNSU) != 15) throw EzebNFeDFeNSUInvalidaException("NSU deve conter 15 dígitos.", dir);
        if (!IsDigits(aNSU)) throw EzebNFeDFeNSUInvalidaException("NSU deve conter somente números.", dir);
    }
    const int tamanho = Length(aCNPJCPF);
    if (tamanho != 11 && tamanho != 14)
        throw EzebNFeDFeCNPJInvalidoException("Para CNPJ utilize 14 dígitos, para CPF utilize 11 dígitos.", dir);
    if (tamanho == 11 && !Utils().ValidateCPF(aCNPJCPF)) throw EzebNFeDFeCPFInvalidoException("CPF é inválido.", dir);
    if (tamanho == 14 && !Utils().ValidateCNPJ(aCNPJCPF))
        throw EzebNFeDFeCNPJInvalidoException("CNPJ é inválido.", dir);
    // The key names the file the document is written to: only an access key passes.
    if (!aChaveConsultada.empty() && !ChaveDeAcesso(aChaveConsultada))
        throw EzebNFeDFeChaveInvalidaException("Chave da consulta precisa ter 44 digitos", dir);
    return GuardadoComo<EzebNFeEventosException>(
        "Um problema foi encontrado durante a Consulta de Distribuição DF-e: \"%s\"", [&] {
            // Only lengths 11 and 14 get this far, so whatever is not a CPF is a CNPJ.
            const std::string documento = tamanho == 11 ? "<CPF>" + aCNPJCPF + "</CPF>" : "<CNPJ>" + aCNPJCPF + "</CNPJ>";
            // "0" asks from the start: the service takes an NSU of 15 digits only.
            const std::string nsu = aNSU == "0" ? std::string(15, '0') : aNSU;
            std::string consulta;
            // Each form sends one criterion: nkUltimo the last NSU already known, nkEspecifico a
            // single NSU, nkConsChNFe the key. There is no default branch, so a new kind needs a
            // case here or the request goes out with an empty query.
            switch (aTipoNSU) {
                case nkUltimo: consulta = "<distNSU><ultNSU>" + nsu + "</ultNSU></distNSU>"; break;
                case nkEspecifico: consulta = "<consNSU><NSU>" + nsu + "</NSU></consNSU>"; break;
                case nkConsChNFe: consulta = "<consChNFe><chNFe>" + aChaveConsultada + "</chNFe></consChNFe>"; break;
            }
            const std::string pedido = Trim(Format(LoadTemplate("consulta_distribuicaodfe.xml"),
                                                   {GetTipoAmbiente(Ambiente()), aCodigoUF, documento, consulta}));
            const std::string resposta = ConsultarDFe(pedido, "", "");
            // Only the key form writes a file; for the NSU forms the documents stay zipped in the
            // answer. Testing for docZip first means a refusal neither creates the folder nor
            // reaches the decompression.
            if (aTipoNSU == nkConsChNFe && ContainsText(resposta, "docZip")) {
                const std::string pasta = PastaDownloads();
                // Inflated under the server's size cap; a document past it is not written.
                const std::string doc = Utils().DecompressBase64Gz(
                    Utils().GetValueTag("docZip", resposta, "loteDistDFeInt", 0), true, "");
                Utils().SaveToFileUtf8(doc, pasta + aChaveConsultada + "-nfe.xml");
            }
            return resposta;
        });
}

// ---- NF-e download -----------------------------------------------------------------------

bool TzebNFeEventos::SalvarNFeBaixada(const std::string& aRetNFe, const TStringList& aChaves,
                                      const std::string& aPasta) {
    // Handles one retNFe element. False means nothing was written and nothing announced, which
    // DownloadNFe treats as a skipped note and not as an error.
    const std::string chave = TzebEventosXMLUtils::GetValueTag("chNFe", aRetNFe);
    // The key names the file: only one of the keys asked for.
    if (TzebEventosXMLUtils::GetValueTag("cStat", aRetNFe) != "140" || !ChaveDeAcesso(chave) ||
        aChaves.IndexOf(chave) < 0)
        return false;
    // In the first form zip carries the two compressed texts in turn. In the second it only
    // receives the procNFe element, whose presence is what is being tested.
    std::string nfe, protocolo, zip;
    // The forms are told apart by element; the whole note zipped (procNFeZip) is not one
    // of them and is skipped.
    if (Elemento(aRetNFe, "NFeZip", true, zip)) {
        // A declaration is legal only at the very start of a document, and both parts end up
        // inside the template. The note must be inflated before the next search overwrites zip.
        nfe = SemDeclaracao(Utils().DecompressBase64Gz(zip, true, ""));
        Elemento(aRetNFe, "protNFeZip", true, zip);
        protocolo = SemDeclaracao(Utils().DecompressBase64Gz(zip, true, ""));
    } else if (Elemento(aRetNFe, "procNFe", false, zip)) {
        // Names are compared whole, so "NFe" matches neither procNFe nor retNFe around it. The
        // markup is kept because the elements go into the template as they are.
        Elemento(aRetNFe, "NFe", false, nfe);
        Elemento(aRetNFe, "protNFe", false, protocolo);
    } else {
        return false;
    }
    const std::string arquivo = aPasta + chave + "-NFe.xml";
    Utils().SaveToFileUtf8(Format(LoadTemplate("resposta_eventoDownloadNFe.xml"), {nfe, protocolo}), arquivo);
    // Announced after the save, so a handler can open the file at once.
    DoOnDownloadNFe(arquivo);
    return true;
}

std::string TzebNFeEventos::DownloadNFe(const std::string& aChavesNFe) {
    ChecarEmissor();
    if (Trim(aChavesNFe).empty())
        throw EzebNFeEventosChaveInvalidException("Nenhuma Chave de NF-e foi informada.", DiretorioLogErro());
    TStringList chaves;
    chaves.SetCommaText(aChavesNFe);
    if (chaves.Count() > kMaxNotasDownload)
        throw EzebNFeEventoDownloadLimitNotasException("São permitidas no máximo 10 notas por solicitação de download.",
                                                       DiretorioLogErro());
    std::string elementos;
    // All keys are checked while their elements are joined, before anything is sent: one bad key
    // refuses the whole request. Two good keys give two chNFe elements side by side.
    for (int i = 0; i < chaves.Count(); ++i) {
        const std::string& chave = chaves[i];
        if (Length(chave) != 44)
            throw EzebNFeEventosChaveInvalidException("A Chave \"%s\" é inválida. Deve conter exatamente 44 dígitos",
                                                      {chave}, DiretorioLogErro());
        if (!IsDigits(chave))
            throw EzebNFeEventosChaveInvalidException("A Chave \"%s\" é inválida. Deve conter apenas números", {chave},
                                                      DiretorioLogErro());
        elementos += "<chNFe>" + chave + "</chNFe>";
    }
    return GuardadoComo<EzebNFeEventoDownloadNFeException>(
        "Um problema foi encontrado durante o Download da NFe: \"%s\"", [&] {
            const std::string pedido = Format(LoadTemplate("evento_downloadNFe.xml"),
                                              {GetTipoAmbiente(Ambiente()), Autor(false), elementos});
            const std::string resposta = DownloadNFeEvento(pedido, "", "");
            // This is the status of the whole answer; SalvarNFeBaixada then tests the status of
            // each note. With any other code the answer is returned without creating the folder.
            if (TzebEventosXMLUtils::GetValueTag("cStat", resposta) != "139") return resposta;
            // Notes written before a failure stay: each file is whole on its own.
            GuardadoComo<EzebNFeEventoDownloadNFeException>(
                "Um problema foi encontrado durante da descompactação das NFe: \"%s\"", [&] {
                    // Asked for inside the inner block, so a folder that cannot be created is
                    // reported with the unpacking message and not as a failed request.
                    const std::string pasta = PastaDownloads();
                    TStringList notas;
                    // Each entry is one retNFe with its markup. Splitting first keeps the
                    // any-depth searches of SalvarNFeBaixada from reaching into a neighbouring
                    // note.
                    Utils().XPathSelectNodes(resposta, "//*[local-name()=\"retNFe\"]", notas, kNFeNamespaceDecl,
                                             false);
                    // The boolean is ignored, so a note that is refused does not hold back the
                    // others. An exception does end the loop, and the notes after it are not
                    // tried.
                    for (int i = 0; i < notas.Count(); ++i) SalvarNFeBaixada(notas[i], chaves, pasta);
                    return std::string();
                });
            return resposta;
        });
}

}  // namespace zeb
