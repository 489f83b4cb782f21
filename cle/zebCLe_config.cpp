// The CL-e component's configuration file "cleConfig.ini": the file a name designates, the
// keys of its sections (SectionINI or "CLE", and "MAIL") in their reading and writing
// orders, and the four load and save entry points. Secrets are stored only as the server's
// protected text ("enc1:"); one stored in the clear is read as typed and protected at the
// next save. The file keeps only its owner's access.
#include <functional>
#include <vector>

#include "binding/NFeVelkor_TLB.h"
#include "cle/zebCLe.h"
#include "cle/zebCLeConsts.h"
#include "cle/zebCLeException.h"
#include "cle/zebCleUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

// The kind decides the conversion on both sides. Secrets pass through Decrypt and Encrypt, logical
// values travel as "1" or "0", and integers are parsed and rewritten. Folders differ from plain
// text only on reading, where a drive or share path is replaced.
enum TTipoChave { tcTexto, tcSegredo, tcLogico, tcInteiro, tcPasta };

// One key: its section (the component's or "MAIL"), its kind, its default when absent, the
// value as written and how a read value is applied (nullptr: written, never read).
struct TChaveConfig {
    // Part of the key's identity: "Usuario", "Senha" and "TimeOut" exist in both sections, so a
    // name alone is ambiguous.
    bool Email;
    const char* Nome;
    TTipoChave Tipo;
    // Text for every kind. An integer key needs a default that std::stoi accepts, or the load
    // fails even when the file holds the key; for a logical key just "1" means true.
    std::string Padrao;
    std::function<std::string()> Valor;
    std::function<void(const std::string&)> Aplicar;
};

namespace {

const char* const kArquivoConfig = "cleConfig.ini";
const char* const kPrefixoCarga = "Um problema foi encontrado durante o carregamento do arquivo de configuração: ";

std::string Logico(bool v) { return v ? "1" : "0"; }

// Indexed directly by the certificate kind, so the order must follow that enumeration, and a new
// kind needs a name here.
const char* const kRepositorio[] = {"MEMORY_STORE", "LOCAL_MACHINE_STORE", "CURRENT_USER_STORE",
                                    "ACTIVE_DIRECTORY_USER_STORE", "SMART_CARD_USER_STORE"};

// The list's text on one line: every line break removed, so the value stays one INI line.
std::string NomeEmUmaLinha(const TStringList& nomes) {
    // Lines are joined with nothing between them: "ABC" and "DEF" are written as "ABCDEF".
    std::string texto;
    for (const std::string& linha : nomes.Items()) texto += linha;
    return texto;
}

}  // namespace

// Turns a configured name into a full path. An existing file wins, then an existing folder, then a
// file of the same name in the application's folder; failing those, the expanded name is returned
// although nothing exists there.
std::string TzebCle::GetFilePath(const std::string& aPath) const {
    const std::string base = IncludeTrailingPathDelimiter(ApplicationDir());
    if (aPath.empty()) return base + kArquivoConfig;
    // The search for the last '/' further down works on this converted text.
    const std::string caminho = FixPathDelimiters(aPath);
    const std::string expandido = ExpandFileName(caminho);
    if (FileExists(expandido)) return expandido;
    if (DirectoryExists(expandido)) {
        // With a trailing separator the file inside the folder, without it the file beside.
        const size_t barra = caminho.rfind('/');
        // With both folders existing, "conf/" gives conf/cleConfig.ini, while "dir/conf" keeps
        // only "dir/" and gives dir/cleConfig.ini. A bare "conf" has no separator and falls back
        // to the application's folder.
        const std::string pasta = barra == std::string::npos ? "" : caminho.substr(0, barra + 1);
        return IncludeTrailingPathDelimiter(pasta.empty() ? base : ExpandFileName(pasta)) + kArquivoConfig;
    }
    // Lets a path that no longer exists still find its file: for "old/place/my.ini" the
    // application's folder is searched for "my.ini".
    const std::string nome = ExtractFileName(caminho);
    if (!nome.empty() && FileExists(base + nome)) return base + nome;
    // LoadConfig tests this path and quotes it in its error; SaveConfig takes it as the place to
    // write.
    return expandido;  // relative names never reach the working directory
}

