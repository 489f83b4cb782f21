// The requests to the tax authority's NF-e services: service status, batches sent
// asynchronously and synchronously, receipt and note queries, with the batch request and its
// checks; and the schema-version check, the unpacking of DF-e answers, the e-mail test and
// the obsolete cancellation.
#include <algorithm>

#include "core/zebNFEInterface.h"
#include "core/zebNFe.h"
#include "core/zebNFe_internal.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebDecimal.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

using nfeops::Digitos;
using nfeops::PrepararConsulta;
using nfeops::TemAcentos;

namespace {

// Answer status codes after which the recipient files are written.
const char* const kCStatNota[] = {"100", "110", "301", "302", "150"};
// A receipt answer is judged by the status of its batch, so 104 (batch processed) stands where the
// note list has the authorised statuses 100 and 150.
const char* const kCStatLote[] = {"104", "110", "301", "302"};

// Takes the array by reference so that N is deduced. Comparing each pointer with a std::string
// compares the text, and only an exact match counts: an empty status is in neither list.
template <size_t N>
bool Contem(const char* const (&aLista)[N], const std::string& aValor) {
    return std::find(std::begin(aLista), std::end(aLista), aValor) != std::end(aLista);
}

// File of an unpacked DF-e document by its kind and event type; "" when the event type is
// not the six digits that every event type has.
struct TArquivoEvento {
    const char* TpEvento;
    const char* Sufixo;
};
const TArquivoEvento kArquivosEvento[] = {
    {"110111", "-caneve.xml"}, {"110110", "-cce.xml"},   {"210200", "-co-mde.xml"},
    {"210210", "-ci-mde.xml"}, {"210220", "-do-mde.xml"}, {"210240", "-or-mde.xml"},
};

// 110111 gives "-caneve.xml" and an unlisted 110140 gives "-110140.xml". The digit test matters
// because the text comes from the answer and ends up in a file name.
std::string SufixoEvento(const std::string& aTpEvento) {
    for (const TArquivoEvento& a : kArquivosEvento)
        if (aTpEvento == a.TpEvento) return a.Sufixo;
    return Digitos(aTpEvento, 6, 6) ? "-" + aTpEvento + ".xml" : "";
}

}  // namespace

namespace nfeops {

bool TemAcentos(TzebGovUtils& aUtils, const std::string& aTexto) {
    return aUtils.RemoveAccents(aTexto) != aTexto;
}

// Both bounds are inclusive; equal bounds demand an exact length, as in 44, 44 for an access key.
// With a minimum of 1 or more, empty text fails on length.
bool Digitos(const std::string& aTexto, int aMin, int aMax) {
    const int n = Length(aTexto);
    return n >= aMin && n <= aMax && IsDigits(aTexto);
}

// Readies a query in a fixed order, the certificate last. UpdateIniServidores reports a
// std::exception raised in its refresh instead of passing it on, so a failed refresh of the server
// lists does not stop the query, whereas a throw from either of the other two does.
void PrepararConsulta(TzebNFe& aNFe) {
    aNFe.UpdateNFeData();
    aNFe.UpdateIniServidores();
    aNFe.CheckCertificate();
}

void Obsoleto(TzebCustomNFe& aNFe, const char* aNome, const char* aMensagem) {
    aNFe.SendTelemetryPing(aNome);
    aNFe.SendTelemetryException(aNome, "EzebNFeDeprecatedException", aMensagem);
    throw EzebNFeDeprecatedException(aMensagem, aNFe.DiretorioLogErro());
}

}  // namespace nfeops

// ---- service status -------------------------------------------------------------------------

std::string TzebNFe::StatusDoServico() {
    return Operacao("StatusDoServico", [&] {
        PrepararConsulta(*this);
        TzebNFEInterface& ws = GetNFE();
        const std::string pedido = ws.GetPedido_Status();
        // No result is read from the validation, so only a throw from it keeps an invalid request
        // from being logged and sent.
        ValidarXMLNFe(pedido, "STATUS");
        Log(pedido, "ped-sta", "", "");
        // The call takes no request text: a change made to pedido here would alter what is
        // validated and logged, not what is passed to the service. The receipt and note queries
        // work the same way.
        const std::string resposta = nfeutils::Rewrap<EzebNFeException>(
            "Erro ao consultar status do serviço: ", DiretorioLogErro(),
            [&] { return ws.StatusDoServico(); });
        Log(resposta, "sta", "", "");
        return resposta;
    });
}

