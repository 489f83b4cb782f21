/*
 * Builds, validates and sends the CL-e, a request that groups invoice keys under one carrier and
 * one means of transport. MontarXmlCLe checks the properties and fills the XML templates;
 * EnviarCLe takes the finished XML, checks the certificate, optionally validates the schema, wraps
 * the text twice and posts it to the address found in the servers file. Two server objects are
 * created on demand: GetGov for certificates and posting, GetGovUtils for logs, paths and schemas.
 * Work with the first goes through GetGov, because that call also copies the current properties
 * into it.
 */
#include "cle/zebCLe.h"

#include <exception>
#include <set>

#include "binding/NFeVelkor_TLB.h"
#include "cle/zebCLeException.h"
#include "cle/zebCLeImpressao.h"
#include "cle/zebCleUtils.h"
#include "core/zebNFe.h"
#include "core/zebNFeUtils.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

namespace cle = zebCLeException;

const std::string kWsdlCle = std::string(kNFeNamespace) + "/wsdl/CleCadastro";

// "<tag>value</tag>" for a non-empty value, else "".
std::string Opcional(const std::string& aTag, const std::string& aValor) {
    // The value is inserted as it is, so the caller must pass text that is already escaped or
    // limited to harmless characters. Opcional("CPF", "12345678901") gives
    // "<CPF>12345678901</CPF>"; an empty value makes the whole element disappear.
    return aValor.empty() ? "" : Format("<%s>%s</%s>", {aTag, aValor, aTag});
}