zebCleType::TzebEmailSettings& TzebCle::GetEmailSettings() {
    if (!FEmailSettings) FEmailSettings = std::make_unique<zebCleType::TzebEmailSettings>();
    return *FEmailSettings;
}

void TzebCle::SetConfigINI(TCustomIniFile* value) {
    // Needed for more than speed: if value is the object owned here, the reset below would destroy
    // what FConfigINI still points to.
    if (value == FConfigINI) return;
    FConfigINI = value;  // a host's object is borrowed
    FConfigINIOwned.reset();
}

namespace {

// Runs a load and turns any failure into the configuration error quoting its cause.
template <class F>
void GuardaCarga(F&& f) {
    // Errors raised on purpose inside f are wrapped as well, so a missing file is also reported
    // behind the prefix, with its own text in quotes.
    try {
        f();
    } catch (const std::exception& e) {
        throw EzebCLeConfigException(std::string(kPrefixoCarga) + "\"" + e.what() + "\"");
    }
}

template <class F>
void GuardaGravacao(F&& f) {
    try {
        // Saves keep the cause's message unchanged and only unify the exception type.
        f();
    } catch (const std::exception& e) {
        throw EzebCLeConfigException(e.what());
    }
}

}  // namespace

void TzebCle::LoadConfig(const std::string& aConfigFile) {
    GuardaCarga([&] {
        const std::string arquivo = GetFilePath(aConfigFile);
        // Tested before the current ini object is replaced, so a wrong name leaves the component
        // on the one it had.
        if (!FileExists(arquivo))
            throw EzebCLeConfigException("Arquivo ini de configuração não foi encontrado em %s", {arquivo});
        // The assignment destroys the previously owned object, so FConfigINI is repointed at once.
        // The file stays current after the load, and a later SaveConfig with an empty name writes
        // back to it.
        FConfigINIOwned = std::make_unique<TIniFile>(arquivo);
        FConfigINI = FConfigINIOwned.get();
        CarregarConfiguracoes();
    });
}

void TzebCle::ComObjetoDoHost(TCustomIniFile& aIni, void (TzebCle::*aPasso)()) {
    // Gives up the component's own object for the duration of one step, a load or a save;
    // FConfigINI then points to the host's object without owning it.
    FConfigINIOwned.reset();
    FConfigINI = &aIni;
    // Whatever happens, the host's object stays the host's: the component goes on with an
    // empty one of its own.
    auto devolver = [this] {
        FConfigINIOwned = std::make_unique<TMemIniFile>("");
        FConfigINI = FConfigINIOwned.get();
    };
    // Catches everything, not just std::exception, so the borrowed pointer is dropped whatever was
    // thrown; the rethrow leaves the wording to the guard around the call.
    try {
        (this->*aPasso)();
    } catch (...) {
        devolver();
        throw;
    }
    // From here on, a SaveConfig with an empty name goes to the component's own in-memory object,
    // not to the host's.
    devolver();
}

void TzebCle::LoadConfig(TCustomIniFile* aIniContent) {
    GuardaCarga([&] {
        // Tested inside the guard, so this error gets the same prefix as the other load failures.
        if (!aIniContent) throw EzebCLeConfigException("O parâmetro não pode ser nil para realizar LoadConfig");
        ComObjetoDoHost(*aIniContent, &TzebCle::CarregarConfiguracoes);
    });
}

void TzebCle::SaveConfig(const std::string& aConfigFile) {
    GuardaGravacao([&] {
        // An empty name keeps the current ini object and saves into it. A given name replaces that
        // object and becomes the current file, and it need not exist yet.
        if (!aConfigFile.empty()) {
            FConfigINIOwned = std::make_unique<TIniFile>(GetFilePath(aConfigFile));
            FConfigINI = FConfigINIOwned.get();
        }
        SalvarConfiguracoes();
    });
}