// ---- batches --------------------------------------------------------------------------------

void TzebNFe::ChecarTamanhoLote(const std::string& aLoteNotas) {
    if (aLoteNotas.empty())
        throw EzebNFeMaxSizeException("O Lote de NFes informado está vazio", DiretorioLogErro());
    // A KB is 1000 units of Length here, kept to three decimals, and the limit itself is allowed:
    // with a limit of 500, a Length of 500000 passes as 500 and 500001 is refused as 500,001.
    const TDecimal tamanho = TDecimal(Length(aLoteNotas)).Divide(1000, 3);
    if (tamanho > TDecimal(fMaxSizeLoteEnvio))
        throw EzebNFeMaxSizeException(
            "O Lote de NFes possui %s KB ultrapassando o limite de %s KB.",
            {ReplaceAll(tamanho.ToString(), ".", ","), IntToStr(fMaxSizeLoteEnvio)},
            DiretorioLogErro());
}

void TzebNFe::ValidarTamanhoArquivoEnvio(const std::string& aLoteNotas) {
    Operacao("ValidarTamanhoArquivoEnvio", [&] { ChecarTamanhoLote(aLoteNotas); });
}

// Shared by ValidarLoteParaEnvio and both ways of sending. It neither logs nor sends: the request
// text is put together first, but is returned only once the checks have run without a throw.
std::string TzebNFe::MontarLoteEnvio(const std::string& aNumLote, const std::string& aLoteNotas) {
    const std::string dir = DiretorioLogErro();
    // Only the copy placed in the request loses its line breaks; size, signature and keys are
    // checked on the text as given, so line breaks count towards the size limit.
    const std::string notas = ReplaceAll(ReplaceAll(aLoteNotas, "\n", ""), "\r", "");
    const std::string pedido = Format(LoadTemplate("pedido_enviarnota.xml"), {aNumLote, notas, ""});
    CheckCertificate();
    if (TemAcentos(GetGovUtils(), aNumLote))
        throw EzebNFeCheckParams("Numero do Lote não pode conter acento: %s", {aNumLote}, dir);
    if (!NumeroLoteValido(aNumLote)) throw EzebNFeCheckParams(kMensagemNumeroLote, {aNumLote}, dir);
    ChecarTamanhoLote(aLoteNotas);
    if (!ValidaAssinatura(aLoteNotas))
        throw EzebSignatureException("A nota não possui assinatura", dir);
    // A note's key names its logs, index and recipient files: a note without a readable
    // key is refused before anything is logged or sent.
    for (int i = 0, n = GetNumNotas(aLoteNotas); i < n; ++i)
        if (!Digitos(ObterNotaID(GetNota(i, aLoteNotas)), 44, 44))
            throw EzebNFeCheckParams(
                "A nota %d do lote não possui uma chave de acesso legível no Id de infNFe",
                {i + 1}, dir);
    // Optional here, governed by the flag, while the status, receipt and note queries validate
    // their requests in every case.
    if (FValidarEsquemaAntesEnvio) ValidarXMLNFe(pedido, "ENVIO");
    return pedido;
}

// Returns the request that EnviarNF would send for the same arguments, under the same checks;
// nothing is logged or sent.
std::string TzebNFe::ValidarLoteParaEnvio(const std::string& aNumLote,
                                          const std::string& aLoteNotas) {
    return Operacao("ValidarLoteParaEnvio", [&] { return MontarLoteEnvio(aNumLote, aLoteNotas); });
}

