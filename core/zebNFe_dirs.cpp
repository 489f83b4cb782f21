// Directories, UF, manual version, the settings snapshot, templates, server lists and the
// configuration guards of the main component.
#include <sys/stat.h>

#include "core/zebNFEInterface.h"
#include "core/zebNFe.h"
#include "core/zebNFeTemplates.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Version folder of a directory, by manual version.
const char* const kPastaVersao[] = {"vm30/", "vm30/", "vm40/", "vm50/", "vm50a/", "vm60/"};

// Creates the folder when its parent exists (one new level only); whether it exists now.
bool CriarPastaUnica(const std::string& aPasta) {
    // The trailing delimiter goes first, so the tests and mkdir below work on the plain folder
    // name, and a blank setting is refused before the disk is touched.
    const std::string pasta = ExcludeTrailingPathDelimiter(aPasta);
    if (pasta.empty()) return false;
    if (DirectoryExists(pasta)) return true;
    // mkdir makes one level and fails when the parent is missing: with /a/b present, /a/b/Log is
    // created, but with just /a present the result is false. A plain file that already has the
    // name gives false too.
    return ::mkdir(pasta.c_str(), 0755) == 0 && DirectoryExists(pasta);
}

}  // namespace

// The name is joined to the base directory with no separator between them, so GetActualDir has to
// return a path that ends in a delimiter. The names passed in bring their own closing slash, as in
// "Log/".
std::string TzebCustomNFe::DiretorioPadrao(const char* aNome) {
    return GetActualDir(FDiretorioLogErro) + aNome;
}

// ---- directories ----------------------------------------------------------------------------

std::string TzebCustomNFe::DiretorioLog() {
    // The default is stored on the first read and stays in the field from then on. The field keeps
    // the unexpanded path, so expansion is repeated on each call, and callers may append a file
    // name directly to what they get.
    if (FDiretorioLog.empty()) FDiretorioLog = DiretorioPadrao("Log/");
    FDiretorioLog = IncludeTrailingPathDelimiter(FixPathDelimiters(FDiretorioLog));
    return ExpandPath(FDiretorioLog);
}

// This getter also repairs its field: a folder that does not exist is replaced by the default, and
// the replacement is stored. It creates nothing and does not test the default itself. Most
// exceptions here take their log folder from it, often while a failure is being reported.
std::string TzebCustomNFe::DiretorioLogErro() {
    const std::string padrao = DiretorioPadrao("LogErro/");
    if (FDiretorioLogErro.empty()) FDiretorioLogErro = padrao;
    bool pasta = false, olhada = false;
    // ExpandPath may already have looked at the disk, and the two flags carry what it learnt.
    // Looked at and no folder means the default at once; not looked at means DirectoryExists
    // decides.
    FDiretorioLogErro = ExpandPath(FDiretorioLogErro, &pasta, &olhada);
    // A path that was looked at is not looked at again.
    if (!pasta && (olhada || !DirectoryExists(FDiretorioLogErro))) FDiretorioLogErro = padrao;
    return FDiretorioLogErro;
}

// An empty value asks for the default. A missing folder is created, and when that fails the
// default is stored instead, so a bad path does not raise an error here.
void TzebCustomNFe::SetDiretorioLogErro(const std::string& v) {
    const std::string padrao = DiretorioPadrao("LogErro/");
    std::string pasta = ExpandPath(v.empty() ? padrao : v);
    if (!DirectoryExists(pasta)) ForceDirectories(pasta);
    if (!DirectoryExists(pasta)) pasta = padrao;
    FDiretorioLogErro = IncludeTrailingPathDelimiter(pasta);
    TzebNFeAnexos& anexos = NFeAnexos();
    // The new folder is handed on just to components that already exist; this setter does not
    // create them. They get the getter's result, not v, so they share the folder this component
    // settled on.
    if (FNFeEventos && anexos.EventosSetDiretorioLogErro)
        anexos.EventosSetDiretorioLogErro(*FNFeEventos, DiretorioLogErro());
    if (FDanfeNFe && anexos.DanfeSetDiretorioLogErro)
        anexos.DanfeSetDiretorioLogErro(*FDanfeNFe, DiretorioLogErro());
}