void TzebCle::SaveConfig(TCustomIniFile* aIniContent) {
    GuardaGravacao([&] {
        if (!aIniContent) throw EzebCLeConfigException("O parâmetro não pode ser nil para realizar SaveConfig");
        ComObjetoDoHost(*aIniContent, &TzebCle::SalvarConfiguracoes);
    });
}

// ---- the keys ---------------------------------------------------------------------------------

std::vector<TChaveConfig> TzebCle::ChavesConfig() {
    // The table is rebuilt on each call and its functions hold references to this component and
    // its mail settings, so it must not outlive them. Values are fetched when Valor is called, not
    // when the table is built. The order of the rows is the reading order.
    zebCleType::TzebEmailSettings& m = GetEmailSettings();
    TzebCle& c = *this;
    std::vector<TChaveConfig> chaves = {
        {false, "TipoCertificado", tcTexto, "", [&c] { return zebCleUtils::TipoCertificadoToString(c.FTipoCertificado); },
         [&c](const std::string& v) { c.FTipoCertificado = zebCleUtils::StrToTipoCertificado(v); }},
        {false, "DiretorioTemplates", tcPasta, "\\Templates\\Cle", [&c] { return c.FDiretorioTemplates; },
         [&c](const std::string& v) { c.SetDiretorioTemplates(v); }},
        {false, "DiretorioEsquemas", tcPasta, "\\Esquemas\\Cle", [&c] { return c.FDiretorioEsquemas; },
         [&c](const std::string& v) { c.SetDiretorioEsquemas(v); }},
        {false, "CNPJ", tcTexto, "", [&c] { return c.FCNPJ; }, [&c](const std::string& v) { c.SetCNPJ(v); }},
        {false, "ArquivoServidoresHom", tcTexto, "cleServidoresHom.ini", [&c] { return c.FArquivoServidoresHom; },
         [&c](const std::string& v) { c.SetArquivoServidoresHom(v); }},
        {false, "ArquivoServidoresProd", tcTexto, "cleServidoresProd.ini", [&c] { return c.FArquivoServidoresProd; },
         [&c](const std::string& v) { c.SetArquivoServidoresProd(v); }},
        {false, "DiretorioLog", tcPasta, "\\Log", [&c] { return c.FDiretorioLog; },
         [&c](const std::string& v) { c.SetDiretorioLog(v); }},
        {false, "Ambiente", tcInteiro, "2", [&c] { return std::to_string(static_cast<int>(c.FAmbiente) + 1); },
         [&c](const std::string& v) {
             // The file counts from 1 and the enumeration from 0: "2" is stored as enumerator 1
             // and written back as 1 + 1 = 2. The range test comes before the cast because 0 would
             // become -1 and 3 would become 2.
             const int n = std::stoi(v);
             if (n != 1 && n != 2) throw EzebCLeConfigException("O ambiente %d não é válido: use 1 ou 2.", {n});
             c.SetAmbiente(static_cast<TAmbienteKind>(n - 1));
         }},
        {false, "ValidarEsquema", tcLogico, "0", [&c] { return Logico(c.FValidarEsquemaAntesEnvio); },
         [&c](const std::string& v) { c.SetValidarEsquemaAntesEnvio(v == "1"); }},
        {false, "NomeCertificado", tcTexto, "", [&c] { return NomeEmUmaLinha(*c.FNomeCertificado); },
         [&c](const std::string& v) { c.FNomeCertificado->SetText(v); }},
        {false, "PinCode", tcSegredo, "", [&c] { return c.FPincode; }, [&c](const std::string& v) { c.SetPinCode(v); }},
        {false, "ConexaoSegura", tcLogico, "1", [&c] { return Logico(c.FConexaoSegura); },
         [&c](const std::string& v) { c.SetConexaoSegura(v == "1"); }},
        {false, "Proxy", tcTexto, "", [&c] { return c.FProxy; }, [&c](const std::string& v) { c.SetProxy(v); }},
        {false, "Senha", tcSegredo, "", [&c] { return c.FSenha; }, [&c](const std::string& v) { c.SetSenha(v); }},
        {false, "Usuario", tcTexto, "", [&c] { return c.FUsuario; }, [&c](const std::string& v) { c.SetUsuario(v); }},
        {false, "TimeOut", tcInteiro, "0", [&c] { return std::to_string(c.FTimeOut); },
         [&c](const std::string& v) { c.SetTimeOut(std::stoi(v)); }},
        {false, "UFOrigem", tcTexto, "SP", [&c] { return c.FUFOrigem; }, [&c](const std::string& v) { c.SetUFOrigem(v); }},
        {true, "Servidor", tcTexto, "", [&m] { return m.GetServidorSmtp(); },
         [&m](const std::string& v) { m.SetServidorSmtp(v); }},
        {true, "EmailRemetente", tcTexto, "", [&m] { return m.GetEmailRemetente(); },
         [&m](const std::string& v) { m.SetEmailRemetente(v); }},
        {true, "EmailDestinatario", tcTexto, "", [&m] { return m.GetEmailDestinatario(); },
         [&m](const std::string& v) { m.setEmailDestinatario(v); }},
        {true, "Assunto", tcTexto, "", [&m] { return m.GetAssunto(); }, [&m](const std::string& v) { m.SetAssunto(v); }},
        {true, "Mensagem", tcTexto, "", [&m] { return m.GetMensagem(); }, [&m](const std::string& v) { m.SetMensagem(v); }},
        {true, "Usuario", tcTexto, "", [&m] { return m.GetUsuario(); }, [&m](const std::string& v) { m.SetUsuario(v); }},
        {true, "Senha", tcSegredo, "", [&m] { return m.GetSenha(); }, [&m](const std::string& v) { m.SetSenha(v); }},
        {true, "Porta", tcInteiro, "0", [&m] { return std::to_string(m.GetPorta()); },
         [&m](const std::string& v) { m.SetPorta(std::stoi(v)); }},
        {true, "Autenticacao", tcLogico, "0", [&m] { return Logico(m.GetAutenticacao()); },
         [&m](const std::string& v) { m.SetAutenticacao(v == "1"); }},
        {true, "TimeOut", tcInteiro, "30000", [&m] { return std::to_string(m.GetTimeOut()); },
         [&m](const std::string& v) { m.SetTimeOut(std::stoi(v)); }},
        {true, "CCo", tcTexto, "", [&m] { return m.GetCCo(); }, [&m](const std::string& v) { m.SetCCo(v); }},
        {true, "CC", tcTexto, "", [&m] { return m.GetCC(); }, [&m](const std::string& v) { m.SetCC(v); }},
        {false, "Repositorio", tcTexto, "", [&c] { return std::string(kRepositorio[c.FTipoCertificado]); }, nullptr},
    };
    return chaves;
}