std::string TzebNFe::EnviarNF(const std::string& aNumLote, const std::string& aLoteNotas,
                              bool aCompactado) {
    return Operacao("EnviarNF", [&] {
        if (Trim(aLoteNotas).empty()) {
            const char* mensagem = "Favor preencher o parâmetro aLoteNotas";
            SendTelemetryException("EnviarNF", "EzebNFeException", mensagem);
            throw EzebNFeCheckParams(mensagem, DiretorioLogErro());
        }
        UpdateNFeData();
        UpdateIniServidores();
        const std::string pedido = MontarLoteEnvio(aNumLote, aLoteNotas);
        const std::string logEnvio = GetGovUtils().GetLogFileName("env-lot", aNumLote);
        Log(pedido, "env-lot", aNumLote, logEnvio);
        // Needs the name of the log just written, and comes before the send, so it is done even if
        // the service then fails to answer.
        SaveFileChavesTemporario(logEnvio);
        const std::string resposta = nfeutils::Rewrap<EzebNFeException>(
            "Erro ao enviar NF-e: ", DiretorioLogErro(),
            [&] { return GetNFE().EnviarNF(aNumLote, pedido, aCompactado); });
        Log(resposta, "rec", aNumLote, "");
        // The receipt names its index file only when it is what a receipt is: 15 digits.
        const std::string recibo = ObterNumRecibo(resposta);
        // Filed under the receipt number, the same value ConsultarRecibo later passes on when it
        // generates the recipient files. An answer without a receipt is still returned to the
        // caller.
        if (FSalvarLogsEmDisco && Digitos(recibo, 15, 15)) SaveFileTemporario(recibo, logEnvio);
        return resposta;
    });
}

std::string TzebNFe::EnviarNFSincrono(const std::string& aNumLote, const std::string& aLoteNota,
                                      bool aCompactado) {
    return Operacao("EnviarNFSincrono", [&] {
        const std::string dir = DiretorioLogErro();
        if (fVersaoManual < vm50a)
            throw EzebNFeException(
                "Só é possível fazer o envio síncrono de NF-e com versão manual 5.0a ou superior.",
                dir);
        if (Trim(aLoteNota).empty())
            throw EzebNFeCheckParams("Favor preencher o parâmetro aLoteNota", dir);
        // An NFC-e's infNFeSupl belongs to its one note.
        if (GetNumNotas(aLoteNota) >= 2)
            throw EzebNFeCheckParams(
                "O lote de notas para envio síncrono deve conter somente uma NF-e", dir);
        UpdateNFeData();
        UpdateIniServidores();
        // MontarLoteEnvio knows nothing of the sending mode, so the switch is made on its result,
        // after any schema validation. The notes' signatures survive it because they cover each
        // note's infNFe, not the batch around it.
        const std::string pedido = StringReplace(MontarLoteEnvio(aNumLote, aLoteNota),
                                                 "<indSinc>0</indSinc>", "<indSinc>1</indSinc>",
                                                 rfIgnoreCase);
        // The note's key has been checked for 44 digits inside MontarLoteEnvio, so this line must
        // stay after that call. The key, not the batch number, names the logs of a synchronous
        // send.
        const std::string chave = ObterNotaID(aLoteNota);
        TzebGovUtils& utils = GetGovUtils();
        const std::string logEnvio = utils.GetLogFileName("env-sinc-lot", chave);
        Log(pedido, "env-sinc-lot", chave, logEnvio);
        SaveFileChavesTemporario(logEnvio);
        std::string cStat;
        const std::string resposta = nfeutils::Rewrap<EzebNFeException>(
            "Erro ao enviar NF-e (síncrono): ", dir, [&] {
                std::string r = GetNFE().EnviarNFSincrono(aNumLote, pedido, aCompactado);
                // Read from infProt, the note's own result: an answer may say 104 for the batch
                // while the note inside was rejected.
                cStat = GetGovUtils().GetValueTag("cStat", r, "infProt", 0);
                return r;
            });
        const std::string logResposta = GetGovUtils().GetLogFileName("env-sinc-ret", chave);
        Log(resposta, "rec-sinc", chave, logResposta);
        // The recipient step is given the log's name, not the answer, so it depends on logging to
        // disk being on and on the Log call above having run.
        if (FSalvarLogsEmDisco && Contem(kCStatNota, cStat))
            GerarDestinatarioDaResposta("EnviarNFSincrono",
                                        [&] { GerarXMLDestinatario(chave, logResposta); });
        return resposta;
    });
}

// ---- receipt and note queries ---------------------------------------------------------------