// Shared by the template and schema folders. aCampo is the setting itself, so the default is
// written back into it, while the version folder goes only into the returned path. A later change
// of manual version therefore takes effect on the next call. An invalid version makes both getters
// throw.
std::string TzebCustomNFe::DiretorioComVersao(std::string& aCampo, const char* aPadrao,
                                              const char* aDados) {
    // The later comparison is by text, so a host that sets exactly the default name gets the same
    // fallback to the installed library's folder as one that sets nothing.
    if (aCampo.empty()) aCampo = aPadrao;
    // The default folder, when the base directory holds none, is the installed library's.
    std::string pasta = ExtractFilePath(ExpandPath(aCampo == aPadrao ? DefaultDataPath(aPadrao, aDados) : aCampo));
    UpdatePathVersaoManual(pasta);
    return pasta;
}

std::string TzebCustomNFe::DiretorioTemplates() {
    return DiretorioComVersao(FDiretorioTemplates, "Templates/", "templates/");
}

std::string TzebCustomNFe::DiretorioEsquemas() {
    return DiretorioComVersao(FDiretorioEsquemas, "Esquemas/", "schemas/");
}

// The system is asked once and the answer is kept, so a later change of the system's temporary
// folder is not noticed. SetDiretorioTemporario replaces the kept value.
std::string TzebCustomNFe::GetDirTemp() {
    if (fDirTemp.empty()) fDirTemp = ExpandPath(GetGovUtils().GetSpecialDirectories(1));
    return fDirTemp;
}

// The folder is tested again on each call, so one removed in the meantime is made anew. Mode 0700
// applies to a folder created here; an existing one keeps the mode it has. An empty path is
// returned as it is.
std::string TzebCustomNFe::DiretorioTemporario() {
    const std::string pasta = GetDirTemp();
    if (!pasta.empty() && !DirectoryExists(pasta)) ForceDirectories(pasta, 0700);
    return pasta;
}

// Empty input leaves the current folder in place, unlike the other directory setters here that
// handle an empty value by going back to the default.
void TzebCustomNFe::SetDiretorioTemporario(const std::string& v) {
    if (v.empty()) return;
    fDirTemp = ExpandPath(v);
    if (!DirectoryExists(fDirTemp)) ForceDirectories(fDirTemp, 0700);
}

namespace {

// A server list named without a folder, when the base directory holds none, is the
// installed library's.
std::string ArquivoServidores(const std::string& aNome) {
    // Either kind of slash marks the name as a path, which is then just expanded. So
    // "conf/lista.ini" is used as given, while "lista.ini" may also be found as
    // "servers/lista.ini" in the installed library. An empty name leaves here too, before it could
    // turn into the bare folder "servers/".
    if (aNome.empty() || aNome.find_first_of("/\\") != std::string::npos) return ExpandPath(aNome);
    return DefaultDataPath(aNome, "servers/" + aNome);
}

}  // namespace

std::string TzebCustomNFe::ArquivoServidoresHom() const { return ArquivoServidores(FArquivoServidoresHom); }

std::string TzebCustomNFe::ArquivoServidoresProd() const { return ArquivoServidores(FArquivoServidoresProd); }

// Reading the folder does not create it. The setter or CheckConfig does that, so code that writes
// here depends on one of them having run.
std::string TzebNFe::DiretorioXmlDestinatario() {
    if (fDiretorioXmlDestinatario.empty())
        fDiretorioXmlDestinatario = DiretorioPadrao("XmlDestinatario/");
    return ExpandPath(fDiretorioXmlDestinatario);
}

// The outcome of the creation is not examined at this point; CheckConfig is where an unusable
// folder raises an error.
void TzebNFe::SetDiretorioXmlDestinatario(const std::string& v) {
    fDiretorioXmlDestinatario = v.empty() ? DiretorioPadrao("XmlDestinatario/") : ExpandPath(v);
    if (!DirectoryExists(fDiretorioXmlDestinatario)) ForceDirectories(fDiretorioXmlDestinatario);
}

std::string TzebNFe::DiretorioDownloads() {
    if (FDiretorioDownloads.empty()) FDiretorioDownloads = DiretorioPadrao("Downloads/");
    return ExpandPath(FDiretorioDownloads);
}

