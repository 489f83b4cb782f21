/*
 * Passes validation, configuration, HTML display and rule download on to a COM control. Each of
 * these calls goes through GetOrmitex(), so a property changed on the adapter reaches the control
 * with the next call and not at the moment it is set. TotalRejeicao travels the other way and is
 * read back from the control. COM is opened by the constructor and closed by the destructor; as
 * that state belongs to a thread, create and destroy an adapter on the same one.
 */
#include "core/zebNFeOrmitexAdapter.h"

#include "platform/objects/zebComObj.h"

namespace zeb {

namespace {

// A COM boolean is true as -1, with all bits set, not as 1.
int WordBool(bool v) { return v ? -1 : 0; }

}  // namespace

TzebOrmitex::TzebOrmitex(void* /*AOwner*/) { CoInitialize(); }

TzebOrmitex::~TzebOrmitex() {
    // Released by hand because members are destroyed after this body, when COM would already be
    // closed.
    FOrmitex.reset();
    CoUninitialize();
}

const std::string& TzebOrmitex::Servidor() {
    if (fServidor.empty()) fServidor = kServidorOrmitexPadrao;
    return fServidor;
}

Ormitex_TLB::TzebOrmitex& TzebOrmitex::GetOrmitex() {
    using namespace zebNFeOrmitexAdapter;
    if (!FOrmitex) FOrmitex.reset(Ormitex_TLB::CreateOrmitex());
    Ormitex_TLB::TzebOrmitex& o = *FOrmitex;
    o.SetSenha(fSenha);
    o.SetLogin(fLogin);
    o.SetServidor(fServidor);  // as stored: empty unless the getter filled it
    o.SetExibirRegrasValidacao(WordBool(fExibirRegrasValidacao));
    o.SetAtualizarRegrasAutomaticamente(WordBool(fAtualizarRegrasAutomaticamente));
    o.SetTimeOut(fTimeout);
    o.SetCodigoProduto(fCodigoProduto);
    o.SetEstagio(fEstagio == esProducao ? 1 : 2);
    o.SetTemplateHtml(fTemplateHtml);
    o.SetHeigthHtml(fHeigthHtml);
    o.SetWidthHtml(fWidthHtml);
    o.SetHtmlBaseUrl(fHtmlBaseUrl);
    o.SetTipoResposta(fTipoResposta == trJSON ? 1 : 0);
    // The control's count, when it has one, is the one that holds.
    const std::string total = o.TotalRejeicao();
    if (!total.empty()) fTotalRejeicao = total;
    o.SetLinguagemResposta(fLinguagemResposta == tlJavaScript ? 1 : 0);
    o.SetModoOperacao(fModoOperacao == moCliente ? 1 : 0);
    o.SetDiretorioRegras(fDiretorioRegras);
    o.SetDiretorioEsquemas(fDiretorioEsquemas);
    o.SetDiretorioTemplates(fDiretorioTemplates);
    o.SetDiretorioLogErro(fDiretorioLogErro);
    return o;
}

std::string TzebOrmitex::ValidarXml(const std::string& aXml, const std::string& aDelimitador) {
    return GetOrmitex().ValidarXml(aXml, aDelimitador);
}

void TzebOrmitex::LoadConfig(const std::string& aConfiINI) { GetOrmitex().LoadConfig(aConfiINI); }
void TzebOrmitex::SaveConfig(const std::string& aConfiINI) { GetOrmitex().SaveConfig(aConfiINI); }
void TzebOrmitex::ShowHtml(const std::string& aJSON) { GetOrmitex().ShowHtml(aJSON); }
void TzebOrmitex::DownloadRegras() { GetOrmitex().DownloadRegras(); }

}  // namespace zeb
