// The configuration file of the main component: the file name, the keys of its sections
// "NFE" (the component's own, SectionINI), "MAIL" and "DANFE", and how they are read and
// written. Secrets are kept only as the server's protected text; a secret still stored in
// the clear (a file of an older release) is read as it is and rewritten protected once the
// load has passed. A load reads and checks every key before it applies any.
#include <algorithm>
#include <functional>
#include <type_traits>

#include "core/zebNFe.h"
#include "core/zebNFe_internal.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"

namespace zeb {

// tiPasta: a folder, whose value in the original platform's form (a drive or a network
// share) reads as if the key were absent.
enum TTipoINI { tiTexto, tiSegredo, tiLogico, tiInteiro, tiPasta };

struct TCampoINI {
    std::string Secao;
    const char* Chave;
    TTipoINI Tipo;
    std::function<std::string()> Valor;               // as written; also the "current" default
    std::function<void(const std::string&)> Aplicar;  // nullptr: written, never read
    std::function<std::string()> Padrao;              // when absent; nullptr: Valor
    std::function<bool()> Gravar;                     // nullptr: always written
    std::function<void(const std::string&)> Checar;   // raises for a value Aplicar refuses
};

namespace {

const char* const kSecaoEmail = "MAIL";
const char* const kSecaoDanfe = "DANFE";
const char* const kPrefixoCarga = "Erro ao carregar configurações: ";
const char* const kPrefixoGravacao = "Erro ao salvar configurações: ";

// ---- values as INI text -----------------------------------------------------------------------

std::string ParaTexto(const std::string& v) { return v; }
std::string ParaTexto(bool v) { return v ? "1" : "0"; }
std::string ParaTexto(int v) { return std::to_string(v); }

template <class T>
T DeTexto(const std::string& v) {
    if constexpr (std::is_same_v<T, bool>) return v == "1";
    else if constexpr (std::is_same_v<T, int>) return std::stoi(v);
    else return v;
}

template <class T>
constexpr TTipoINI TipoDe() {
    if constexpr (std::is_same_v<T, bool>) return tiLogico;
    else if constexpr (std::is_same_v<T, int>) return tiInteiro;
    else return tiTexto;
}

template <class T>
std::function<std::string()> Fixo(const T& v) {
    return [s = ParaTexto(v)] { return s; };
}

// A key over a getter and a setter of a text, Boolean or integer property.
template <class G, class S>
TCampoINI Campo(std::string aSecao, const char* aChave, G get, S set,
                std::function<std::string()> aPadrao = nullptr) {
    using T = std::decay_t<decltype(get())>;
    return {std::move(aSecao), aChave, TipoDe<T>(), [get] { return ParaTexto(get()); },
            [set](const std::string& v) { set(DeTexto<T>(v)); }, std::move(aPadrao), nullptr,
            nullptr};
}

// A folder key.
TCampoINI Pasta(TCampoINI c) {
    c.Tipo = tiPasta;
    return c;
}

// A key whose value is checked before the load applies any.
TCampoINI ChecadoPor(TCampoINI c, std::function<void(const std::string&)> aChecar) {
    c.Checar = std::move(aChecar);
    return c;
}

template <class G, class S>
TCampoINI Segredo(std::string aSecao, const char* aChave, G get, S set) {
    TCampoINI c = Campo(std::move(aSecao), aChave, get, set, Fixo(std::string()));
    c.Tipo = tiSegredo;
    return c;
}

// Getter and setter of property Name of object o: o.Name() / o.SetName(v).
#define ZEB_INI_PROP(o, Name) \
    [&r = o] { return r.Name(); }, [&r = o](const auto& v) { r.Set##Name(v); }
// The same for the Get-prefixed properties: o.GetName() / o.SetName(v).
#define ZEB_INI_GETPROP(o, Name) \
    [&r = o] { return r.Get##Name(); }, [&r = o](const auto& v) { r.Set##Name(v); }

// The stored value of a field (not the resolving getter) and the setter SetName(v).
#define ZEB_INI_FIELD(Field, Name) \
    [this] { return Field; }, [this](const std::string& v) { Set##Name(v); }

// A write that a load owes the file once the whole file has passed: the erased PIN, a
// secret found in the clear protected anew.
struct TGravacaoCarga {
    std::string Secao;
    const char* Chave;
    std::string Valor;  // in the clear
    bool Proteger;
};

// A key written only when the condition holds.
TCampoINI SoSe(TCampoINI c, std::function<bool()> aCondicao) {
    c.Gravar = std::move(aCondicao);
    return c;
}

// The value of a key as the load will apply it; reads only (the writes it owes go to
// aGravacoes).
std::string LerValor(TzebCustomNFe& nfe, TCustomIniFile& ini, const TCampoINI& c,
                     std::vector<TGravacaoCarga>& aGravacoes) {
    const auto padrao = [&c] { return c.Padrao ? c.Padrao() : c.Valor(); };
    switch (c.Tipo) {
        case tiLogico:
            return ParaTexto(ini.ReadBool(c.Secao, c.Chave, padrao() == "1"));
        case tiInteiro:
            return ParaTexto(ini.ReadInteger(c.Secao, c.Chave, std::stoi(padrao())));
        case tiTexto:
            return ini.ValueExists(c.Secao, c.Chave) ? ini.ReadString(c.Secao, c.Chave, "")
                                                     : padrao();
        case tiPasta: {
            if (!ini.ValueExists(c.Secao, c.Chave)) return padrao();
            const std::string v = ini.ReadString(c.Secao, c.Chave, "");
            return IsDriveOrSharePath(v) ? padrao() : v;
        }
        case tiSegredo:
            break;
    }
    if (!ini.ValueExists(c.Secao, c.Chave)) return padrao();
    const std::string guardado = ini.ReadString(c.Secao, c.Chave, "");
    std::string valor;
    try {
        valor = nfe.GetGovUtils().Decrypt(guardado);
    } catch (const std::exception& e) {
        throw Exception(std::string(c.Chave) + ": " + nfeops::MensagemDe(e));
    }
    if (!guardado.empty() && valor == guardado)  // still in the clear
        aGravacoes.push_back({c.Secao, c.Chave, valor, true});
    return valor;
}

void GravarValor(TzebCustomNFe& nfe, TCustomIniFile& ini, const TCampoINI& c) {
    if (c.Gravar && !c.Gravar()) return;
    const std::string valor = c.Valor();
    switch (c.Tipo) {
        case tiLogico: ini.WriteBool(c.Secao, c.Chave, valor == "1"); break;
        case tiInteiro: ini.WriteInteger(c.Secao, c.Chave, std::stoi(valor)); break;
        case tiTexto:
        case tiPasta: ini.WriteString(c.Secao, c.Chave, valor); break;
        case tiSegredo:  // an empty secret stays empty
            ini.WriteString(c.Secao, c.Chave,
                            valor.empty() ? valor : nfe.GetGovUtils().Encrypt(valor));
            break;
    }
}

// Writes the keys of one section in the given order.
void GravarSecao(TzebCustomNFe& nfe, TCustomIniFile& ini, const std::vector<TCampoINI>& campos,
                 const std::string& aSecao, std::initializer_list<const char*> aOrdem) {
    for (const char* chave : aOrdem) {
        auto c = std::find_if(campos.begin(), campos.end(), [&](const TCampoINI& x) {
            return x.Secao == aSecao && std::string(x.Chave) == chave;
        });
        GravarValor(nfe, ini, *c);
    }
}

// Runs a worker: any failure is reported and raised as EzebNFeConfigException, prefixed.
template <class F>
void Guardado(TzebCustomNFe& nfe, const char* aOperacao, const char* aPrefixo, F&& f) {
    std::string mensagem;
    try {
        f();
        return;
    } catch (const Exception& e) {
        mensagem = aPrefixo + e.Message();
    } catch (const std::exception& e) {
        mensagem = aPrefixo + std::string(e.what());
    }
    nfe.SendTelemetryException(aOperacao, "EzebNFeConfigException", mensagem);
    throw EzebNFeConfigException(mensagem, nfe.DiretorioLogErro());
}

// The certificate store named after each certificate kind.
const char* const kRepositorio[] = {"MEMORY_STORE", "LOCAL_MACHINE_STORE", "CURRENT_USER_STORE",
                                    "ACTIVE_DIRECTORY_USER_STORE", "SMART_CARD_USER_STORE"};

std::vector<TCampoINI> CamposEmail(TzebEmailSettings& e, const std::string& aDirLogErro) {
    const std::string s = kSecaoEmail;
    return {
        Campo(s, "Servidor", ZEB_INI_GETPROP(e, ServidorSmtp), Fixo(std::string())),
        Campo(s, "EmailRemetente", ZEB_INI_GETPROP(e, EmailRemetente), Fixo(std::string())),
        Campo(s, "EmailDestinatario", ZEB_INI_GETPROP(e, EmailDestinatario), Fixo(std::string())),
        Campo(s, "Assunto", ZEB_INI_GETPROP(e, Assunto), Fixo(std::string())),
        Campo(s, "Mensagem", ZEB_INI_GETPROP(e, Mensagem), Fixo(std::string())),
        Campo(s, "Usuario", ZEB_INI_GETPROP(e, Usuario), Fixo(std::string())),
        Segredo(s, "Senha", ZEB_INI_GETPROP(e, Senha)),
        Campo(s, "Porta", ZEB_INI_GETPROP(e, Porta), Fixo(0)),
        Campo(s, "Autenticacao", ZEB_INI_GETPROP(e, Autenticacao), Fixo(false)),
        Campo(s, "TimeOut", ZEB_INI_GETPROP(e, TimeOut), Fixo(30000)),
        Campo(s, "CCo", ZEB_INI_GETPROP(e, CCo), Fixo(std::string())),
        Campo(s, "CC", ZEB_INI_GETPROP(e, CC), Fixo(std::string())),
        Campo(s, "ConteudoHtml", ZEB_INI_PROP(e, ConteudoHtml), Fixo(false)),
        Campo(s, "UseSecureBlackBox", ZEB_INI_PROP(e, UseSecureBlackBox), Fixo(false)),
        Campo(s, "QtdeTentativas", ZEB_INI_PROP(e, QtdeTentativas), Fixo(3)),
        ChecadoPor(Campo(
                       s, "UseTLS", [&e] { return UseTLSToStr(e.UseTLS()); },
                       [&e, aDirLogErro](const std::string& v) {
                           e.SetUseTLS(StrToUseTLS(v, aDirLogErro));
                       },
                       Fixo(std::string("UseRequireTLS"))),
                   [aDirLogErro](const std::string& v) { StrToUseTLS(v, aDirLogErro); }),
    };
}

std::vector<TCampoINI> CamposDanfe(TDanfeSettings& d, TzebCustomNFe& nfe) {
    const std::string s = kSecaoDanfe;
    return {
        Campo(s, "FraseHomologacao", ZEB_INI_PROP(d, FraseHomologacao)),
        Campo(s, "LogotipoEmitente", ZEB_INI_PROP(d, LogotipoEmitente), Fixo(std::string())),
        Campo(s, "FraseContingencia", ZEB_INI_PROP(d, FraseContingencia)),
        Campo(s, "ModeloRetrato", ZEB_INI_GETPROP(d, ModeloRetrato)),
        Campo(s, "ModeloPaisagem", ZEB_INI_GETPROP(d, ModeloPaisagem)),
        Campo(s, "ModeloDanfeSimplificado", ZEB_INI_PROP(d, ModeloDanfeSimplificado)),
        Campo(s, "LineDelimiter", ZEB_INI_PROP(d, LineDelimiter)),
        Campo(s, "QtdeCopias", ZEB_INI_PROP(d, QtdeCopias), Fixo(1)),
        Campo(s, "InfCplMaxCol", ZEB_INI_PROP(d, InfCplMaxCol), Fixo(68)),
        Campo(s, "InfCplMaxRow", ZEB_INI_PROP(d, InfCplMaxRow), Fixo(7)),
        Campo(s, "InfCplQuebrarLinhaAut", ZEB_INI_PROP(d, InfCplQuebrarLinhaAut), Fixo(false)),
        Campo(s, "ImprimirVolume", ZEB_INI_PROP(d, ImprimirVolume), Fixo(false)),
        Campo(s, "ImprimirDuplicata", ZEB_INI_PROP(d, ImprimirDuplicata), Fixo(true)),
        Campo(s, "MensagemPartilhaAutomatica", ZEB_INI_PROP(d, MensagemPartilhaAutomatica),
              Fixo(true)),
        Campo(s, "MensagemFCP", ZEB_INI_PROP(d, MensagemFCP), Fixo(false)),
        Campo(s, "ImprimirUnidadeTributada", ZEB_INI_PROP(d, ImprimirUnidadeTributada),
              Fixo(false)),
        Campo(s, "DanfeSimplificado", ZEB_INI_PROP(nfe, DanfeSimplificado), Fixo(false)),
        Campo(s, "ModeloRTMCCe", ZEB_INI_PROP(d, ModeloRTMCCe)),
        Campo(s, "ImprimirObsCont", ZEB_INI_PROP(d, ImprimirObsCont), Fixo(true)),
        Campo(s, "ModeloRetratoCancelamento", ZEB_INI_GETPROP(d, ModeloRetratoCancelamento)),
        Campo(
            s, "ImprimirFrenteVerso", [&d] { return d.GetImprimirFrenteVersoToStr(); },
            [&d](const std::string& v) { d.SetImprimirFrenteVerso(StrToImprimirFrenteVerso(v)); },
            Fixo(std::string("Desabilitado"))),
        Campo(s, "ImprimirLocalRetiradaEntrega", ZEB_INI_PROP(d, ImprimirLocalRetiradaEntrega),
              Fixo(false)),
        Campo(s, "MensagemIcmsDesonerado", ZEB_INI_PROP(d, MensagemIcmsDesonerado), Fixo(true)),
        Campo(s, "ModeloDanfeXmlResumo", ZEB_INI_GETPROP(d, ModeloDanfeXmlResumo)),
        Campo(s, "EmailEmitente", ZEB_INI_PROP(d, EmailEmitente)),
        Campo(s, "ImprimirVlrTotalDanfeSimplificado",
              ZEB_INI_PROP(d, ImprimirVlrTotalDanfeSimplificado), Fixo(true)),
    };
}

}  // namespace

// ---- the file name ----------------------------------------------------------------------------

std::string TzebCustomNFe::GetINIFilePath(const std::string& aFileName) {
    const std::string nomePadrao = RetornaNomeArquivoConfig();
    const std::string padrao = ApplicationDir() + nomePadrao;
    if (aFileName.empty()) return padrao;
    const std::string nome = ExpandFileName(aFileName);  // relative: from the base directory
    if (FileExists(nome)) return nome;
    // A folder: its path up to the last separator, so "cfg" without one means its parent.
    if (DirectoryExists(nome)) return ExtractFilePath(nome) + nomePadrao;
    const std::string arquivo = ExtractFileName(nome);
    if (arquivo.empty()) return padrao;
    if (DirectoryExists(ExtractFilePath(nome))) return nome;  // a file still to be made
    if (FileExists(ApplicationDir() + arquivo)) return ApplicationDir() + arquivo;
    if (ExtractFilePath(FixPathDelimiters(aFileName)).empty()) return ApplicationDir() + arquivo;
    return padrao;
}

// ---- entry points -------------------------------------------------------------------------

void TzebCustomNFe::LoadConfig(const std::string& aConfigFile) {
    const std::string nome = GetINIFilePath(aConfigFile);
    if (!FileExists(nome))
        throw EzebConfigINIException("Arquivo %s não foi encontrado", {nome}, DiretorioLogErro());
    FConfigINIHost = nullptr;
    FConfigINI = std::make_unique<TIniFile>(nome);
    CarregarConfiguracoes();
}

void TzebCustomNFe::LoadConfig(TCustomIniFile* aIniContent) {
    ComINIDoHost(aIniContent, &TzebCustomNFe::CarregarConfiguracoes, "LoadConfig",
                 "EzebNFeConfigException");
}

void TzebCustomNFe::SaveConfig(const std::string& aConfigFile) {
    if (!aConfigFile.empty()) {
        FConfigINIHost = nullptr;
        FConfigINI = std::make_unique<TIniFile>(GetINIFilePath(aConfigFile));
    }
    SalvarConfiguracoes();
}

void TzebCustomNFe::SaveConfig(TCustomIniFile* aIniContent) {
    ComINIDoHost(aIniContent, &TzebCustomNFe::SalvarConfiguracoes, "SaveConfig",
                 "EzebConfigINIException");
}

void TzebCustomNFe::ComINIDoHost(TCustomIniFile* aIni, void (TzebCustomNFe::*aTrabalho)(),
                                 const char* aOperacao, const char* aClasse) {
    if (!aIni) {
        const std::string msg =
            std::string("O parâmetro não pode ser nil para realizar o ") + aOperacao;
        SendTelemetryException(aOperacao, aClasse, msg);
        throw EzebConfigINIException(msg, DiretorioLogErro());
    }
    FConfigINI.reset();
    FConfigINIHost = aIni;
    const auto soltar = [this] {
        FConfigINIHost = nullptr;
        FConfigINI = std::make_unique<TMemIniFile>("");
    };
    try {
        (this->*aTrabalho)();
    } catch (...) {
        soltar();
        throw;
    }
    soltar();
}

// ---- the keys of the component's section ------------------------------------------------------

std::vector<TCampoINI> TzebCustomNFe::CamposINI() {
    const std::string s = FSectionINI;
    const std::string vazio;
    // The certificate as the server holds it once the settings are pushed; without a server
    // object and without a path of its own it holds none (and none is created to ask).
    const auto caminhoNoServidor = [this] {
        if (!FGov && FCaminhoCertificado.empty()) return std::string();
        return GetGov().HttpSettings()->CertificatePath();
    };
    const auto comCaminho = [caminhoNoServidor] { return !caminhoNoServidor().empty(); };
    std::vector<TCampoINI> campos = {
        Pasta(Campo(s, "DiretorioLogErro", ZEB_INI_PROP(*this, DiretorioLogErro))),
        Pasta(Campo(s, "DiretorioLog", ZEB_INI_PROP(*this, DiretorioLog))),
        Campo(s, "DiagnosticMode", ZEB_INI_PROP(*this, DiagnosticMode)),
        Campo(s, "CNPJ", ZEB_INI_PROP(*this, CNPJ), Fixo(vazio)),
        SoSe(Campo(s, "CaminhoCertificado", caminhoNoServidor,
                   [this](const std::string& v) { SetCaminhoCertificado(v); }, Fixo(vazio)),
             comCaminho),
        SoSe(Segredo(s, "SenhaCertificado",
                     [this] { return GetGov().HttpSettings()->CertificatePassword(); },
                     [this](const std::string& v) { SetSenhaCertificado(v); }),
             comCaminho),
        Campo(s, "NomeCertificado", [this] { return CertificadoNome(); },
              [this](const std::string& v) { FNomeCertificado->SetText(v); }, Fixo(vazio)),
        Campo(s, "TipoCertificado", [this] { return TipoCertificadoToString(FTipoCertificado); },
              [this](const std::string& v) { FTipoCertificado = StrToTipoCertificado(v); },
              Fixo(vazio)),
        ChecadoPor(Campo(s, "VersaoManual", [this] { return VersaoManualToStr(fVersaoManual); },
                         [this](const std::string& v) {
                             SetVersaoManual(StrToVersaoManual(v, DiretorioLogErro()));
                         }),
                   [this](const std::string& v) {
                       ChecarVersaoManual(StrToVersaoManual(v, DiretorioLogErro()));
                   }),
        Pasta(Campo(s, "DiretorioTemplates", ZEB_INI_FIELD(FDiretorioTemplates, DiretorioTemplates),
                    Fixo(std::string("\\Templates")))),
        Pasta(Campo(s, "DiretorioEsquemas", ZEB_INI_FIELD(FDiretorioEsquemas, DiretorioEsquemas),
                    Fixo(std::string("\\Esquemas")))),
        Campo(s, "ArquivoServidoresHom",
              ZEB_INI_FIELD(FArquivoServidoresHom, ArquivoServidoresHom),
              Fixo(std::string("nfeServidoresHom.ini"))),
        Campo(s, "ArquivoServidoresProd",
              ZEB_INI_FIELD(FArquivoServidoresProd, ArquivoServidoresProd),
              Fixo(std::string("nfeServidoresProd.ini"))),
        // Stored as the tpAmb code: 1 production, 2 homologation.
        ChecadoPor(Campo(s, "Ambiente", [this] { return static_cast<int>(FAmbiente) + 1; },
                         [this](int v) { FAmbiente = static_cast<TAmbienteKind>(v - 1); },
                         Fixo(2)),
                   [this](const std::string& v) {
                       if (v != "1" && v != "2")
                           throw EzebCheckParams("O ambiente %s não é válido: use 1 ou 2.", {v},
                                                 DiretorioLogErro());
                   }),
        Campo(s, "ValidarEsquema", ZEB_INI_PROP(*this, ValidarEsquemaAntesEnvio), Fixo(false)),
        Campo(s, "IgnoreInvalidCertificates", ZEB_INI_PROP(*this, IgnoreInvalidCertificates),
              Fixo(false)),
        Segredo(s, "PinCode", [this] { return FTipoCertificado == ckFile ? "" : FPincode; },
                [this](const std::string& v) { FPincode = v; }),
        Campo(s, "ConexaoSegura", ZEB_INI_PROP(*this, ConexaoSegura), Fixo(true)),
        Campo(s, "Proxy", ZEB_INI_PROP(*this, Proxy), Fixo(vazio)),
        Segredo(s, "Senha", ZEB_INI_PROP(*this, Senha)),
        Campo(s, "Usuario", ZEB_INI_PROP(*this, Usuario), Fixo(vazio)),
        Campo(s, "TimeOut", ZEB_INI_PROP(*this, TimeOut), Fixo(0)),
        Campo(s, "CaracteresRemoverAcentos", ZEB_INI_PROP(*this, CaracteresRemoverAcentos),
              Fixo(std::string(kCaracteresRemoverAcentos))),
        // An empty UF (a component saved before its UF was set) leaves the UF as it is.
        ChecadoPor(Campo(s, "UF", [this] { return FUF; },
                         [this](const std::string& v) { if (!v.empty()) SetUF(v); },
                         Fixo(std::string("SP"))),
                   [this](const std::string& v) { if (!v.empty()) ChecarUF(v); }),
        Pasta(Campo(s, "DiretorioTemporario", ZEB_INI_PROP(*this, DiretorioTemporario),
                    [this] { return ExpandPath(GetGovUtils().GetSpecialDirectories(1)); })),
        ChecadoPor(Campo(s, "ModoOperacao", [this] { return ModoOperacaoToString(FModoOperacao); },
                         [this](const std::string& v) {
                             FModoOperacao = StrToModoOperacao(v, DiretorioLogErro());
                         },
                         Fixo(std::string("Normal"))),
                   [this](const std::string& v) { StrToModoOperacao(v, DiretorioLogErro()); }),
        Campo(s, "SalvarLogsEmDisco", ZEB_INI_PROP(*this, SalvarLogsEmDisco), Fixo(true)),
        Campo(s, "AnexarDanfePDF", ZEB_INI_PROP(*this, AnexarDanfePDF), Fixo(true)),
        Campo(s, "AtualizarArquivoServidores", ZEB_INI_PROP(*this, AtualizarArquivoServidores),
              Fixo(true)),
        // The https store of the server lists; without it the refresh is skipped.
        Campo(s, "EnderecoServidoresDownload", ZEB_INI_PROP(*this, EnderecoServidoresDownload)),
        Campo(s, "IdCSRT", ZEB_INI_PROP(*this, IdCSRT), Fixo(vazio)),
        Segredo(s, "CSRT", ZEB_INI_PROP(*this, CSRT)),
        Campo(s, "HttpLibs", ZEB_INI_PROP(*this, HttpLibs), Fixo(vazio)),
        {s, "Repositorio", tiTexto, [this] { return std::string(kRepositorio[FTipoCertificado]); },
         nullptr, nullptr, nullptr, nullptr},
    };
    for (auto&& lista : {CamposEmail(EmailSettings(), DiretorioLogErro()),
                         CamposDanfe(DanfeSettings(), *this)})
        campos.insert(campos.end(), lista.begin(), lista.end());
    return campos;
}

// ---- the workers ------------------------------------------------------------------------------

namespace {

// A load's writes reach the file only now, once it has passed as a whole. One that cannot
// be written (a read-only file or folder, a host object that refuses) leaves the file as
// it is and costs one line in the exception log, which names the file and the key only.
void GravarDaCarga(TzebCustomNFe& nfe, TCustomIniFile& ini, bool aArquivoProprio,
                   const std::vector<TGravacaoCarga>& aGravacoes) {
    for (const TGravacaoCarga& g : aGravacoes) {
        try {
            const std::string valor = g.Proteger ? nfe.GetGovUtils().Encrypt(g.Valor) : g.Valor;
            if (g.Proteger) RestrictToOwner(ini.FileName());
            // The component's own file changes in that one line; a host's object is written
            // through its own interface.
            if (aArquivoProprio)
                ReplaceIniValue(ini.FileName(), g.Secao, g.Chave, valor);
            else
                ini.WriteString(g.Secao, g.Chave, valor);
        } catch (const std::exception&) {
            nfe.AnotarLogErro(
                Format("A chave %s do arquivo de configuração %s não pôde ser gravada durante "
                       "a carga; o arquivo ficou como estava.",
                       {std::string(g.Chave), ini.FileName()}));
        }
    }
}

}  // namespace

void TzebCustomNFe::CarregarConfiguracoes() {
    Guardado(*this, "CarregarConfiguracoes", kPrefixoCarga, [this] {
        TCustomIniFile& ini = ConfigINI();
        const std::vector<TCampoINI> campos = CamposINI();
        // Every key is read and checked before any setting changes: a refused file leaves
        // the component as it was and writes nothing, into the file or any folder it names.
        std::vector<std::pair<const TCampoINI*, std::string>> lidos;
        std::vector<TGravacaoCarga> gravacoes;
        bool apagarPin = false;  // a PIN kept for another kind of certificate is erased
        for (const TCampoINI& c : campos) {
            if (!c.Aplicar) continue;
            const bool pin = c.Secao == FSectionINI && std::string(c.Chave) == "PinCode";
            std::string valor;
            if (pin && apagarPin) {
                if (!ini.ReadString(c.Secao, c.Chave, "").empty())
                    gravacoes.push_back({c.Secao, c.Chave, "", false});
            } else {
                valor = LerValor(*this, ini, c, gravacoes);
            }
            if (c.Checar) c.Checar(valor);
            if (c.Secao == FSectionINI && std::string(c.Chave) == "TipoCertificado")
                apagarPin = StrToTipoCertificado(valor) == ckFile;
            lidos.emplace_back(&c, valor);
        }
        {
            // The certificate name reaches the server without a check of its own ...
            FCarregando = true;
            struct TFim {
                bool& Carregando;
                ~TFim() { Carregando = false; }
            } fim{FCarregando};
            for (const auto& [c, valor] : lidos) c->Aplicar(valor);
        }
        GravarDaCarga(*this, ini, !FConfigINIHost && dynamic_cast<TIniFile*>(&ini) &&
                                      !ini.FileName().empty(),
                      gravacoes);
        // ... the certificate is checked once, with every loaded setting.
        if (FGov && !CertificadoNome().empty()) CheckCertificate();
    });
}

void TzebCustomNFe::SalvarConfiguracoes() {
    Guardado(*this, "SalvarConfiguracoes", kPrefixoGravacao, [this] {
        TCustomIniFile& ini = ConfigINI();
        RestrictToOwner(ini.FileName());
        const std::vector<TCampoINI> campos = CamposINI();
        GravarSecao(*this, ini, campos, FSectionINI,
                    {"DiretorioLogErro", "Repositorio", "DiagnosticMode",
                     "IgnoreInvalidCertificates", "CNPJ", "ArquivoServidoresHom",
                     "ArquivoServidoresProd", "Ambiente", "DiretorioLog", "ValidarEsquema",
                     "DiretorioTemplates", "DiretorioEsquemas", "NomeCertificado", "PinCode",
                     "DiretorioTemporario", "ModoOperacao", "SalvarLogsEmDisco",
                     "TipoCertificado", "CaminhoCertificado", "SenhaCertificado",
                     "ConexaoSegura", "Proxy", "Senha", "Usuario", "TimeOut",
                     "CaracteresRemoverAcentos", "VersaoManual", "UF", "AnexarDanfePDF",
                     "AtualizarArquivoServidores", "EnderecoServidoresDownload", "IdCSRT", "CSRT",
                     "HttpLibs"});
        GravarSecao(*this, ini, campos, kSecaoDanfe,
                    {"LogotipoEmitente", "FraseContingencia", "FraseHomologacao",
                     "ModeloRetrato", "ModeloPaisagem", "ModeloDanfeSimplificado",
                     "ModeloRetratoCancelamento", "ModeloDanfeXmlResumo", "LineDelimiter",
                     "QtdeCopias", "InfCplMaxCol", "InfCplMaxRow", "InfCplQuebrarLinhaAut",
                     "ImprimirVolume", "ImprimirDuplicata", "MensagemPartilhaAutomatica",
                     "MensagemFCP", "ImprimirUnidadeTributada", "DanfeSimplificado",
                     "ModeloRTMCCe", "ImprimirObsCont", "ImprimirFrenteVerso",
                     "ImprimirLocalRetiradaEntrega", "MensagemIcmsDesonerado", "EmailEmitente",
                     "ImprimirVlrTotalDanfeSimplificado"});
        GravarSecao(*this, ini, campos, kSecaoEmail,
                    {"Servidor", "EmailRemetente", "Assunto", "Mensagem", "Usuario", "Senha",
                     "TimeOut", "EmailDestinatario", "CCo", "CC", "Autenticacao", "Porta",
                     "ConteudoHtml", "UseSecureBlackBox", "QtdeTentativas", "UseTLS"});
    });
}

void TzebCustomNFe::LerServidoresDaSecao(const char* aPadraoHom, const char* aPadraoProd) {
    TCustomIniFile& ini = ConfigINI();
    SetArquivoServidoresHom(ini.ReadString(FSectionINI, "ArquivoServidoresHom", aPadraoHom));
    SetArquivoServidoresProd(ini.ReadString(FSectionINI, "ArquivoServidoresProd", aPadraoProd));
}

void TzebCustomNFe::GravarServidoresNaSecao() {
    TCustomIniFile& ini = ConfigINI();
    ini.WriteString(FSectionINI, "ArquivoServidoresHom", ArquivoServidoresHom());
    ini.WriteString(FSectionINI, "ArquivoServidoresProd", ArquivoServidoresProd());
}

// ---- TzebNFe ----------------------------------------------------------------------------------

namespace {

void SecaoPadrao(TzebCustomNFe& nfe) {
    if (nfe.SectionINI().empty()) nfe.SetSectionINI("NFE");
}

}  // namespace

std::vector<TCampoINI> TzebNFe::CamposINIProprios() {
    const std::string s = FSectionINI;
    return {
        Campo(s, "MaxSizeLoteEnvio", ZEB_INI_PROP(*this, MaxSizeLoteEnvio), Fixo(500)),
        Pasta(Campo(s, "DiretorioXmlDestinatario", ZEB_INI_PROP(*this, DiretorioXmlDestinatario))),
        Pasta(Campo(s, "DiretorioDownloads", ZEB_INI_PROP(*this, DiretorioDownloads))),
    };
}

std::vector<TCampoINI> TzebNFe::CamposINI() {
    std::vector<TCampoINI> campos = TzebCustomNFe::CamposINI();
    for (TCampoINI& c : CamposINIProprios()) campos.push_back(std::move(c));
    return campos;
}

void TzebNFe::SalvarConfiguracoes() {
    TzebCustomNFe::SalvarConfiguracoes();
    Guardado(*this, "SalvarConfiguracoes", kPrefixoGravacao, [this] {
        GravarSecao(*this, ConfigINI(), CamposINIProprios(), FSectionINI,
                    {"MaxSizeLoteEnvio", "DiretorioXmlDestinatario", "DiretorioDownloads"});
    });
}

void TzebNFe::CarregarComTelemetria(const char* aNome, const std::function<void()>& aCarga) {
    SecaoPadrao(*this);
    try {
        aCarga();
    } catch (const std::exception& e) {
        ReportarFalha(aNome, e);
        throw;
    }
    SendTelemetryPing(aNome);
}

void TzebNFe::LoadConfig(const std::string& aConfigFile) {
    CarregarComTelemetria("LoadConfig", [&] { TzebCustomNFe::LoadConfig(aConfigFile); });
}

void TzebNFe::LoadConfig(TCustomIniFile* aIniContent) {
    CarregarComTelemetria("LoadConfigContent", [&] { TzebCustomNFe::LoadConfig(aIniContent); });
}

void TzebNFe::SaveConfig(const std::string& aConfigFile) {
    SecaoPadrao(*this);
    Operacao("SaveConfig", [&] { TzebCustomNFe::SaveConfig(aConfigFile); });
}

void TzebNFe::SaveConfig(TCustomIniFile* aIniContent) {
    SecaoPadrao(*this);
    Operacao("SaveConfigContent", [&] { TzebCustomNFe::SaveConfig(aIniContent); });
}

#undef ZEB_INI_PROP
#undef ZEB_INI_GETPROP
#undef ZEB_INI_FIELD

}  // namespace zeb
