// The taxpayer-registry and GTIN queries, the access key and the correction-letter Id, the
// layout version of the note template, and two obsolete operations.
#include "core/zebNFEInterface.h"
#include "core/zebNFe.h"
#include "core/zebNFe_internal.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

using nfeops::Digitos;

namespace {

// The document types of the registry query; every one of them names the query's logs.
struct TTipoDocumento {
    // Doubles as the XML element name in ElementoDocumento, and the match is case-sensitive, so
    // "cnpj" is refused.
    const char* Tipo;
    // Equal Min and Max mean an exact length; different values mean a range, as with IE, which
    // takes 3 to 14 digits.
    int Min, Max;
    const char* Mensagem;         // too short
    const char* MensagemDigitos;  // not digits, or too long; nullptr: Mensagem
};
const TTipoDocumento kTiposDocumento[] = {
    {"CNPJ", 14, 14, "O CNPJ %s deve conter exatamente 14 dígitos.", nullptr},
    {"CPF", 11, 11, "O CPF %s deve conter exatamente 11 dígitos.", nullptr},
    {"IE", 3, 14, "A Inscrição Estadual %s deve conter pelo menos 3 dígitos.",
     "A Inscrição Estadual %s deve conter somente dígitos, no máximo 14."},
};

// Checks the document against the table row of its type and returns it as an element: type "CPF"
// with 11 digits gives <CPF>…</CPF>. Bad input leaves as EzebCheckParams, so the caller never
// receives an empty element.
std::string ElementoDocumento(const std::string& aDocumento, const std::string& aTipo,
                              const std::string& aDir) {
    for (const TTipoDocumento& t : kTiposDocumento) {
        if (aTipo != t.Tipo) continue;
        // Length is judged before content so that the message fits the mistake. A CNPJ of 13 or 15
        // characters stops here, and so does an IE of 2. An IE of 15 passes this test, because its
        // Min and Max differ, and is refused by the digit check below with the "no máximo 14"
        // text.
        const int n = Length(aDocumento);
        if (n < t.Min || (t.Min == t.Max && n != t.Min))
            throw EzebCheckParams(t.Mensagem, {aDocumento}, aDir);
        if (!Digitos(aDocumento, t.Min, t.Max))
            throw EzebCheckParams(t.MensagemDigitos ? t.MensagemDigitos : t.Mensagem, {aDocumento},
                                  aDir);
        // By now the type equals a table entry and the document is digits only, so neither can
        // bring in characters that need XML escaping.
        return Format("<%s>%s</%s>", {aTipo, aDocumento, aTipo});
    }
    // Reached only when no row matched, an empty type included.
    throw EzebCheckParams("Tipo de Documento: %s inválido. Informe: [CNPJ, CPF ou IE]", {aTipo},
                          aDir);
}

// Lengths of a GTIN: GTIN-8, -12, -13 and -14.
bool GtinValido(const std::string& aGTIN) {
    // Lengths 9, 10 and 11 fall between the two accepted groups and are refused. The check digit
    // is not verified here.
    const int n = Length(aGTIN);
    return (n == 8 || (n >= 12 && n <= 14)) && IsDigits(aGTIN);
}

// The three fields of the snapshot that the registry query changes, put back when the
// scope ends.
struct TRestauraSnapshot {
    // Must stay the first member: the copies below are initialised from it, and members are
    // initialised in declaration order.
    TNFeData& Data;
    std::string UF = Data.UF, LocalCode = Data.LocalCode;
    TVersaoManual VersaoManual = Data.VersaoManual;
    // Runs on normal exit and on an exception alike, so a refused document or a failed request
    // also leaves the snapshot as it was.
    ~TRestauraSnapshot() {
        Data.UF = UF;
        Data.LocalCode = LocalCode;
        Data.VersaoManual = VersaoManual;
    }
};

}  // namespace

// ---- taxpayer registry ----------------------------------------------------------------------

std::string TzebNFe::ConsultarCadastro(const std::string& aDocumento, const std::string& aTpDocumento,
                                       const std::string& aUF) {
    return Operacao("ConsultarCadastro", [&] {
        // An empty aUF means the component's own state.
        const std::string uf = aUF.empty() ? FUF : aUF;
        UpdateNFeData();
        CheckCertificate();
        const std::string dir = DiretorioLogErro();
        std::string pedido, resposta;
        {
            TNFeData& data = NFeData();
            // Has to be created before the assignments below, otherwise it would save the changed
            // values and put those back.
            const TRestauraSnapshot restaura{data};
            data.UF = uf;
            data.LocalCode = FLocalList.Values(uf);
            TzebNFEInterface& ws = GetNFE();
            // A state with only the older service is served through it.
            if (Trim(ws.GetWSAddress("CadConsulta4", false)).empty() &&
                !Trim(ws.GetWSAddress("CadConsulta3", false)).empty())
                data.VersaoManual = vm50a;
            const std::string elemento = ElementoDocumento(aDocumento, aTpDocumento, dir);
            pedido = ws.GetPedido_ConsultaCadastro(uf, elemento);
            ValidarXMLNFe(pedido, "CONSULTACADASTRO");
            try {
                // Sent only after the same state and element have produced a request that went
                // through ValidarXMLNFe.
                resposta = ws.ConsultarCadastro(uf, elemento);
            } catch (const std::exception& e) {
                const std::string motivo = nfeops::MensagemDe(e);
                // The missing-service case is recognised by its message text alone, so these
                // literals must match the wording of the error raised for an undefined server. Any
                // other failure takes the general message below.
                if (ContainsText(motivo, "Servidor para CadConsulta3 não definido no arquivo") ||
                    ContainsText(motivo, "Servidor para CadConsulta4 não definido no arquivo"))
                    throw EzebNFeException(
                        "A UF %s não possui serviço definido para ConsultarCadastro.", {uf}, dir);
                throw EzebNFeException("Erro ao consultar cadastro: " + motivo, dir);
            }
        }
        // Both logs are written after the snapshot is restored, and only when an answer came back.
        // A failed query leaves through the exception before reaching them.
        Log(pedido, "ped-cad", aDocumento, "");
        Log(resposta, "cad", aDocumento, "");
        return resposta;
    });
}

