#pragma once
// The wrapper of the validator control: its properties by dispatch id with their types, its
// five methods and its one event. A wrapper creates its control through the class registry
// (an unregistered class raises the registry's error); a failure of the control raises
// EServerError with the control's text. CreateOrmitex and DestroyOrmitex run under one
// process-wide lock, so controls are never created or freed at the same time.
#include <functional>
#include <memory>
#include <string>

#include "platform/ormitex/OrmitexControl.h"

namespace zeb::Ormitex_TLB {

class TzebOrmitex {
public:
    TzebOrmitex();
    TzebOrmitex(const TzebOrmitex&) = delete;
    TzebOrmitex& operator=(const TzebOrmitex&) = delete;

#define ZEB_ORMITEX_TEXT(Name)                                                              \
    std::string Name() { return Texto(DISPID_Ormitex_##Name); }                             \
    void Set##Name(const std::string& v) { Definir(DISPID_Ormitex_##Name, v); }
#define ZEB_ORMITEX_INT(Name)                                                               \
    int Name() { return Numero(DISPID_Ormitex_##Name); }                                    \
    void Set##Name(int v) { Definir(DISPID_Ormitex_##Name, v); }
    ZEB_ORMITEX_TEXT(Senha)
    ZEB_ORMITEX_TEXT(Login)
    ZEB_ORMITEX_TEXT(Servidor)
    ZEB_ORMITEX_INT(ExibirRegrasValidacao)  // WordBool: -1 true, 0 false
    ZEB_ORMITEX_INT(CodigoProduto)
    ZEB_ORMITEX_INT(Estagio)
    ZEB_ORMITEX_TEXT(TemplateHtml)
    ZEB_ORMITEX_INT(HeigthHtml)
    ZEB_ORMITEX_INT(WidthHtml)
    ZEB_ORMITEX_TEXT(HtmlBaseUrl)
    ZEB_ORMITEX_INT(TipoResposta)
    ZEB_ORMITEX_TEXT(TotalRejeicao)
    ZEB_ORMITEX_INT(LinguagemResposta)
    ZEB_ORMITEX_INT(ModoOperacao)
    ZEB_ORMITEX_TEXT(DiretorioEsquemas)
    ZEB_ORMITEX_TEXT(DiretorioLogErro)
    ZEB_ORMITEX_TEXT(DiretorioTemplates)
    ZEB_ORMITEX_TEXT(DiretorioRegras)
    ZEB_ORMITEX_TEXT(UsuarioProxy)
    ZEB_ORMITEX_TEXT(SenhaProxy)
    ZEB_ORMITEX_TEXT(ServidorProxy)
    ZEB_ORMITEX_INT(PortaProxy)
    ZEB_ORMITEX_INT(AtualizarRegrasAutomaticamente)  // WordBool
    ZEB_ORMITEX_INT(TimeOut)
#undef ZEB_ORMITEX_TEXT
#undef ZEB_ORMITEX_INT

    std::string ValidarXml(const std::string& aXml, const std::string& aDelimitador);
    void LoadConfig(const std::string& aConfiINI);
    void SaveConfig(const std::string& aConfiINI);
    void ShowHtml(const std::string& aJSON);
    void DownloadRegras();

    // DISPID 201 of the event interface; nothing fires it here.
    std::function<void()> OnChange;

private:
    std::string Texto(int dispId);
    int Numero(int dispId);
    void Definir(int dispId, const TOrmitexValue& v);
    template <class F>
    auto Chamar(F&& f) -> decltype(f());

    std::shared_ptr<IzebOrmitex> fIntf;
};

// A new control wrapper without owner, and its release; both under the unit's lock.
TzebOrmitex* CreateOrmitex();
void DestroyOrmitex(TzebOrmitex* aOrmitex);

}  // namespace zeb::Ormitex_TLB