namespace {

// The result refers into chaves, so the caller keeps that vector alive while using it.
const TChaveConfig& Achar(const std::vector<TChaveConfig>& chaves, bool aEmail, const std::string& aNome) {
    for (const TChaveConfig& c : chaves)
        if (c.Email == aEmail && aNome == c.Nome) return c;
    // Reached when kOrdemGravacao names a key that ChavesConfig lacks. The reverse raises nothing:
    // a row missing from that order is read but not saved, so a new key has to be added in both
    // places.
    throw Exception("chave de configuração desconhecida: " + aNome);
}

// The order in which a save writes the keys.
const std::pair<bool, const char*> kOrdemGravacao[] = {
    {false, "Repositorio"}, {false, "TipoCertificado"}, {false, "UFOrigem"}, {false, "CNPJ"},
    {false, "ArquivoServidoresHom"}, {false, "ArquivoServidoresProd"}, {false, "Ambiente"},
    {false, "DiretorioLog"}, {false, "ValidarEsquema"}, {false, "DiretorioTemplates"},
    {false, "DiretorioEsquemas"}, {false, "NomeCertificado"}, {false, "PinCode"}, {false, "ConexaoSegura"},
    {false, "Proxy"}, {false, "Senha"}, {false, "Usuario"}, {false, "TimeOut"},
    {true, "Servidor"}, {true, "EmailRemetente"}, {true, "Assunto"}, {true, "Mensagem"}, {true, "Usuario"},
    {true, "Senha"}, {true, "TimeOut"}, {true, "EmailDestinatario"}, {true, "CCo"}, {true, "CC"},
    {true, "Autenticacao"}, {true, "Porta"},
};

}  // namespace