std::string TzebNFe::ConsultarRecibo(const std::string& aNumRecibo) {
    return Operacao("ConsultarRecibo", [&] {
        PrepararConsulta(*this);
        const std::string dir = DiretorioLogErro();
        // Shared by the length test and the digit test, which stand apart so that an accent can be
        // reported in its own words: 15 characters such as 12345678901234A pass the first two
        // tests and fail the third.
        const char* tamanho = "Número do Recibo deve ter exatamente 15 dígitos: %s";
        if (Length(aNumRecibo) != 15) throw EzebNFeCheckParams(tamanho, {aNumRecibo}, dir);
        if (TemAcentos(GetGovUtils(), aNumRecibo))
            throw EzebNFeCheckParams("Número do Recibo não pode conter acentos: %s", {aNumRecibo},
                                     dir);
        // A receipt names log and index files: only digits, as its message says.
        if (!IsDigits(aNumRecibo)) throw EzebNFeCheckParams(tamanho, {aNumRecibo}, dir);
        TzebNFEInterface& ws = GetNFE();
        const std::string pedido = ws.GetPedido_ConsultaRecibo(aNumRecibo);
        ValidarXMLNFe(pedido, "CONSULTARECIBO");
        Log(pedido, "ped-rec", aNumRecibo, "");
        const std::string resposta = nfeutils::Rewrap<EzebNFeException>(
            "Erro ao consultar recibo: ", dir, [&] { return ws.ConsultarRecibo(aNumRecibo); });
        const std::string logResposta = GetGovUtils().GetLogFileName("pro-rec", aNumRecibo);
        Log(resposta, "pro-rec", aNumRecibo, logResposta);
        // A batch still being processed (105) is not in the list, so it writes no recipient files
        // and the caller has to ask again.
        if (FSalvarLogsEmDisco && Contem(kCStatLote, GetValueTag("cStat", resposta)))
            GerarDestinatarioDaResposta("ConsultarRecibo", [&] {
                GerarXmlDestinatarioNFsAprovadas(aNumRecibo, logResposta);
            });
        return resposta;
    });
}

std::string TzebNFe::ConsultarNF(const std::string& aNotaID) {
    return Operacao("ConsultarNF", [&] {
        PrepararConsulta(*this);
        const std::string dir = DiretorioLogErro();
        if (TemAcentos(GetGovUtils(), aNotaID))
            throw EzebNFeCheckParams("ID da Nota não pode conter acentos: %s", {aNotaID}, dir);
        // The key names log and recipient files: the 44 digits of an access key.
        if (!Digitos(aNotaID, 44, 44))
            throw EzebNFeCheckParams("ID da Nota deve conter exatamente 44 dígitos: %s",
                                     {aNotaID}, dir);
        TzebNFEInterface& ws = GetNFE();
        const std::string pedido = ws.GetPedido_ConsultarNF(aNotaID);
        ValidarXMLNFe(pedido, "CONSULTANF");
        SendTelemetryPing("ConsultarNF");
        const std::string resposta = nfeutils::Rewrap<EzebNFeException>(
            "Erro ao consultar NF-e: ", dir, [&] { return ws.ConsultarNF(aNotaID); });
        Log(pedido, "ped-sit", aNotaID, "");
        const std::string logResposta = GetGovUtils().GetLogFileName("sit", aNotaID);
        Log(resposta, "sit", aNotaID, logResposta);
        if (FSalvarLogsEmDisco && Contem(kCStatNota, GetValueTag("cStat", resposta)))
            GerarDestinatarioDaResposta("ConsultarNF",
                                        [&] { GerarXMLDestinatario(aNotaID, logResposta); });
        return resposta;
    });
}

// ---- schema version -------------------------------------------------------------------------

void TzebNFe::ChecarVersaoEsquema(const std::string& aVersaoEsquema) {
    const std::string dir = DiretorioLogErro();
    const TVersaoEsquema versao = StrToVersaoEsquema(aVersaoEsquema, dir);
    if (fVersaoManual == vm202a) return;
    // Each manual version accepts the schema versions made for it.
    TVersaoEsquemaSet aceitas;
    // Walks the enum as integers, so the values from pl_005a to pl_009k must be contiguous; a
    // schema version added after pl_009k is not accepted by this check until the bound moves.
    for (int v = pl_005a; v <= pl_009k; ++v)
        if (GetVersaoManualDoEsquema(static_cast<TVersaoEsquema>(v), dir) == fVersaoManual)
            aceitas.Include(static_cast<TVersaoEsquema>(v));
    if (!aceitas.Contains(versao))
        throw EzebNFeVersaoEsquemaException(
            "Versão esquema não condiz com a versão manual definida, utilize ( " +
                ListVersaoEsquemaToStr(aceitas) + " ).",
            dir);
}

// ---- DF-e answers ---------------------------------------------------------------------------