void TzebNFe::SetDiretorioDownloads(const std::string& v) {
    FDiretorioDownloads = v.empty() ? DiretorioPadrao("Downloads/") : ExpandPath(v);
    if (!DirectoryExists(FDiretorioDownloads)) ForceDirectories(FDiretorioDownloads);
}

// The converter, when there is one, receives the folder with the version appended and not v
// itself. The base setter has to run first, because DiretorioTemplates() reads the field it fills.
void TzebNFe::SetDiretorioTemplates(const std::string& v) {
    TzebCustomNFe::SetDiretorioTemplates(v);
    TzebNFeAnexos& anexos = NFeAnexos();
    if (FConversor && anexos.ConversorSetDiretorioTemplates)
        anexos.ConversorSetDiretorioTemplates(*FConversor, DiretorioTemplates());
}

// ---- manual version, UF ---------------------------------------------------------------------

void TzebCustomNFe::UpdatePathVersaoManual(std::string& aPath) {
    // The version is used as an index into kPastaVersao, so the range test has to come before the
    // lookup. A new version needs both an entry in that table, in enum order, and a new upper
    // bound here.
    if (fVersaoManual < vm202a || fVersaoManual > vm60)
        throw EzebNFeVersaoManualException(
            "Não foi possível completar o processo. A versão do manual não é válida.",
            DiretorioLogErro());
    // A version folder already on the path is cut before the current one is added. Otherwise a
    // path ending in vm30/ would become vm30/vm60/ after a change to vm60, where vm60/ alone is
    // wanted.
    CortarVersaoManualDoPath(aPath);
    aPath = IncludeTrailingPathDelimiter(aPath) + kPastaVersao[fVersaoManual];
}

// The value is stored without a range check, which is made when a versioned folder is next asked
// for. The interface object depends on the version, so it is built again once FGov exists.
void TzebCustomNFe::SetVersaoManual(TVersaoManual Value) {
    fVersaoManual = Value;
    TzebNFeAnexos& anexos = NFeAnexos();
    if (anexos.CriarDanfe && anexos.DanfeSetVersao) anexos.DanfeSetVersao(GetDanfeNFe(), Value);
    if (FGov) InstanciarNFeIntf();
}

// The snapshot is refreshed after the base setter, because it copies the version and the two
// folders derived from it. An out-of-range version raises its exception during that refresh.
void TzebNFe::SetVersaoManual(TVersaoManual Value) {
    TzebCustomNFe::SetVersaoManual(Value);
    UpdateNFeData();
}

void TzebCustomNFe::ChecarUF(const std::string& Value) {
    // The list holds NAME=code pairs, so a text with an equals sign cannot be a name in it and is
    // refused before the search, as is an empty one.
    if (Value.empty() || Value.find('=') != std::string::npos ||
        FLocalList.IndexOfName(Value) < 0)
        throw EzebCheckParams("a sigla da UF %s, é inválida.", {Value}, DiretorioLogErro());
}

void TzebCustomNFe::SetUF(const std::string& Value) {
    // The check comes before the assignment, so a refused value leaves the previous UF in place.
    ChecarUF(Value);
    FUF = UpperCase(Value);
}

std::string TzebCustomNFe::GetLocalCode() const {
    return FUF.empty() ? std::string() : FLocalList.Values(FUF);
}

// "AN" in either case skips the lookup and so ends in the same exception as an unknown UF. For
// "sp" the lookup is made with "SP", and a code text of "35" comes back as the number 35.
int TzebCustomNFe::ObterCodigoUF(const std::string& aUF) {
    SendTelemetryPing("ObterCodigoUF");
    std::string codigo;
    if (!SameText(aUF, "AN")) codigo = GetCodeUF(UpperCase(aUF));
    if (codigo.empty()) {
        // The exception is built before it is thrown so that telemetry can send its class name and
        // message.
        EzebNFeException e("UF %s não encontrada.", {aUF}, DiretorioLogErro());
        SendTelemetryException("ObterCodigoUF", e.ClassName(), e.Message());
        throw e;
    }
    return StrToInt(codigo);
}

// ---- snapshot -------------------------------------------------------------------------------