void TzebCle::CarregarConfiguracoes() {
    // The fallback name is kept in the member, so a later save uses the same section.
    if (FSectionINI.empty()) FSectionINI = C_CLESECTION;
    TCustomIniFile& ini = *FConfigINI;
    // The name is checked once, after the whole load, with the loaded kind and PIN.
    FCarregando = true;
    // The flag has to be cleared on failure too, or later changes would still be treated as part
    // of a load. Keys applied before the failure keep their new values.
    try {
        for (const TChaveConfig& c : ChavesConfig()) {
            // Skips "Repositorio", which is derived from the certificate kind; the kind itself is
            // read under "TipoCertificado".
            if (!c.Aplicar) continue;
            const std::string secao = c.Email ? C_EMAILSECTION : FSectionINI;
            std::string v;
            switch (c.Tipo) {
                // Normalised to "1" or "0", since the Aplicar functions compare with "1" and would
                // take any other spelling as false.
                case tcLogico: v = Logico(ini.ReadBool(secao, c.Nome, c.Padrao == "1")); break;
                // Read as a number and turned back into text, so the std::stoi in Aplicar gets a
                // plain integer.
                case tcInteiro: v = std::to_string(ini.ReadInteger(secao, c.Nome, std::stoi(c.Padrao))); break;
                case tcPasta:
                    v = ini.ReadString(secao, c.Nome, c.Padrao);
                    // A DiretorioLog that names a drive or share, for example, falls back to
                    // "\Log".
                    if (IsDriveOrSharePath(v)) v = c.Padrao;  // a folder of the original platform
                    break;
                case tcSegredo:
                    v = ini.ReadString(secao, c.Nome, c.Padrao);
                    try {
                        v = GetGovUtils().Decrypt(v);
                    } catch (const std::exception& e) {
                        // The key's name is put in front, because the cause alone would not tell
                        // which secret could not be read.
                        throw EzebCLeConfigException(std::string(c.Nome) + ": " + e.what());
                    }
                    break;
                default: v = ini.ReadString(secao, c.Nome, c.Padrao);
            }
            c.Aplicar(v);
        }
    } catch (...) {
        FCarregando = false;
        throw;
    }
    FCarregando = false;
    // Runs after the flag is cleared, and only when the server object already exists and a
    // certificate name was loaded. A load does not create the server for this check.
    if (FGov && !NomeCertificadoAtual().empty()) CheckCertificate();
}

void TzebCle::SalvarConfiguracoes() {
    if (FSectionINI.empty()) FSectionINI = C_CLESECTION;
    TCustomIniFile& ini = *FConfigINI;
    // Access is narrowed before the first key is written, so the secrets go into a file that is
    // already restricted.
    RestrictToOwner(ini.FileName());
    const std::vector<TChaveConfig> chaves = ChavesConfig();
    for (const auto& [email, nome] : kOrdemGravacao) {
        const TChaveConfig& c = Achar(chaves, email, nome);
        const std::string secao = c.Email ? C_EMAILSECTION : FSectionINI;
        const std::string v = c.Valor();
        switch (c.Tipo) {
            case tcLogico: ini.WriteBool(secao, c.Nome, v == "1"); break;
            // Cannot fail on the text: the Valor functions of integer keys build it with
            // std::to_string.
            case tcInteiro: ini.WriteInteger(secao, c.Nome, std::stoi(v)); break;
            // An empty secret is written as an empty value without calling Encrypt, so an unset
            // password stays visibly unset in the file.
            case tcSegredo: ini.WriteString(secao, c.Nome, v.empty() ? v : GetGovUtils().Encrypt(v)); break;
            default: ini.WriteString(secao, c.Nome, v);
        }
    }
}

}  // namespace zeb
