/*
 * Prepares event XML for the tax service: loads templates, signs each infEvento, checks the result
 * and looks up the service address. UF chooses the template folder and state code, while the
 * operation mode or UFWS chooses the section of the server list. Signing splits the text into its
 * infEvento elements, wraps, signs and cleans them one at a time, and joins the results in order.
 * The server list in use is held in FServersIni and replaced when the environment leads to another
 * file. Certificate, signature and schema failures leave as the component's own exception types.
 */
#include "events/zebEventos.h"

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeTemplates.h"
#include "core/zebNFeUtils.h"
#include "events/zebEventosXML.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebDecimal.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Each entry is "UF=code", the form that CodigoUF looks up by name: "SP" gives "35". "AN" is the
// national environment that ConfigurarWsNacional selects.
const char* const kCodigosUF[] = {"AC=12", "AL=27", "AP=16", "AM=13", "BA=29", "CE=23", "DF=53",
                                  "ES=32", "GO=52", "MA=21", "MT=51", "MS=50", "MG=31", "PA=15",
                                  "PB=25", "PR=41", "PE=26", "PI=22", "RJ=33", "RN=24", "RS=43",
                                  "RO=11", "RR=14", "SC=42", "SP=35", "SE=28", "TO=17", "AN=91"};

// Every pair of blanks deleted until no two stand side by side.
std::string SemBrancosDuplos(std::string s) {
    // Both blanks of a pair go, so an even run disappears and an odd run leaves one: three blanks
    // become one, two become none. The search starts again from the front after each deletion.
    for (size_t p = s.find("  "); p != std::string::npos; p = s.find("  ")) s.erase(p, 2);
    return s;
}

}  // namespace

TzebEventos::TzebEventos(TzebVelkor* aGov, TzebGovUtils* aUtils, TzebEmailSettings* aEmailSettings)
    : FEmailSettings(aEmailSettings), FUtils(aUtils), FGov(aGov) {
    // Paired with the CoUninitialize of the destructor, so the object should be created and
    // destroyed on the same thread.
    CoInitialize();
    for (const char* linha : kCodigosUF) FLocalList.Add(linha);
    SetDiretorioLogErro("");
}

TzebEventos::~TzebEventos() {
    // The server list is released before COM is closed, not afterwards with the other members.
    FServersIni.reset();
    CoUninitialize();
}

// The pointer is tested at each use and not in the constructor, so an object built without a
// server works until something needs one.
TzebVelkor& TzebEventos::Gov() const {
    if (!FGov) throw EzebEventosException("Objeto do servidor não informado", DiretorioLogErro());
    return *FGov;
}

TzebGovUtils& TzebEventos::Utils() const {
    if (!FUtils) throw EzebEventosException("Objeto de utilitários do servidor não informado", DiretorioLogErro());
    return *FUtils;
}

// Both values are needed: UF leads to the national templates and code, UFWS to the national
// addresses. They stay "AN" until set again.
void TzebEventos::ConfigurarWsNacional() {
    SetUF("AN");
    SetUFWS("AN");
}

std::string TzebEventos::CodigoUF() { return FLocalList.Values(GetUF()); }

// ---- templates and Ids -------------------------------------------------------------------

std::string TzebEventos::ObterPastaTemplate() {
    return IncludeTrailingPathDelimiter(DiretorioTemplates()) + GetUF() + "/";
}

std::string TzebEventos::LoadTemplate(const std::string& aNome) {
    if (VersaoManual() >= vm50a) return TzebNFeTemplates::LoadTemplate(VersaoManual(), GetUF(), aNome, nullptr);
    // The name is tried as it stands before the state's folder, so a file of that name in the
    // current directory takes precedence.
    if (FileExists(aNome)) return TzebEventosXMLUtils::LoadTemplate(aNome);
    return TzebEventosXMLUtils::LoadTemplate(Utils().ExpandPath(ObterPastaTemplate()) + aNome);
}

std::string TzebEventos::GerarIdEvento(const std::string& aChaveNFe, int aSeqEvento) {
    // With a six-digit code and a 44-digit key the Id has 2 + 6 + 44 + 2 = 54 characters, the
    // length ObterValorIdEvento cuts out. This holds for sequences up to 99.
    return Format("ID%s%s%2.2d", {ObterTpEvento(), aChaveNFe, aSeqEvento});
}

std::string TzebEventos::ObterValorIdEvento(const std::string& aXml) {
    // Compared as literal text: Id must be the first attribute, after a single blank and in double
    // quotes, or the event counts as having none. The "#" put before the value makes it a
    // reference within the same document.
    const std::string marca = "<infEvento Id=\"";
    const size_t p = aXml.find(marca);
    if (p == std::string::npos)
        throw EzebEventosException("Campo \"Id\" não encontrado para nota fiscal", DiretorioLogErro());
    return "#" + aXml.substr(p + marca.size(), 54);
}

int TzebEventos::ObterNumEventos(const std::string& aLote) { return TzebEventosXMLUtils::ObterNumEventos(aLote); }