void TzebNFe::UpdateNFeData() {
    // Code that reads the snapshot sees a setting only after this has run, which is why operations
    // call it first. The folders are computed here, so an invalid manual version stops the copy
    // part way with an exception.
    TNFeData& d = *fNFeData;
    d.ArquivoServidoresHom = ArquivoServidoresHom();
    d.ArquivoServidoresProd = ArquivoServidoresProd();
    const std::string atual = FAmbiente == akProducao ? d.ArquivoServidoresProd
                                                      : d.ArquivoServidoresHom;
    // GetServersIni throws when the file is missing, so the test lets the other settings be copied
    // without a server list. The pointer then keeps its previous value. It does not own the list;
    // FServersIni does.
    if (FileExists(atual)) d.ServersIni = &GetServersIni();
    d.Ambiente = FAmbiente;
    d.AmbienteStr = GetTipoAmbiente(FAmbiente);
    d.DiretorioLog = DiretorioLog();
    d.ValidarEsquemaAntesEnvio = FValidarEsquemaAntesEnvio;
    d.IgnoreInvalidCertificates = FIgnoreInvalidCertificates;
    d.TimeOut = FTimeout;
    d.DiretorioEsquemas = DiretorioEsquemas();
    d.DiretorioTemplates = DiretorioTemplates();
    d.NomeCeritificado = CertificadoNome();
    d.VersaoManual = fVersaoManual;
    d.LocalCode = GetLocalCode();
    d.UF = FUF;
    d.CNPJ = FCNPJ;
    d.ModoOperacao = FModoOperacao;
}

// Without the hook nothing happens, and GetNFeEventos() is not called either.
void TzebNFe::AtualizaDadosNFeEventos() {
    TzebNFeAnexos& anexos = NFeAnexos();
    if (anexos.AtualizaDadosEventos) anexos.AtualizaDadosEventos(*this, GetNFeEventos());
}

// ---- templates ------------------------------------------------------------------------------

std::string TzebCustomNFe::GetTemplateFolder() { return DiretorioTemplates() + FUF + "/"; }

std::string TzebCustomNFe::LoadTemplate(const std::string& aXMLFileName) {
    // From vm50a on, TzebNFeTemplates supplies the template from the version, the UF and the
    // snapshot. Earlier versions read a file from the UF's folder inside the versioned template
    // folder.
    if (fVersaoManual >= vm50a)
        return TzebNFeTemplates::LoadTemplate(fVersaoManual, FUF, aXMLFileName, fNFeData.get());
    std::string arquivo = ExpandPath(GetTemplateFolder() + aXMLFileName);
    // The name is matched without regard to case, since callers and installed folders may differ
    // in case on a file system that tells them apart. The error names the path that was asked for,
    // because the found one may be empty.
    const std::string encontrado = FindPathNoCase(arquivo);
    if (encontrado.empty() || !FileExists(encontrado))
        throw EzebTemplateNotFoundException("Arquivo de template não encontrado: %s", {arquivo},
                                            DiretorioLogErro());
    return GetGovUtils().LoadFromFile(encontrado);
}

// ---- server lists ---------------------------------------------------------------------------

void TzebCustomNFe::LoadServers() {
    // The same file the getters name: a bare name the base directory lacks is the
    // installed library's list.
    const std::string arquivo = FAmbiente == akProducao ? ArquivoServidoresProd() : ArquivoServidoresHom();
    if (arquivo.empty() || !FileExists(arquivo))
        throw EzebFileNotFoundException("O arquivo de servidores informado não existe: %s",
                                        {arquivo}, DiretorioLogErro());
    // The list is replaced only when the file name changes, as when the environment is switched.
    // Repeated calls keep the same object, and editing the file on disk does not by itself create
    // a new one.
    if (!FServersIni || FServersIni->FileName() != arquivo) {
        // The snapshot holds a plain pointer to the list, so it is cleared before the assignment
        // below destroys the old object. The next UpdateNFeData sets it again.
        if (fNFeData->ServersIni == FServersIni.get()) fNFeData->ServersIni = nullptr;
        FServersIni = std::make_unique<TIniFile>(arquivo);
    }
}

// The reference is valid until a later call picks another file, so it should not be kept across a
// change of environment or list name.
TIniFile& TzebCustomNFe::GetServersIni() {
    LoadServers();
    return *FServersIni;
}