// ---- GTIN -----------------------------------------------------------------------------------

std::string TzebNFe::ConsultarGTIN(const std::string& aGTIN) {
    SendTelemetryPing("ConsultarGTIN");
    UpdateNFeData();
    CheckCertificate();
    const std::string dir = DiretorioLogErro();
    // The GTIN names the query's logs: only what a GTIN is.
    if (!GtinValido(aGTIN))
        throw EzebNFeCheckParams("O GTIN %s deve conter somente dígitos: 8, 12, 13 ou 14.", {aGTIN},
                                 dir);
    TzebNFEInterface& ws = GetNFE();
    const std::string pedido = ws.GetPedido_ConsultaGTIN(aGTIN);
    ValidarXMLNFe(pedido, "CONSULTAGTIN");
    // Logged before sending, unlike in ConsultarCadastro, so the request is on record even when
    // the query fails.
    Log(pedido, "ped-gtin", aGTIN, "");
    const std::string resposta = nfeutils::Rewrap<EzebNFeException>(
        "Erro ao consultar GTIN: ", dir, [&] { return ws.ConsultarGTIN(aGTIN); });
    Log(resposta, "gtin", aGTIN, GetGovUtils().GetLogFileName("gtin", aGTIN));
    return resposta;
}

// ---- keys and Ids ---------------------------------------------------------------------------

std::string TzebNFe::CalculaChaveNFe(const std::string& aDtEmissao, const std::string& aUF,
                                     const std::string& aCNPJCPF, const std::string& aModelo,
                                     const std::string& aSerie, const std::string& aNRNota,
                                     const std::string& aCodSistema, const std::string& aTpEmis) {
    return Operacao("CalculaChaveNFe", [&] {
        UpdateNFeData();
        // The layouts of manual versions 2.0.2a and 3.0 have no emission type in the key.
        if (fVersaoManual == vm202a || fVersaoManual == vm30)
            return CalculaChave(aDtEmissao, aUF, aCNPJCPF, aModelo, aSerie, aNRNota, aCodSistema);
        // This overload takes aTpEmis ahead of aCodSistema, while the shorter one ends with
        // aCodSistema. All are strings, so the compiler would not notice a swap.
        return CalculaChave(aDtEmissao, aUF, aCNPJCPF, aModelo, aSerie, aNRNota, aTpEmis,
                            aCodSistema, "");
    });
}

// Builds the Id from the literal ID, 110110, the key and the sequence. Sequence 1 becomes "01",
// giving 2 + 6 + 44 + 2 = 54 characters.
std::string TzebNFe::GerarIdCCe(const std::string& aChaveNFe, int aSeqEvento) {
    return Operacao("GerarIdCCe", [&] {
        const std::string dir = DiretorioLogErro();
        // The Id is an attribute of the event: a key is 44 digits.
        if (!Digitos(aChaveNFe, 44, 44))
            throw EzebNFeGerarIdCCeException("Chave inválida para Gerar ID da CCe.", dir);
        if (aSeqEvento < 1)
            throw EzebNFeGerarIdCCeException("Sequência Evento inválida para Gerar ID da CCe.", dir);
        return Format("ID%s%s%2.2d", {"110110", aChaveNFe, aSeqEvento});
    });
}

// Reads the layout version from the note template, so changing the template changes what
// ConverterLoteParaXml passes to the converter.
std::string TzebNFe::GetVersaoNota() {
    const std::string modelo = LoadTemplate("pedido_enviarnota.xml");
    const std::string marca = "versao=\"";
    // The first exact match wins: lower case, no blanks around "=", double quotes.
    const size_t inicio = modelo.find(marca);
    if (inicio == std::string::npos)
        throw EzebNFeException(
            "Não foi encontrado o atributo \"versao\" no template: pedido_enviarnota.xml",
            DiretorioLogErro());
    const size_t valor = inicio + marca.size();
    const size_t fim = modelo.find('"', valor);
    // For versao="4.00" the result is 4.00. A value with no closing quote gives an empty string,
    // not an exception.
    return fim == std::string::npos ? "" : modelo.substr(valor, fim - valor);
}

// ---- obsolete -------------------------------------------------------------------------------

void TzebNFe::GerarNotasAleatorias(int /*Qtde*/, const std::string& /*CNPJ*/) {
    // The arguments are ignored; only the method name and the message are passed on.
    nfeops::Obsoleto(*this, "GerarNotasAleatorias", "O método GerarNotasAleatorias está obsoleto.");
}

// Ignores its arguments too; its message names ConsultarDistribuicaoDFe as the replacement.
void TzebNFe::ConsultarNFeDestinadas(int /*aIndNFe*/, int /*aIndEmi*/,
                                     const std::string& /*aUltNSU*/) {
    nfeops::Obsoleto(*this, "ConsultarNFeDestinadas",
                     "O método ConsultarNFeDestinadas está obsoleto. Utilize: "
                     "ConsultarDistribuicaoDFe");
}

}  // namespace zeb
