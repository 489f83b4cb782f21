/*
 * Supplies rows that take precedence over those of version 4.0 and adds synchronous sending. A
 * service not found here, such as nsCancelarNF, is looked up in the table linked at the end, and
 * its answer is then handled by that table's settings.
 */
#include "core/zebNFE50aIntf.h"

namespace zeb {

namespace {

constexpr int A = kQualquerVersao;

// The four sending rows share the key NfeRecepcao3, so one server-list entry gives the address for
// plain, compressed and synchronous sending. The compressed rows differ from the plain ones in
// envelope, body form, action and result element, which have to change together.
const TNFeChamada kChamadas[] = {
    {nsStatusDoServico, A, "NfeStatusServico3", "pedido_status.soap", true, ncTexto,
     "NfeStatusServico3/nfeStatusServicoNF", "nfeStatusServicoNFResult", "NfeStatusServico3"},
    {nsConsultarNF, A, "NfeConsulta3", "pedido_consultanf.soap", true, ncEscapado,
     "NfeConsulta3/nfeConsultaNF", "nfeConsultaNFResult", "NfeConsulta3"},
    {nsInutilizarNF, A, "NfeInutilizacao3", "pedido_inutilizarnf.soap", true, ncEscapado,
     "NfeInutilizacao3/nfeInutilizacaoNF", "nfeInutilizacaoNFResult", "NfeInutilizacao3"},
    {nsEnviarNF, A, "NfeRecepcao3", "pedido_enviarnfe.soap", true, ncEscapado,
     "NfeAutorizacao/NfeAutorizacaoLote", "nfeAutorizacaoLoteResult", "NfeAutorizacao"},
    {nsEnviarNFZip, A, "NfeRecepcao3", "pedido_enviarnfezip.soap", true, ncGZipBase64,
     "NfeAutorizacao/nfeAutorizacaoLoteZip", "nfeAutorizacaoLoteZipResult", "NfeAutorizacao"},
    {nsEnviarNFSincrono, A, "NfeRecepcao3", "pedido_enviarnfe.soap", true, ncEscapado,
     "NfeAutorizacao/NfeAutorizacaoLote", "nfeAutorizacaoLoteResult", "NfeAutorizacao"},
    {nsEnviarNFSincronoZip, A, "NfeRecepcao3", "pedido_enviarnfezip.soap", true, ncGZipBase64,
     "NfeAutorizacao/NfeAutorizacaoLoteZip", "nfeAutorizacaoLoteZipResult", "NfeAutorizacao"},
    {nsConsultarRecibo, A, "NfeRetRecepcao3", "pedido_consultarecibo.soap", true, ncEscapado,
     "NfeRetAutorizacao/NfeRetAutorizacaoLote", "NfeRetAutorizacaoLoteResult", "NfeRetAutorizacao"},
    {nsConsultarCadastro, A, "CadConsulta3", "pedido_consultacadastro.soap", true, ncEscapado,
     "CadConsultaCadastro2/consultaCadastro2", "consultaCadastro2Result", "CadConsultaCadastro2"},
};

// The status and registry answers come back as the first child of the SOAP body.
const char* const kDesenvelopar[] = {
    "//*[local-name()=\"retConsReciNFe\"]",
    "//*[local-name()=\"retConsSitNFe\"]",
    "//*[local-name()=\"retEnviNFe\"]",
    "//*[local-name()=\"retInutNFe\"]",
    "./soap:Envelope/soap:Body/*",
};

}  // namespace

const TNFeTabelaServicos& TzebNFE50aIntf::Tabela() {
    static const TNFeTabelaServicos tabela{kChamadas, kDesenvelopar, false, &TzebNFE50Intf::Tabela()};
    return tabela;
}

}  // namespace zeb