// The guards run before the interface is handed out, and they test just the current environment's
// list. The configured name is tested apart from the resolved path, so that a missing setting and
// a missing file get different messages.
TzebNFEInterface& TzebCustomNFe::GetNFE() {
    if (!fNFe) throw EzebNFeConfigException("Versão do Manual não definida", DiretorioLogErro());
    const bool producao = FAmbiente == akProducao;
    const std::string nome = producao ? FArquivoServidoresProd : FArquivoServidoresHom;
    const char* ambiente = producao ? "produção" : "homologação";
    if (nome.empty())
        throw EzebNFeConfigException("Arquivo de servidores de %s não informado", {ambiente},
                                     DiretorioLogErro());
    const std::string arquivo = producao ? ArquivoServidoresProd() : ArquivoServidoresHom();
    if (!FileExists(arquivo))
        throw EzebNFeConfigException("Arquivo \"%s\" de servidores de %s não encontrado",
                                     {arquivo, ambiente}, DiretorioLogErro());
    return *fNFe;
}

// ---- configuration guards -------------------------------------------------------------------

void TzebCustomNFe::CheckConfig() {
    const std::string dir = DiretorioLogErro();
    if (FUF.empty()) throw EzebNFeException("O campo UF está vazio.", dir);
    if (FCNPJ.empty()) throw EzebNFeException("O campo CNPJ está vazio.", dir);
    // Only the length is tested: 11 for a CPF, 14 for a CNPJ. A CNPJ written with its punctuation
    // has 18 characters and is refused.
    const int tamanho = Length(FCNPJ);
    if (tamanho != 11 && tamanho != 14)
        throw EzebNFeException("CNPJ deve conter 14 dígitos ou 11 dígitos quando for CPF. %s",
                               {FCNPJ}, dir);
    const std::string log = DiretorioLog();
    if (!CriarPastaUnica(log))
        throw EzebNFeException("O diretório para salvar os Logs, é inválido. %s", {log}, dir);
    // The homologation list is required in both environments; the production list is required just
    // when production is selected.
    if (!FileExists(ArquivoServidoresHom()))
        throw EzebNFeException("Caminho dos servidores de Homologação inválido. %s",
                               {ArquivoServidoresHom()}, dir);
    if (FAmbiente == akProducao && !FileExists(ArquivoServidoresProd()))
        throw EzebNFeException("Caminho dos servidores de Produção inválido. %s",
                               {ArquivoServidoresProd()}, dir);
}

// The base checks come first, so their errors are reported before those of the recipient folder
// and the batch size. Zero and negative batch sizes are refused.
void TzebNFe::CheckConfig() {
    TzebCustomNFe::CheckConfig();
    const std::string pasta = DiretorioXmlDestinatario();
    if (!CriarPastaUnica(pasta))
        throw EzebNFeCheckParams("O caminho configurado para salvar o XMLDestinatario é inválido. %s",
                                 {pasta}, DiretorioLogErro());
    if (fMaxSizeLoteEnvio < 1)
        throw EzebNFeCheckParams("O tamanho máximo para o lote está com valor menor que um.",
                                 DiretorioLogErro());
}

void TzebCustomNFe::ChecarConfiguracoesEmail() {
    TzebEmailSettings& e = EmailSettings();
    // The order of the table decides which empty field is named, since the loop below throws at
    // the first one. Port 0 counts as empty. The recipient's address is not among the fields.
    const std::pair<const char*, bool> campos[] = {
        {"ServidorSmtp", e.GetServidorSmtp().empty()}, {"Porta", e.GetPorta() == 0},
        {"Usuário", e.GetUsuario().empty()},           {"Senha", e.GetSenha().empty()},
        {"Assunto", e.GetAssunto().empty()},           {"Mensagem", e.GetMensagem().empty()}};
    for (const auto& [campo, vazio] : campos)
        if (vazio)
            throw EzebNFeException("O campo %s da configuração de e-mail está vazio.", {campo},
                                   DiretorioLogErro());
}

void TzebCustomNFe::ChecarComponenteAuditor() {
    if (FComponenteAuditor) return;
    // Telemetry is sent before the throw, because nothing after the throw would run.
    SendTelemetryException("ChecarComponenteAuditor", "EzebNFeException",
                           "Componente Ormitex não instanciado");
    throw EzebNFeException("Componente Ormitex não instanciado", DiretorioLogErro());
}

}  // namespace zeb