void TzebNFe::TratarXMLRetornoDFe(const std::string& aXML, const std::string& aDiretorio) {
    Operacao("TratarXMLRetornoDFe", [&] {
        // 138 means documents were found; with any other status no folder is created.
        if (GetValueTag("cStat", aXML) != "138") return;
        // The trailing delimiter is needed because file names are joined to it as plain text. A
        // blank argument selects DFe/ under the recipient folder.
        const std::string pasta = IncludeTrailingPathDelimiter(
            Trim(aDiretorio).empty() ? IncludeTrailingPathDelimiter(DiretorioXmlDestinatario()) + "DFe/"
                                     : ExpandPath(aDiretorio));
        const std::string resumos = pasta + "Resumo/";
        if (!DirectoryExists(resumos)) ForceDirectories(resumos);
        TStringList docs;
        // local-name() matches docZip whatever its namespace or prefix, anywhere in the answer.
        GetGovUtils().XPathSelectNodes(aXML, "//*[local-name()=\"docZip\"]", docs, "", true);
        // A document that cannot be inflated (or inflates past the size cap) does not stop
        // the others; the first such failure is raised once all the rest are written.
        std::string falha;
        for (int i = 0; i < docs.Count(); ++i) {
            std::string doc;
            try {
                doc = DescompactarXMLZip(docs[i]);
            } catch (const Exception& e) {
                if (falha.empty()) falha = e.Message();
                continue;
            }
            const std::string chave = GetValueTag("chNFe", doc);
            // Only an access key names a file.
            if (!Digitos(chave, 44, 44)) continue;
            // Stays empty for an event whose type is not six digits, which is then skipped without
            // an error. A document that is neither summary nor event counts as a full note. A
            // procEventoNFe of type 110111 becomes the key plus "-caneve.xml". The space ending
            // each tag searched for keeps longer tag names from matching.
            std::string arquivo;
            if (ContainsText(doc, "<resNFe "))
                arquivo = resumos + chave + ".xml";
            else if (!ContainsText(doc, "<resEvento ") && !ContainsText(doc, "<procEventoNFe "))
                arquivo = pasta + chave + "-nfe.xml";
            else if (const std::string sufixo = SufixoEvento(GetValueTag("tpEvento", doc));
                     !sufixo.empty())
                arquivo = pasta + chave + sufixo;
            if (arquivo.empty()) continue;
            ForceDirectories(ExtractFilePath(arquivo));
            TStringList linhas;
            linhas.SetText(doc);
            SaveStringToFile(arquivo, linhas.Text());
        }
        if (!falha.empty()) throw EzebNFeDescompactarXMLException(falha, DiretorioLogErro());
    });
}

// ---- e-mail test ----------------------------------------------------------------------------

std::string TzebNFe::TestarEmailConfig() {
    // Sends a test message with the configured settings and tells the outcome by its result: empty
    // for success, the error text otherwise. Failures before the try block still throw.
    SendTelemetryPing("TestarEmailConfig");
    UpdateNFeData();
    TzebEmailSettings& email = EmailSettings();
    // Copies, since the test overwrites the subject and message in the shared settings; they are
    // put back below whether the sending worked or not.
    const std::string assunto = email.GetAssunto();
    const std::string mensagem = email.GetMensagem();
    std::string erro;
    bool falhou = false;
    try {
        ChecarConfiguracoesEmail();
        email.SetAssunto("Teste de configuração de e-mail do Componente NFe");
        email.SetMensagem("Se você recebeu este email é porque suas configurações estão corretas!");
        GetGov().SendEmail(email.GetEmailDestinatario(), "");
    } catch (const std::exception& e) {
        falhou = true;
        const auto* z = dynamic_cast<const Exception*>(&e);
        erro = z ? z->Message() : e.what();
        ReportarFalha("TestarEmailConfig", e);
    }
    email.SetAssunto(assunto);
    email.SetMensagem(mensagem);
    // Decided by the flag rather than by erro, so a failure with an empty message still returns
    // non-empty text.
    return !falhou ? "" : "Erro ao testar configurações de email: " + erro;
}

// ---- obsolete -------------------------------------------------------------------------------

void TzebNFe::CancelarNF(const std::string& /*aNotaID*/, const std::string& /*aNumProtocolo*/,
                         const std::string& /*aJustificativa*/) {
    // The arguments are left unnamed because none is used: the call throws before any request is
    // made.
    nfeops::Obsoleto(*this, "CancelarNF",
                     "O método CancelarNF está obsoleto. Utilize: CancelarNFeEvento");
}

}  // namespace zeb