// An empty text counts as digits only, so callers rule out emptiness or check the length
// themselves.
bool SoDigitos(const std::string& s) {
    for (unsigned char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// 1 to 8 characters, each a digit or an upper-case letter.
bool PlacaValida(const std::string& aPlaca) {
    // Lower-case letters fail, which is why MontarRodoviario converts to upper case first:
    // "abc1d23" passes as "ABC1D23", while "ABC-1234" fails on its hyphen.
    if (aPlaca.empty() || aPlaca.size() > 8) return false;
    for (unsigned char c : aPlaca)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

void Exigir(bool ok, const char* mensagem) {
    if (!ok) throw EzebCLeException(mensagem);
}

// The certificate operations turn every failure into cle::EzebCertStoreException.
template <class F>
auto GuardaCertificado(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const cle::EzebCertStoreException&) {
        // Rethrown unchanged, so that the handler below does not wrap an exception that already
        // has the right type. That handler keeps only the message of the original error.
        throw;
    } catch (const std::exception& e) {
        throw cle::EzebCertStoreException(e.what());
    }
}

}  // namespace

// ---- lifecycle ------------------------------------------------------------------------------

TzebCle::TzebCle(void* /*AOwner*/)
    : FNomeCertificado(std::make_unique<TzebCertStringCLe>()),
      FModalidade(std::make_unique<TzebCleModalidade>()),
      FTransportador(std::make_unique<TzebCleTransportador>()),
      FImpressaoSettings(std::make_unique<TCLeSettings>()) {
    // COM has to be initialized before the first server object is created; the matching
    // CoUninitialize is the destructor's last step.
    CoInitialize();
    FConfigINIOwned = std::make_unique<TIniFile>(IncludeTrailingPathDelimiter(ApplicationDir()) + "cleConfig.ini");
    FConfigINI = FConfigINIOwned.get();
    FUFOrigem = "AM";
    FDiretorioTemplates = "Templates\\Cle";
    FDiretorioLog = "Log\\";
    FDiretorioEsquemas = "Esquemas\\Cle";
}

// The server objects are released by hand because members are otherwise destroyed after this body,
// and so after CoUninitialize. OnSetText is detached first, since its lambda captures this object
// and would create the server object again through GetGov.
TzebCle::~TzebCle() {
    FCLeRB.reset();
    FServersIni.reset();
    FConfigINIOwned.reset();
    FConfigINI = nullptr;
    FEmailSettings.reset();
    FNomeCertificado->OnSetText = nullptr;
    FUtils.reset();
    FGov.reset();
    CoUninitialize();
}

std::string TzebCle::GetVersao() const { return kVersaoProduto; }

std::string TzebCle::NomeCertificadoAtual() const {
    // The text of the list may end in line breaks, which would not match a certificate name; only
    // trailing ones are removed.
    std::string texto = FNomeCertificado->Text();
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
    return texto;
}

// ---- properties -----------------------------------------------------------------------------

std::string TzebCle::Diretorio(std::string& field, const char* padrao) const {
    // An emptied property is refilled with the fallback and keeps it, so later reads see the
    // fallback as well.
    if (field.empty()) field = padrao;
    return ExpandPath(field);
}

std::string TzebCle::DiretorioTemplates() { return Diretorio(FDiretorioTemplates, "Templates\\"); }
std::string TzebCle::DiretorioEsquemas() { return Diretorio(FDiretorioEsquemas, "Esquemas\\"); }
std::string TzebCle::DiretorioLog() { return Diretorio(FDiretorioLog, "Log\\"); }
std::string TzebCle::ArquivoServidoresProd() const { return ExpandPath(FArquivoServidoresProd); }
std::string TzebCle::ArquivoServidoresHom() const { return ExpandPath(FArquivoServidoresHom); }

void TzebCle::SetPinCode(const std::string& v) {
    FPincode = v;
    TzebVelkor& gov = GetGov();
    gov.SignerSettings()->SetPincode(FPincode);
    gov.HttpSettings()->SetPincode(FPincode);
}

// Resets what changes from one CL-e to the next. The state of origin, the certificate and the
// connection settings stay.
void TzebCle::LimparDados() {
    FUFDestino.clear();
    *FTransportador = TzebCleTransportador();
    *FModalidade = TzebCleModalidade();
}

// ---- the server's objects -------------------------------------------------------------------

TzebVelkor& TzebCle::GetGov() {
    if (!FGov) {
        FGov = std::make_unique<TzebVelkor>();
        // Attached together with the creation of the server object. A certificate name set earlier
        // triggers no check, but PushSettings below still delivers it.
        FNomeCertificado->OnSetText = [this](const std::string& aText) { SetNomeCert(aText); };
    }
    // Runs on every call, so a property changed since the last one reaches the server before it is
    // used. The price is ten setter calls, or twelve when a certificate name is set.
    PushSettings();
    return *FGov;
}

void TzebCle::PushSettings() {
    std::shared_ptr<IHttpSettings> http = FGov->HttpSettings();
    std::shared_ptr<ISignerSettings> signer = FGov->SignerSettings();
    http->SetSecuredConnection(FConexaoSegura);
    http->SetCertificateType(FTipoCertificado);
    signer->SetCertificateType(FTipoCertificado);
    signer->SetPincode(FPincode);
    http->SetPincode(FPincode);
    http->SetProxy(FProxy);
    http->SetProxyPassword(FSenha);
    http->SetTimeout(FTimeOut);
    http->SetProxyUser(FUsuario);
    http->SetIgnoreInvalidCertificates(FIgnoreInvalidCertificates);
    const std::string nome = NomeCertificadoAtual();
    // An empty name is skipped here and leaves the server's current one in place; clearing it is
    // left to SetNomeCert.
    if (!nome.empty()) {
        http->SetCertificateName(nome);
        signer->SetCertificateName(nome);
    }
}

void TzebCle::SetNomeCert(const std::string& aText) {
    const std::string nome = NomeCertificadoAtual();
    GetGov().SignerSettings()->SetCertificateName(nome);
    GetGov().HttpSettings()->SetCertificateName(nome);
    // The check is skipped for a blank name and while FCarregando is set, although the name has
    // already been passed on by then.
    if (!Trim(aText).empty() && !FCarregando) CheckCertificate();
}

TzebGovUtils& TzebCle::GetGovUtils() {
    if (!FUtils) {
        FUtils = std::make_unique<TzebGovUtils>();
        FUtils->OnLogContent = [this](TzebGovUtils*, const std::string& aNome, const std::string& aID,
                                      const std::string& aFileName, const std::string& aContent) {
            // OnLog is tested when the event arrives, so the host may assign or replace its
            // handler at any time.
            if (OnLog) OnLog(aNome, aID, aFileName, aContent);
        };
    }
    return *FUtils;
}

void TzebCle::CheckCertificate() {
    GuardaCertificado([&] { GetGov().CheckCertificate(); });
}

void TzebCle::ListarCertificados(TStringList* aList) {
    // Thrown outside GuardaCertificado, so a null list keeps its own exception type and is not
    // reported as a certificate error.
    if (!aList) throw cle::EzebCheckParams("A lista do certificado não foi instanciada. ");
    GuardaCertificado([&] { aList->Assign(GetGov().ListCertificates()); });
}

bool TzebCle::RemoverCertificado(const std::string& CertificateName) {
    return GuardaCertificado([&] { return GetGov().RemoveCertificate(CertificateName); });
}

TDateTime TzebCle::GetVencimentoCertificado() {
    return GuardaCertificado([&] { return GetGov().CertificateExpiration(); });
}

// ---- building -------------------------------------------------------------------------------

std::string TzebCle::LoadTemplate(const std::string& aXMLFileName) {
    return TzebCLeXMLUtils::LoadTemplate(GetGovUtils().FixSlash(DiretorioTemplates()) + aXMLFileName);
}

// The four arguments return fragments ready for the template: cpf, cnpj and fantasia come with
// their tags or empty, nome is bare escaped text. Exactly one of cpf and cnpj is filled.
void TzebCle::MontarTransportador(std::string& cpf, std::string& cnpj, std::string& nome,
                                         std::string& fantasia) {
    const TzebCleTransportador& t = *FTransportador;
    cpf = Trim(t.CPF());
    cnpj = Trim(t.CNPJ());
    Exigir(!(cpf.empty() && cnpj.empty()), "Favor preencher o CPF ou o CNPJ do Transportador");
    Exigir(cpf.empty() || cnpj.empty(), "Favor preencher somente o CPF ou o CNPJ do Transportador");
    if (!cpf.empty()) {
        Exigir(SoDigitos(cpf), "CPF do Transportador deve conter apenas números");
        Exigir(cpf.size() == 11, "CPF do Transportador deve conter 11 dígitos");
    } else {
        Exigir(SoDigitos(cnpj), "CNPJ do Transportador deve conter apenas números");
        Exigir(cnpj.size() == 14, "CNPJ do Transportador deve conter 14 dígitos");
    }
    cpf = Opcional("CPF", cpf);
    cnpj = Opcional("CNPJ", cnpj);
    nome = Trim(t.Nome());
    Exigir(!nome.empty(), "Favor preencher o Nome do Transportador");
    nome = TzebCLeXMLUtils::EscapeXml(nome);
    // The trade name is free text like the name, so it is escaped the same way.
    fantasia = Opcional("xFant", TzebCLeXMLUtils::EscapeXml(Trim(t.Fantasia())));
}

// Vehicle plate and state are required, while each trailer field is optional and checked on its
// own. The values must follow the order of the placeholders in rodoviario.xml.
std::string TzebCle::MontarRodoviario() {
    const TzebCleModRodoviario& r = FModalidade->Rodoviario();
    const std::string placa = UpperCase(Trim(r.PlacaVeiculo())), uf = UpperCase(Trim(r.UFVeiculo()));
    const std::string placa1 = UpperCase(Trim(r.PlacaCarreta())), uf1 = UpperCase(Trim(r.UFCarreta()));
    const std::string placa2 = UpperCase(Trim(r.PlacaCarreta2())), uf2 = UpperCase(Trim(r.UFCarreta2()));
    Exigir(!placa.empty(), "Favor preencher o campo de Placa do Veículo");
    Exigir(PlacaValida(placa), "Placa do veículo é inválida");
    Exigir(!uf.empty(), "Favor preencher o campo de UF do Veículo");
    Exigir(EhEstado(uf), "UF do veículo é inválida");
    Exigir(placa1.empty() || PlacaValida(placa1), "Placa da carreta é inválida");
    Exigir(uf1.empty() || EhEstado(uf1), "UF da carreta é inválida");
    Exigir(placa2.empty() || PlacaValida(placa2), "Placa da segunda carreta é inválida");
    Exigir(uf2.empty() || EhEstado(uf2), "UF da segunda carreta é inválida");
    return Format(LoadTemplate("rodoviario.xml"),
                  {placa, uf, Opcional("pCarreta", placa1), Opcional("cUFCarreta", uf1),
                   Opcional("pCarreta2", placa2), Opcional("cUFCarreta2", uf2)});
}

std::string TzebCle::MontarOutro() {
    const TzebCleModOutro& o = FModalidade->Outro();
    const std::string modal = Trim(o.Modalidade()), uf = Trim(o.UFTransporte());
    const std::string ident = Trim(o.IdentMeioTransporte());
    Exigir(!modal.empty(), "Favor preencher o campo de Modalidade de transporte");
    Exigir(EhModalidadeTransporte(modal), "Modalidade de transporte é inválida");
    Exigir(!uf.empty(), "Favor preencher o campo de UF do transporte");
    Exigir(EhEstado(uf), "UF do transporte é inválida");
    Exigir(!ident.empty(), "Favor preencher o campo de Identificação do transporte");
    // The identification is free text: escaped so that it cannot break the document.
    return Format(LoadTemplate("outro.xml"), {modal, uf, TzebCLeXMLUtils::EscapeXml(ident)});
}

std::string TzebCle::MontarChaves(const std::string& aListaChavesNFe) {
    TStringList itens;
    itens.SetCommaText(aListaChavesNFe);
    std::string elementos;
    std::set<std::string> vistas;
    bool repetida = false;
    // n counts blank items too, so the position in a message matches the caller's list: in "a,,b"
    // the last item is number 3.
    for (int n = 1; n <= itens.Count(); ++n) {
        const std::string chave = Trim(itens[n - 1]);
        if (chave.empty()) continue;
        const std::string ordem = "A " + std::to_string(n) + "ª chave";
        if (!SoDigitos(chave)) throw EzebCLeException(ordem + " do lote deve conter apenas números");
        if (chave.size() != 44) throw EzebCLeException(ordem + " do lote não está com 44 caracteres");
        // A repetition is only noted here and reported after the loop, so a malformed key further
        // on is reported first.
        repetida = !vistas.insert(chave).second || repetida;
        elementos += "<chvAcesso>" + chave + "</chvAcesso>";
    }
    Exigir(!repetida, "Não foi possível montar o XML: Contém chaves repetidas no lote");
    Exigir(!elementos.empty(), "Lista de chaves não contém nenhuma chave");
    return elementos;
}

namespace {

template <class T, size_t N>
bool Algum(const T (&valores)[N]) {
    for (const auto& v : valores)
        if (!v.empty()) return true;
    return false;
}

}  // namespace

std::string TzebCle::MontarXmlCLe(const std::string& aListaChavesNFe) {
    Exigir(!Trim(aListaChavesNFe).empty(), "Lista de chaves está vazia");
    const std::string envi = LoadTemplate("EnviCle.xml");
    const std::string tpAmb = FAmbiente == akProducao ? "1" : "2";
    std::string cpf, cnpj, nome, fantasia;
    MontarTransportador(cpf, cnpj, nome, fantasia);

    const TzebCleModRodoviario& r = FModalidade->Rodoviario();
    const TzebCleModOutro& o = FModalidade->Outro();
    const std::string rodoviarios[] = {Trim(r.PlacaVeiculo()), Trim(r.UFVeiculo()), Trim(r.PlacaCarreta()),
                                       Trim(r.UFCarreta()),    Trim(r.PlacaCarreta2()), Trim(r.UFCarreta2())};
    const std::string outros[] = {Trim(o.Modalidade()), Trim(o.UFTransporte()), Trim(o.IdentMeioTransporte())};
    // One filled field is enough to choose a modality. A trailer plate alone selects the road
    // modality, and MontarRodoviario then demands the vehicle's plate.
    const bool rodoviario = Algum(rodoviarios), outro = Algum(outros);
    Exigir(!(rodoviario && outro),
           "Favor preencher os dados apenas da modalidade Rodoviário ou apenas da modalidade Outros");
    Exigir(rodoviario || outro, "Favor preencher os dados da modalidade Rodoviário ou da modalidade Outros");
    const std::string parteRodoviario = rodoviario ? MontarRodoviario() : "";
    const std::string parteOutro = outro ? MontarOutro() : "";

    const std::string ufOrigem = Trim(FUFOrigem), ufDestino = Trim(FUFDestino);
    Exigir(EhEstado(ufOrigem), "UF de origem é inválida");
    Exigir(EhEstado(ufDestino), "UF de destino é inválida");
    const std::string chaves = MontarChaves(aListaChavesNFe);
    // The ten values fill the placeholders of EnviCle.xml by position, so a change to the
    // template's order has to be repeated here.
    return Format(envi, {tpAmb, cpf, cnpj, nome, fantasia, parteRodoviario, parteOutro, ufOrigem, ufDestino,
                         chaves});
}

// ---- sending --------------------------------------------------------------------------------

std::string TzebCle::EnviarCLe(const std::string& aXmlCLe) {
    Exigir(!aXmlCLe.empty(), "Falha ao enviar CL-e, Xml vazio.");
    ValidarLoteParaEnvio(aXmlCLe);
    const std::string pedido = GetPedido_EnviarNota(aXmlCLe);
    TzebGovUtils& utils = GetGovUtils();
    // Logged before posting, so the request is on record even when the post fails.
    utils.Log(pedido, "env-cle", "", utils.GetLogFileName("env-cle", ""), DiretorioLog());
    const std::string resposta = GetSoapEnvelope_Enviar(pedido);
    utils.Log(resposta, "rec", "", "", DiretorioLog());
    return TzebCLeXMLUtils::ExtractEscapedContent(resposta);
}

void TzebCle::ValidarLoteParaEnvio(const std::string& aXml) {
    CheckCertificate();
    if (FValidarEsquemaAntesEnvio) ValidarXmlCLe(aXml, "ENVIO");
}

std::string TzebCle::GetPedido_EnviarNota(const std::string& aXml) {
    return TzebCLeXMLUtils::RemoveHeaderXml(Format(LoadTemplate("cleCadastroLote.xml"), {aXml}));
}

std::string TzebCle::GetSoapEnvelope_Enviar(const std::string& aXml) {
    const std::string envelope = Format(LoadTemplate("envelope_soap.xml"), {aXml});
    try {
        // Looking up the address may itself throw inside this try block, and the handler catches
        // that as well.
        return GetGov().PostSOAP(GetWSAddress("CleCadastro"), envelope, kWsdlCle + "/cleCadastroLote",
                                 "cleCadastroLoteResponse", kWsdlCle);
    } catch (const std::exception&) {
        // Repeats the lookup only for its exception: a missing servers file or entry is then
        // reported as such, not as a failed post. If it succeeds, the post itself was at fault.
        GetWSAddress("CleCadastro");  // a missing endpoint reports itself
        // The post failed: the cause travels nested, so the host can still read it.
        std::throw_with_nested(EzebCLeAddressException("Erro ao enviar Cle ao WebService"));
    }
}

std::string TzebCle::GetWSAddress(const std::string& aService) {
    TCustomIniFile& ini = GetServersIni();
    // The state is the section and the service the key: with "AM" and "CleCadastro" it reads the
    // entry CleCadastro under [AM].
    const std::string url = ini.ReadString(FUFOrigem, aService, "");
    if (url.empty())
        throw EzebCLeAddressException("Servidor para %s não definido no arquivo: %s", {aService, ini.FileName()});
    return url;
}

TCustomIniFile& TzebCle::GetServersIni() {
    return LoadIniFile(FAmbiente == akProducao ? ArquivoServidoresProd() : ArquivoServidoresHom());
}

TCustomIniFile& TzebCle::LoadIniFile(const std::string& aFileName) {
    const std::string nome = GetGovUtils().ExpandPath(aFileName);
    if (!FileExists(nome))
        throw cle::EzebFileNotFoundException("O arquivo de servidores informado não existe: %s", {nome});
    // One file is kept open and replaced when the name changes, for instance after a switch of
    // environment. A reference returned earlier is then no longer valid.
    if (!FServersIni || FServersIni->FileName() != nome) FServersIni = std::make_unique<TIniFile>(nome);
    return *FServersIni;
}

void TzebCle::ValidarXmlCLe(const std::string& aXml, const std::string& aComando) {
    TzebGovUtils& utils = GetGovUtils();
    try {
        // XML that names its own schema is checked against the schema directory; other XML needs
        // the file that Mapping.txt assigns to the command.
        if (aXml.find("schemaLocation=") != std::string::npos)
            utils.ValidateSchemaByDirectory(aXml, DiretorioEsquemas());
        else
            utils.ValidateSchema(aXml, kNFeNamespace, GetXSDFileName(aComando));
    } catch (const std::exception& e) {
        // The details are fetched into FErrosValidador before throwing, so the host can read them
        // after catching the exception.
        FErrosValidador.SetText(utils.ValidatorErrors());
        throw cle::EzebSchemaValidationException(e.what());
    }
}

std::string TzebCle::GetXSDFileName(const std::string& aComando) {
    const std::string dir = DiretorioEsquemas();
    const std::string mapping = dir + "Mapping.txt";
    if (!FileExists(mapping))
        throw EzebCLeFileNotFoundException("Arquivo %s utilizado na validação de esquema, não foi encontrado",
                                           {mapping});
    // Looks up the command as a key in the ValidarXML section; EnviarCLe arrives here with
    // "ENVIO". The value is a file name relative to the schema directory.
    const std::string xsd = TMemIniFile(mapping).ReadString("ValidarXML", aComando, "");
    if (xsd.empty()) throw EzebCleCheckParams("Não foi encontrado mapeamento de XSD para o comando %s ", {aComando});
    return dir + xsd;
}

}  // namespace zeb