std::string TzebEventos::ObterEvento(int aIndex, const std::string& aLote) {
    return TzebEventosXMLUtils::ObterEvento(aIndex, aLote);
}

// ---- signing -----------------------------------------------------------------------------

std::string TzebEventos::AssinarEvento(const std::string& aXml) {
    try {
        Gov().CheckCertificate();
    } catch (const EzebException&) {
        // The component's own exceptions keep their type; other failures of the certificate check
        // become EzebCertStoreException below.
        throw;
    } catch (const Exception& e) {
        throw EzebCertStoreException(e.Message(), DiretorioLogErro());
    }
    if (aXml.empty())
        throw EzebEventoCheckParams("Não foi possível Assinar o evento, o arquivo informado está vazio",
                                    DiretorioLogErro());
    if (!Utils().IsValidXml(aXml))
        throw EzebEventoCheckParams("Não foi possível Assinar o evento, o arquivo ou seu conteúdo está inválido.", "");
    std::string resultado;
    // A valid text without any infEvento gives a count of 0, and the method then returns an empty
    // string without raising.
    const int total = ObterNumEventos(aXml);
    for (int i = 0; i < total; ++i) {
        const std::string inf = ObterEvento(i, aXml);
        if (inf.empty()) continue;
        const std::string xml = PrepararXMLAssinar(Utils().Escape(inf));
        // Set before every signature, so that the signer works on infEvento whatever element it
        // was last set to.
        Gov().SignerSettings()->SetXmlElement("infEvento");
        std::string assinado;
        try {
            assinado = Gov().SignXmlById(xml, GetReferenceInfo(xml, ""));
        } catch (const Exception& e) {
            // Unlike the certificate check, this turns every exception into
            // EzebSignatureException, the component's own included.
            throw EzebSignatureException(e.Message(), DiretorioLogErro());
        }
        resultado += LimparXMLAssinado(assinado);
    }
    return resultado;
}

std::string TzebEventos::PrepararXMLAssinar(const std::string& aInfEvento) {
    // The ordinal sign is replaced before signing, because a change to the signed text afterwards
    // would no longer agree with its digest.
    return Format(LoadTemplate("assinarEvento.xml"), {ReplaceAll(aInfEvento, "º", "o"), ""});
}

std::string TzebEventos::LimparXMLAssinado(const std::string& aXml) {
    std::string xml = RemoveEspacosAssinatura(aXml);
    // Signed events are joined one after another, and XML allows a declaration only at the very
    // start of a document. Just this exact spelling is removed, and only its first occurrence.
    const std::string declaracao = "<?xml version=\"1.0\"?>";
    const size_t p = xml.find(declaracao);
    if (p != std::string::npos) xml.erase(p, declaracao.size());
    return ReplaceAll(xml, "\r\n", "");
}

std::string TzebEventos::RemoveEspacosAssinatura(const std::string& aXml) {
    std::string xml = aXml;
    // GetValueTag finds the first element of each name, and only when its tag is written without
    // prefix or attributes.
    for (const char* elemento : {"KeyInfo", "SignatureValue"}) {
        const std::string antes = TzebEventosXMLUtils::GetValueTag(elemento, xml);
        // An element that is missing or empty has nothing to clean (and no text to replace).
        if (antes.empty()) continue;
        const std::string depois = SemBrancosDuplos(antes);
        if (depois != antes) xml = StringReplace(xml, antes, depois, rfReplaceAll | rfIgnoreCase);
    }
    return xml;
}

// ---- checks ------------------------------------------------------------------------------

void TzebEventos::CheckCertificate() { Gov().CheckCertificate(); }

std::string TzebEventos::GetURIEsquema() { return kNFeNamespace; }

std::string TzebEventos::GetXSDFileName(const std::string& aComando) {
    // The directory is joined as it stands, unlike the template folder, so it has to end with a
    // separator. In the ValidarXML section the key is the command and the value is the schema's
    // file name.
    const std::string mapping = DiretorioEsquemas() + "Mapping.txt";
    if (!FileExists(mapping))
        throw EzebEventoFileNotFoundException("Arquivo %s utilizado na validação de esquema, não foi encontrado",
                                              {mapping}, DiretorioLogErro());
    const std::string xsd = TIniFile(mapping).ReadString("ValidarXML", aComando, "");
    if (xsd.empty())
        throw EzebEventoCheckParams("Não foi encontrado mapeamento de XSD para o comando %s ", {aComando},
                                    DiretorioLogErro());
    return DiretorioEsquemas() + xsd;
}

void TzebEventos::ValidarXmlEvento(const std::string& aXml, const std::string& aComando) {
    std::string mensagem;
    try {
        // The schema name is looked up inside the try, so a missing mapping file or entry also
        // ends as EzebSchemaValidationException, with its message kept.
        Utils().ValidateSchema(aXml, GetURIEsquema(), GetXSDFileName(aComando));
        return;
    } catch (const Exception& e) {
        mensagem = e.Message();
    }
    throw EzebSchemaValidationException(mensagem, DiretorioLogErro());
}

