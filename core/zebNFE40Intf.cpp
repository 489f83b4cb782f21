/*
 * Holds the operations table of layout 2.00, which the base class searches to build and post a
 * request. A row gives the service, the snapshot version it fits, the server-list key, the
 * envelope, whether that envelope takes the state code, the body's form, the SOAP action, the
 * result element and the service name.
 */
#include "core/zebNFE40Intf.h"

namespace zeb {

namespace {

constexpr int A = kQualquerVersao;

// The compressed send posts the batch uncompressed.
const TNFeChamada kChamadas[] = {
    {nsStatusDoServico, A, "NfeStatusServico2", "pedido_status.soap", true, ncTexto,
     "NfeStatusServico2/nfeStatusServicoNF2", "nfeStatusServicoNF2Result", "NfeStatusServico2"},
    {nsCancelarNF, A, "NfeCancelamento2", "pedido_cancelarnf.soap", true, ncEscapado,
     "NfeCancelamento2/nfeCancelamentoNF2", "nfeCancelamentoNF2Result", "NfeCancelamento2"},
    {nsConsultarNF, A, "NfeConsulta2", "pedido_consultanf.soap", true, ncEscapado,
     "NfeConsulta2/nfeConsultaNF2", "nfeConsultaNF2Result", "NfeConsulta2"},
    {nsInutilizarNF, A, "NfeInutilizacao2", "pedido_inutilizarnf.soap", true, ncEscapado,
     "NfeInutilizacao2/nfeInutilizacaoNF2", "nfeInutilizacaoNF2Result", "NfeInutilizacao2"},
    {nsEnviarNF, A, "NfeRecepcao2", "pedido_enviarnfe.soap", true, ncEscapado,
     "NfeRecepcao2/nfeRecepcaoLote2", "nfeRecepcaoLote2Result", "NfeRecepcao2"},
    {nsEnviarNFZip, A, "NfeRecepcao2", "pedido_enviarnfe.soap", true, ncEscapado,
     "NfeRecepcao2/nfeRecepcaoLote2", "nfeRecepcaoLote2Result", "NfeRecepcao2"},
    {nsConsultarRecibo, A, "NfeRetRecepcao2", "pedido_consultarecibo.soap", true, ncEscapado,
     "NfeRetRecepcao2/nfeRetRecepcao2", "nfeRetRecepcao2Result", "NfeRetRecepcao2"},
    {nsConsultarCadastro, A, "CadConsulta2", "pedido_consultacadastro.soap", true, ncEscapado,
     "CadConsultaCadastro2", "CadConsultaCadastroNF2Result", "CadConsultaCadastro2"},
};

}  // namespace

const TNFeTabelaServicos& TzebNFE40Intf::Tabela() {
    static const TNFeTabelaServicos tabela{kChamadas, {}, true, nullptr};
    return tabela;
}

}  // namespace zeb
