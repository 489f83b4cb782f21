#pragma once
// The validator adapter: the component a host configures and assigns to the main
// component's ComponenteAuditor. It keeps every setting itself, creates the validator
// control on first need, and copies the settings into the control before each call.
#include <memory>
#include <string>

#include "core/Ormitex_TLB.h"
#include "core/zebProperty.h"

namespace zeb {

namespace zebNFeOrmitexAdapter {
enum TEstagio { esProducao, esTeste };
enum TResposta { trTexto, trJSON };
enum TLinguagem { tlHtml, tlJavaScript };
enum TModoOperacao { moLocal, moCliente };
}  // namespace zebNFeOrmitexAdapter

// The address of the validator service when none is set: plain HTTP on port 8181 of this
// machine. The local validator sends nothing there.
inline constexpr char kServidorOrmitexPadrao[] = "http://127.0.0.1:8181/";

class TzebOrmitex {
public:
    using TEstagio = zebNFeOrmitexAdapter::TEstagio;
    using TResposta = zebNFeOrmitexAdapter::TResposta;
    using TLinguagem = zebNFeOrmitexAdapter::TLinguagem;
    using TModoOperacao = zebNFeOrmitexAdapter::TModoOperacao;

    explicit TzebOrmitex(void* AOwner = nullptr);
    virtual ~TzebOrmitex();
    TzebOrmitex(const TzebOrmitex&) = delete;
    TzebOrmitex& operator=(const TzebOrmitex&) = delete;

    std::string ValidarXml(const std::string& aXml, const std::string& aDelimitador);
    void LoadConfig(const std::string& aConfiINI);
    void SaveConfig(const std::string& aConfiINI);
    void ShowHtml(const std::string& aJSON);
    void DownloadRegras();
    // The control with every setting pushed (created on first call).
    Ormitex_TLB::TzebOrmitex& GetOrmitex();

    ZEB_PROPERTY(std::string, Senha, {})
    ZEB_PROPERTY(std::string, Login, {})
public:
    // When empty, the default address is stored and returned.
    const std::string& Servidor();
    void SetServidor(const std::string& v) { fServidor = v; }

private:
    std::string fServidor;
    ZEB_PROPERTY(bool, ExibirRegrasValidacao, false)
    ZEB_PROPERTY(int, CodigoProduto, 0)
    ZEB_PROPERTY(TEstagio, Estagio, zebNFeOrmitexAdapter::esProducao)
    ZEB_PROPERTY(std::string, TemplateHtml, {})
    ZEB_PROPERTY(int, HeigthHtml, 0)
    ZEB_PROPERTY(int, WidthHtml, 0)
    ZEB_PROPERTY(std::string, HtmlBaseUrl, {})
    ZEB_PROPERTY(TResposta, TipoResposta, zebNFeOrmitexAdapter::trTexto)
    ZEB_PROPERTY(std::string, TotalRejeicao, {})
    ZEB_PROPERTY(TLinguagem, LinguagemResposta, zebNFeOrmitexAdapter::tlHtml)
    ZEB_PROPERTY(TModoOperacao, ModoOperacao, zebNFeOrmitexAdapter::moLocal)
    ZEB_PROPERTY(std::string, DiretorioEsquemas, {})
    ZEB_PROPERTY(std::string, DiretorioTemplates, {})
    ZEB_PROPERTY(std::string, DiretorioRegras, {})
    ZEB_PROPERTY(std::string, DiretorioLogErro, {})
    ZEB_PROPERTY(std::string, UsuarioProxy, {})
    ZEB_PROPERTY(std::string, SenhaProxy, {})
    ZEB_PROPERTY(std::string, ServidorProxy, {})
    ZEB_PROPERTY(int, PortaProxy, 0)
    ZEB_PROPERTY(bool, AtualizarRegrasAutomaticamente, true)
    ZEB_PROPERTY(int, Timeout, 120000)

private:
    struct TLiberar {
        void operator()(Ormitex_TLB::TzebOrmitex* o) const { Ormitex_TLB::DestroyOrmitex(o); }
    };
    std::unique_ptr<Ormitex_TLB::TzebOrmitex, TLiberar> FOrmitex;
};

namespace zebNFeOrmitexAdapter {
using ::zeb::TzebOrmitex;
}

}  // namespace zeb
