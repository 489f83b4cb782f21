// The DPEC contingency component: folders, endpoints, the declaration's building, signing,
// sending and query, and its configuration section.
#include "core/zebNFeDPEC.h"

#include <exception>

#include "core/zebNFe_internal.h"
#include "printing/zebNFeDanfe.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"

namespace zeb {

namespace {

// Serves two purposes: UpdatePathVersaoManual uses it as the folder name, and the load and save
// methods use it as the configuration section. Changing it moves both the templates and the stored
// settings.
const char* const kSecao = "DPEC";
const char* const kNacional = "AN";
// Ends in a slash because Postar appends the service name directly to it.
const std::string kWsdl = std::string(kNFeNamespace) + "/wsdl/";

// One service of the national environment: its server-list key, its WSDL service and
// operation, the template of its envelope and the message of a failed call.
struct TServicoDPEC {
    const char* Chave;
    const char* Servico;
    const char* Operacao;
    const char* Envelope;
    const char* Falha;
};
const TServicoDPEC kRecepcao = {"NfeRecepcao", "SCERecepcaoRFB", "sceRecepcaoDPEC",
                                "pedido_enviardpecnfe.soap", "Erro ao enviar DPEC"};
// Both kinds of query travel in this one envelope. ConsultarDPEC varies only the inner request
// that fills it.
const TServicoDPEC kConsulta = {"NfeConsulta", "SCEConsultaRFB", "sceConsultaDPEC",
                                "pedido_consultadpecnfe.soap",
                                "Erro no envio do pacote de consulta DPEC"};

}  // namespace

TzebNFeDPEC::TzebNFeDPEC(void* aOwner) : TzebCustomNFe(aOwner) {
    SetDiagnosticMode(false);
    SetVersaoManual(vm50);
    DanfeSettings().SetFraseContingencia(
        "DANFE impresso em contingência - DPEC regularmente recebida pela Receita Federal do Brasil");
    DanfeSettings().SetQtdeCopias(2);
}

// ---- folders, templates, endpoints -----------------------------------------------------------

void TzebNFeDPEC::UpdatePathVersaoManual(std::string& aPath) {
    TzebCustomNFe::UpdatePathVersaoManual(aPath);
    // ExtractFilePath keeps the text up to the last delimiter, so a base result of "x/v/" becomes
    // "x/v/DPEC". FixSlash then works on the finished path, so it has to come last.
    aPath = ExtractFilePath(aPath) + kSecao;
    FixSlash(aPath);
}

std::string TzebNFeDPEC::GetTemplateFolder() { return DiretorioTemplates(); }

std::string TzebNFeDPEC::TemplateDPEC(const std::string& aNome) {
    std::string texto = LoadTemplate(aNome);
    // An empty text counts as a missing template. Without this stop, Format would turn it into an
    // empty request, which would then be signed or sent.
    if (texto.empty())
        throw EzebTemplateNotFoundException("Arquivo de template não encontrado: %s", {aNome},
                                            DiretorioLogErro());
    return texto;
}

std::string TzebNFeDPEC::EnderecoNacional(const char* aServico) {
    TIniFile& ini = GetServersIni();
    // The empty default makes an absent key and a blank value take the same path, the exception
    // below. The list is read again on every call, so no address is kept between calls.
    const std::string endereco = ini.ReadString(kNacional, aServico, "");
    if (endereco.empty())
        throw EzebNFeAddressException("Servidor para %s não definido no arquivo: %s",
                                      {std::string(aServico), ini.FileName()}, DiretorioLogErro());
    return endereco;
}

std::string TzebNFeDPEC::GetEnviarDPECAddress() { return EnderecoNacional(kRecepcao.Chave); }

std::string TzebNFeDPEC::GetConsultarDPECAddress() { return EnderecoNacional(kConsulta.Chave); }

// ---- the declaration -------------------------------------------------------------------------

std::string TzebNFeDPEC::MontarDPEC(const std::string& aLoteNormal) {
    // Declared outside the loop because the last note is still needed after it, to supply the
    // issuer's IE. The batch is therefore taken to belong to a single issuer. With zero notes the
    // loop is skipped, so the IE is looked up in an empty text and the declaration carries no
    // resNFe.
    std::string resumos, nota;
    const int n = TzebNFeXmlUtils::GetNumNotas(aLoteNormal);
    for (int i = 0; i < n; ++i) {
        nota = TzebNFeXmlUtils::GetNota(i, aLoteNormal, false);
        // Looked up under "dest" because the issuer's block has a CNPJ too. A recipient without a
        // CNPJ is declared by CPF, and one with neither yields an empty CPF element.
        const std::string cnpj = GetValueTagFilho("dest", "CNPJ", nota);
        const std::string destinatario =
            !cnpj.empty() ? "<CNPJ>" + cnpj + "</CNPJ>"
                          : "<CPF>" + GetValueTagFilho("dest", "CPF", nota) + "</CPF>";
        // UF and vICMS are read through their parent because an NF-e repeats those tags: UF also
        // stands in the issuer's address and vICMS in the items. Naming "total" picks the note's
        // sum instead of one item's value.
        resumos += Format(
            "<resNFe><chNFe>%s</chNFe>%s<UF>%s</UF><vNF>%s</vNF><vICMS>%s</vICMS><vST>%s</vST></resNFe>",
            {ObterNotaID(nota), destinatario, GetValueTagFilho("dest", "UF", nota),
             GetValueTag("vNF", nota), GetValueTagFilho("total", "vICMS", nota), GetValueTag("vST", nota)});
    }
    // The Id is the text "DPEC" followed by the component's CNPJ, so 11222333000181 gives
    // "DPEC11222333000181". AssinarDPEC later looks this Id up to know what to sign. The CNPJ
    // comes from the component's settings, while the IE comes from the note, so the two must
    // describe the same issuer.
    return Format(
        "<infDPEC Id=\"DPEC%s\"><ideDec><cUF>%s</cUF><tpAmb>%s</tpAmb><verProc>%s</verProc><CNPJ>%s</CNPJ>"
        "<IE>%s</IE></ideDec>%s</infDPEC>",
        {CNPJ(), GetLocalCode(), GetTipoAmbiente(Ambiente()), "1.0", CNPJ(),
         GetValueTagFilho("emit", "IE", nota), resumos});
}

std::string TzebNFeDPEC::AssinarDPEC(const std::string& aXMLDpec) {
    // Accents go before signing, since changing the signed content afterwards would break the
    // signature's digest.
    const std::string dpec = GetGovUtils().RemoveAccents(aXMLDpec);
    CheckCertificate();
    std::string documento = Escape(Format(TemplateDPEC("assinar_dpec.xml"), {dpec, ""}));
    TzebVelkor& gov = GetGov();
    // Tells the signer which element the signature covers. It is set on every call, before
    // SignXmlById, because the signer settings belong to the shared object returned by GetGov and
    // may hold another element's name.
    gov.SignerSettings()->SetXmlElement("infDPEC");
    documento = nfeutils::Rewrap<EzebSignatureException>("", DiretorioLogErro(), [&] {
        std::string id;
        try {
            // Any failure of this lookup is replaced by the message about the missing Id, and the
            // original cause is not nested. The lookup runs inside the Rewrap call, as the signing
            // does, so both kinds of failure leave through the same place.
            id = GetReferenceInfo(documento, "");
        } catch (const std::exception&) {
            throw EzebNFeDPecException("Campo Id não encontrado para o DPEC", "");
        }
        return gov.SignXmlById(documento, id);
    });
    LimparXMLAssinado(documento);
    return documento;
}

namespace {

// Posts the request in the service's envelope; any failure (endpoint, template, transport)
// raises the service's fixed message with the cause nested.
template <class FEndereco, class FTemplate>
std::string Postar(TzebCustomNFe& aNFe, const TServicoDPEC& aServico, const std::string& aPedido,
                   FEndereco&& aEndereco, FTemplate&& aTemplate) {
    // The address and the template arrive as callables so that they are evaluated inside this try.
    // Passed as ready strings, their exceptions would be raised in the caller and miss the
    // service's fixed message.
    try {
        const std::string url = aEndereco();
        const std::string envelope = Format(aTemplate(aServico.Envelope), {aPedido});
        // For kRecepcao this is kWsdl plus "SCERecepcaoRFB". The action then adds
        // "/sceRecepcaoDPEC", and the answer is taken from "sceRecepcaoDPECResult".
        const std::string ns = kWsdl + aServico.Servico;
        return aNFe.GetGov().PostSOAP(url, envelope, ns + "/" + aServico.Operacao,
                                      std::string(aServico.Operacao) + "Result", ns);
    } catch (const std::exception&) {
        // Must stay inside the handler, because throw_with_nested captures the exception currently
        // being handled. A caller reaches the cause with std::rethrow_if_nested.
        std::throw_with_nested(EzebSoapException(aServico.Falha, aNFe.DiretorioLogErro()));
    }
}

}  // namespace

std::string TzebNFeDPEC::EnviarDPEC(const std::string& aDPECAssinado, const std::string& aNumLote) {
    // Validation comes before the log and the post, so a declaration that fails the schema is
    // neither logged as "envdpec" nor sent.
    if (ValidarEsquemaAntesEnvio()) {
        TzebGovUtils& utils = GetGovUtils();
        try {
            utils.ValidateSchemaByDirectory(aDPECAssinado, DiretorioEsquemas());
        } catch (const std::exception&) {
            // The validator's own error list replaces the caught exception's text. It is also kept
            // in FErrosValidador, so it remains available after the exception has been handled.
            const std::string erros = utils.ValidatorErrors();
            FErrosValidador.SetText(erros);
            throw EzebNFeSchemaValidationException("Validation Error %s", {erros}, DiretorioLogErro());
        }
    }
    // Logged before posting, so a failed call still leaves the request on record. The "retdpec"
    // entry exists only when Postar returned an answer.
    Log(aDPECAssinado, "envdpec", aNumLote, "");
    const std::string resposta = Postar(
        *this, kRecepcao, aDPECAssinado, [this] { return GetEnviarDPECAddress(); },
        [this](const char* n) { return TemplateDPEC(n); });
    Log(resposta, "retdpec", aNumLote, "");
    return resposta;
}

std::string TzebNFeDPEC::ConsultarDPEC(TParamConsDPEC aTpConsulta, const std::string& aParam) {
    CheckCertificate();
    const std::string dir = DiretorioLogErro();
    // Any value other than pcChaveNFe is treated as a registration query. A 44-digit key passed
    // with the wrong kind is thus refused by the 15-digit check instead of being sent.
    const bool porChave = aTpConsulta == pcChaveNFe;
    // The value goes into the request: only the digits a key or a registration has.
    if (porChave && !nfeops::Digitos(aParam, 44, 44))
        throw EzebNFeCheckParams("A Chave da Nota deve possuir 44 dígitos.", dir);
    if (!porChave && !nfeops::Digitos(aParam, 15, 15))
        throw EzebNFeCheckParams("O Registro de DPEC deve possuir 15 dígitos.", dir);
    if (nfeops::TemAcentos(GetGovUtils(), aParam))
        throw EzebNFeCheckParams("O Parâmetro não pode conter acentos: %s", {aParam}, dir);
    // The kind of query selects the inner request template, which takes the environment first and
    // the key or registration second. Postar then places the result in the SOAP envelope.
    const std::string pedido =
        Format(TemplateDPEC(porChave ? "pedido_consultadpecnfe.xml" : "pedido_consultadpecreg.xml"),
               {GetTipoAmbiente(Ambiente()), aParam});
    Log(pedido, "ped-sit-dpec", "", "");
    const std::string resposta = Postar(
        *this, kConsulta, pedido, [this] { return GetConsultarDPECAddress(); },
        [this](const char* n) { return TemplateDPEC(n); });
    Log(resposta, "sit-dpec", "", "");
    return resposta;
}

// ---- printing ---------------------------------------------------------------------------------

void TzebNFeDPEC::CheckParamsPrint(const std::string& aProtDPEC, const std::string& aDataHoraDPEC) {
    // Only emptiness is tested here. The format of the protocol and of the date is left to the
    // caller.
    if (aProtDPEC.empty())
        throw EzebCheckParams("Número de Protocolo do DPEC não foi informado", DiretorioLogErro());
    if (aDataHoraDPEC.empty())
        throw EzebCheckParams("Data Hora do DPEC não foi informado", DiretorioLogErro());
}

// The print settings of a declared note: the component's lines, the model, the registration.
void TzebNFeDPEC::PrepararImpressaoDPEC(const std::string& aLoteNotas, const std::string& aProtDPEC,
                                        const std::string& aDataHoraDPEC, const std::string& aArquivoModelo) {
    // Shared by all the print methods. It only fills parameters and delivers nothing, so callers
    // can add their own before calling Entregar.
    LoadDanfeSettings(false);
    GetParametroArquivoModeloRTM(aArquivoModelo, aLoteNotas);
    ParametroImpressao("ProtocoloDPEC", aProtDPEC);
    ParametroImpressao("DataHoraDPEC", aDataHoraDPEC);
}

void TzebNFeDPEC::Entregar(const std::string& aDocumento, void (TzebNFeDanfe::*aAcao)()) {
    // Every ParametroImpressao call for a print must come before this point, since the parameters
    // are handed over here. The document follows, and the action runs last because it works on
    // both.
    EntregarParametros();
    TzebNFeDanfe& danfe = GetDanfeNFe();
    danfe.SetXML(aDocumento);
    (danfe.*aAcao)();
}

void TzebNFeDPEC::ImprimirDanfe(const std::string& aLoteNotas, const std::string& aProtDPEC,
                                const std::string& aDataHoraDPEC, const std::string& aArquivoModelo,
                                const std::string& aImpressora) {
    CheckParamsPrint(aProtDPEC, aDataHoraDPEC);
    PrepararImpressaoDPEC(aLoteNotas, aProtDPEC, aDataHoraDPEC, aArquivoModelo);
    // Set between the preparation and Entregar; any later and it would miss this print.
    ParametroImpressao("Impressora", aImpressora);
    Entregar(aLoteNotas, &TzebNFeDanfe::Imprimir);
}

void TzebNFeDPEC::VisualizarDanfe(const std::string& aLoteNotas, const std::string& aProtDPEC,
                                  const std::string& aDataHoraDPEC, const std::string& aArquivoModelo) {
    CheckParamsPrint(aProtDPEC, aDataHoraDPEC);
    PrepararImpressaoDPEC(aLoteNotas, aProtDPEC, aDataHoraDPEC, aArquivoModelo);
    Entregar(aLoteNotas, &TzebNFeDanfe::Visualizar);
}

void TzebNFeDPEC::EditarModeloDanfe(const std::string& aLoteNotas, const std::string& aProtDPEC,
                                    const std::string& aDataHoraDPEC, const std::string& aArquivoModelo) {
    CheckParamsPrint(aProtDPEC, aDataHoraDPEC);
    PrepararImpressaoDPEC(aLoteNotas, aProtDPEC, aDataHoraDPEC, aArquivoModelo);
    Entregar(aLoteNotas, &TzebNFeDanfe::Editar);
}

void TzebNFeDPEC::ExportarDanfe(const std::string& aLoteNotas, const std::string& aProtDPEC,
                                const std::string& aDataHoraDPEC, const std::string& aArquivoModelo, int aFormato,
                                const std::string& aExportarParaArquivo) {
    // Runs before the target is looked at, so a missing protocol or date raises even when there is
    // nothing to export.
    CheckParamsPrint(aProtDPEC, aDataHoraDPEC);
    // Without a target nothing is exported: the print settings still name the last one.
    if (aExportarParaArquivo.empty()) return;
    PrepararImpressaoDPEC(aLoteNotas, aProtDPEC, aDataHoraDPEC, aArquivoModelo);
    GetParametroSalvarComo(aExportarParaArquivo);
    ParametroImpressao("FormatoExportacao", std::to_string(aFormato));
    Entregar(aLoteNotas, &TzebNFeDanfe::Exportar);
}

void TzebNFeDPEC::PreverDanfe(const std::string& aLoteNotas, const std::string& aArquivoModelo) {
    // Skips CheckParamsPrint and supplies placeholders shaped like a real registration: fifteen
    // digits, the length ConsultarDPEC requires, and a date with time.
    PrepararImpressaoDPEC(aLoteNotas, "000000000000000", "0000-00-00T00:00:00", aArquivoModelo);
    // The root element gives a batch of several notes the single document element XML requires,
    // and puts them in the NF-e namespace. The other print methods pass their document on
    // unchanged.
    Entregar("<root xmlns=\"" + std::string(kNFeNamespace) + "\">" + aLoteNotas + "</root>",
             &TzebNFeDanfe::Visualizar);
}

// ---- configuration ----------------------------------------------------------------------------

void TzebNFeDPEC::LoadConfig(const std::string& aConfigFile) {
    // The section is chosen before the base does its work, here and in the three methods below,
    // because CarregarConfiguracoes and SalvarConfiguracoes take it from SectionINI().
    SetSectionINI(kSecao);
    TzebCustomNFe::LoadConfig(aConfigFile);
}

void TzebNFeDPEC::LoadConfig(TCustomIniFile* aIniContent) {
    SetSectionINI(kSecao);
    TzebCustomNFe::LoadConfig(aIniContent);
}

void TzebNFeDPEC::SaveConfig(const std::string& aConfigFile) {
    SetSectionINI(kSecao);
    TzebCustomNFe::SaveConfig(aConfigFile);
}

void TzebNFeDPEC::SaveConfig(TCustomIniFile* aIniContent) {
    SetSectionINI(kSecao);
    TzebCustomNFe::SaveConfig(aIniContent);
}

void TzebNFeDPEC::CarregarConfiguracoes() {
    TzebCustomNFe::CarregarConfiguracoes();
    // Names this component's own server lists, the homologation file first and the production file
    // second.
    LerServidoresDaSecao("nfeServidoresHomDPEC.ini", "nfeServidoresProdDPEC.ini");
    // A missing key reads as empty and so clears any logo set earlier. SalvarConfiguracoes writes
    // the same key, and the two names must stay equal for the value to survive a save and load.
    DanfeSettings().SetLogotipoEmitente(ConfigINI().ReadString(SectionINI(), "LogotipoEmitente", ""));
}

void TzebNFeDPEC::SalvarConfiguracoes() {
    TzebCustomNFe::SalvarConfiguracoes();
    // Writes the server lists back to the section, as the counterpart of LerServidoresDaSecao in
    // the load.
    GravarServidoresNaSecao();
    ConfigINI().WriteString(SectionINI(), "LogotipoEmitente", DanfeSettings().LogotipoEmitente());
}

}  // namespace zeb