void TzebEventos::ValidarLoteParaEnvio(const std::string& aLote, const std::string& aComando) {
    CheckCertificate();
    if (!ValidaAssinatura(aLote)) throw EzebEventoInvalidSigner("A nota não possui assinatura", DiretorioLogErro());
    ValidarXmlEvento(aLote, aComando);
}

// Queries are checked without the signature test that a lot must pass. The fixed command name
// selects the schema through the mapping file, as in the two methods after this one.
void TzebEventos::ValidarLoteParaConsultaDestinadas(const std::string& aXml) {
    CheckCertificate();
    ValidarXmlEvento(aXml, "CONSULTADESTINADAS");
}

void TzebEventos::ValidarLoteParaDFe(const std::string& aXml) {
    CheckCertificate();
    ValidarXmlEvento(aXml, "DISTRIBUICAODFE");
}

void TzebEventos::ValidarLoteParaDownloadNFe(const std::string& aXml) {
    CheckCertificate();
    ValidarXmlEvento(aXml, "DOWNLOADNFE");
}

bool TzebEventos::ValidarTamanhoArquivoEnvio(const std::string& aLote, int aLimiteKB) {
    // The size is kept to three decimals, so one character over the limit is noticed: with a limit
    // of 500, 500000 characters give 500 and pass, while 500001 give 500.001 and raise. The
    // message shows a decimal comma.
    const TDecimal tamanho = TDecimal(Length(aLote)).Divide(1000, 3);
    if (tamanho > TDecimal(aLimiteKB))
        throw EzebEventoMaxSizeException("O Lote do Evento possui %s KB ultrapassando o limite de %s KB.",
                                         {ReplaceAll(tamanho.ToString(), ".", ","), IntToStr(aLimiteKB)},
                                         DiretorioLogErro());
    return true;
}

void TzebEventos::ChecarNumeroLote(const std::string& aNumLote, const char* aMensagemAcento) {
    // A number that changes when accents are removed contains one. This is tested first, so that
    // the caller's own message is used and not the general one.
    if (Utils().RemoveAccents(aNumLote) != aNumLote)
        throw EzebEventoCheckParams(aMensagemAcento, {aNumLote}, DiretorioLogErro());
    if (!NumeroLoteValido(aNumLote)) throw EzebEventoCheckParams(kMensagemNumeroLote, {aNumLote}, DiretorioLogErro());
}

// ---- endpoint ----------------------------------------------------------------------------

void TzebEventos::LoadIniFile(const std::string& aArquivo) {
    const std::string arquivo = Utils().ExpandPath(ExtractFilePath(aArquivo)) + ExtractFileName(aArquivo);
    if (ExtractFileName(aArquivo).empty() || !FileExists(arquivo))
        throw EzebFileNotFoundException("O arquivo de servidores informado não existe: %s", {arquivo},
                                        DiretorioLogErro());
    // The list is kept while the expanded path stays the same. Another path destroys the old
    // object, so a reference from an earlier GetServersIni must not be held across a change of
    // environment. A missing file raises before this point and leaves the current list in place.
    if (!FServersIni || FServersIni->FileName() != arquivo) {
        FServersIni.reset();
        FServersIni = std::make_unique<TIniFile>(arquivo);
    }
}

TIniFile& TzebEventos::GetServersIni() {
    // The environment is read on every call, so a change takes effect at the next lookup. Any
    // value other than akProducao uses the homologation list.
    LoadIniFile(Ambiente() == akProducao ? ArquivoServidoresProd() : ArquivoServidoresHom());
    return *FServersIni;
}

// The two contingency modes have sections of their own and ignore UFWS: in moSVCRS with UFWS "SP"
// the section is "SVCRS", in normal mode it is "SP".
std::string TzebEventos::SecaoServidores() const {
    switch (ModoOperacao()) {
        case moSVCAN: return "SVCAN";
        case moSVCRS: return "SVCRS";
        default: return UFWS();
    }
}

std::string TzebEventos::ObterEnderecoWS(const std::string& aServico) {
    TIniFile& ini = GetServersIni();
    const std::string endereco = ini.ReadString(SecaoServidores(), aServico, "");
    if (endereco.empty())
        throw EzebEventosAddressException("Servidor para %s não definido no arquivo: %s", {aServico, ini.FileName()},
                                          DiretorioLogErro());
    return endereco;
}

bool TzebEventos::ChecarEnderecoWs(const std::string& aServico) {
    // The same lookup as ObterEnderecoWS, with an empty address reported as false instead of
    // raised.
    return !GetServersIni().ReadString(SecaoServidores(), aServico, "").empty();
}

// ---- telemetry hooks ---------------------------------------------------------------------

void TzebEventos::SendTelemetryTiming(const std::string&, const std::string&, const std::string&) {}
void TzebEventos::SendTelemetryCommunicationResult(const std::string&, const std::string&, const std::string&) {}
void TzebEventos::SendTelemetryCommunicationResultXpath(const std::string&, const std::string&, const std::string&) {}

}  // namespace zeb
