/*
 * Supplies the rows of layout 4.00, the GTIN query, and the queries that cut the answer out of the
 * SOAP reply. A service without a row here is searched in the table of version 5.0a and then in
 * that of 4.0, which is where nsCancelarNF is found. Chamada takes the first row that fits, so the
 * registry row bound to vm50a has to stand before the one for any version; the other way round it
 * would never be chosen.
 */
#include "core/zebNFE60Intf.h"

namespace zeb {

namespace {

constexpr int A = kQualquerVersao;

// SOAP actions and namespaces as the tax authority's service descriptions publish them.
const TNFeChamada kChamadas[] = {
    {nsStatusDoServico, A, "NfeStatusServico4", "pedido_status.soap", false, ncTexto,
     "NFeStatusServico4/nfeStatusServicoNF", "nfeStatusServicoNFResult", "NFeStatusServico4"},
    {nsConsultarNF, A, "NfeConsulta4", "pedido_consultanf.soap", false, ncEscapado,
     "NFeConsultaProtocolo4/nfeConsultaNF", "nfeConsultaNFResult", "NFeConsultaProtocolo4"},
    {nsInutilizarNF, A, "NfeInutilizacao4", "pedido_inutilizarnf.soap", false, ncEscapado,
     "NFeInutilizacao4/nfeInutilizacaoNF", "nfeInutilizacaoNFResult", "NFeInutilizacao4"},
    {nsEnviarNF, A, "NfeRecepcao4", "pedido_enviarnfe.soap", false, ncEscapado,
     "NFeAutorizacao4/nfeAutorizacaoLote", "nfeAutorizacaoLoteResult", "NFeAutorizacao4"},
    {nsEnviarNFZip, A, "NfeRecepcao4", "pedido_enviarnfezip.soap", false, ncBase64Gz,
     "NFeAutorizacao4/nfeAutorizacaoLoteZip", "nfeAutorizacaoLoteZIPResult", "NFeAutorizacao4"},
    {nsEnviarNFSincrono, A, "NfeRecepcao4", "pedido_enviarnfe.soap", false, ncEscapado,
     "NFeAutorizacao4/nfeAutorizacaoLote", "nfeAutorizacaoLoteResult", "NFeAutorizacao4"},
    {nsEnviarNFSincronoZip, A, "NfeRecepcao4", "pedido_enviarnfezip.soap", false, ncBase64Gz,
     "NFeAutorizacao4/nfeAutorizacaoLoteZip", "nfeAutorizacaoLoteZipResult", "NFeAutorizacao4"},
    {nsConsultarRecibo, A, "NfeRetRecepcao4", "pedido_consultarecibo.soap", false, ncEscapado,
     "NFeRetAutorizacao4/nfeRetAutorizacaoLote", "nfeRetAutorizacaoLoteResult", "NFeRetAutorizacao4"},
    // A snapshot of version 5.0a gets that version's envelope, which carries the state code.
    {nsConsultarCadastro, vm50a, "CadConsulta3", "pedido_consultacadastro.soap", true, ncEscapado,
     "CadConsultaCadastro2/consultaCadastro2", "consultaCadastro2Result", "CadConsultaCadastro2"},
    {nsConsultarCadastro, A, "CadConsulta4", "pedido_consultacadastro.soap", false, ncEscapado,
     "CadConsultaCadastro4/consultaCadastro", "consultaCadastro2Result", "CadConsultaCadastro4"},
    // The action is the national GTIN service's own URL on the configured endpoint's host.
    {nsConsultarGTIN, A, "GTINConsulta1", "consulta_gtin.soap", false, ncTexto,
     "/ws/ccgConsGTIN/ccgConsGTIN", "ccgConsGTINResponse", "ccgConsGtin"},
};

// Tried in order, the first hit being the answer. They apply to services found in this table; a
// cancellation, found in the 4.0 table, comes back without unwrapping because that table's list is
// empty.
const char* const kDesenvelopar[] = {
    "//*[local-name()=\"retConsStatServ\"]",
    "//*[local-name()=\"retConsReciNFe\"]",
    "//*[local-name()=\"retConsSitNFe\"]",
    "//*[local-name()=\"retEnviNFe\"]",
    "//*[local-name()=\"retInutNFe\"]",
    "//*[local-name()=\"retConsCad\"]",
    "./soap:Envelope/soap:Body/*",
    "//*[local-name()=\"retConsGTIN\"]",
};

}  // namespace

// The link to 5.0a serves both the missing rows and the access key: with false here,
// CalculaChaveNFe walks 6.0, 5.0a and 4.0 and finds the flag set in the last.
const TNFeTabelaServicos& TzebNFE60Intf::Tabela() {
    static const TNFeTabelaServicos tabela{kChamadas, kDesenvelopar, false, &TzebNFE50aIntf::Tabela()};
    return tabela;
}

}  // namespace zeb
